// Raw LZ4 blocks (no frame, no sizes): the caller's compression level mapped
// to LZ4's compressors, the worst-case destination size, and bounds-checked
// decoding that must fill the destination exactly.
#pragma once

#include <cstdint>

namespace quarls {

struct Lz4Compressor {
    int level;  // LZ4 level (3 with the fast compressor)
    bool fast;  // fast compressor, acceleration 1; else high compression
};

// -1 → 9 (high), 0 and 1 → fast, 2..8 → level + 3 (high), 9 → 10 (high);
// levels outside -1..9 are first clamped to 0..9.
Lz4Compressor MapLz4Level(int level);

// Worst-case compressed size, size + size / 255 + 16; 0 for inputs above
// 0x7E000000 bytes, which cannot be compressed.
uint32_t Lz4WorstCaseSize(uint32_t size);

// Size of the high-compression working state a caller provides.
uint32_t Lz4HighStateSize();

// Compresses one block into dest (capacity bytes) with the compressor the
// level maps to; hcState (Lz4HighStateSize bytes) is needed for the high
// compressor only. Returns the compressed size, or <= 0 on failure.
int Lz4CompressBlock(const void* source, uint32_t size, int level, void* dest, uint32_t capacity,
                     void* hcState);

// Decodes one block of sourceSize bytes into dest, which must come out
// exactly capacity bytes long: sizes that do not fit a signed 32-bit value,
// corrupt or truncated blocks and short output are FILE_ERR_DATA.
uint32_t Lz4DecodeBlock(void* dest, const void* source, int32_t capacity, int32_t sourceSize);

}  // namespace quarls
