// The writing side of a memory stream: a growable or fixed block with a
// cursor and a high-water mark. The memory output stream keeps exactly these
// fields after its virtual table.
#pragma once

#include <cstdint>

namespace quarls {

// Resizes *block to newSize bytes (allocating when *block is null); returns
// nonzero on success and leaves *block untouched on failure.
using BlockResizer = int (*)(uint32_t newSize, void** block);

constexpr uint32_t kDefaultGrowStep = 512;

struct MemoryWriter {
    uint8_t* base;      // start of the block, null until the first allocation
    uint8_t* cur;       // next byte to write
    uint32_t capacity;  // allocated size of the block
    uint32_t size;      // largest end offset ever written: the stream's length
    uint32_t growStep;  // growth granularity in bytes
    int32_t growable;   // 1: the block is ours and may be reallocated

    // An empty growable writer.
    void Init();

    uint32_t Position() const { return static_cast<uint32_t>(cur - base); }

    // Starts over on a caller's fixed block (never grown or freed).
    void AttachFixed(uint8_t* block, uint32_t blockCapacity);

    // Writes `count` bytes at the cursor. A fixed block refuses a write that
    // does not fit (FILE_ERR_BUFFERFULL, nothing written); a growable one is
    // resized to the end of the write rounded up to the grow step, at most
    // kSizeLimit (FILE_ERR_NOMEM when that fails). A write that would end
    // past kSizeLimit is refused before anything is resized or copied:
    // FILE_ERR_NOMEM when growable, FILE_ERR_BUFFERFULL when fixed.
    uint32_t WriteFrom(const void* data, uint32_t count, BlockResizer resize);

    // Moves the cursor relative to the start, the cursor or the length (any
    // other origin keeps it), clamped to [0, size]; size does not change.
    uint32_t SeekTo(int32_t offset, int32_t origin);

    // Hands the block over: a growable block is first shrunk to `size` when
    // that is smaller and not zero. The writer is left empty.
    uint8_t* Release(BlockResizer resize);
};

}  // namespace quarls
