// What the sound output needs from an audio device, as a small interface:
// a device that takes a cooperative level and makes buffers, and buffers
// with a status, a play cursor, two-part locks, volume, pan and frequency.
// DirectSound stands behind it in the product; a fake that the tests step
// stands behind it when they choose it (SetSoundBackendForTesting).
#pragma once

#include <windows.h>

#include <cstdint>

namespace quarls {

// Status bits of a buffer.
constexpr uint32_t kSoundBufferPlaying = 0x1;
constexpr uint32_t kSoundBufferLost = 0x2;

// Buffer description flags, as the device takes them.
constexpr uint32_t kBufferPrimary = 0x1;
constexpr uint32_t kBufferStatic = 0x2;
constexpr uint32_t kBufferCtrl3D = 0x10;
constexpr uint32_t kBufferCtrlFrequency = 0x20;
constexpr uint32_t kBufferCtrlPan = 0x40;
constexpr uint32_t kBufferCtrlVolume = 0x80;
constexpr uint32_t kBufferStickyFocus = 0x4000;
constexpr uint32_t kBufferGlobalFocus = 0x8000;
constexpr uint32_t kBufferPositionNow = 0x10000;

// The cooperative level the output asks for.
constexpr uint32_t kSoundPriorityLevel = 2;

class SoundBuffer {
public:
    virtual void Release() = 0;
    virtual bool GetStatus(uint32_t* status) = 0;
    virtual bool Restore() = 0;
    // `bytes` from `offset`, wrapping at the end: the second part is the
    // wrapped piece (null and 0 when there is none).
    virtual bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                      void** second, uint32_t* secondBytes) = 0;
    virtual void Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) = 0;
    virtual bool Play(bool looping) = 0;
    virtual bool Stop() = 0;
    virtual bool SetPosition(uint32_t offset) = 0;
    virtual bool GetPlayCursor(uint32_t* offset) = 0;
    virtual bool SetVolume(int32_t attenuation) = 0;  // hundredths of a decibel
    virtual bool SetPan(int32_t pan) = 0;             // -10000 .. 10000
    virtual bool SetFrequency(uint32_t hertz) = 0;    // 0: the buffer's own rate
    virtual bool GetVolume(int32_t* attenuation) = 0;
    virtual bool GetPan(int32_t* pan) = 0;
    virtual bool GetFrequency(uint32_t* hertz) = 0;
    // The primary buffer's format.
    virtual bool GetFormat(WAVEFORMATEX* format) = 0;
    virtual bool SetFormat(const WAVEFORMATEX* format) = 0;

protected:
    ~SoundBuffer() = default;
};

class SoundDevice {
public:
    virtual void Release() = 0;
    virtual bool SetCooperativeLevel(HWND window, uint32_t level) = 0;
    // A primary buffer (kBufferPrimary in `flags`, no size or format) or a
    // secondary one of `bytes` in `format`; null on failure.
    virtual SoundBuffer* CreateBuffer(uint32_t flags, uint32_t bytes,
                                      const WAVEFORMATEX* format) = 0;

protected:
    ~SoundDevice() = default;
};

// The device of the back end in use; null when there is no audio device.
SoundDevice* CreateSoundDevice();

// The back ends.
enum SoundBackend : int32_t {
    kSoundBackendDirectSound = 0,
    kSoundBackendFake = 1,          // buffers in memory, the cursor stepped by the tests
    kSoundBackendFakeNoDevice = 2,  // like a machine without a sound card
};

// DirectSound's device, from DSOUND's first export loaded at run time.
SoundDevice* CreateDirectSoundDevice();
SoundDevice* CreateFakeSoundDevice();

}  // namespace quarls

// Chooses the back end for devices made from now on; returns the previous
// choice. Exported for the library's tests; an unknown value changes
// nothing.
int32_t SetSoundBackendForTesting(int32_t backend);
