// The mask primitives: worked examples, edge cases as tables, and seeded
// random masks against the per-pixel model (aligned and shifted overlaps,
// rectangles, points), each mask in a block of exactly its size.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/portable/collision_mask.h"
#include "sprites/portable/mask_primitives.h"
#include "tests/sprites/portable/mask_models.h"

namespace {

using mask_models::Grid;
using quarls::TestMaskOverlap;
using quarls::TestMaskPoint;
using quarls::TestMaskRect;

TEST(CollisionMaskPrimitives, RowLengthIsWholeWords) {
    const struct {
        int32_t width, rowBytes;
    } cases[] = {{0, 0}, {1, 2}, {16, 2}, {17, 4}, {32, 4}, {33, 6}, {-5, 0}};
    for (const auto& c : cases) EXPECT_EQ(quarls::MaskRowBytes(c.width), c.rowBytes) << c.width;
    EXPECT_EQ(quarls::MaskRecordBytes(17, 3), 56u);
    EXPECT_EQ(quarls::MaskRecordBytes(0x7FFFFFF0, 0x7FFFFFF0), 0u);
}

// A is 16 x 1 with only pixel 8 set, B is 8 x 1 with only pixel 3 set.
TEST(CollisionMaskPrimitives, OverlapOfTwoSmallMasks) {
    const uint8_t a[] = {0x00, 0x01};
    const uint8_t b[] = {0x08, 0x00};
    const struct {
        int32_t xB, yB, widthA, expected;
    } cases[] = {{5, 0, 16, 1}, {6, 0, 16, 0}, {5, 1, 16, 0}, {5, 0, 0, 0}, {4, 0, 16, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TestMaskOverlap(a, b, 0, 0, c.widthA, 1, c.xB, c.yB, 8, 1), c.expected)
            << c.xB << "," << c.yB;
        EXPECT_EQ(TestMaskOverlap(b, a, c.xB, c.yB, 8, 1, 0, 0, c.widthA, 1), c.expected)
            << "swapped " << c.xB << "," << c.yB;
    }
    EXPECT_EQ(TestMaskOverlap(nullptr, b, 0, 0, 16, 1, 5, 0, 8, 1), 0);
}

// One set pixel in each of two one-row masks, B shifted onto A by a
// distance that is not a whole byte, so that B's pixel crosses from one
// 64-bit word of the row into the next (or past the last one).
TEST(CollisionMaskPrimitives, ShiftedPixelsCrossWordsOfTheRow) {
    const struct {
        int32_t widthA, pixelA, widthB, pixelB, xB;
    } cases[] = {{80, 66, 64, 63, 3},     {80, 71, 64, 63, 8},    {140, 69, 72, 62, 7},
                 {140, 133, 128, 127, 6}, {24, 22, 16, 15, 7},    {72, 67, 60, 59, 8},
                 {200, 66, 140, 63, 3},   {200, 130, 140, 127, 3}};
    for (const auto& c : cases) {
        Grid a(c.widthA, 1), b(c.widthB, 1);
        a.Set(c.pixelA, 0, true);
        b.Set(c.pixelB, 0, true);
        const std::vector<uint8_t> bitsA = mask_models::PackRows(a),
                                   bitsB = mask_models::PackRows(b);
        for (int32_t xB = c.xB - 1; xB <= c.xB + 1; ++xB) {
            const int32_t expected = c.pixelB + xB == c.pixelA;
            EXPECT_EQ(
                TestMaskOverlap(bitsA.data(), bitsB.data(), 0, 0, c.widthA, 1, xB, 0, c.widthB, 1),
                expected)
                << c.widthA << " " << c.widthB << " at " << xB;
            EXPECT_EQ(
                TestMaskOverlap(bitsB.data(), bitsA.data(), xB, 0, c.widthB, 1, 0, 0, c.widthA, 1),
                expected);
        }
    }
}

// 16 x 2 with only (15, 1) set.
TEST(CollisionMaskPrimitives, RectanglesAndPointsOfOneCornerPixel) {
    const uint8_t bits[] = {0x00, 0x00, 0x00, 0x80};
    const struct {
        int32_t x, y, w, h, expected;
    } rects[] = {{10, -5, 100, 100, 1},     {16, 0, 5, 5, 0}, {0, 0, 15, 2, 0},
                 {15, 1, 1, 1, 1},          {15, 1, 0, 1, 0}, {15, 1, -3, 1, 0},
                 {-100, -100, 200, 200, 1}, {15, 2, 1, 1, 0}, {0x7FFFFFF0, 1, 0x7FFFFFF0, 1, 0}};
    for (const auto& r : rects)
        EXPECT_EQ(TestMaskRect(bits, 16, 2, r.x, r.y, r.w, r.h), r.expected)
            << r.x << "," << r.y << " " << r.w << "x" << r.h;
    const struct {
        int32_t x, y, expected;
    } points[] = {{15, 1, 1}, {15, 2, 0}, {14, 1, 0}, {15, 0, 0}, {16, 1, 0}, {-1, 1, 0}};
    for (const auto& p : points)
        EXPECT_EQ(TestMaskPoint(bits, p.x, p.y, 16, 2), p.expected) << p.x << "," << p.y;
    EXPECT_EQ(TestMaskPoint(nullptr, 15, 1, 16, 2), 0);
    EXPECT_EQ(TestMaskRect(nullptr, 16, 2, 0, 0, 16, 2), 0);
}

// Overlaps against the model: masks of 1 to 200 columns (rows of one to
// many bytes), sparse enough that most answers depend on single pixels;
// every horizontal distance modulo 8, so both the aligned and the shifted
// path run; B also left of and above A.
TEST(CollisionMaskPrimitives, OverlapMatchesThePixelModel) {
    std::mt19937 random(117);
    int hits = 0, aligned = 0;
    for (int i = 0; i < 6000; ++i) {
        const int wideA = random() % 4 == 0;
        const Grid a = mask_models::RandomGrid(random, 1 + random() % (wideA ? 200 : 40),
                                               1 + random() % 12, 1 + random() % 20);
        const Grid b = mask_models::RandomGrid(random, 1 + random() % (wideA ? 200 : 40),
                                               1 + random() % 12, 1 + random() % 20);
        const std::vector<uint8_t> bitsA = mask_models::PackRows(a),
                                   bitsB = mask_models::PackRows(b);
        const int32_t xA = int32_t(random() % 40) - 20, yA = int32_t(random() % 10) - 5;
        const int32_t xB = xA + int32_t(random() % (a.width + b.width + 2)) - b.width - 1;
        const int32_t yB = yA + int32_t(random() % (a.height + b.height + 2)) - b.height - 1;
        const bool expected = mask_models::Overlap(a, xA, yA, b, xB, yB);
        ASSERT_EQ(TestMaskOverlap(bitsA.data(), bitsB.data(), xA, yA, a.width, a.height, xB, yB,
                                  b.width, b.height),
                  expected)
            << "A " << a.width << "x" << a.height << " at " << xA << "," << yA << ", B " << b.width
            << "x" << b.height << " at " << xB << "," << yB;
        ASSERT_EQ(TestMaskOverlap(bitsB.data(), bitsA.data(), xB, yB, b.width, b.height, xA, yA,
                                  a.width, a.height),
                  expected);
        hits += expected;
        aligned += (xB - xA) % 8 == 0;
    }
    EXPECT_GT(hits, 1000);  // both answers are well represented
    EXPECT_GT(aligned, 500);
}

TEST(CollisionMaskPrimitives, RectanglesAndPointsMatchThePixelModel) {
    std::mt19937 random(116);
    for (int i = 0; i < 3000; ++i) {
        const Grid g =
            mask_models::RandomGrid(random, 1 + random() % 100, 1 + random() % 10, random() % 3);
        const std::vector<uint8_t> bits = mask_models::PackRows(g);
        const int32_t x = int32_t(random() % (g.width + 40)) - 20;
        const int32_t y = int32_t(random() % (g.height + 10)) - 5;
        const int32_t w = int32_t(random() % 60) - 2, h = int32_t(random() % 8) - 1;
        ASSERT_EQ(TestMaskRect(bits.data(), g.width, g.height, x, y, w, h),
                  mask_models::AnyInRect(g, x, y, w, h))
            << g.width << "x" << g.height << " rect " << x << "," << y << " " << w << "x" << h;
        ASSERT_EQ(TestMaskPoint(bits.data(), x, y, g.width, g.height), g.At(x, y));
    }
}

}  // namespace
