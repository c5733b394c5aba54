// The sprite pool: sizes, first-fit allocation, refusal of foreign and
// freed records, and coalescing, against the examples and a model
// allocator over seeded random sequences.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <random>

#include "core/portable/sizes.h"
#include "sprite_test_support.h"

namespace {

using namespace sprite_test;

// Signed copies, so offsets and differences below can go negative without wrapping.
constexpr int64_t R = int64_t(kSpriteRecordSize);
constexpr int64_t H = int64_t(kSpriteBlockHeaderSize);

// Three records take 3R plus the pool header and one block header. Zero or negative counts still
// take the pool header and two block headers. With R of 192, the two values checked below give
// sizeof(SpritePool) + H = 76836 - 76800 = 36 and H = 56 - 36 = 20.
TEST(SpritePool, Sizes) {
    EXPECT_EQ(SpritePoolSize(3), uint32_t(3 * R + sizeof(SpritePool) + H));
    const uint32_t empty = uint32_t(sizeof(SpritePool) + 2 * H);
    EXPECT_EQ(SpritePoolSize(0), empty);
    EXPECT_EQ(SpritePoolSize(-5), empty);
    EXPECT_EQ(SpritePoolSize(INT64_MAX), std::nullopt);
    // Counts from 2^31 upward, or past kSizeLimit / R, yield no size.
    EXPECT_EQ(SpritePoolSize(int64_t(1) << 31), std::nullopt);
    EXPECT_EQ(SpritePoolSize(int64_t(kSizeLimit) / R + 1), std::nullopt);
    if (R == 192) {
        EXPECT_EQ(SpritePoolSize(400), 76836u);
        EXPECT_EQ(empty, 56u);
    }
}

// The free space is 3R - H. Two records take 2R, and the remaining R - H is too small for a third.
TEST(SpritePool, ThreeRecordsHoldTwoSpritesAndReuseAFreedOne) {
    PoolHolder p(3);
    SpriteRecord* a = AllocateSpriteRecord(p.pool);
    SpriteRecord* b = AllocateSpriteRecord(p.pool);
    ASSERT_EQ(a, FirstPoolBlock(p.pool));
    EXPECT_EQ(reinterpret_cast<char*>(b), reinterpret_cast<char*>(a) + R);
    EXPECT_EQ(AllocateSpriteRecord(p.pool), nullptr);
    EXPECT_EQ(DisplayOrder(p.pool), (std::vector<SpriteRecord*>{a, b}));
    ExpectConsistentPool(p.pool, 3);

    EXPECT_TRUE(FreeSpriteRecord(p.pool, a));
    ExpectConsistentPool(p.pool, 3);
    EXPECT_EQ(AllocateSpriteRecord(p.pool), a);
    ExpectConsistentPool(p.pool, 3);
}

// 0xA5 fills everything after the header. After a free and a new allocation only the header fields
// are kept, set to one record's size and the displayed state.
TEST(SpritePool, NewRecordsAreZeroedAfterTheBlockHeader) {
    PoolHolder p(2);
    SpriteRecord* a = AllocateSpriteRecord(p.pool);
    std::memset(reinterpret_cast<char*>(a) + H, 0xA5, R - H);
    a->neighbours = nullptr;
    ASSERT_TRUE(FreeSpriteRecord(p.pool, a));
    ASSERT_EQ(AllocateSpriteRecord(p.pool), a);
    const auto* bytes = reinterpret_cast<const unsigned char*>(a);
    EXPECT_TRUE(std::all_of(bytes + H, bytes + R, [](unsigned char c) { return c == 0; }));
    EXPECT_EQ(a->blockSize, R);
    EXPECT_EQ(a->listState, kSpriteBlockDisplayed);
}

// Four records use 4R of the 5R - H free space, which leaves a tail block of R - H. Freeing s[3]
// joins it to the tail, and freeing s[0] joins it to the free s[1], giving a 2R block at s[0].
TEST(SpritePool, MiddleThenFirstMergeIntoOneFreeBlock) {
    PoolHolder p(5);
    SpriteRecord* s[4];
    for (SpriteRecord*& r : s) r = AllocateSpriteRecord(p.pool);
    ASSERT_EQ(AllocateSpriteRecord(p.pool), nullptr);
    ASSERT_TRUE(FreeSpriteRecord(p.pool, s[1]));
    ASSERT_TRUE(FreeSpriteRecord(p.pool, s[3]));  // merges with the tail block
    ExpectConsistentPool(p.pool, 5);
    ASSERT_TRUE(FreeSpriteRecord(p.pool, s[0]));
    ExpectConsistentPool(p.pool, 5);
    EXPECT_EQ(s[0]->blockSize, 2 * R);
    EXPECT_EQ(FreeBlocks(p.pool), (std::vector<SpriteRecord*>{s[0], s[3]}));
    // backOffset of s[2] is the distance back to the start of the block before it, which is now
    // the merged 2R block.
    EXPECT_EQ(s[2]->backOffset, 2 * R);
}

// The last record's worth of space is short by H, so n records hold n - 1 sprites.
TEST(SpritePool, DefaultCapacityHoldsOneSpriteFewer) {
    PoolHolder p(400);
    int count = 0;
    while (AllocateSpriteRecord(p.pool)) ++count;
    EXPECT_EQ(count, 399);
    ExpectConsistentPool(p.pool, 400);
}

TEST(SpritePool, PoolsWithoutRoom) {
    // A count of 1 leaves R - H free, too little for one record; counts of -1 and 0 still build a
    // pool.
    for (int64_t records : {-1, 0, 1}) {
        PoolHolder p(records);
        ASSERT_NE(p.pool, nullptr);
        EXPECT_EQ(AllocateSpriteRecord(p.pool), nullptr) << records;
        ExpectConsistentPool(p.pool, records);
    }
    // INT64_MAX records have no size, so no pool is made.
    EXPECT_EQ(NewSpritePool(kHeap, INT64_MAX), nullptr);
}

TEST(SpritePool, RefusesRecordsThatAreNotLive) {
    PoolHolder p(4);
    SpriteRecord* a = AllocateSpriteRecord(p.pool);
    SpriteRecord* b = AllocateSpriteRecord(p.pool);
    SpriteRecord outside{};
    outside.listState = kSpriteBlockDisplayed;
    // Points eight bytes into b, not at a block start.
    auto* inside = reinterpret_cast<SpriteRecord*>(reinterpret_cast<char*>(b) + 8);
    // With four records, a is at 0, b is at R, and the free tail runs from 2R for 2R - H bytes, so
    // a + 3R lies inside it.
    auto* pastEnd = reinterpret_cast<SpriteRecord*>(reinterpret_cast<char*>(a) + 3 * R);
    EXPECT_FALSE(FreeSpriteRecord(p.pool, &outside));
    EXPECT_FALSE(FreeSpriteRecord(p.pool, inside));
    EXPECT_FALSE(FreeSpriteRecord(p.pool, pastEnd)) << "inside the free tail block";
    EXPECT_FALSE(FreeSpriteRecord(p.pool, nullptr));
    EXPECT_TRUE(FreeSpriteRecord(p.pool, a));
    EXPECT_FALSE(FreeSpriteRecord(p.pool, a)) << "a second free";
    EXPECT_TRUE(FreeSpriteRecord(p.pool, b));
    EXPECT_FALSE(FreeSpriteRecord(p.pool, b));
    ExpectConsistentPool(p.pool, 4);
    // Freeing both records merges them with the tail into a single block.
    EXPECT_EQ(FreeBlocks(p.pool).size(), 1u);
}

// First fit over offsets, with the pool's rules, as a map of free blocks.
class ModelAllocator {
public:
    // Offsets count from the first block, and the pool starts as one free block of records × R - H
    // bytes at offset 0.
    explicit ModelAllocator(int64_t records) { free_[0] = records * R - H; }
    // First fit in address order. A block is split only when more than H bytes would be left after
    // R; otherwise the whole block goes to the caller, so a free block of R + H is handed out
    // whole.
    int64_t Allocate() {
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if (it->second < R) continue;
            const int64_t at = it->first, size = it->second;
            free_.erase(it);
            if (size - R > H) free_[at + R] = size - R;
            used_[at] = size - R > H ? R : size;
            return at;
        }
        return -1;
    }
    // The freed block merges with the free block that starts at its end, then with the one that
    // ends at its start, or else it becomes a new free block.
    void Free(int64_t at) {
        int64_t size = used_.at(at);
        used_.erase(at);
        auto next = free_.find(at + size);
        if (next != free_.end()) size += next->second, free_.erase(next);
        auto before = free_.lower_bound(at);
        if (before != free_.begin() && std::prev(before)->first + std::prev(before)->second == at) {
            std::prev(before)->second += size;
        } else {
            free_[at] = size;
        }
    }
    const std::map<int64_t, int64_t>& free() const { return free_; }

private:
    std::map<int64_t, int64_t> free_, used_;
};

