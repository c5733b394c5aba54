// A sound on the audio device: its secondary buffer, whole or a ring the
// timer refills, and the operations that start, stop, move and shape it.
#include <algorithm>
#include <cstring>

#include "core/scalar_delete.h"
#include "core/vtable_exports.h"
#include "sdk/sound_filter.h"
#include "sound/portable/sound_units.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "sound/sound_backend.h"
#include "sound/sound_manager.h"

namespace {

// Every secondary buffer gets the volume, pan and frequency controls that ApplySettings and the
// setters use; CreateBuffer adds the global-focus and static bits per sound.
constexpr uint32_t kSecondaryFlags = quarls::kBufferCtrlFrequency | quarls::kBufferCtrlPan |
                                     quarls::kBufferCtrlVolume | quarls::kBufferPositionNow;

CSoundAPI* ApiOf(CSoundManager* manager) { return manager ? manager->api : nullptr; }

}  // namespace

CDSSound::CDSSound(CDSSoundManager* owner)
    : CSound(owner),
      dsManager(owner),
      writeCursor(0),
      endDistance(0),
      dataEnded(0),
      buffer(nullptr),
      bufferState(kBufferIdle),
      lastPlayCursor(0),
      played(0) {}

// The buffer is stopped and released while the hold is in place, and StopTimerIfIdle runs only
// after the hold's scope has closed.
CDSSound::~CDSSound() {
    CSoundAPI* api = ApiOf(manager);
    {
        quarls::TimerHold hold(api);
        if (buffer && (playing || paused)) StopBuffer();
        ReleaseBuffer();
    }
    if (api) api->StopTimerIfIdle();
}

CSound* CDSSound::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

int32_t CDSSound::SetFormat(const WAVEFORMATEX* format, uint32_t length, int32_t forceStreaming) {
    const int32_t result = CSound::SetFormat(format, length, forceStreaming);
    if (result != 0) return result;
    // The 64-bit doubling cannot overflow. With bufferSize 88200, a 150000-byte sound becomes
    // whole with a 150000-byte buffer, while a 200000-byte sound keeps the 88200-byte ring; a
    // pending counted loop is not made whole either.
    if (!forceStreaming && uint64_t(length) < 2 * uint64_t(bufferSize) && loopCountLeft == 0) {
        whole = 1;
        bufferSize = length;
    }
    return 0;
}

bool CDSSound::CreateBuffer() {
    auto* api = static_cast<CDSSoundAPI*>(ApiOf(manager));
    if (!api || !api->directSound || !decoder) return false;
    const uint32_t flags = kSecondaryFlags | (globalFocus ? quarls::kBufferGlobalFocus : 0) |
                           (whole ? quarls::kBufferStatic : 0);
    buffer = api->directSound->CreateBuffer(flags, bufferSize, decoder->GetOutputFormat());
    return buffer != nullptr;
}

void CDSSound::ReleaseBuffer() {
    if (buffer) buffer->Release();
    buffer = nullptr;
    bufferState = kBufferIdle;
}

void CDSSound::StopBuffer() {
    if (buffer) buffer->Stop();
    playing = paused = 0;
}

// All three settings are tried even when one fails; with no buffer there is nothing to apply, and
// Play applies them once it has made one.
bool CDSSound::ApplySettings() {
    if (!buffer) return true;
    const bool v = buffer->SetVolume(quarls::VolumeToAttenuation(volume));
    const bool p = buffer->SetPan(quarls::PanToDevice(pan));
    const bool f = buffer->SetFrequency(frequency);
    return v && p && f;
}

