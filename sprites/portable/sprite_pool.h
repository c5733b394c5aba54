// The fixed pool a frame's sprites are carved from: one zeroed block with
// the list header, then blocks that tile it, first-fit allocation and
// boundary-tag coalescing. Sprites never come from the heap.
//
// A pool for N records holds N record sizes plus a block header after its
// header; it starts as one free block of N records less a block header, so
// it holds N - 1 sprites. The bytes after the last block stay zero: a block
// size of 0 ends the pool. Every block starts a whole number of records
// after the first, which lets a handle be checked without reading through it.
#pragma once

#include <cstdint>
#include <optional>

#include "sprites/portable/sprite_record.h"

namespace quarls {

// Bytes of a pool for `records` records; the pool without room (a header
// and a zero block) for a count of 0 or less; nothing when the size does
// not fit the size limit.
std::optional<uint32_t> SpritePoolSize(int64_t records);

// Lays out a zeroed block of SpritePoolSize(records) bytes as a pool.
SpritePool* FormatSpritePool(void* zeroedBlock, int64_t records);

// A new pool from `memory`; null when the size overflows or memory fails.
SpritePool* NewSpritePool(const SpriteAllocator& memory, int64_t records);

// The first block, right after the header.
inline SpriteRecord* FirstPoolBlock(SpritePool* pool) {
    return reinterpret_cast<SpriteRecord*>(pool + 1);
}
inline SpriteRecord* NextPoolBlock(SpriteRecord* block) {
    return reinterpret_cast<SpriteRecord*>(reinterpret_cast<char*>(block) + block->blockSize);
}

// A record taken first-fit from the free list: list state displayed,
// appended at the display-list tail, every field after the block header
// zero. Null when no free block holds a record.
SpriteRecord* AllocateSpriteRecord(SpritePool* pool);

// True when `record` is a block of this pool on the display list. Only the
// pool's own blocks are read, never the address asked about unless it is
// one of them.
bool IsLiveSprite(SpritePool* pool, const SpriteRecord* record);

// Returns a live record's block to the free list: unlinked from the display
// list, merged with free neighbours in memory; the free list stays in
// address order. Records that are not live are refused (false), so freeing
// twice never corrupts the free list. What the record owns (neighbour list,
// surfaces) is the caller's to release first.
bool FreeSpriteRecord(SpritePool* pool, SpriteRecord* record);

}  // namespace quarls
