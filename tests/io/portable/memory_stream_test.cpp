// The memory reader and writer behind the memory streams, natively under
// the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/portable/file_errors.h"
#include "core/portable/sizes.h"
#include "core/portable/alloc_retry.h"
#include "io/portable/memory_reader.h"
#include "io/portable/memory_writer.h"
#include "io/portable/seek_math.h"

namespace {

using namespace quarls;

// A resizer over the C heap that records its sizes and can be told to fail.
struct Heap {
    static std::vector<uint32_t> sizes;
    static bool fail;
    static int Resize(uint32_t size, void** block) {
        if (fail) return 0;
        void* p = std::realloc(*block, size ? size : 1);
        if (!p) return 0;
        sizes.push_back(size);
        *block = p;
        return 1;
    }
};
std::vector<uint32_t> Heap::sizes;
bool Heap::fail = false;

struct WriterFixture : ::testing::Test {
    MemoryWriter w;
    void SetUp() override {
        w.Init();
        Heap::sizes.clear();
        Heap::fail = false;
    }
    void TearDown() override {
        if (w.growable) std::free(w.base);
    }
};

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(7 * i + 3);
    return v;
}

// A zero-length read gives FILE_OK and does not move. A read of 5 with 3 left copies the 3,
// advances to the end and still reports FILE_ERR_EOF. Length keeps the full size after everything
// is consumed.
TEST(MemoryReader, ReadsDeliverWhatIsLeftThenEof) {
    uint8_t block[3] = {1, 2, 3};
    MemoryReader r;
    r.Reset(block, 3);
    uint8_t out[5] = {};
    EXPECT_EQ(r.ReadInto(out, 0), FILE_OK);
    EXPECT_EQ(r.pos, 0u);
    EXPECT_EQ(r.ReadInto(out, 5), FILE_ERR_EOF);
    EXPECT_EQ(0, memcmp(out, block, 3));
    EXPECT_EQ(r.pos, 3u);
    EXPECT_EQ(r.left, 0u);
    EXPECT_EQ(r.ReadInto(out, 1), FILE_ERR_EOF);
    EXPECT_EQ(r.Length(), 3u);
}

TEST(MemoryReader, SeeksClampFromEveryOrigin) {
    auto data = Pattern(100);
    MemoryReader r;
    r.Reset(data.data(), 100);
    // The cases run in order on one reader, so relative ones build on the previous result: 10,
    // then +5 gives 15, then -20 clamps to 0. From the end, -1 gives 99 and +50 clamps to 100.
    // Origin 7 leaves the 40 of the case before it. The INT32 extremes must clamp rather than
    // wrap.
    struct Case { int32_t offset, origin; uint32_t want; } cases[] = {
        {10, FILE_SEEK_FROM_START, 10},   {5, FILE_SEEK_FROM_CURRENT, 15},
        {-20, FILE_SEEK_FROM_CURRENT, 0}, {-1, FILE_SEEK_FROM_END, 99},
        {50, FILE_SEEK_FROM_END, 100},    {-5, FILE_SEEK_FROM_START, 0},
        {1000, FILE_SEEK_FROM_START, 100}, {40, FILE_SEEK_FROM_START, 40},
        {30, 7, 40},  // unknown origin keeps the position
        {INT32_MIN, FILE_SEEK_FROM_CURRENT, 0}, {INT32_MAX, FILE_SEEK_FROM_END, 100},
    };
    // Each seek also checks that pos, left and cur stay consistent with one another.
    for (const auto& c : cases) {
        EXPECT_EQ(r.SeekTo(c.offset, c.origin), c.want) << c.offset << " " << c.origin;
        EXPECT_EQ(r.pos, c.want);
        EXPECT_EQ(r.left, 100 - c.want);
        EXPECT_EQ(r.cur, data.data() + c.want);
    }
}

// Take(0) gives null. A request beyond what is left gives null and consumes nothing, so a later
// exact request still gets the rest.
TEST(MemoryReader, TakeReturnsPointersIntoTheBlock) {
    auto data = Pattern(10);
    MemoryReader r;
    r.Reset(data.data(), 10);
    EXPECT_EQ(r.Take(0), nullptr);
    EXPECT_EQ(r.Take(4), data.data());
    EXPECT_EQ(r.Take(7), nullptr);  // only 6 remain: nothing consumed
    EXPECT_EQ(r.pos, 4u);
    EXPECT_EQ(r.Take(6), data.data() + 4);
    EXPECT_EQ(r.left, 0u);
}

// A null block is treated as empty whatever size is passed: no length, reads hit EOF, and seeks
// stay at 0.
TEST(MemoryReader, NullBlockIsEmpty) {
    MemoryReader r;
    r.Reset(nullptr, 50);
    uint8_t b;
    EXPECT_EQ(r.Length(), 0u);
    EXPECT_EQ(r.ReadInto(&b, 1), FILE_ERR_EOF);
    EXPECT_EQ(r.SeekTo(10, FILE_SEEK_FROM_START), 0u);
}

