// The demo's sounds through the library's sound output.
#include "demo/sounds.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "channels/sound_channels.h"
#include "channels/sound_entries.h"
#include "filters/filter_mgr.h"
#include "io/input_file.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "sound/sound_manager.h"

namespace demo {

namespace {

// Returns the executable's folder ending in a backslash, so names can be appended directly. A path
// without a backslash gives an empty string, since npos + 1 wraps to 0.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Appends v low byte first, the order RIFF uses: PutWord(b, 0x1234, 2) adds 0x34 and then 0x12.
void PutWord(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A quarter of a second of a falling blip, 22050 Hz mono 16-bit, as a RIFF
// wave file.
std::vector<uint8_t> BlipWave() {
    // 22050 / 4 is 5512 frames of 2 bytes, so the data chunk is 11024 bytes and the RIFF size is
    // 36 + 11024 = 11060.
    const uint32_t rate = 22050, frames = rate / 4;
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    PutWord(file, 36 + frames * 2, 4);
    for (char c : std::string("WAVEfmt ")) file.push_back(uint8_t(c));
    PutWord(file, 16, 4);
    PutWord(file, WAVE_FORMAT_PCM, 2);
    PutWord(file, 1, 2);
    PutWord(file, rate, 4);
    // The byte rate and the block align for one 16-bit channel: rate * 2 bytes a second and 2
    // bytes a frame.
    PutWord(file, rate * 2, 4);
    PutWord(file, 2, 2);
    PutWord(file, 16, 2);
    for (char c : std::string("data")) file.push_back(uint8_t(c));
    PutWord(file, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // The pitch starts at 880 and falls by 1200 a second to 580 at the end, while the
        // amplitude fades linearly from 9000 to zero at t = 0.25.
        const double t = double(i) / rate, pitch = 880 - 1200 * t;
        // Casting to int16_t first makes a negative sample a 16-bit two's-complement value before
        // PutWord takes its low two bytes.
        PutWord(file, uint32_t(int16_t(9000 * std::sin(6.2831853 * pitch * t) * (1 - 4 * t))), 2);
    }
    return file;
}

// A format-0 MIDI file of one track: a rising arpeggio, then the end.
std::vector<uint8_t> Tune() {
    std::vector<uint8_t> track;
    // Each note is delta 0, note-on at velocity 90, delta 0x30 (48 ticks), note-off.
    for (uint8_t note : {60, 64, 67, 72}) {
        const uint8_t on[] = {0x00, 0x90, note, 90, 0x30, 0x80, note, 0};
        track.insert(track.end(), on, on + sizeof on);
    }
    const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
    track.insert(track.end(), end, end + sizeof end);
    // The header gives length 6, format 0, one track and 96 ticks per quarter note. The track's 36
    // bytes fit in the last byte of its length field.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// Returns the full path in the temporary folder, or an empty string when the file cannot be
// created or not every byte was written. CREATE_ALWAYS replaces an earlier file of the same name.
std::wstring WriteTemporary(const wchar_t* name, const std::vector<uint8_t>& bytes) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"";
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return written == bytes.size() ? path : L"";
}

// Kinds passed to the library's play and stop calls; StartMusic shifts the music kind into the
// play flags.
constexpr int32_t kSampleKind = 1, kMusicKind = 2;

// The host's part of a music loop: the sequencer's end notification goes
// back to the library, which plays the tune again (or closes it).
AppRecord* g_musicApp = nullptr;
int g_tuneEnds = 0;
// The stop call with kEndOfMusic hands the tune's end to the library. The destructor clears
// g_musicApp first, so a late notification falls through to the default procedure.
LRESULT CALLBACK MusicWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY && g_musicApp) {
        ++g_tuneEnds;
        StopSound(g_musicApp, kMusicKind, kEndOfMusic);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeMusicWindow() {
    WNDCLASSW type{};
    type.lpfnWndProc = MusicWindowProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"quarls_demo_music";
    RegisterClassW(&type);
    // HWND_MESSAGE makes a message-only window, which is never shown but still receives
    // notifications.
    return CreateWindowW(type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         type.hInstance, nullptr);
}

}  // namespace

// Prints one aligned line and counts failures; Report returns the count.
void DemoSounds::Step(const char* what, bool ok) {
    std::printf("  %-58s %s\n", what, ok ? "yes" : "FAILED");
    failed_ += ok ? 0 : 1;
}

DemoSounds::DemoSounds(AppRecord* app, HWND window) : app_(app), window_(window) {
    decoders_ = NewSoundFilterMgr();
    if (decoders_) decoders_->Initialize((ProgramFolder() + L"plugins").c_str(), intptr_t(0));
    Step("sound plug-ins found (WAV and Ogg Vorbis)",
         decoders_ && decoders_->GetFilterIndex(0x20564157) >= 0 &&
             decoders_->GetFilterIndex(0x2047474F) >= 0);
    manager_ = CreateSoundManager(window);
    Step("a sound manager for the frame window", manager_ != nullptr);
    // Without a manager nothing is loaded and blip_ stays 0, so Blip does nothing.
    if (!manager_) return;
    // A missing device is not counted as a failure: sounds still load, and the tone step accepts a
    // tone that does not play when device_ is false.
    device_ = manager_->Activate(window) != 0;
    std::printf("  audio device: %s\n", device_ ? "ready" : "none (sounds load, but do not play)");

    const std::vector<uint8_t> blip = BlipWave();
    blip_ = AddSound(app_, kSampleKind, L"Blip", blip.data(), int32_t(blip.size()));
    Step("a WAV blip made in memory, kept in the sound table", blip_ != 0);
    const std::wstring tonePath = ProgramFolder() + L"sounds\\tone.ogg";
    CInputBufFile* tone = NewInputBufFile();
    // A file that will not open is deleted at once, so tone_ stays null and the step fails.
    if (tone && tone->Open(tonePath.c_str()) != FILE_OK) {
        tone->Delete();
        tone = nullptr;
    }
    tone_ = tone ? manager_->CreateSound(tone, 1, 0x01) : nullptr;
    Step("the Ogg tone loaded", tone_ != nullptr);
}

void DemoSounds::StartMusic() {
    if (tone_) {
        tone_->SetLoop(1, 3);
        const bool playing = tone_->Play() != 0;
        // The step passes when the tone is not held whole and either plays or there is no device.
        Step("the Ogg tone streamed, three passes", !tone_->whole && (playing || !device_));
    }
    // The tune loops on the sequencer for as long as the demo runs (a count
    // of 0); its end notifications come to the demo's own window.
    tune_ = WriteTemporary(L"quarls-demo-tune.mid", Tune());
    musicWindow_ = MakeMusicWindow();
    if (tune_.empty() || !musicWindow_) return;
    // Set before playing, so the window procedure can pass end notifications on to the library.
    g_musicApp = app_;
    musicResult_ = uint32_t(PlayBankSoundW(
        manager_, app_, reinterpret_cast<uintptr_t>(tune_.c_str()), musicWindow_,
        PLAY_WIDE_NAME | PLAY_LOOP_COUNT | (kMusicKind << PLAY_KIND_SHIFT), 0, 0));
    // (r & 2) / 2 turns bit 1 of IsSoundPlaying's result into 0 or 1.
    std::printf("  MIDI tune on the sequencer: result %u, playing %d\n", unsigned(musicResult_),
                int(IsSoundPlaying(app_, 0) & 2) / 2);
}

void DemoSounds::Blip() {
    if (!blip_ || !manager_) return;
    ++blips_;
    // Any free channel; the result's low word is 0 when it plays.
    blipsPlayed_ += uint32_t(PlayBankSound(manager_, app_, uintptr_t(blip_), window_, 0, 1, 0)) == 0;
}

int DemoSounds::Report() {
    if (tone_) {
        std::printf("  Ogg tone: %u ms of %u ms heard, %d passes left\n",
                    unsigned(tone_->GetPositionMs()), unsigned(tone_->GetLengthMs()),
                    int(tone_->GetLoopsLeft()));
    }
    std::printf("  MIDI tune: %d passes ended and played again, still playing %d\n", g_tuneEnds,
                int(IsSoundPlaying(app_, 0) & 2) / 2);
    std::printf("  WAV blip: %d asked, %d played on channels\n", blips_, blipsPlayed_);
    // blips_ counts requests and blipsPlayed_ counts calls whose result was 0; when there were no
    // blips the step passes.
    Step("every blip played on a free channel", blipsPlayed_ == blips_);
    return failed_;
}

// Stops both kinds before clearing g_musicApp and destroying the window, then releases the entry,
// the temporary file, the tone, the manager and the decoders.
DemoSounds::~DemoSounds() {
    StopSound(app_, kMusicKind, 0);
    StopSound(app_, kSampleKind, 0);
    g_musicApp = nullptr;
    if (musicWindow_) DestroyWindow(musicWindow_);
    if (blip_) ReleaseSoundEntry(app_, blip_);
    if (!tune_.empty()) DeleteFileW(tune_.c_str());
    if (tone_) tone_->Release();
    if (manager_) manager_->Delete();
    if (decoders_) {
        decoders_->Free();
        decoders_->Delete();
    }
}

}  // namespace demo
