// PCM sample conversion for decoders whose reader wants another format than
// the one they decode: 16 to 8 bits (and back), mono to stereo and back, the
// rate raised or lowered by an integer factor. One routine per combination,
// chosen once when the formats are set; the routines decide nothing per
// sample. 8-bit samples are unsigned with 128 as silence, 16-bit samples are
// signed, little-endian.
#pragma once

#include <cstdint>

namespace quarls {

// The 18-byte wave format record, as stored and as Windows lays it out.
#pragma pack(push, 1)
struct WaveFormat {
    uint16_t formatTag;  // 1 = PCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18, "the wave format record is packed");

constexpr uint16_t kWaveFormatPcm = 1;

// Converts `frames` source frames into `dest`: every `down`-th frame kept,
// or each frame written `up` times (the factor the routine was chosen for;
// the other one is not read). Returns the frames written.
using PcmConvertRoutine = uint32_t (*)(uint8_t* dest, const uint8_t* source, uint32_t frames,
                                       uint32_t down, uint32_t up);

// Bytes of one frame (one sample of every channel) of an 8- or 16-bit mono
// or stereo PCM format at a nonzero rate; 0 for any other format.
uint32_t PcmFrameBytes(const WaveFormat& format);

// Whether two formats have the same channels, rate and bits per sample, so
// that samples pass unchanged.
bool SamePcmLayout(const WaveFormat& a, const WaveFormat& b);

// What reading `source` as `output` takes.
struct PcmConversion {
    PcmConvertRoutine routine;
    uint32_t down;         // source frames per kept frame (lowered rate), else 1
    uint32_t up;           // copies of each frame (raised rate), else 1
    float ratio;           // output bytes per source byte, from 1.2 seconds of each
    uint32_t bufferBytes;  // 1.2 seconds of source frames, whole frames
};

// The conversion between two PCM formats; false when either is not one
// PcmFrameBytes accepts or the source buffer would pass the size limit.
bool PlanPcmConversion(const WaveFormat& source, const WaveFormat& output, PcmConversion* plan);

// The decoder's own reader: up to `count` bytes into `buffer`, `delivered`
// set; 0 on success, fewer bytes than asked meaning the end of the data.
using PcmSourceRead = int32_t (*)(void* context, uint8_t* buffer, uint32_t count,
                                  uint32_t* delivered);

// A conversion in use: its routine and factors, the frame sizes of both
// formats and the buffer that holds source frames.
struct PcmReader {
    PcmConvertRoutine routine;
    uint32_t down;
    uint32_t up;
    uint32_t sourceFrameBytes;
    uint32_t outputFrameBytes;
    uint8_t* buffer;
    uint32_t bufferBytes;
};

// Returned by ReadConverted when the reader is not usable (no routine, no
// buffer, a zero factor or frame size).
constexpr int32_t kPcmNotReady = -1;

// Fills up to `count` bytes of `dest` with converted frames, reading source
// frames in pieces that fit the buffer; `written` receives the bytes
// written (whole output frames, never more than `count`). The result is the
// source reader's, or kPcmNotReady. Fewer bytes than asked means the data
// ended. When fewer output frames fit than one raised source frame gives,
// the frame is written as often as it fits.
int32_t ReadConverted(const PcmReader& reader, uint8_t* dest, uint32_t count, uint32_t* written,
                      PcmSourceRead read, void* context);

}  // namespace quarls