// The primary format grows to the most bits, the highest rate and the most
// channels of it and this sound; only called while nothing plays.
void CDSSound::RaisePrimaryFormat() {
    quarls::SoundBuffer* primary = dsManager ? dsManager->primary : nullptr;
    WAVEFORMATEX current;
    if (!primary || !decoder || !primary->GetFormat(&current)) return;
    const WAVEFORMATEX& sound = *decoder->GetOutputFormat();
    if (sound.wBitsPerSample <= current.wBitsPerSample &&
        sound.nSamplesPerSec <= current.nSamplesPerSec && sound.nChannels <= current.nChannels)
        return;
    // Each field rises on its own: a primary at 8 bits, 22050 Hz, stereo and a sound at 16 bits,
    // 44100 Hz, mono give 16 bits, 44100 Hz, stereo, block align 4 and 176400 bytes per second; a
    // failed SetFormat is ignored.
    WAVEFORMATEX raised = current;
    raised.wFormatTag = WAVE_FORMAT_PCM;
    raised.wBitsPerSample = std::max(current.wBitsPerSample, sound.wBitsPerSample);
    raised.nSamplesPerSec = std::max(current.nSamplesPerSec, sound.nSamplesPerSec);
    raised.nChannels = std::max(current.nChannels, sound.nChannels);
    raised.nBlockAlign = WORD(raised.nChannels * raised.wBitsPerSample / 8);
    raised.nAvgBytesPerSec = raised.nSamplesPerSec * raised.nBlockAlign;
    raised.cbSize = 0;
    primary->SetFormat(&raised);
}

void CDSSound::Silence(uint8_t* dest, uint32_t count) {
    const WAVEFORMATEX* format = decoder ? decoder->GetOutputFormat() : nullptr;
    std::memset(dest, quarls::SilenceByte(format ? format->wBitsPerSample : 16), count);
}

// Reads until `count` bytes arrived. When the data runs out, a looping sound
// counts the pass (a count reaching 0 ends the looping) and starts again
// from 0; a pass that brings nothing (an empty sound, a failing decoder)
// ends the data rather than loop on nothing.
bool CDSSound::Decode(uint8_t* dest, uint32_t count, uint32_t ringOffset, uint32_t* endAt) {
    // Returns true when the data ended inside this piece, with the rest silenced and *endAt set to
    // the ring offset where silence begins; false when all count bytes were decoded.
    const uint32_t length = DecodedLength();
    uint32_t done = 0;
    bool restarted = false;
    while (done < count) {
        uint32_t got = 0;
        const int32_t failed = decoder ? decoder->Read(dest + done, count - done, &got) : 1;
        if (got > count - done) got = count - done;
        done += got;
        if (got > 0) restarted = false;
        if (done == count && !failed) break;
        if (!failed && loopActive && !restarted) {
            // A count of 0 loops without end; otherwise each pass end takes one off, so a count of
            // 2 plays the sound twice: the first end leaves 1 and restarts, the second reaches 0
            // and stops.
            if (loopCountLeft != 0 && --loopCountLeft == 0) loopActive = 0;
            if (loopActive) {
                // Taking a length off per restart makes played count the next pass from 0; it may
                // go negative until the cursor catches up, and CurrentPosition folds it back.
                played -= int32_t(length);
                decoder->Seek(0);
                restarted = true;
                continue;
            }
        }
        // With ringOffset 300, 150 bytes decoded and a 1000-byte ring, silence starts at 450; an
        // end exactly at the ring's end wraps to 0.
        Silence(dest + done, count - done);
        *endAt = bufferSize ? (ringOffset + done) % bufferSize : 0;
        return true;
    }
    return false;
}

// Locking the whole buffer from 0 yields a single region. A whole sound fails the fill when fewer
// bytes arrive than the buffer holds; a ring fill succeeds even when the data ends, recording
// where.
int32_t CDSSound::FillBuffer() {
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (!buffer || !decoder ||
        !buffer->Lock(0, bufferSize, &first, &firstBytes, &second, &secondBytes))
        return 0;
    bool filled = true;
    if (whole) {
        // The buffer holds the sound from its start; Play places the cursor.
        uint32_t got = 0;
        decoder->Seek(0);
        filled = decoder->Read(first, firstBytes, &got) == 0 && got == firstBytes;
    } else {
        uint32_t endAt = 0;
        if (Decode(static_cast<uint8_t*>(first), firstBytes, 0, &endAt)) {
            dataEnded = 1;
            endDistance = endAt;
        }
    }
    buffer->Unlock(first, firstBytes, second, secondBytes);
    writeCursor = 0;
    return filled ? 1 : 0;
}

