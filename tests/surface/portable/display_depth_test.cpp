// Depth codes of the screen and of display modes.
#include <gtest/gtest.h>

#include "surface/portable/display_depth.h"

namespace quarls {
namespace {

TEST(DisplayDepth, ScreenCodes) {
    struct Case { int bits; bool fiveFiveFive; int code; };
    // Screen codes go by range: up to 4 bits gives 2, 5 to 8 gives 3, 9 to 15 gives 6, 16 gives 7
    // (6 with the five-five-five flag), 17 to 24 gives 4 and above 24 gives 8.
    const Case cases[] = {
        {0, false, 2},  {1, false, 2},  {4, false, 2},  {5, false, 3},  {8, false, 3},
        {9, false, 6},  {15, false, 6}, {16, false, 7}, {16, true, 6},  {17, false, 4},
        {24, false, 4}, {25, false, 8}, {32, false, 8}, {24, true, 4},  {8, true, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenDepthCode(c.bits, c.fiveFiveFive), c.code) << c.bits;
}

TEST(DisplayDepth, CodeAndBitTables) {
    // Code 9 and codes outside 0 to 15 read as -1, and codes 10 to 15 all read as 3 bits.
    const int bits[16] = {0, 1, 4, 8, 24, 4, 15, 16, 32, -1, 3, 3, 3, 3, 3, 3};
    for (int code = 0; code < 16; ++code) EXPECT_EQ(BitsOfDepthCode(code), bits[code]) << code;
    EXPECT_EQ(BitsOfDepthCode(-1), -1);
    EXPECT_EQ(BitsOfDepthCode(16), -1);
    struct Case { int bits, code; };
    // Unlike the screen codes, counts at or below 8 all give code 3.
    const Case cases[] = {{0, 3}, {8, 3}, {9, 6}, {15, 6}, {16, 7}, {17, 4}, {24, 4}, {25, 8}, {32, 8}};
    for (const Case& c : cases) EXPECT_EQ(DepthCodeOfBits(c.bits), c.code) << c.bits;
}

}  // namespace
}  // namespace quarls
