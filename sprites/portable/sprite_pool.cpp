/*
 * Carves sprite records out of one preformatted pool with no heap use. Allocation takes the first
 * free block holding a record from the address-ordered free list, splits off any usable remainder
 * as a new free block, zeroes the record body and appends it to the display list. Freeing checks
 * liveness by walking block sizes from the first block, unlinks the record, then coalesces it with
 * free neighbours found through blockSize (forward) and backOffset (backward). Every split or
 * merge rewrites the following block's backOffset, so each block's backOffset always equals its
 * predecessor's size.
 */
#include "sprites/portable/sprite_pool.h"

#include <cstring>

#include "core/portable/sizes.h"
#include "sprites/portable/sprite_list.h"

namespace quarls {
namespace {

constexpr int32_t kRecord = int32_t(kSpriteRecordSize);
constexpr int32_t kHeader = int32_t(kSpriteBlockHeaderSize);

// The offset may be negative, as when stepping back by backOffset.
SpriteRecord* BlockAt(SpriteRecord* block, int32_t offset) {
    return reinterpret_cast<SpriteRecord*>(reinterpret_cast<char*>(block) + offset);
}

// The zero bytes that end the pool have blockSize 0, so they never count as free.
bool IsFree(const SpriteRecord* block) {
    return block->blockSize != 0 && block->listState == kSpriteBlockFree;
}

// A block absorbed by its neighbour keeps no state that could pass for a
// live or free block.
void Forget(SpriteRecord* block) { std::memset(block, 0, kSpriteBlockHeaderSize); }

// The nearest free block before `block` in memory; the free list is in
// address order.
SpriteRecord* FreeBlockBefore(SpritePool* pool, const SpriteRecord* block) {
    SpriteRecord* before = nullptr;
    // Stops at the first free block at or past `block`; null when no free block lies before it.
    for (SpriteRecord* f = pool->freeHead; f && f < block; f = f->next) before = f;
    return before;
}

}  // namespace

std::optional<uint32_t> SpritePoolSize(int64_t records) {
    if (records <= 0) return uint32_t(sizeof(SpritePool) + 2 * kSpriteBlockHeaderSize);
    return BlockBytes(records, kSpriteRecordSize, sizeof(SpritePool) + kSpriteBlockHeaderSize);
}

SpritePool* FormatSpritePool(void* zeroedBlock, int64_t records) {
    auto* pool = static_cast<SpritePool*>(zeroedBlock);
    // The zeroed block leaves the first block with size 0 and the free list empty, so every
    // allocation returns null.
    if (records <= 0) return pool;  // one block of size 0: no room
    SpriteRecord* block = FirstPoolBlock(pool);
    // Example on i386 with records = 10: 10 * 192 - 20 = 1900 bytes, which holds nine 192-byte
    // records with 172 bytes left over.
    block->blockSize = int32_t(records * kRecord - kHeader);
    block->listState = kSpriteBlockFree;
    pool->freeHead = pool->freeTail = block;
    return pool;
}

SpritePool* NewSpritePool(const SpriteAllocator& memory, int64_t records) {
    const std::optional<uint32_t> bytes = SpritePoolSize(records);
    if (!bytes) return nullptr;
    void* block = memory.allocate(*bytes, true);
    return block ? FormatSpritePool(block, records) : nullptr;
}

SpriteRecord* AllocateSpriteRecord(SpritePool* pool) {
    // First fit in address order, so low addresses are reused first.
    SpriteRecord* block = pool->freeHead;
    while (block && block->blockSize < kRecord) block = block->next;
    if (!block) return nullptr;

    // A remainder too small to carry a block header stays with the sprite.
    if (block->blockSize - kRecord <= kHeader) {
        Unlink(FreeList(*pool), block);
    } else {
        SpriteRecord* rest = BlockAt(block, kRecord);
        rest->blockSize = block->blockSize - kRecord;
        rest->backOffset = kRecord;
        rest->listState = kSpriteBlockFree;
        // The remainder takes the block's place in the free list, which keeps the list in address
        // order.
        ReplaceInList(FreeList(*pool), block, rest);
        // For the last block, this writes into the zero header that ends the pool; its blockSize
        // stays 0.
        NextPoolBlock(rest)->backOffset = rest->blockSize;
        block->blockSize = kRecord;
    }
    // blockSize and backOffset survive; everything else is cleared.
    std::memset(reinterpret_cast<char*>(block) + kHeader, 0, kRecord - kHeader);
    block->listState = kSpriteBlockDisplayed;
    InsertBefore(DisplayList(*pool), nullptr, block);
    return block;
}

bool IsLiveSprite(SpritePool* pool, const SpriteRecord* record) {
    if (!pool || !record) return false;
    const auto* base = reinterpret_cast<const char*>(FirstPoolBlock(pool));
    const auto* at = reinterpret_cast<const char*>(record);
    // The offset test rejects foreign or misaligned addresses without reading through them.
    if (at < base || (at - base) % kRecord != 0) return false;
    for (SpriteRecord* block = FirstPoolBlock(pool); block->blockSize != 0;
         block = NextPoolBlock(block)) {
        // Free blocks are refused here, which is what makes a second free return false.
        if (block == record) return block->listState == kSpriteBlockDisplayed;
        if (block > record) return false;
    }
    return false;
}

bool FreeSpriteRecord(SpritePool* pool, SpriteRecord* record) {
    if (!IsLiveSprite(pool, record)) return false;
    Unlink(DisplayList(*pool), record);
    record->listState = kSpriteBlockFree;

    // A backOffset of 0 marks the first block, which has no predecessor.
    SpriteRecord* before = record->backOffset ? BlockAt(record, -record->backOffset) : nullptr;
    SpriteRecord* after = NextPoolBlock(record);
    SpriteRecord* merged = record;
    // The record was never on the free list, so `before` only grows and keeps its list place.
    if (before && IsFree(before)) {
        before->blockSize += record->blockSize;
        Forget(record);
        merged = before;
        // Nothing free lies between the two, so `after` follows `before`
        // in the free list too.
        if (IsFree(after)) {
            before->blockSize += after->blockSize;
            Unlink(FreeList(*pool), after);
            Forget(after);
        }
    } else if (IsFree(after)) {
        record->blockSize += after->blockSize;
        // The record takes `after`'s list place; no free block lies between them, so address order
        // holds.
        ReplaceInList(FreeList(*pool), after, record);
        Forget(after);
    } else {
        InsertAfter(FreeList(*pool), FreeBlockBefore(pool, record), record);
    }
    // Example: free 192 + record 192 + free 400 merge into 784, and the next block's backOffset
    // becomes 784.
    NextPoolBlock(merged)->backOffset = merged->blockSize;
    return true;
}

}  // namespace quarls
