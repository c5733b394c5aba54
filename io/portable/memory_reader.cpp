/*
 * Moves a cursor over a byte block, with every step updating cur, pos and left together so pos +
 * left stays the block length. ReadInto copies bytes out, Take lends a pointer into the block, and
 * SeekTo recomputes all three from a clamped target.
 */
#include "io/portable/memory_reader.h"

#include <cstring>

#include "core/portable/file_errors.h"
#include "io/portable/seek_math.h"

namespace quarls {

void MemoryReader::Reset(uint8_t* block, uint32_t size) {
    base = cur = block;
    pos = 0;
    // A null block gets length 0, so every later read reports FILE_ERR_EOF and every Take returns
    // null.
    left = block ? size : 0;
}

uint32_t MemoryReader::ReadInto(void* out, uint32_t count) {
    uint32_t n = count < left ? count : left;
    if (n) {
        std::memcpy(out, cur, n);
        cur += n;
        pos += n;
        left -= n;
    }
    // A short read still delivers and consumes what was left before reporting EOF.
    return n == count ? FILE_OK : FILE_ERR_EOF;
}

uint8_t* MemoryReader::Take(uint32_t count) {
    if (count == 0 || count > left) return nullptr;
    uint8_t* at = cur;
    cur += count;
    pos += count;
    left -= count;
    return at;
}

uint32_t MemoryReader::SeekTo(int32_t offset, int32_t origin) {
    uint32_t length = Length();
    int64_t target;
    switch (origin) {
        case FILE_SEEK_FROM_START: target = offset; break;
        case FILE_SEEK_FROM_CURRENT: target = int64_t(pos) + offset; break;
        case FILE_SEEK_FROM_END: target = int64_t(length) + offset; break;
        default: target = pos; break;
    }
    // With length 100 and pos 40, SeekTo(-50, FILE_SEEK_FROM_CURRENT) gives target -10, which
    // clamps to 0.
    uint32_t to = ClampSeek(target, 0, length);
    // With no block only the counters move.
    if (base) cur = base + to;
    pos = to;
    left = length - to;
    return to;
}

}  // namespace quarls
