// The DirectSound back end: DSOUND is loaded when the first device is made
// and its DirectSoundCreate taken by ordinal 1, so the library starts on
// machines without it; each interface call maps onto one method.
#include <windows.h>

// After windows.h, which they need.
#include <dsound.h>
#include <mmsystem.h>

#include <new>

#include "sound/sound_backend.h"

namespace quarls {

namespace {

using DirectSoundCreateFn = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

// Loaded once and kept for the life of the process: buffers may outlive
// any one device object.
DirectSoundCreateFn DirectSoundEntry() {
    // A function-local static, so the lambda runs on the first call only; when dsound.dll or its
    // entry is missing the value stays null and every later device request fails without trying
    // the load again.
    static DirectSoundCreateFn entry = [] {
        HMODULE module = LoadLibraryA("dsound.dll");
        return module ? reinterpret_cast<DirectSoundCreateFn>(
                            reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(1))))
                      : nullptr;
    }();
    return entry;
}

// Holds one reference to a DirectSound buffer; the getters leave their out-values untouched when
// the call fails.
class DirectSoundBuffer final : public SoundBuffer {
public:
    explicit DirectSoundBuffer(IDirectSoundBuffer* buffer) : buffer_(buffer) {}

    // The destructor is private, so Release is the only way to end a wrapper: it drops the COM
    // reference, then frees the wrapper itself.
    void Release() override {
        buffer_->Release();
        delete this;
    }
    // Only the playing and lost bits carry over; a lost buffer that still reports playing yields
    // kSoundBufferPlaying | kSoundBufferLost.
    bool GetStatus(uint32_t* status) override {
        DWORD value = 0;
        if (FAILED(buffer_->GetStatus(&value))) return false;
        *status = (value & DSBSTATUS_PLAYING ? kSoundBufferPlaying : 0) |
                  (value & DSBSTATUS_BUFFERLOST ? kSoundBufferLost : 0);
        return true;
    }
    bool Restore() override { return SUCCEEDED(buffer_->Restore()); }
    // With no lock flags the offset is used as given; a range running past the ring's end comes
    // back in two pieces, the second at offset 0, and secondBytes is 0 when there is no second
    // piece.
    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes) override {
        DWORD a = 0, b = 0;
        *second = nullptr;
        if (FAILED(buffer_->Lock(offset, bytes, first, &a, second, &b, 0))) return false;
        *firstBytes = a;
        *secondBytes = *second ? b : 0;
        return true;
    }
    void Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) override {
        buffer_->Unlock(first, firstBytes, second, secondBytes);
    }
    bool Play(bool looping) override {
        return SUCCEEDED(buffer_->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
    }
    bool Stop() override { return SUCCEEDED(buffer_->Stop()); }
    bool SetPosition(uint32_t offset) override {
        return SUCCEEDED(buffer_->SetCurrentPosition(offset));
    }
    bool GetPlayCursor(uint32_t* offset) override {
        DWORD play = 0;
        if (FAILED(buffer_->GetCurrentPosition(&play, nullptr))) return false;
        *offset = play;
        return true;
    }
    bool SetVolume(int32_t attenuation) override {
        return SUCCEEDED(buffer_->SetVolume(attenuation));
    }
    bool SetPan(int32_t pan) override { return SUCCEEDED(buffer_->SetPan(pan)); }
    bool SetFrequency(uint32_t hertz) override { return SUCCEEDED(buffer_->SetFrequency(hertz)); }
    bool GetVolume(int32_t* attenuation) override {
        LONG value = 0;
        if (FAILED(buffer_->GetVolume(&value))) return false;
        *attenuation = value;
        return true;
    }
    bool GetPan(int32_t* pan) override {
        LONG value = 0;
        if (FAILED(buffer_->GetPan(&value))) return false;
        *pan = value;
        return true;
    }
    bool GetFrequency(uint32_t* hertz) override {
        DWORD value = 0;
        if (FAILED(buffer_->GetFrequency(&value))) return false;
        *hertz = value;
        return true;
    }
    bool GetFormat(WAVEFORMATEX* format) override {
        return SUCCEEDED(buffer_->GetFormat(format, sizeof *format, nullptr));
    }
    bool SetFormat(const WAVEFORMATEX* format) override {
        return SUCCEEDED(buffer_->SetFormat(format));
    }

private:
    ~DirectSoundBuffer() = default;
    IDirectSoundBuffer* buffer_;
};

class DirectSoundDevice final : public SoundDevice {
public:
    explicit DirectSoundDevice(IDirectSound* device) : device_(device) {}

    void Release() override {
        device_->Release();
        delete this;
    }
    bool SetCooperativeLevel(HWND window, uint32_t level) override {
        return SUCCEEDED(device_->SetCooperativeLevel(window, level));
    }
    SoundBuffer* CreateBuffer(uint32_t flags, uint32_t bytes, const WAVEFORMATEX* format) override {
        // The original 20-byte description: size, flags, bytes, reserved, format.
        DSBUFFERDESC1 description = {};
        // dwSize names the smaller record, which tells DirectSound the layout it was given, so the
        // cast passes the same bytes to a call typed for the larger description.
        description.dwSize = sizeof description;
        description.dwFlags = flags;
        description.dwBufferBytes = bytes;
        // The format is only read; the field is not const.
        description.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
        IDirectSoundBuffer* buffer = nullptr;
        // A successful call that yields no buffer counts as failure too.
        if (FAILED(device_->CreateSoundBuffer(reinterpret_cast<const DSBUFFERDESC*>(&description),
                                              &buffer, nullptr)) ||
            !buffer)
            return nullptr;
        // When the wrapper cannot be allocated the new buffer's reference is dropped, so the
        // caller sees the same null as for a failed creation.
        auto* wrapper = new (std::nothrow) DirectSoundBuffer(buffer);
        if (!wrapper) buffer->Release();
        return wrapper;
    }

private:
    ~DirectSoundDevice() = default;
    IDirectSound* device_;
};

}  // namespace

// Uses the default output device (null GUID); null when the entry is missing, creation fails or
// the wrapper cannot be allocated.
SoundDevice* CreateDirectSoundDevice() {
    DirectSoundCreateFn create = DirectSoundEntry();
    IDirectSound* device = nullptr;
    // Only a result of exactly 0 counts, so a positive success code is treated as failure.
    if (!create || create(nullptr, &device, nullptr) != 0 || !device) return nullptr;
    auto* wrapper = new (std::nothrow) DirectSoundDevice(device);
    if (!wrapper) device->Release();
    return wrapper;
}

}  // namespace quarls
