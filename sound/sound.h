// One sound: a decoder over its stream and, in the device form, a secondary
// buffer that holds the whole decoded sound (short sounds without a loop
// count) or a 1.2-second ring that the timer refills while it plays.
//
// Binary interface: the destructor is slot 9, a single scalar-deleting one
// taking a flags word (no C++ virtual destructor); the slots keep the order
// below; members are thiscall on i686. Slots 0 to 8 and 12 to 14 are the
// device form's.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

class CInputFile;
class CSoundFilter;
class CSoundManager;
class CDSSoundManager;

namespace quarls {
class SoundBuffer;
}

// Load flags.
constexpr uint32_t kSoundLoadExactLength = 0x01;    // passed to the decoder's length query
constexpr uint32_t kSoundLoadGlobalFocus = 0x02;    // keeps sounding without the focus
constexpr uint32_t kSoundLoadDeferredStart = 0x04;  // Play leaves the start to the timer

class CSound {
public:
    explicit CSound(CSoundManager* manager);
    ~CSound();

    virtual int32_t Play() = 0;                                      // 0
    virtual int32_t Pause() = 0;                                     // 1
    virtual int32_t Resume() = 0;                                    // 2
    virtual void Stop(int32_t release, int32_t lock) = 0;            // 3
    virtual int32_t IsPlaying() = 0;                                 // 4
    virtual int32_t SetVolume(int32_t volume) = 0;                   // 5
    virtual int32_t SetPan(int32_t pan) = 0;                         // 6
    virtual int32_t SetFrequency(uint32_t hertz) = 0;                // 7
    virtual void SetPosition(uint32_t offset, int32_t lock) = 0;     // 8
    virtual CSound* ScalarDeletingDestructor(uint32_t deleteFlags);  // 9
    // Chooses a decoder for the stream and sets the format; 0, or 2 when no
    // decoder reads it or its format is not PCM.
    virtual int32_t Load(CInputFile* stream, int32_t ownsStream, uint32_t loadFlags);  // 10
    // 2 for a format that is not PCM; sets the streaming buffer's size.
    virtual int32_t SetFormat(const WAVEFORMATEX* format, uint32_t length,
                              int32_t forceStreaming);  // 11
    virtual int32_t FillBuffer() = 0;                   // 12
    virtual void Update() = 0;                          // 13
    virtual uint32_t GetPosition() = 0;                 // 14

    // Stops the sound, ends its decoder, deletes an owned stream, takes it
    // out of its manager and destroys it.
    void Release();
    uint32_t GetLengthMs();
    uint32_t GetPositionMs();
    void SetPositionMs(uint32_t ms);
    uint32_t GetFrequency();
    void GetFormat(WAVEFORMATEX* out);
    void SetLoop(int32_t loop, int32_t count);
    int32_t IsLooping();
    int32_t GetLoopsLeft();
    int32_t HasEnded();
    int32_t IsPaused();
    int32_t GetVolume();
    int32_t GetPan();
    uint32_t GetBufferSize();
    uint32_t GetUserValue();
    uint32_t SetUserValue(uint32_t value);
    // Closes and releases the decoder (the stream stays).
    void DropDecoder();

    CSoundManager* manager;
    CSoundFilter* decoder;
    uint32_t position;       // byte offset of the current place in the decoded sound
    uint32_t startPosition;  // where the next Play starts
    CInputFile* stream;
    int32_t ownsStream;
    int32_t volume;      // 0 .. 1000
    int32_t pan;         // -1000 .. 1000
    uint32_t frequency;  // Hz, 0: the sound's own rate
    uint8_t loopRequested;
    uint8_t loopActive;
    int32_t loopCountRequested;  // 0: forever
    int32_t loopCountLeft;
    uint32_t userValue;
    int32_t playing;
    int32_t paused;
    int32_t whole;  // the whole decoded sound sits in the buffer
    uint32_t bufferSize;
    int32_t ended;
    int32_t globalFocus;
    int32_t deferredStart;

protected:
    // The decoded length (the decoder's answer; 0 without one).
    uint32_t DecodedLength();
    // Closes and releases the decoder, then deletes an owned stream.
    void ReleaseDecoder();
};

