/*
 * Wraps LZ4's raw block functions. MapLz4Level turns the caller's 0 to 9 or -1 level into a choice
 * of compressor and an LZ4 level. Lz4CompressBlock runs the fast compressor, or the high one over
 * a caller-supplied state of Lz4HighStateSize bytes. Decoding succeeds only when the block fills
 * the destination exactly.
 */
#include "io/portable/lz4_blocks.h"

#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>

#include "core/portable/file_errors.h"
#include "core/portable/sizes.h"

namespace quarls {

Lz4Compressor MapLz4Level(int level) {
    if (level == -1) return {LZ4HC_CLEVEL_DEFAULT, false};
    level = std::clamp(level, 0, 9);
    // For example, level 5 maps to high compression at LZ4 level 8.
    if (level <= 1) return {3, true};
    if (level == 9) return {10, false};  // not 12: the optimal parser is too slow for banks
    return {level + 3, false};
}

// LZ4_COMPRESSBOUND gives 0 for sizes above LZ4_MAX_INPUT_SIZE, so callers must treat 0 as cannot
// compress.
uint32_t Lz4WorstCaseSize(uint32_t size) { return LZ4_COMPRESSBOUND(size); }

uint32_t Lz4HighStateSize() { return uint32_t(LZ4_sizeofStateHC()); }

int Lz4CompressBlock(const void* source, uint32_t size, int level, void* dest, uint32_t capacity,
                     void* hcState) {
    // LZ4 takes int sizes.
    if (size > uint32_t(LZ4_MAX_INPUT_SIZE) || capacity > kSizeLimit) return 0;
    const Lz4Compressor c = MapLz4Level(level);
    const char* src = static_cast<const char*>(source);
    char* dst = static_cast<char*>(dest);
    if (c.fast) return LZ4_compress_fast(src, dst, int(size), int(capacity), 1);
    // Without a state the high compressor is not run, and the result is 0 as for any failure.
    if (!hcState) return 0;
    return LZ4_compress_HC_extStateHC(hcState, src, dst, int(size), int(capacity), c.level);
}

uint32_t Lz4DecodeBlock(void* dest, const void* source, int32_t capacity, int32_t sourceSize) {
    // Rejected before the call, since LZ4 takes these sizes as int.
    if (capacity < 0 || sourceSize < 0) return FILE_ERR_DATA;
    int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(dest),
                                       sourceSize, capacity);
    // The caller knows the exact size: anything shorter is damaged data.
    return produced > 0 && produced == capacity ? FILE_OK : FILE_ERR_DATA;
}

}  // namespace quarls
