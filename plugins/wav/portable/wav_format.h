// Reading the layout of a RIFF wave file: the PCM format and where the
// samples lie. The chunks are walked with each size checked against the
// bytes the file holds, and nothing is allocated, so a hostile file is
// refused before a reader trusts any of its sizes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wav {

constexpr size_t kRiffHeaderSize = 12;  // "RIFF", size, "WAVE"
constexpr size_t kChunkHeaderSize = 8;  // identifier, size
constexpr size_t kPcmFormatSize = 16;   // the format chunk's PCM fields
// More chunks than this before the format and the data is not a sound file.
constexpr int kMaxChunks = 1024;

enum class WaveError {
    None,
    NotWave,      // not a RIFF "WAVE" file
    Unsupported,  // a format other than 8- or 16-bit mono or stereo PCM
    Damaged,      // a chunk runs past the file, or the format or data is missing
};

// The samples: 8-bit unsigned or 16-bit signed, little-endian, interleaved.
struct PcmLayout {
    uint16_t channels;
    uint16_t bitsPerSample;
    uint16_t blockAlign;  // bytes per frame
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint64_t dataOffset;  // from the file's first byte
    uint32_t dataBytes;   // whole frames; a data chunk cut short keeps what the file holds
};

// Reads up to `count` bytes at `offset` from the file's first byte; returns
// how many it read.
using ReadAt = size_t (*)(void* context, uint64_t offset, uint8_t* buffer, size_t count);

// Whether the file's first bytes are a RIFF "WAVE" header.
bool LooksLikeWave(const uint8_t* prefix, size_t size);

// The layout of a file of `length` bytes read through `read`.
WaveError ParseWave(ReadAt read, void* context, uint64_t length, PcmLayout* layout);

}  // namespace wav
