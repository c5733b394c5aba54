// The sound base class: loading through the output's decoder source, the
// format's streaming buffer, looping requests, and the members that read
// and convert its state.
#include "sound/sound.h"

#include <cstring>

#include "core/scalar_delete.h"
#include "core/vtable_exports.h"
#include "filters/filter_mgr.h"
#include "io/input_file.h"
#include "sdk/sound_filter.h"
#include "sound/portable/pcm_convert.h"
#include "sound/portable/sound_units.h"
#include "sound/sound_api.h"
#include "sound/sound_manager.h"

namespace {

// Copies the Windows format record byte for byte into the portable struct; the static_assert only
// checks that the sizes match, so the two field layouts must agree.
quarls::WaveFormat Portable(const WAVEFORMATEX& format) {
    quarls::WaveFormat out;
    static_assert(sizeof out == sizeof format, "one record");
    std::memcpy(&out, &format, sizeof out);
    return out;
}

}  // namespace

// A new sound has full volume (1000), centre pan and its own rate (frequency 0), with no decoder,
// stream or loop.
CSound::CSound(CSoundManager* owner)
    : manager(owner),
      decoder(nullptr),
      position(0),
      startPosition(0),
      stream(nullptr),
      ownsStream(0),
      volume(1000),
      pan(0),
      frequency(0),
      loopRequested(0),
      loopActive(0),
      loopCountRequested(0),
      loopCountLeft(0),
      userValue(0),
      playing(0),
      paused(0),
      whole(0),
      bufferSize(0),
      ended(0),
      globalFocus(0),
      deferredStart(0) {}

CSound::~CSound() {}

CSound* CSound::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

uint32_t CSound::DecodedLength() { return decoder ? decoder->GetLength(0) : 0; }

void CSound::DropDecoder() {
    if (!decoder) return;
    decoder->Close();
    decoder->Release();
    decoder = nullptr;
}

// The stream is deleted only when the sound owns it, but the pointer and ownership are cleared
// either way.
void CSound::ReleaseDecoder() {
    DropDecoder();
    if (stream && ownsStream) stream->Delete();
    stream = nullptr;
    ownsStream = 0;
}

// A sound that plays or holds another stream lets all of it go first.
int32_t CSound::Load(CInputFile* input, int32_t owns, uint32_t loadFlags) {
    // Playback stops before the old decoder and stream are released.
    Stop(1, 1);
    if (input == stream) ownsStream = 0;  // the caller's stream stays alive
    ReleaseDecoder();
    globalFocus = (loadFlags & kSoundLoadGlobalFocus) ? 1 : 0;
    deferredStart = (loadFlags & kSoundLoadDeferredStart) ? 1 : 0;
    CSoundFilterMgr* source = manager ? manager->GetDecoderSource() : nullptr;
    decoder = source ? source->CreateDecoder(input) : nullptr;
    if (!decoder) return 2;
    // The format starts as the decoder's source format; the output may replace it (CDSSoundAPI
    // copies it unchanged), and the decoder must accept it or Load returns 2.
    WAVEFORMATEX format = *decoder->GetSourceFormat();
    if (manager && manager->api) manager->api->GetOutputFormat(decoder->GetSourceFormat(), &format);
    int32_t result = decoder->SetOutputFormat(&format) ? 0 : 2;
    if (result == 0)
        result = SetFormat(&format, decoder->GetLength(loadFlags & kSoundLoadExactLength), 0);
    // The old stream was already let go, so on failure the sound holds nothing and the caller
    // keeps `input`.
    if (result != 0) {
        ReleaseDecoder();
        return result;
    }
    // The stream and its ownership are adopted only after every step has succeeded.
    stream = input;
    ownsStream = owns;
    position = startPosition = 0;
    ended = 0;
    return 0;
}

int32_t CSound::SetFormat(const WAVEFORMATEX* format, uint32_t, int32_t) {
    if (!format || format->wFormatTag != WAVE_FORMAT_PCM) return 2;
    // For example, 16-bit stereo at 44100 Hz gives 2 x 2 x 44100 x 120 / 100 = 211680 bytes,
    // already a multiple of blockAlign 4. A ring size of 0 fails with 2.
    bufferSize = quarls::StreamRingBytes(Portable(*format));
    // The base form always streams.
    whole = 0;
    return bufferSize ? 0 : 2;
}

void CSound::Release() {
    if (this == nullptr) return;
    Stop(1, 1);
    if (manager) manager->RemoveSound(this);
    ReleaseDecoder();
    ScalarDeletingDestructor(1);
}

uint32_t CSound::GetLengthMs() {
    // For example, avgBytesPerSec 176400 gives 176 bytes per ms, so 1764000 bytes report as 10022
    // ms.
    return decoder ? quarls::BytesToMs(Portable(*decoder->GetOutputFormat()), DecodedLength()) : 0;
}

uint32_t CSound::GetPositionMs() {
    return decoder ? quarls::BytesToMs(Portable(*decoder->GetOutputFormat()), GetPosition()) : 0;
}

void CSound::SetPositionMs(uint32_t ms) {
    if (!decoder) return;
    // The offset is held to the decoded length and to a block boundary before the device form
    // positions the sound.
    SetPosition(quarls::MsToBytes(Portable(*decoder->GetOutputFormat()), ms, DecodedLength()), 1);
}

uint32_t CSound::GetFrequency() {
    // Frequency 0 means the sound's own rate, so the decoder's output rate is reported; without a
    // decoder the result is 0.
    if (frequency || !decoder) return frequency;
    return decoder->GetOutputFormat()->nSamplesPerSec;
}

void CSound::GetFormat(WAVEFORMATEX* out) {
    if (!out) return;
    *out = decoder ? *decoder->GetOutputFormat() : WAVEFORMATEX{};
}

void CSound::SetLoop(int32_t loop, int32_t count) {
    // A negative count is stored as 0, which means forever.
    loopRequested = loopActive = loop ? 1 : 0;
    loopCountRequested = loopCountLeft = count < 0 ? 0 : count;
    // A whole-buffer sound cannot loop for ever, so it is stopped and its buffer size is reset to
    // the streaming ring.
    if (whole && loop && count == 0) {
        // Looping for ever streams through the ring.
        Stop(1, 1);
        if (decoder) {
            bufferSize = quarls::StreamRingBytes(Portable(*decoder->GetOutputFormat()));
            whole = 0;
        }
    }
}

// With one pass left, the sound no longer reports itself as looping.
int32_t CSound::IsLooping() { return loopCountLeft == 1 ? 0 : loopActive; }
int32_t CSound::GetLoopsLeft() { return loopCountLeft; }
int32_t CSound::HasEnded() { return ended; }
int32_t CSound::IsPaused() { return paused; }
int32_t CSound::GetVolume() { return volume; }
int32_t CSound::GetPan() { return pan; }
uint32_t CSound::GetBufferSize() { return bufferSize; }
uint32_t CSound::GetUserValue() { return userValue; }

uint32_t CSound::SetUserValue(uint32_t value) {
    userValue = value;
    return value;
}

QUARLS_EXPORT_VTABLE(quarls_vtable_CSound, _ZTV6CSound);
