// The demo's sounds through the library's sound output.
#include "demo/sounds.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "filters/filter_mgr.h"
#include "io/input_file.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "sound/sound_manager.h"

namespace demo {

namespace {

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

void PutWord(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A quarter of a second of a falling blip, 22050 Hz mono 16-bit, as a RIFF
// wave file.
std::vector<uint8_t> BlipWave() {
    const uint32_t rate = 22050, frames = rate / 4;
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    PutWord(file, 36 + frames * 2, 4);
    for (char c : std::string("WAVEfmt ")) file.push_back(uint8_t(c));
    PutWord(file, 16, 4);
    PutWord(file, WAVE_FORMAT_PCM, 2);
    PutWord(file, 1, 2);
    PutWord(file, rate, 4);
    PutWord(file, rate * 2, 4);
    PutWord(file, 2, 2);
    PutWord(file, 16, 2);
    for (char c : std::string("data")) file.push_back(uint8_t(c));
    PutWord(file, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate, pitch = 880 - 1200 * t;
        PutWord(file, uint32_t(int16_t(9000 * std::sin(6.2831853 * pitch * t) * (1 - 4 * t))), 2);
    }
    return file;
}

// The wave file lives as long as its stream: the stream owns a copy.
CInputFile* MemoryStream(const std::vector<uint8_t>& bytes) {
    CInputMemFile* stream = NewInputMemFile();
    if (stream && stream->Create(uint32_t(bytes.size())) != FILE_OK) {
        stream->Delete();
        return nullptr;
    }
    if (stream) std::memcpy(stream->GetBuffer(), bytes.data(), bytes.size());
    return stream;
}

}  // namespace

void DemoSounds::Step(const char* what, bool ok) {
    std::printf("  %-58s %s\n", what, ok ? "yes" : "FAILED");
    failed_ += ok ? 0 : 1;
}

DemoSounds::DemoSounds(HWND window) {
    decoders_ = NewSoundFilterMgr();
    if (decoders_) decoders_->Initialize((ProgramFolder() + L"plugins").c_str(), intptr_t(0));
    Step("sound plug-ins found (WAV and Ogg Vorbis)",
         decoders_ && decoders_->GetFilterIndex(0x20564157) >= 0 &&
             decoders_->GetFilterIndex(0x2047474F) >= 0);
    manager_ = CreateSoundManager(window);
    Step("a sound manager for the frame window", manager_ != nullptr);
    if (!manager_) return;
    device_ = manager_->Activate(window) != 0;
    std::printf("  audio device: %s\n", device_ ? "ready" : "none (sounds load, but do not play)");

    blip_ = manager_->CreateSound(MemoryStream(BlipWave()), 1, 0x01);
    Step("a WAV blip made in memory, decoded whole", blip_ && blip_->whole);
    const std::wstring tonePath = ProgramFolder() + L"sounds\\tone.ogg";
    CInputBufFile* tone = NewInputBufFile();
    if (tone && tone->Open(tonePath.c_str()) != FILE_OK) {
        tone->Delete();
        tone = nullptr;
    }
    tone_ = tone ? manager_->CreateSound(tone, 1, 0x01) : nullptr;
    Step("the Ogg tone loaded", tone_ != nullptr);
}

void DemoSounds::StartMusic() {
    if (!tone_) return;
    tone_->SetLoop(1, 3);
    const bool playing = tone_->Play() != 0;
    Step("the Ogg tone streamed, three passes", !tone_->whole && (playing || !device_));
}

void DemoSounds::Blip() {
    if (!blip_) return;
    ++blips_;
    blipsPlayed_ += blip_->Play() ? 1 : 0;
}

int DemoSounds::Report() {
    if (tone_) {
        std::printf("  Ogg tone: %u ms of %u ms heard, %d passes left\n",
                    unsigned(tone_->GetPositionMs()), unsigned(tone_->GetLengthMs()),
                    int(tone_->GetLoopsLeft()));
    }
    std::printf("  WAV blip: %d asked, %d played\n", blips_, blipsPlayed_);
    Step("every blip played", !device_ || blipsPlayed_ == blips_);
    return failed_;
}

DemoSounds::~DemoSounds() {
    for (CSound* sound : {blip_, tone_})
        if (sound) sound->Release();
    if (manager_) manager_->Delete();
    if (decoders_) {
        decoders_->Free();
        decoders_->Delete();
    }
}

}  // namespace demo
