// The overflow-checked size family at its edges: the 31-bit limit itself,
// one byte more, products past 64 bits and negative inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "core/portable/sizes.h"

namespace {

using namespace quarls;

constexpr std::optional<uint32_t> kRefused = std::nullopt;

TEST(Sizes, BlockBytes) {
    const struct Case {
        int64_t count, unit, extra;
        std::optional<uint32_t> bytes;
    } cases[] = {
        {0, 0, 0, 0u},
        {3, 12, 40, 76u},
        {0, 5, 7, 7u},
        {5, 0, 7, 7u},
        {0x7FFFFFFF, 1, 0, 0x7FFFFFFFu},  // the limit itself
        {1, 0x7FFFFFFE, 1, 0x7FFFFFFFu},
        {0x7FFF, 0x10000, 0xFFFF, 0x7FFFFFFFu},
        {0, 0, 0x7FFFFFFF, 0x7FFFFFFFu},
        {0x80000000, 1, 0, kRefused},  // one byte more
        {0x7FFFFFFF, 1, 1, kRefused},
        {0x8000, 0x10000, 0, kRefused},
        {0, 0, 0x80000000, kRefused},
        {int64_t(1) << 32, int64_t(1) << 32, 0, kRefused},  // products past 64 bits
        {INT64_MAX, INT64_MAX, 0, kRefused},
        {INT64_MAX, 2, 0, kRefused},
        {-1, 4, 0, kRefused},  // negative inputs
        {4, -1, 0, kRefused},
        {-4, -1, 0, kRefused},
        {0, 0, -1, kRefused},
        {INT64_MIN, INT64_MIN, 0, kRefused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockBytes(c.count, c.unit, c.extra), c.bytes)
            << c.count << " x " << c.unit << " + " << c.extra;
}

TEST(Sizes, RowBytes) {
    const struct Case {
        int64_t width, bits;
        int32_t alignment;
        std::optional<uint32_t> bytes;
    } cases[] = {
        {0, 32, 4, 0u},
        {1, 1, 4, 4u},
        {32, 1, 4, 4u},
        {33, 1, 4, 8u},
        {9, 4, 4, 8u},
        {5, 8, 4, 8u},
        {3, 16, 4, 8u},
        {3, 24, 4, 12u},
        {2, 32, 4, 8u},
        {17, 1, 2, 4u},  // icon mask rows: 16-bit units
        {16, 1, 2, 2u},
        {3, 8, 1, 3u},
        {5, 0, 4, 0u},
        {0x7FFFFFFC, 8, 4, 0x7FFFFFFCu},  // the last row within the limit
        {0x1FFFFFFF, 32, 4, 0x7FFFFFFCu},
        {int64_t(0x7FFFFFFF) * 8, 1, 1, 0x7FFFFFFFu},  // exactly the limit
        {0x7FFFFFFD, 8, 4, kRefused},                  // rounds up past the limit
        {int64_t(0x7FFFFFFF) * 8 + 1, 1, 1, kRefused},
        {0x7FFFFFFF, 32, 4, kRefused},
        {INT64_MAX, 32, 4, kRefused},  // products past 64 bits
        {int64_t(1) << 40, int64_t(1) << 30, 4, kRefused},
        {INT64_MAX, 1, 4, kRefused},
        {-1, 8, 4, kRefused},  // negative inputs
        {INT64_MIN, 8, 4, kRefused},
        {4, -8, 4, kRefused},
        {4, 8, 0, kRefused},  // no alignment
        {4, 8, -4, kRefused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowBytes(c.width, c.bits, c.alignment), c.bytes)
            << c.width << " x " << c.bits << " bits, aligned to " << c.alignment;
}

}  // namespace
