/*
 * Tests that any requested bit count, even negative or over 32, maps to a depth index and
 * normalised depth, and that the five standard depths round-trip through their index.
 */
#include "surface/portable/depth.h"

#include <gtest/gtest.h>

namespace {

TEST(Depth, NormalisesEveryRequest) {
    struct Case { int bits, index, normalised; };
    // Requests round up to the next of 8, 15, 16, 24 and 32, clamped at both ends: 17 gives index
    // 3 and 24 bits, 1000 gives 32.
    const Case cases[] = {
        {-5, 0, 8}, {0, 0, 8},   {1, 0, 8},   {8, 0, 8},   {9, 1, 15},  {12, 1, 15},
        {15, 1, 15}, {16, 2, 16}, {17, 3, 24}, {24, 3, 24}, {25, 4, 32}, {32, 4, 32},
        {33, 4, 32}, {1000, 4, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quarls::DepthIndexOf(c.bits), c.index) << c.bits;
        EXPECT_EQ(quarls::NormalisedBits(c.bits), c.normalised) << c.bits;
    }
}

TEST(Depth, IndexRoundTripsAndBytesPerPixel) {
    const int bits[] = {8, 15, 16, 24, 32};
    const int bytes[] = {1, 2, 2, 3, 4};
    for (int i = 0; i < quarls::kDepthCount; ++i) {
        EXPECT_EQ(quarls::BitsOfDepthIndex(i), bits[i]);
        EXPECT_EQ(quarls::DepthIndexOf(bits[i]), i);
        EXPECT_EQ(quarls::BytesPerPixelOf(bits[i]), bytes[i]);
    }
}

}  // namespace
