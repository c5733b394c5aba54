// The reading side of a memory stream: a cursor over a block of bytes. The
// memory input stream keeps exactly these fields after its virtual table.
#pragma once

#include <cstdint>

namespace quarls {

struct MemoryReader {
    uint8_t* base;  // start of the block
    uint8_t* cur;   // next unread byte
    uint32_t pos;   // bytes consumed so far
    uint32_t left;  // bytes remaining; pos + left is the block length

    uint32_t Length() const { return pos + left; }

    // Starts over at the beginning of a block of `size` bytes.
    void Reset(uint8_t* block, uint32_t size);

    // Copies up to `count` bytes; FILE_ERR_EOF when fewer were left (all of
    // those are delivered), else 0.
    uint32_t ReadInto(void* out, uint32_t count);

    // Steps over `count` bytes and returns where they start, without
    // copying; null for 0 or when fewer remain.
    uint8_t* Take(uint32_t count);

    // Moves to offset from the start, the current position or the end (any
    // other origin keeps the position), clamped to the block; returns the
    // new position.
    uint32_t SeekTo(int32_t offset, int32_t origin);
};

}  // namespace quarls