int32_t CDSSound::Play() {
    auto* api = static_cast<CDSSoundAPI*>(ApiOf(manager));
    if (!api || !decoder) return 0;
    quarls::TimerHold hold(api);
    if (!api->EnsureDevice(nullptr)) return 0;  // on the output's window when made here
    if (playing || paused) StopBuffer();
    bufferState = kBufferIdle;
    // Play consumes startPosition, so a later Play starts from 0 unless SetPosition sets it again;
    // the loop settings are copied from the requested ones each time.
    decoder->Seek(startPosition);
    position = startPosition;
    played = int32_t(startPosition);
    lastPlayCursor = 0;
    startPosition = 0;
    loopActive = loopRequested;
    loopCountLeft = loopCountRequested;
    if (whole && loopActive && loopCountLeft != 0) {
        // A counted loop streams: the format is taken again with the count.
        ReleaseBuffer();
        SetFormat(decoder->GetOutputFormat(), DecodedLength(), 0);
    }
    if (!buffer && !CreateBuffer()) return 0;
    dataEnded = 0;
    endDistance = 0;
    ended = 0;
    if (dsManager && dsManager->primary && !api->AnySoundActive()) RaisePrimaryFormat();
    ApplySettings();
    // A deferred start makes the buffer but leaves filling and starting to Update; the sound
    // counts as playing at once.
    if (deferredStart) {
        ended = paused = 0;
        bufferState = kBufferStartPending;
        playing = 1;
        if (api->StartTimer()) return 1;
        StopBuffer();
        ReleaseBuffer();
        return 0;
    }
    if (!FillBuffer()) {
        ReleaseBuffer();
        return 0;
    }
    if (whole) {
        buffer->SetPosition(position);
        buffer->Play(loopActive != 0);
    } else {
        // The timer must run before a ring plays, since only Update refills it; the ring always
        // loops, wrapping onto freshly written data.
        if (!api->StartTimer()) {
            StopBuffer();
            ReleaseBuffer();
            return 0;
        }
        buffer->SetPosition(0);
        buffer->Play(true);
    }
    playing = 1;
    paused = 0;
    return 1;
}