// Capacity is a whole number of grow steps, 512 with the step Init leaves. The first 10 bytes take
// one step, and an end of 610 takes two, giving 1024. The resizer is called exactly once for each
// growth.
TEST_F(WriterFixture, FirstWriteAllocatesInStepsAndGrowsByTheStep) {
    auto data = Pattern(1200);
    ASSERT_EQ(w.WriteFrom(data.data(), 10, Heap::Resize), FILE_OK);
    EXPECT_EQ(w.capacity, 512u);
    ASSERT_EQ(w.WriteFrom(data.data() + 10, 600, Heap::Resize), FILE_OK);
    EXPECT_EQ(w.capacity, 1024u);
    EXPECT_EQ(Heap::sizes, (std::vector<uint32_t>{512, 1024}));
    EXPECT_EQ(w.size, 610u);
    EXPECT_EQ(0, memcmp(w.base, data.data(), 610));
}

// The block is made with Heap::Resize so that it comes from realloc, as growth expects. 150 bytes
// exceed 100, so growth adds one step of 100.
TEST_F(WriterFixture, GrowStepOfACreatedBlock) {
    // Created with 100 bytes: 150 bytes make it 200.
    w.growStep = 100;
    ASSERT_TRUE(Heap::Resize(100, reinterpret_cast<void**>(&w.base)));
    w.cur = w.base;
    w.capacity = 100;
    auto data = Pattern(150);
    ASSERT_EQ(w.WriteFrom(data.data(), 150, Heap::Resize), FILE_OK);
    EXPECT_EQ(w.capacity, 200u);
    EXPECT_EQ(w.size, 150u);
}

// A zero step would never grow the block, so the writer uses kDefaultGrowStep instead.
TEST_F(WriterFixture, ZeroGrowStepFallsBackToTheDefault) {
    w.growStep = 0;
    uint8_t b = 1;
    ASSERT_EQ(w.WriteFrom(&b, 1, Heap::Resize), FILE_OK);
    EXPECT_EQ(w.capacity, kDefaultGrowStep);
}

// 500 bytes fit in 512, but an end of 600 needs growth. The failing resizer leaves size, position
// and capacity exactly as they were.
TEST_F(WriterFixture, FailedGrowthKeepsEverything) {
    auto data = Pattern(600);
    ASSERT_EQ(w.WriteFrom(data.data(), 500, Heap::Resize), FILE_OK);
    Heap::fail = true;
    EXPECT_EQ(w.WriteFrom(data.data(), 100, Heap::Resize), FILE_ERR_NOMEM);
    EXPECT_EQ(w.size, 500u);
    EXPECT_EQ(w.Position(), 500u);
    EXPECT_EQ(w.capacity, 512u);
    // An end that cannot be expressed in 32 bits is refused before any
    // allocation or copy.
    Heap::fail = false;
    // 500 + 0xFFFFFF00 wraps to 244, which would seem to fit in 512. The writer must refuse it
    // instead of copying.
    EXPECT_EQ(w.WriteFrom(data.data(), 0xFFFFFF00u, Heap::Resize), FILE_ERR_NOMEM);
    // Only the first 512 is recorded, because the refused calls returned before push_back.
    EXPECT_EQ(Heap::sizes.size(), 1u);
}

// A stream addresses at most kSizeLimit bytes: a write ending past it is
// refused before any resize or copy, growable or fixed (a caller's block may
// claim any capacity), and growth never asks for more than the limit.
TEST_F(WriterFixture, NothingEndsPastTheSizeLimit) {
    // It is static so that the lambda, which captures nothing, can record into it.
    static std::vector<uint32_t> asked;
    asked.clear();
    // This resizer records every size it is asked for and always fails, so any attempt at growth
    // shows up in asked.
    const BlockResizer refuse = [](uint32_t size, void**) {
        asked.push_back(size);
        return 0;
    };
    uint8_t fixedBlock[16];
    auto data = Pattern(16);
    struct Case {
        const char* name;
        bool fixed;
        uint32_t first, count, code;
        std::vector<uint32_t> asked;  // sizes the resizer was asked for
    } cases[] = {
        {"2^31 bytes", false, 0, 0x80000000u, FILE_ERR_NOMEM, {}},
        {"an end of 2^31", false, 16, 0x7FFFFFF0u, FILE_ERR_NOMEM, {}},
        {"all ones", false, 16, 0xFFFFFFFFu, FILE_ERR_NOMEM, {}},
        {"an end at the limit", false, 16, kSizeLimit - 16, FILE_ERR_NOMEM, {kSizeLimit}},
        {"2^31 bytes, fixed", true, 0, 0x80000000u, FILE_ERR_BUFFERFULL, {}},
        {"an end of 2^31, fixed", true, 16, 0x7FFFFFF0u, FILE_ERR_BUFFERFULL, {}},
    };
    // Each case starts from a fresh writer and frees the previous growable block. The first write
    // uses Heap::Resize, and the second uses refuse. Only "an end at the limit" (16 + kSizeLimit -
    // 16) is a legal end, so only that case reaches the resizer, with exactly kSizeLimit. The 2^31
    // and wrapped ends are refused before any resize is attempted.
    for (const Case& c : cases) {
        if (w.growable) std::free(w.base);
        w.Init();
        // A claimed capacity of 0xFFFFFFFF over a 16-byte array means that capacity can never
        // refuse the write, so only the size limit can.
        if (c.fixed) w.AttachFixed(fixedBlock, 0xFFFFFFFFu);
        ASSERT_EQ(w.WriteFrom(data.data(), c.first, Heap::Resize), FILE_OK) << c.name;
        const uint32_t capacity = w.capacity;
        asked.clear();
        EXPECT_EQ(w.WriteFrom(data.data(), c.count, refuse), c.code) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        // A refused write leaves size, position and capacity untouched.
        EXPECT_EQ(w.size, c.first) << c.name;
        EXPECT_EQ(w.Position(), c.first) << c.name;
        EXPECT_EQ(w.capacity, capacity) << c.name;
    }
}

