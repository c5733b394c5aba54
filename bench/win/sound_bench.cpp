// The sound output's costs on the fake device (so the figures are the
// library's own, not an audio driver's): one timer step with 1, 16 and 48
// looping streamed sounds, each cursor moved by one period (50 ms of
// 44.1 kHz stereo 16-bit sound), as median and longest step (the step holds
// the sound lock throughout, so the longest step is the longest hold); and
// Play of whole sounds of 0.5 and 2.3 seconds (median and 99th percentile);
// and two seconds of the real 50 ms timer with 48 streams whose cursors move
// with the clock while a caller holds the timer off for 2 ms every 10 ms:
// the ticks that ran and that were skipped, and how long the caller waited
// for the timer to let go.
// Windows program: run it under wine64 from the build's bin folder, where
// the WAV plug-in sits in plugins\.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/win/bench_clock.h"
#include "filters/filter_mgr.h"
#include "io/input_file.h"
#include "sound/fake_sound_device.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "sound/sound_backend.h"
#include "sound/sound_manager.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRate = 44100, kBlock = 4, kBytesPerSecond = kRate * kBlock;

// A RIFF wave file of 44.1 kHz stereo 16-bit samples.
Bytes Wave(uint32_t dataBytes) {
    Bytes file(44 + dataBytes);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
    std::memcpy(&file[0], "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(&file[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, kRate);
    put32(28, kBytesPerSecond);
    put16(32, kBlock);
    put16(34, 16);
    std::memcpy(&file[36], "data", 4);
    put32(40, dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) file[44 + i] = uint8_t(i * 13);
    return file;
}

CSound* Load(CSoundManager* manager, const Bytes& file) {
    CInputMemFile* stream = NewInputMemFile();
    stream->Attach(file.data(), uint32_t(file.size()));
    return manager->CreateSound(stream, 1, 0);
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void TimerSteps(CSoundManager* manager, const Bytes& file, int count) {
    std::vector<CSound*> sounds;
    for (int i = 0; i < count; ++i) {
        CSound* sound = Load(manager, file);
        sound->SetLoop(1, 0);
        sound->Play();
        sounds.push_back(sound);
    }
    CSoundAPI* api = manager->api;
    api->StopTimer();  // the steps below are the only ones
    std::vector<double> times;
    const uint32_t period = kBytesPerSecond / 20;
    for (int step = 1; step <= 400; ++step) {
        for (CSound* s : sounds) {
            auto* buffer = static_cast<quarls::FakeSoundBuffer*>(static_cast<CDSSound*>(s)->buffer);
            buffer->MoveCursor(uint32_t(uint64_t(step) * period % buffer->size));
        }
        const double start = Seconds();
        api->Update();
        times.push_back((Seconds() - start) * 1e6);
    }
    std::printf(
        "timer step, %2d streamed sounds: median %8.1f us, longest %8.1f us (period 50000 us)\n",
        count, Percentile(times, 0.5), Percentile(times, 1.0));
    for (CSound* s : sounds) s->Release();
}

void WholePlays(CSoundManager* manager, double seconds) {
    const Bytes file = Wave(uint32_t(seconds * kRate) * kBlock);
    CSound* sound = Load(manager, file);
    std::vector<double> times;
    int played = 0;
    for (int i = 0; i < 200; ++i) {
        const double start = Seconds();
        played += sound->Play();
        times.push_back((Seconds() - start) * 1e6);
    }
    if (played != 200) std::printf("Play failed %d times\n", 200 - played);
    std::printf("Play, whole %.1f s sound (whole=%d): median %8.1f us, 99th percentile %8.1f us\n",
                seconds, sound->whole, Percentile(times, 0.5), Percentile(times, 0.99));
    sound->Release();
}

// The real timer against a caller holding it off: the steps that ran are
// counted by the refills of the first sound (one lock of its buffer each).
void Contention(CSoundManager* manager, const Bytes& file, int count) {
    std::vector<CSound*> sounds;
    std::vector<quarls::FakeSoundBuffer*> buffers;
    for (int i = 0; i < count; ++i) {
        CSound* sound = Load(manager, file);
        sound->SetLoop(1, 0);
        sound->Play();
        sounds.push_back(sound);
        buffers.push_back(
            static_cast<quarls::FakeSoundBuffer*>(static_cast<CDSSound*>(sound)->buffer));
    }
    CSoundAPI* api = manager->api;
    std::atomic<bool> done{false};
    const double start = Seconds();
    // The device: every cursor where the clock says it is.
    std::thread device([&] {
        while (!done) {
            const uint64_t at = uint64_t((Seconds() - start) * kBytesPerSecond) / kBlock * kBlock;
            for (quarls::FakeSoundBuffer* b : buffers) b->MoveCursor(uint32_t(at % b->size));
            Sleep(2);
        }
    });
    const uint32_t locksBefore = buffers[0]->LockCount();
    std::vector<double> waits;
    while (Seconds() - start < 2.0) {
        const double asked = Seconds();
        {
            quarls::TimerHold hold(api);
            waits.push_back((Seconds() - asked) * 1e6);
            Sleep(2);
        }
        Sleep(8);
    }
    const double elapsed = Seconds() - start;
    const uint32_t ran = buffers[0]->LockCount() - locksBefore;
    done = true;
    device.join();
    const int expected = int(elapsed / 0.05);
    std::printf("timer with %d streams for %.1f s, a caller holding it off 20 %% of the time: "
                "%u ticks ran of about %d (%d skipped); the caller waited median %.1f us, "
                "longest %.1f us\n",
                count, elapsed, ran, expected, std::max(0, expected - int(ran)),
                Percentile(waits, 0.5), Percentile(waits, 1.0));
    for (CSound* s : sounds) s->Release();
}

}  // namespace

int main() {
    SetSoundBackendForTesting(quarls::kSoundBackendFake);
    CSoundFilterMgr filters;
    filters.Initialize(L"plugins", intptr_t(0));
    CSoundManager* manager = CreateSoundManager(nullptr);
    if (!manager || !manager->Activate(nullptr)) {
        std::printf("sound output unavailable\n");
        return 1;
    }
    const Bytes streamed = Wave(5 * kBytesPerSecond);
    for (int count : {1, 16, 48}) TimerSteps(manager, streamed, count);
    for (double seconds : {0.5, 2.3}) WholePlays(manager, seconds);
    Contention(manager, streamed, 48);
    manager->Delete();
    filters.Free();
    return 0;
}
