// Shared by the sprite tests: a counting heap, pools and the consistency
// checks of the pool and the display list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sprites/portable/sprite_pool.h"
#include "tests/support/counting_heap.h"

namespace sprite_test {

using namespace quarls;

using test_support::CountingHeap;
inline const SpriteAllocator kHeap{CountingHeap::Allocate, CountingHeap::Release};

inline std::vector<SpriteRecord*> DisplayOrder(const SpritePool* pool) {
    std::vector<SpriteRecord*> order;
    for (SpriteRecord* s = pool->displayHead; s; s = s->next) order.push_back(s);
    return order;
}

inline std::vector<SpriteRecord*> FreeBlocks(const SpritePool* pool) {
    std::vector<SpriteRecord*> blocks;
    for (SpriteRecord* s = pool->freeHead; s; s = s->next) blocks.push_back(s);
    return blocks;
}

// The blocks tile the pool up to its end marker, each back offset names
// the block before, the free list holds exactly the free blocks in address
// order with its links both ways, no two free blocks touch, and the display
// list holds exactly the live ones.
inline void ExpectConsistentPool(SpritePool* pool, int64_t records) {
    const char* base = reinterpret_cast<const char*>(FirstPoolBlock(pool));
    std::vector<SpriteRecord*> free, live;
    int32_t previousSize = 0;
    bool previousFree = false;
    SpriteRecord* block = FirstPoolBlock(pool);
    for (; block->blockSize != 0; block = NextPoolBlock(block)) {
        ASSERT_EQ(block->backOffset, previousSize);
        const bool isFree = block->listState == kSpriteBlockFree;
        ASSERT_TRUE(isFree || block->listState == kSpriteBlockDisplayed);
        ASSERT_FALSE(isFree && previousFree) << "two free blocks touch";
        (isFree ? free : live).push_back(block);
        previousSize = block->blockSize;
        previousFree = isFree;
    }
    if (records > 0) {
        EXPECT_EQ(reinterpret_cast<char*>(block) - base,
                  records * int64_t(kSpriteRecordSize) - int64_t(kSpriteBlockHeaderSize));
    }
    EXPECT_EQ(FreeBlocks(pool), free) << "free list in address order";
    SpriteRecord* back = nullptr;
    for (SpriteRecord* f = pool->freeHead; f; f = f->next) {
        EXPECT_EQ(f->previous, back);
        back = f;
    }
    EXPECT_EQ(pool->freeTail, back);
    std::vector<SpriteRecord*> shown = DisplayOrder(pool);
    back = nullptr;
    for (SpriteRecord* s : shown) {
        EXPECT_EQ(s->previous, back);
        back = s;
    }
    EXPECT_EQ(pool->displayTail, back);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, live);
}

// Owns a pool from the counting heap.
struct PoolHolder {
    explicit PoolHolder(int64_t records) : records(records), pool(NewSpritePool(kHeap, records)) {}
    ~PoolHolder() { kHeap.release(pool); }
    PoolHolder(const PoolHolder&) = delete;
    PoolHolder& operator=(const PoolHolder&) = delete;
    int64_t records;
    SpritePool* pool;
};

}  // namespace sprite_test