// Exactly 10 bytes fill the block. After a seek to 0, a write of 11 is refused as a whole rather
// than written in part. A fixed block never calls the resizer.
TEST_F(WriterFixture, FixedBlockRefusesTheByteTooMany) {
    uint8_t block[10];
    w.AttachFixed(block, 10);
    auto data = Pattern(11);
    EXPECT_EQ(w.WriteFrom(data.data(), 10, Heap::Resize), FILE_OK);
    EXPECT_EQ(w.WriteFrom(data.data(), 1, Heap::Resize), FILE_ERR_BUFFERFULL);
    EXPECT_EQ(w.size, 10u);
    EXPECT_EQ(0, memcmp(block, data.data(), 10));
    w.SeekTo(0, FILE_SEEK_FROM_START);
    EXPECT_EQ(w.WriteFrom(data.data(), 11, Heap::Resize), FILE_ERR_BUFFERFULL);
    EXPECT_EQ(w.Position(), 0u);  // nothing written
    EXPECT_TRUE(Heap::sizes.empty());
}

// Overwriting bytes 5 to 7 moves the position to 8 but keeps size, the highest end written, at 20.
// Seeks then go to 20 - 2 = 18, then clamp to 20 and to 0. Unknown origin 9 keeps 0.
TEST_F(WriterFixture, SeekAndOverwriteKeepTheHighWaterMark) {
    auto data = Pattern(20);
    w.WriteFrom(data.data(), 20, Heap::Resize);
    EXPECT_EQ(w.SeekTo(5, FILE_SEEK_FROM_START), 5u);
    uint8_t x[3] = {0xF0, 0xF1, 0xF2};
    w.WriteFrom(x, 3, Heap::Resize);
    EXPECT_EQ(w.size, 20u);
    EXPECT_EQ(w.Position(), 8u);
    EXPECT_EQ(w.base[5], 0xF0);
    EXPECT_EQ(w.SeekTo(-2, FILE_SEEK_FROM_END), 18u);
    EXPECT_EQ(w.SeekTo(100, FILE_SEEK_FROM_CURRENT), 20u);
    EXPECT_EQ(w.SeekTo(-100, FILE_SEEK_FROM_CURRENT), 0u);
    EXPECT_EQ(w.SeekTo(3, 9), 0u);
}

// Release resizes the block down to the 100 bytes written and hands it to the caller, who frees
// it. It leaves the writer empty, so the next write allocates a new block.
TEST_F(WriterFixture, ReleaseShrinksAndEmpties) {
    auto data = Pattern(100);
    w.WriteFrom(data.data(), 100, Heap::Resize);
    uint8_t* block = w.Release(Heap::Resize);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Heap::sizes.back(), 100u);
    EXPECT_EQ(0, memcmp(block, data.data(), 100));
    std::free(block);
    EXPECT_EQ(w.base, nullptr);
    EXPECT_EQ(w.cur, nullptr);
    EXPECT_EQ(w.size, 0u);
    EXPECT_EQ(w.capacity, 0u);
    // Writing again starts a new block.
    EXPECT_EQ(w.WriteFrom(data.data(), 3, Heap::Resize), FILE_OK);
    EXPECT_EQ(w.Position(), 3u);
    EXPECT_EQ(w.size, 3u);
}

// RetryOnceAfterCompact tries once and, on failure, compacts and tries once more. With two
// failures the result is false after 2 attempts and 1 compaction. With one failure the second
// attempt succeeds. A first success skips compaction.
TEST(AllocRetry, CompactsOnceThenRetries) {
    int attempts = 0, compactions = 0;
    auto failTwice = [&] { return ++attempts > 2; };
    auto compact = [&] { ++compactions; };
    EXPECT_FALSE(RetryOnceAfterCompact(failTwice, compact));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(compactions, 1);
    attempts = compactions = 0;
    auto failOnce = [&] { return ++attempts > 1; };
    EXPECT_TRUE(RetryOnceAfterCompact(failOnce, compact));
    EXPECT_EQ(compactions, 1);
    attempts = compactions = 0;
    EXPECT_TRUE(RetryOnceAfterCompact([&] { return ++attempts > 0; }, compact));
    EXPECT_EQ(compactions, 0);
}

}  // namespace
