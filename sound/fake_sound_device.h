// The fake audio device the tests choose: buffers are blocks of memory whose
// play cursor moves only when the test steps it, which the test can mark
// lost, and which remember every region locked for writing and every value
// set. Its members that the tests read are inline, so a test program reaches
// them through the buffer pointers the sound objects hold.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "sound/sound_backend.h"

namespace quarls {

class FakeSoundBuffer final : public SoundBuffer {
public:
    struct Region {
        uint32_t offset;
        uint32_t bytes;
    };
    static constexpr uint32_t kLoggedLocks = 1024;

    FakeSoundBuffer(uint32_t flags, uint32_t bytes, const WAVEFORMATEX* format);

    void Release() override;
    bool GetStatus(uint32_t* status) override;
    bool Restore() override;
    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes) override;
    void Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) override;
    bool Play(bool looping) override;
    bool Stop() override;
    bool SetPosition(uint32_t offset) override;
    bool GetPlayCursor(uint32_t* offset) override;
    bool SetVolume(int32_t attenuation) override;
    bool SetPan(int32_t pan) override;
    bool SetFrequency(uint32_t hertz) override;
    bool GetVolume(int32_t* attenuation) override;
    bool GetPan(int32_t* pan) override;
    bool GetFrequency(uint32_t* hertz) override;
    bool GetFormat(WAVEFORMATEX* format) override;
    bool SetFormat(const WAVEFORMATEX* format) override;

    // What the tests do and read.
    void MoveCursor(uint32_t offset) { playCursor = size ? offset % size : 0; }
    // The device lost the buffer: it stops and its memory is gone.
    void MarkLost() {
        lost = true;
        playing = false;
    }
    // A buffer that plays once reached its end.
    void FinishPlaying() { playing = false; }
    uint32_t LockCount() const { return lockCount; }
    Region LockedRegion(uint32_t i) const { return locks[i % kLoggedLocks]; }

    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t flags;
    WAVEFORMATEX format{};
    std::atomic<uint32_t> playCursor{0};
    std::atomic<bool> lost{false};
    std::atomic<bool> playing{false};
    std::atomic<bool> looping{false};
    std::atomic<int32_t> plays{0};
    std::atomic<int32_t> restores{0};
    std::atomic<DWORD> lockThread{0};  // the thread of the last lock
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;

private:
    ~FakeSoundBuffer();

    std::atomic<uint32_t> lockCount{0};
    Region locks[kLoggedLocks] = {};
};

class FakeSoundDevice final : public SoundDevice {
public:
    void Release() override;
    bool SetCooperativeLevel(HWND window, uint32_t level) override;
    // Primary buffers with 3D control are refused, as by a device without
    // it, so the output's fallback shows.
    SoundBuffer* CreateBuffer(uint32_t flags, uint32_t bytes, const WAVEFORMATEX* format) override;

    HWND cooperativeWindow = nullptr;
    uint32_t cooperativeLevel = 0;
    uint32_t primaryAttempts[4] = {};
    uint32_t primaryAttemptCount = 0;
};

}  // namespace quarls
