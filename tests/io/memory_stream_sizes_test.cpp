// Memory streams address at most 2 GiB - 1 bytes, as every stream does:
// larger blocks are refused before anything is allocated, and a write whose
// end lies past that is refused before anything is allocated or copied. The
// caller's bytes end at a no-access page, so a copy of more than they hold
// faults at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "io/input_file.h"
#include "io/output_file.h"
#include "tests/support/guard_page.h"

namespace {

constexpr uint32_t kTooLarge[] = {0x80000000u, 0xC0000000u, 0xFFFFFFFFu};

TEST(MemoryStreamSizes, CreateRefusesBlocksPastTheLimit) {
    for (uint32_t size : kTooLarge) {
        CInputMemFile in;
        EXPECT_EQ(in.Create(size), FILE_ERR_NOMEM) << std::hex << size;
        EXPECT_EQ(in.GetBuffer(), nullptr) << std::hex << size;
        EXPECT_EQ(in.GetLength(), 0u) << std::hex << size;
        EXPECT_EQ(in.owned, 0) << std::hex << size;

        COutputMemFile out;
        EXPECT_EQ(out.Create(size), FILE_ERR_NOMEM) << std::hex << size;
        EXPECT_EQ(out.GetBuffer(), nullptr) << std::hex << size;
        EXPECT_EQ(out.capacity, 0u) << std::hex << size;
        // The refused stream is an empty growable one and still works.
        const uint8_t bytes[3] = {1, 2, 3};
        EXPECT_EQ(out.Write(bytes, 3), FILE_OK) << std::hex << size;
        EXPECT_EQ(out.GetLength(), 3u) << std::hex << size;
    }
}

TEST(MemoryStreamSizes, WritesEndingPastTheLimitCopyNothing) {
    GuardedBlock source(16, 0x5A);
    ASSERT_TRUE(source);
    GuardedBlock fixedBlock(16);
    ASSERT_TRUE(fixedBlock);
    struct Case {
        const char* name;
        uint32_t first;  // bytes written before, from the same source
        uint32_t count;
    } cases[] = {
        {"2^31 bytes", 0, 0x80000000u},
        {"all ones", 0, 0xFFFFFFFFu},
        {"an end of 2^31 after 16 bytes", 16, 0x7FFFFFF0u},
        {"an end past 32 bits after 16 bytes", 16, 0xFFFFFFF8u},
    };
    for (const Case& c : cases) {
        COutputMemFile growable;
        ASSERT_EQ(growable.Write(source.data(), c.first), FILE_OK) << c.name;
        const uint8_t* block = growable.GetBuffer();
        const uint32_t capacity = growable.capacity;
        EXPECT_EQ(growable.Write(source.data(), c.count), FILE_ERR_NOMEM) << c.name;
        EXPECT_EQ(growable.GetBuffer(), block) << c.name;
        EXPECT_EQ(growable.capacity, capacity) << c.name;
        EXPECT_EQ(growable.GetLength(), c.first) << c.name;
        EXPECT_EQ(growable.GetPosition(), c.first) << c.name;

        // A fixed stream over a caller's block whose stated capacity is
        // beyond what a stream addresses.
        COutputMemFile fixed;
        ASSERT_EQ(fixed.Attach(fixedBlock.data(), 0xFFFFFFFFu), FILE_OK);
        ASSERT_EQ(fixed.Write(source.data(), c.first), FILE_OK) << c.name;
        EXPECT_EQ(fixed.Write(source.data(), c.count), FILE_ERR_BUFFERFULL) << c.name;
        EXPECT_EQ(fixed.GetLength(), c.first) << c.name;
        EXPECT_EQ(fixed.GetPosition(), c.first) << c.name;
    }
}

}  // namespace
