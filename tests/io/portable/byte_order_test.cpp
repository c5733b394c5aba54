// In-place byte swapping of word arrays.
#include <gtest/gtest.h>

#include <vector>

#include "io/portable/byte_order.h"

namespace {

using namespace quarls;

TEST(ByteOrder, SwapEachReversesEveryElementAlsoUnaligned) {
    // Offset by one byte so the arrays are not aligned; odd counts cover a
    // vectorised loop's tail.
    for (uint32_t count : {0u, 1u, 7u, 33u}) {
        std::vector<uint8_t> raw(1 + count * 4 + 1, 0xAA), want(raw);
        for (uint32_t i = 0; i < count * 4; ++i) raw[1 + i] = static_cast<uint8_t>(i * 7 + 1);
        want = raw;
        for (uint32_t e = 0; e < count; ++e)
            for (int b = 0; b < 4; ++b) want[1 + e * 4 + b] = raw[1 + e * 4 + 3 - b];
        std::vector<uint8_t> got(raw);
        SwapEach32(got.data() + 1, count);
        EXPECT_EQ(got, want) << count;

        for (uint32_t e = 0; e < count * 2; ++e) {
            want[1 + e * 2] = raw[1 + e * 2 + 1];
            want[1 + e * 2 + 1] = raw[1 + e * 2];
        }
        got = raw;
        SwapEach16(got.data() + 1, count * 2);
        EXPECT_EQ(got, want) << count;
    }
}

}  // namespace