// The timer's step for this sound (under the sound lock, the timer held).
// Never stops the timer: it runs on the timer's thread.
void CDSSound::Update() {
    if (!buffer || bufferState == kBufferStarting) return;
    if (bufferState == kBufferStartPending) {
        bufferState = kBufferStarting;
        if (!FillBuffer()) {
            StopBuffer();
            ReleaseBuffer();
            return;
        }
        ApplySettings();
        buffer->SetPosition(whole ? position : 0);
        // A sound paused while its start was pending waits for Resume.
        if (!paused) {
            buffer->Play(!whole || loopActive);
            playing = 1;
        }
        bufferState = kBufferIdle;
        return;
    }
    // Whole buffers play without refills, and paused or ended rings are not written.
    if (whole || !playing || ended) return;

    uint32_t status = 0;
    if (!buffer->GetStatus(&status)) return;
    const bool restored = (status & quarls::kSoundBufferLost) != 0;
    if (restored) {
        if (!buffer->Restore()) return;
        // What the ring held unplayed is gone: the sound goes on after it.
        const uint32_t unplayed = quarls::RingDistance(lastPlayCursor, writeCursor, bufferSize);
        played += int32_t(unplayed ? unplayed : bufferSize);
        buffer->SetPosition(0);
        writeCursor = 0;
        lastPlayCursor = 0;
    }
    uint32_t cursor = 0;
    if (!buffer->GetPlayCursor(&cursor)) return;
    if (!restored) {
        if (cursor == writeCursor) return;
        played += int32_t(quarls::RingDistance(lastPlayCursor, cursor, bufferSize));
        lastPlayCursor = cursor;
    }
    const uint32_t length = DecodedLength();
    // The play cursor has reached the end recorded earlier, so the sound stops with its position
    // at the full length.
    if (dataEnded && endDistance == 0) {
        buffer->Stop();
        ended = 1;
        position = length;
        playing = 0;
        return;
    }
    const uint32_t block = decoder->GetOutputFormat()->nBlockAlign;
    uint32_t amount = quarls::RingDistance(writeCursor, cursor, bufferSize);
    // After a restore a third of the ring is written from 0, rounded down to whole blocks: a
    // 10000-byte ring with 4-byte blocks gets 3332 bytes, and play restarts from 0 over them.
    if (restored)
        amount = block ? bufferSize / 3 / block * block : bufferSize / 3;
    else
        position = uint64_t(position) + amount < length ? position + amount : length;
    if (amount == 0) return;

    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (!buffer->Lock(writeCursor, amount, &first, &firstBytes, &second, &secondBytes)) return;
    // Past the end only silence is written while endDistance counts down: 500 left and 300 written
    // leaves 200, the next 300 leaves 0, and a later step stops the buffer.
    if (dataEnded) {
        endDistance = endDistance > amount ? endDistance - amount : 0;
        Silence(static_cast<uint8_t*>(first), firstBytes);
        if (second) Silence(static_cast<uint8_t*>(second), secondBytes);
    } else {
        // The end of the data is heard once the play cursor gets there.
        uint32_t endAt = 0;
        // A second region begins at ring offset 0; once the first region reached the end of the
        // data, the second is silenced rather than decoded.
        bool endedHere = Decode(static_cast<uint8_t*>(first), firstBytes, writeCursor, &endAt);
        if (second) {
            if (endedHere)
                Silence(static_cast<uint8_t*>(second), secondBytes);
            else
                endedHere = Decode(static_cast<uint8_t*>(second), secondBytes, 0, &endAt);
        }
        if (endedHere) {
            dataEnded = 1;
            // The distance is counted from the play cursor, or from 0 after a restore, since play
            // then starts again at 0.
            endDistance = quarls::RingDistance(restored ? 0 : cursor, endAt, bufferSize);
        }
    }
    buffer->Unlock(first, firstBytes, second, secondBytes);
    writeCursor = (writeCursor + amount) % bufferSize;
    if (restored) buffer->Play(true);
}

uint32_t CDSSound::CurrentPosition() {
    const uint32_t length = DecodedLength();
    uint32_t cursor = 0, status = 0;
    if (!playing || !buffer || bufferState != kBufferIdle) return position;
    if (!buffer->GetStatus(&status) || (status & quarls::kSoundBufferLost) ||
        !buffer->GetPlayCursor(&cursor))
        return position;
    if (whole) return length ? cursor % length : 0;
    played += int32_t(quarls::RingDistance(lastPlayCursor, cursor, bufferSize));
    lastPlayCursor = cursor;
    // This and Update both advance played from the shared lastPlayCursor, so no movement is
    // counted twice. A played of -100 with length 1000 folds to 900.
    int64_t at = played;
    // Loops written ahead of the cursor took a length off each.
    if (at < 0) at = length ? (at % int64_t(length) + length) % length : 0;
    return at > int64_t(length) ? length : uint32_t(at);
}

uint32_t CDSSound::GetPosition() {
    // Taken because CurrentPosition advances played and lastPlayCursor, which Update also
    // advances.
    quarls::TimerHold hold(ApiOf(manager));
    return CurrentPosition();
}

// With release 0 the buffer is kept for the next Play; a nonzero lock also stops the timer when it
// is idle, after the hold has ended.
void CDSSound::Stop(int32_t release, int32_t lock) {
    CSoundAPI* api = ApiOf(manager);
    if (buffer) {
        quarls::TimerHold hold(api);
        StopBuffer();
        bufferState = kBufferIdle;
        if (release) ReleaseBuffer();
    }
    if (lock && api) api->StopTimerIfIdle();
}

