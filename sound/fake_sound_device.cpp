// The fake audio device: memory buffers with a cursor the tests move.
#include "sound/fake_sound_device.h"

#include <cstring>
#include <new>

namespace quarls {

namespace {

// The format a primary buffer starts with, as sound devices commonly do.
const WAVEFORMATEX kPrimaryStart = {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};

}  // namespace

// A null format gives kPrimaryStart, and zero bytes leaves data null with size 0; if the
// allocation fails, size also stays 0, which CreateBuffer checks.
FakeSoundBuffer::FakeSoundBuffer(uint32_t flags, uint32_t bytes, const WAVEFORMATEX* format)
    : flags(flags) {
    this->format = format ? *format : kPrimaryStart;
    if (bytes) {
        data = new (std::nothrow) uint8_t[bytes];
        // Bytes never written show as 0xEE.
        if (data) std::memset(data, 0xEE, bytes);
        size = data ? bytes : 0;
    }
}

FakeSoundBuffer::~FakeSoundBuffer() { delete[] data; }

// The destructor is private, so a buffer is freed only through Release.
void FakeSoundBuffer::Release() { delete this; }

bool FakeSoundBuffer::GetStatus(uint32_t* status) {
    *status = (playing ? kSoundBufferPlaying : 0) | (lost ? kSoundBufferLost : 0);
    return true;
}

// Restoring counts the call, clears lost and refills the memory with 0xEE, so nothing written
// before the loss survives.
bool FakeSoundBuffer::Restore() {
    ++restores;
    lost = false;
    if (data) std::memset(data, 0xEE, size);
    return true;
}

bool FakeSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                           void** second, uint32_t* secondBytes) {
    // Lock refuses a lost buffer, a buffer without memory, an offset at or past the end, and a
    // request of zero bytes or more than the whole buffer.
    if (lost || !data || offset >= size || bytes == 0 || bytes > size) return false;
    // With size 100, offset 80 and 30 bytes: the first part is 20 bytes at offset 80, and the
    // second is 10 bytes at the start.
    const uint32_t toEnd = size - offset;
    *first = data + offset;
    *firstBytes = bytes < toEnd ? bytes : toEnd;
    *second = bytes > toEnd ? data : nullptr;
    *secondBytes = bytes > toEnd ? bytes - toEnd : 0;
    // Lock n is logged in slot n mod 1024, so from the 1025th lock on the oldest entries are
    // overwritten; LockedRegion uses the same modulus.
    const uint32_t n = lockCount;
    locks[n % kLoggedLocks] = Region{offset, bytes};
    lockThread = GetCurrentThreadId();
    lockCount = n + 1;
    return true;
}

// Writes go straight into data, so unlocking has nothing to copy.
void FakeSoundBuffer::Unlock(void*, uint32_t, void*, uint32_t) {}

// Play is refused while lost, and only successful calls count in plays.
bool FakeSoundBuffer::Play(bool loop) {
    if (lost) return false;
    ++plays;
    looping = loop;
    playing = true;
    return true;
}

bool FakeSoundBuffer::Stop() {
    playing = false;
    return true;
}

// The cursor wraps: offset 150 in a 100-byte buffer gives 50.
bool FakeSoundBuffer::SetPosition(uint32_t offset) {
    MoveCursor(offset);
    return true;
}

bool FakeSoundBuffer::GetPlayCursor(uint32_t* offset) {
    *offset = playCursor;
    return true;
}

bool FakeSoundBuffer::SetVolume(int32_t attenuation) {
    if (attenuation < -10000 || attenuation > 0) return false;
    volume = attenuation;
    return true;
}

bool FakeSoundBuffer::SetPan(int32_t value) {
    if (value < -10000 || value > 10000) return false;
    pan = value;
    return true;
}

bool FakeSoundBuffer::SetFrequency(uint32_t hertz) {
    // Zero is accepted and makes GetFrequency report the format's rate.
    if (hertz != 0 && (hertz < 100 || hertz > 100000)) return false;
    frequency = hertz;
    return true;
}

bool FakeSoundBuffer::GetVolume(int32_t* attenuation) {
    *attenuation = volume;
    return true;
}

bool FakeSoundBuffer::GetPan(int32_t* value) {
    *value = pan;
    return true;
}

bool FakeSoundBuffer::GetFrequency(uint32_t* hertz) {
    *hertz = frequency ? frequency : format.nSamplesPerSec;
    return true;
}

bool FakeSoundBuffer::GetFormat(WAVEFORMATEX* out) {
    *out = format;
    return true;
}

bool FakeSoundBuffer::SetFormat(const WAVEFORMATEX* in) {
    // Only primary buffers take a new format.
    if (!(flags & kBufferPrimary) || !in) return false;
    format = *in;
    return true;
}

void FakeSoundDevice::Release() { delete this; }

bool FakeSoundDevice::SetCooperativeLevel(HWND window, uint32_t level) {
    cooperativeWindow = window;
    cooperativeLevel = level;
    return true;
}

SoundBuffer* FakeSoundDevice::CreateBuffer(uint32_t flags, uint32_t bytes,
                                           const WAVEFORMATEX* format) {
    // The first four primary requests' flags are logged, but every request is counted.
    if (flags & kBufferPrimary) {
        if (primaryAttemptCount < 4) primaryAttempts[primaryAttemptCount] = flags;
        ++primaryAttemptCount;
        if (flags & kBufferCtrl3D) return nullptr;
        return new (std::nothrow) FakeSoundBuffer(flags, 0, nullptr);
    }
    // A secondary buffer needs a format and a nonzero size, and one whose memory failed to
    // allocate is released and reported as null.
    if (!format || bytes == 0) return nullptr;
    auto* buffer = new (std::nothrow) FakeSoundBuffer(flags, bytes, format);
    if (buffer && !buffer->data) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

SoundDevice* CreateFakeSoundDevice() { return new (std::nothrow) FakeSoundDevice; }

}  // namespace quarls
