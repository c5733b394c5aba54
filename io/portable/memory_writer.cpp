/*
 * Writes bytes through a cursor into a block whose length is the high-water mark size, not the
 * cursor. The caller passes the reallocation function into WriteFrom and Release, so this code
 * picks no allocator itself. A growable block is resized in growStep units. A fixed block
 * (growable 0) is never resized, and writes past its capacity fail.
 */
#include "io/portable/memory_writer.h"

#include <algorithm>
#include <cstring>

#include "core/portable/file_errors.h"
#include "core/portable/sizes.h"
#include "io/portable/seek_math.h"

namespace quarls {

void MemoryWriter::Init() {
    base = cur = nullptr;
    capacity = size = 0;
    // Even an empty writer has a step: a first write of 10 bytes allocates 512.
    growStep = kDefaultGrowStep;
    growable = 1;
}

void MemoryWriter::AttachFixed(uint8_t* block, uint32_t blockCapacity) {
    base = cur = block;
    // The step equals the capacity here but is never used, since WriteFrom refuses to grow a fixed
    // block.
    capacity = growStep = block ? blockCapacity : 0;
    size = 0;
    growable = 0;
}

uint32_t MemoryWriter::WriteFrom(const void* data, uint32_t count, BlockResizer resize) {
    if (count == 0) return FILE_OK;
    uint32_t at = Position();
    uint64_t end = uint64_t(at) + count;
    // No stream addresses more, whatever a caller's fixed block claims.
    if (end > kSizeLimit) return growable ? FILE_ERR_NOMEM : FILE_ERR_BUFFERFULL;
    if (end > capacity) {
        if (!growable) return FILE_ERR_BUFFERFULL;
        uint64_t step = growStep ? growStep : kDefaultGrowStep;
        // With growStep 512, a write of 100 bytes at offset 500 ends at 600 and grows the capacity
        // to 1024.
        uint64_t newCapacity = std::min<uint64_t>((end + step - 1) / step * step, kSizeLimit);
        void* block = base;
        if (!resize(static_cast<uint32_t>(newCapacity), &block)) return FILE_ERR_NOMEM;
        base = static_cast<uint8_t*>(block);
        // Rebuilt from the offset because the resize may have moved the block.
        cur = base + at;
        capacity = static_cast<uint32_t>(newCapacity);
    }
    std::memcpy(cur, data, count);
    cur += count;
    // Overwriting after a backwards seek leaves size unchanged unless the write ends past it.
    if (end > size) size = static_cast<uint32_t>(end);
    return FILE_OK;
}

uint32_t MemoryWriter::SeekTo(int32_t offset, int32_t origin) {
    uint32_t at = Position();
    int64_t target;
    switch (origin) {
        case FILE_SEEK_FROM_START: target = offset; break;
        case FILE_SEEK_FROM_CURRENT: target = int64_t(at) + offset; break;
        case FILE_SEEK_FROM_END: target = int64_t(size) + offset; break;
        default: target = at; break;
    }
    // Seeking past size is clamped to size, so no gap can be left unwritten.
    uint32_t to = ClampSeek(target, 0, size);
    cur = base + to;
    return to;
}

uint8_t* MemoryWriter::Release(BlockResizer resize) {
    // If the shrink fails, the larger block is handed over as it is.
    if (growable && size > 0 && size < capacity) {
        void* block = base;
        if (resize(size, &block)) base = static_cast<uint8_t*>(block);
    }
    uint8_t* block = base;
    base = cur = nullptr;
    size = capacity = 0;
    return block;
}

}  // namespace quarls