// Twenty seeds, each with 2 to 41 records. Each allocation must land at the model's offset or fail
// where the model fails. A quarter of frees are followed by a second free that must be refused.
// After every step the free blocks must match the model in order, offset and size.
TEST(SpritePool, RandomSequencesFollowTheModel) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        const int64_t records = 2 + random() % 40;
        PoolHolder p(records);
        ModelAllocator model(records);
        // Offsets are measured from the first block.
        const char* base = reinterpret_cast<const char*>(FirstPoolBlock(p.pool));
        std::vector<SpriteRecord*> live;
        for (int step = 0; step < 400; ++step) {
            if (live.empty() || random() % 100 < 55) {
                SpriteRecord* s = AllocateSpriteRecord(p.pool);
                const int64_t expected = model.Allocate();
                ASSERT_EQ(s ? reinterpret_cast<const char*>(s) - base : -1, expected) << seed;
                if (s) live.push_back(s);
            } else {
                const size_t i = random() % live.size();
                model.Free(reinterpret_cast<const char*>(live[i]) - base);
                ASSERT_TRUE(FreeSpriteRecord(p.pool, live[i]));
                if (random() % 4 == 0) ASSERT_FALSE(FreeSpriteRecord(p.pool, live[i]));
                live.erase(live.begin() + i);
            }
            ExpectConsistentPool(p.pool, records);
            if (HasFatalFailure()) return;
            std::vector<SpriteRecord*> free = FreeBlocks(p.pool);
            ASSERT_EQ(free.size(), model.free().size());
            size_t k = 0;
            for (const auto& [at, size] : model.free()) {
                EXPECT_EQ(reinterpret_cast<const char*>(free[k]) - base, at);
                EXPECT_EQ(free[k++]->blockSize, size);
            }
        }
    }
}

}  // namespace
