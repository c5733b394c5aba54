// The RIFF wave chunk walk.
#include "plugins/wav/portable/wav_format.h"

#include <cstring>

namespace wav {
namespace {

// Only format tag 1 (integer PCM) is accepted; any other tag is reported as Unsupported.
constexpr uint16_t kFormatPcm = 1;

// Little-endian reads: bytes {0x10, 0x27} give 0x2710, and DWord puts the word at p in the low
// half and the word at p + 2 in the high half.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t DWord(const uint8_t* p) { return uint32_t(Word(p)) | uint32_t(Word(p + 2)) << 16; }
// Only the four characters of `id` are compared, not its terminating null.
bool Is(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

// The format chunk's PCM fields into the layout.
WaveError ReadFormat(const uint8_t* f, PcmLayout* layout) {
    if (Word(f) != kFormatPcm) return WaveError::Unsupported;
    const uint16_t channels = Word(f + 2), bits = Word(f + 14);
    const uint32_t rate = DWord(f + 4);
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16))
        return WaveError::Unsupported;
    // For example, 2 channels of 16 bits make 4-byte frames, and 1 channel of 8 bits makes 1-byte
    // frames.
    const uint16_t blockAlign = uint16_t(channels * bits / 8);
    // A block alignment that disagrees leaves the frame size in doubt.
    if (rate == 0 || Word(f + 12) != blockAlign) return WaveError::Damaged;
    // Worked in 64 bits because a rate near UINT32_MAX times a 4-byte frame would wrap in 32.
    const uint64_t average = uint64_t(rate) * blockAlign;
    if (average > UINT32_MAX) return WaveError::Unsupported;
    layout->channels = channels;
    layout->bitsPerSample = bits;
    layout->blockAlign = blockAlign;
    layout->samplesPerSec = rate;
    layout->avgBytesPerSec = uint32_t(average);
    return WaveError::None;
}

}  // namespace

bool LooksLikeWave(const uint8_t* prefix, size_t size) {
    return size >= kRiffHeaderSize && Is(prefix, "RIFF") && Is(prefix + 8, "WAVE");
}

WaveError ParseWave(ReadAt read, void* context, uint64_t length, PcmLayout* layout) {
    uint8_t header[kRiffHeaderSize];
    if (length < kRiffHeaderSize || read(context, 0, header, sizeof header) != sizeof header ||
        !LooksLikeWave(header, sizeof header))
        return WaveError::NotWave;

    // The RIFF size is often wrong in files that play fine: the file's own
    // length bounds the walk.
    bool haveFormat = false, haveData = false;
    uint64_t offset = kRiffHeaderSize;
    for (int chunk = 0; chunk < kMaxChunks && !(haveFormat && haveData); ++chunk) {
        uint8_t head[kChunkHeaderSize];
        // This cannot underflow, because `offset` starts at kRiffHeaderSize (≤ length) and is
        // clamped to `length` below.
        if (length - offset < kChunkHeaderSize ||
            read(context, offset, head, sizeof head) != sizeof head)
            break;
        const uint64_t body = offset + kChunkHeaderSize, left = length - body;
        uint64_t size = DWord(head + 4);
        if (Is(head, "data")) {
            if (haveData) return WaveError::Damaged;
            // Only a data chunk may run past the file's end, and its size still fits 32 bits
            // because it comes from DWord.
            if (size > left) size = left;  // a recording cut short
            layout->dataOffset = body;
            layout->dataBytes = uint32_t(size);
            haveData = true;
        } else if (size > left) {
            return WaveError::Damaged;
        } else if (Is(head, "fmt ")) {
            uint8_t format[kPcmFormatSize];
            if (haveFormat || size < kPcmFormatSize ||
                read(context, body, format, sizeof format) != sizeof format)
                return WaveError::Damaged;
            const WaveError error = ReadFormat(format, layout);
            if (error != WaveError::None) return error;
            haveFormat = true;
        }
        // For example, a body at 44 with size 7 lands the next header at 52.
        offset = body + size + (size & 1);  // chunks are padded to even sizes
        if (offset > length) offset = length;
    }
    if (!haveFormat || !haveData) return WaveError::Damaged;
    // Trims to whole frames: 1001 bytes with blockAlign 4 leave 1000. ReadFormat guarantees that
    // blockAlign is nonzero.
    layout->dataBytes -= layout->dataBytes % layout->blockAlign;
    return WaveError::None;
}

}  // namespace wav