int32_t CDSSound::Pause() {
    quarls::TimerHold hold(ApiOf(manager));
    if (paused || !buffer) return 0;
    // A start still pending has no device play to stop, so only the flags change and Update then
    // leaves the buffer stopped; an idle buffer must report playing, and its position is saved
    // before it stops.
    if (bufferState == kBufferIdle) {
        uint32_t status = 0;
        if (!buffer->GetStatus(&status) || !(status & quarls::kSoundBufferPlaying)) return 0;
        position = CurrentPosition();
        buffer->Stop();
    }
    paused = 1;
    playing = 0;
    return 1;
}

int32_t CDSSound::Resume() {
    quarls::TimerHold hold(ApiOf(manager));
    if (!paused) return 0;
    paused = 0;
    if (buffer) {
        // A start still pending is the timer's to make.
        if (bufferState == kBufferIdle) buffer->Play(!(whole && !loopActive));
        playing = 1;
    }
    return 1;
}

int32_t CDSSound::IsPlaying() {
    quarls::TimerHold hold(ApiOf(manager));
    if (!playing) return 0;
    // No timer step watches a whole buffer, so its end is found here from the device status; a
    // failed status query leaves playing set.
    if (whole && buffer && bufferState == kBufferIdle) {
        uint32_t status = 0;
        if (buffer->GetStatus(&status) && !(status & quarls::kSoundBufferPlaying)) {
            ended = 1;
            playing = 0;
            return 0;
        }
    }
    return playing;
}

int32_t CDSSound::SetVolume(int32_t value) {
    value = value < 0 ? 0 : value > 1000 ? 1000 : value;
    quarls::TimerHold hold(ApiOf(manager));
    // An unchanged value skips the device; a new value is kept even when the device call fails,
    // and the result is 0 only then.
    if (value == volume) return 1;
    volume = value;
    return !buffer || buffer->SetVolume(quarls::VolumeToAttenuation(volume)) ? 1 : 0;
}

int32_t CDSSound::SetPan(int32_t value) {
    value = value < -1000 ? -1000 : value > 1000 ? 1000 : value;
    quarls::TimerHold hold(ApiOf(manager));
    if (value == pan) return 1;
    pan = value;
    return !buffer || buffer->SetPan(quarls::PanToDevice(pan)) ? 1 : 0;
}

int32_t CDSSound::SetFrequency(uint32_t hertz) {
    hertz = quarls::ClampFrequency(hertz);
    quarls::TimerHold hold(ApiOf(manager));
    if (hertz == frequency) return 1;
    frequency = hertz;
    return !buffer || buffer->SetFrequency(frequency) ? 1 : 0;
}

void CDSSound::SetPosition(uint32_t offset, int32_t) {
    quarls::TimerHold hold(ApiOf(manager));
    const uint32_t length = DecodedLength();
    if (offset > length) offset = length;
    if (whole) {
        position = offset;
        if (playing && buffer)
            buffer->SetPosition(offset);
        else
            startPosition = offset;
        return;
    }
    // A ring cannot jump inside its data: playback stops, the decoder moves, played restarts at
    // the offset, and a playing or paused idle buffer is refilled from there, restarting only if
    // it was playing.
    const bool wasPlaying = playing != 0, wasPaused = paused != 0;
    if (wasPlaying && buffer) buffer->Stop();
    if (decoder) decoder->Seek(offset);
    position = startPosition = offset;
    played = int32_t(offset);
    if ((wasPlaying || wasPaused) && buffer && bufferState == kBufferIdle) {
        dataEnded = 0;
        endDistance = 0;
        lastPlayCursor = 0;
        FillBuffer();
        buffer->SetPosition(0);
        if (wasPlaying) buffer->Play(true);
    }
}

QUARLS_EXPORT_VTABLE(quarls_vtable_CDSSound, _ZTV8CDSSound);