// Buffer states of CDSSound.
enum : uint8_t { kBufferIdle = 0, kBufferStartPending = 1, kBufferStarting = 2 };

class CDSSound : public CSound {
public:
    explicit CDSSound(CDSSoundManager* manager);
    ~CDSSound();

    int32_t Play() override;
    int32_t Pause() override;
    int32_t Resume() override;
    void Stop(int32_t release, int32_t lock) override;
    int32_t IsPlaying() override;
    int32_t SetVolume(int32_t volume) override;
    int32_t SetPan(int32_t pan) override;
    int32_t SetFrequency(uint32_t hertz) override;
    void SetPosition(uint32_t offset, int32_t lock) override;
    CSound* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    // Whole below 2.4 seconds of sound without a loop count, else streamed.
    int32_t SetFormat(const WAVEFORMATEX* format, uint32_t length, int32_t forceStreaming) override;
    int32_t FillBuffer() override;
    void Update() override;
    uint32_t GetPosition() override;

    CDSSoundManager* dsManager;
    uint32_t writeCursor;  // the next byte of the ring to fill
    uint32_t endDistance;  // after the data ended: bytes still to play before its end
    int32_t dataEnded;
    quarls::SoundBuffer* buffer;
    uint8_t bufferState;  // kBuffer*
    uint32_t lastPlayCursor;
    int32_t played;  // bytes played, less a decoded length per loop written ahead

private:
    bool CreateBuffer();
    void ReleaseBuffer();
    bool ApplySettings();
    void RaisePrimaryFormat();
    // Decodes into `dest` with the loop and end rules; true when the data
    // ended, at ring offset *endAt, the rest silence.
    bool Decode(uint8_t* dest, uint32_t count, uint32_t ringOffset, uint32_t* endAt);
    void Silence(uint8_t* dest, uint32_t count);
    // The position the play cursor shows (callers hold the timer off).
    uint32_t CurrentPosition();
    // Stops the buffer where it is; `playing` and `paused` cleared.
    void StopBuffer();
};

#if defined(__i386__)
static_assert(offsetof(CSound, manager) == 4, "layout");
static_assert(offsetof(CSound, decoder) == 8, "layout");
static_assert(offsetof(CSound, position) == 12, "layout");
static_assert(offsetof(CSound, startPosition) == 16, "layout");
static_assert(offsetof(CSound, stream) == 20, "layout");
static_assert(offsetof(CSound, ownsStream) == 24, "layout");
static_assert(offsetof(CSound, volume) == 28, "layout");
static_assert(offsetof(CSound, pan) == 32, "layout");
static_assert(offsetof(CSound, frequency) == 36, "layout");
static_assert(offsetof(CSound, loopRequested) == 40, "layout");
static_assert(offsetof(CSound, loopActive) == 41, "layout");
static_assert(offsetof(CSound, loopCountRequested) == 44, "layout");
static_assert(offsetof(CSound, loopCountLeft) == 48, "layout");
static_assert(offsetof(CSound, userValue) == 52, "layout");
static_assert(offsetof(CSound, playing) == 56, "layout");
static_assert(offsetof(CSound, paused) == 60, "layout");
static_assert(offsetof(CSound, whole) == 64, "layout");
static_assert(offsetof(CSound, bufferSize) == 68, "layout");
static_assert(offsetof(CSound, ended) == 72, "layout");
static_assert(offsetof(CSound, globalFocus) == 76, "layout");
static_assert(offsetof(CSound, deferredStart) == 80, "layout");
static_assert(sizeof(CSound) == 84, "layout");
static_assert(offsetof(CDSSound, dsManager) == 84, "layout");
static_assert(offsetof(CDSSound, writeCursor) == 88, "layout");
static_assert(offsetof(CDSSound, endDistance) == 92, "layout");
static_assert(offsetof(CDSSound, dataEnded) == 96, "layout");
static_assert(offsetof(CDSSound, buffer) == 100, "layout");
static_assert(offsetof(CDSSound, bufferState) == 104, "layout");
static_assert(offsetof(CDSSound, lastPlayCursor) == 108, "layout");
static_assert(offsetof(CDSSound, played) == 112, "layout");
static_assert(sizeof(CDSSound) == 116, "layout");
#endif
