// Rotation of memory surfaces: quarter turns, turns by any angle with their
// fill colour and fill key, the alpha channel, and turned box geometry.
#include "tests/stretch/stretch_fixture.h"

namespace {

using namespace stretch_test;

class Rotating : public Surfaces {};

TEST_F(Rotating, QuarterTurnsThereAndBackAtEveryDepthWithAlpha) {
    std::mt19937 random(41);
    for (int bits : {8, 15, 16, 24, 32}) {
        cSurface source, turned, back;
        cSurfaceImplementation* s = Make(source, bits, 5, 3);
        cSurfaceImplementation* t = Make(turned, bits, 3, 5);
        cSurfaceImplementation* b = Make(back, bits, 5, 3);
        ASSERT_TRUE(s && t && b);
        ASSERT_NE(s->CreateAlpha(), nullptr);
        FillRandom(s, random);
        for (int direction : {0, 1}) {
            // Direction 1 turns clockwise: source (x, y) lands at (2 - y, x) in the 3 x 5 result.
            // Direction 0 puts it at (y, 4 - x). The alpha channel must follow the same mapping.
            ASSERT_EQ(s->Rotate90(t, direction), 1);
            ASSERT_TRUE(t->HasAlpha());
            // Clockwise: source (x, y) at (dw - 1 - y, x); otherwise at (y, dh - 1 - x).
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    const int tx = direction ? 2 - y : y, ty = direction ? x : 4 - x;
                    ASSERT_EQ(Raw(t, tx, ty), Raw(s, x, y)) << bits;
                    ASSERT_EQ(Alpha(t, tx, ty), Alpha(s, x, y)) << bits;
                }
            // Turning back the other way must restore every pixel of the source.
            ASSERT_EQ(t->Rotate90(b, !direction), 1);
            EXPECT_EQ(Pixels(b), Pixels(s)) << bits << " bits, direction " << direction;
        }
    }
}

TEST_F(Rotating, RefusedQuarterTurns) {
    cSurface source, small, other, big;
    cSurfaceImplementation* s = Make(source, 16, 4, 2);
    cSurfaceImplementation* tooSmall = Make(small, 16, 2, 3);
    cSurfaceImplementation* otherDepth = Make(other, 24, 2, 4);
    cSurfaceImplementation* larger = Make(big, 16, 3, 5);
    ASSERT_TRUE(s && tooSmall && otherDepth && larger);
    const std::vector<uint8_t> before = Pixels(tooSmall);
    // A 4 x 2 source turned needs 2 x 4. The 2 x 3 destination is refused and its pixels are left
    // untouched.
    EXPECT_EQ(s->Rotate90(tooSmall, 1), 0);
    EXPECT_EQ(Pixels(tooSmall), before);
    EXPECT_EQ(s->Rotate90(otherDepth, 0), 0);
    EXPECT_EQ(s->Rotate90(nullptr, 0), 0);
    EXPECT_EQ(s->Rotate90(larger, 1), 1);  // a larger destination keeps the rest
}

// The turn is about the point (w/2, h/2), so a turn by 90 degrees onto
// h x w shows source column w - y in row y: the top row is the fill colour.
TEST_F(Rotating, NinetyDegreesNearestWithItsOnePixelShiftAndFillColours) {
    std::mt19937 random(42);
    for (int bits : {8, 16, 24, 32}) {
        cSurface source, dest;
        cSurfaceImplementation* s = Make(source, bits, 4, 3);
        cSurfaceImplementation* d = Make(dest, bits, 3, 4);
        ASSERT_TRUE(s && d);
        FillRandom(s, random);
        const uint32_t fill = 0x3060F0;  // RGB value
        ASSERT_EQ(s->RotateAngle(d, 90, 0, fill, 0), 1);
        // The RGB value holds red 0xF0, green 0x60 and blue 0x30. In 5-6-5 form that is 30 << 11 |
        // 24 << 5 | 6 = 0xF306. At 24 and 32 bits it is 0xF06030, and at 8 bits it is the palette
        // index.
        const uint32_t fillNative = bits == 8    ? uint32_t(s->GetColorIndex(fill))
                                    : bits == 16 ? (0xF0 >> 3) << 11 | (0x60 >> 2) << 5 | (0x30 >> 3)
                                                 : 0xF06030;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(Raw(d, x, y), y == 0 ? fillNative : Raw(s, 4 - y, x)) << bits << ": " << x << "," << y;
    }
}

TEST_F(Rotating, RefusedTurnsByAngle) {
    cSurface source, other;
    cSurfaceImplementation* s = Make(source, 24, 4, 4);
    cSurfaceImplementation* d = Make(other, 16, 4, 4);
    ASSERT_TRUE(s && d);
    // A turn by angle is refused when the depths differ or the destination is null.
    EXPECT_EQ(s->RotateAngle(d, 30, 0, 0, 0), 0);
    EXPECT_EQ(s->RotateAngle(nullptr, 30, 1, 0, 0), 0);
}

TEST_F(Rotating, BilinearFillKeyKeepsKeyedPixelsExact) {
    cSurface source, dest;
    cSurfaceImplementation* s = Make(source, 24, 8, 8);
    cSurfaceImplementation* d = Make(dest, 24, 12, 12);
    ASSERT_TRUE(s && d);
    const uint32_t key = 0xFF00FF;
    s->FillRectRGB(0, 0, 8, 8, key);
    s->FillRectRGB(2, 2, 4, 4, 0x204080);
    // Quality 1 with the last argument 1 fills uncovered parts with the key and keeps keyed pixels
    // out of the blend. The square is one colour, so any mix of its own pixels is still 0x204080.
    ASSERT_EQ(s->RotateAngle(d, 30, 1, key, 1), 1);
    // Every pixel is either exactly the key or an unblended mix of the
    // square's colour: the key never bleeds into it.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t c = d->GetPixelFast(x, y);
            EXPECT_TRUE(c == key || c == 0x204080) << x << "," << y << ": " << std::hex << c;
        }
}

TEST_F(Rotating, AlphaTurnsWithThePixelsAndUncoveredPartsAreTransparent) {
    cSurface source, dest;
    cSurfaceImplementation* s = Make(source, 32, 6, 6);
    cSurfaceImplementation* d = Make(dest, 32, 10, 10);
    ASSERT_TRUE(s && d);
    ASSERT_NE(s->CreateAlpha(), nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) Alpha(s, x, y) = 200;
    for (int quality : {0, 1}) {
        ASSERT_EQ(s->RotateAngle(d, 45, quality, 0, 0), 1);
        ASSERT_TRUE(d->HasAlpha());
        // The corner of the 10 x 10 result lies outside the turned 6 x 6 square and is
        // transparent. The centre is covered and keeps alpha 200, at both qualities.
        EXPECT_EQ(Alpha(d, 0, 0), 0) << quality;
        EXPECT_EQ(Alpha(d, 5, 5), 200) << quality;
    }
}

// Exact turns by 0 and 180 degrees copy and mirror through Blit.
TEST_F(Rotating, ZeroAndOneEightyAreExactCopies) {
    std::mt19937 random(43);
    cSurface source, dest;
    cSurfaceImplementation* s = Make(source, 24, 5, 4);
    cSurfaceImplementation* d = Make(dest, 24, 5, 4);
    ASSERT_TRUE(s && d);
    FillRandom(s, random);
    ASSERT_EQ(s->RotateAngle(d, 0, 0, 0, 0), 1);
    EXPECT_EQ(Pixels(d), Pixels(s));
    // 180 degrees mirrors both axes: destination (x, y) holds source (4 - x, 3 - y).
    ASSERT_EQ(s->RotateAngle(d, 180, 1, 0, 0), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Raw(d, x, y), Raw(s, 4 - x, 3 - y));
}

TEST_F(Rotating, RotatedBoundsCases) {
    struct Case { int32_t w, h; bool hot; float degrees; int32_t wantW, wantH; POINT wantHot; } cases[] = {
        {20, 10, true, 90, 10, 20, {0, 20}},
        {10, 10, false, 45, 14, 14, {0, 0}},
        {10, 10, true, 45, 14, 14, {0, 7}},
    };
    for (const Case& c : cases) {
        RotationBox box{3, 4, c.w, c.h};
        POINT hot{0, 0};
        // RotatedBounds returns the box it was given, changes only width and height, and leaves x
        // at 3.
        EXPECT_EQ(cSurfaceImplementation::RotatedBounds(&box, c.hot ? &hot : nullptr, nullptr, c.degrees), &box);
        EXPECT_EQ(box.x, 3);
        EXPECT_EQ(box.width, c.wantW);
        EXPECT_EQ(box.height, c.wantH);
        EXPECT_EQ(hot.x, c.wantHot.x);
        EXPECT_EQ(hot.y, c.wantHot.y);
    }
    // A null box returns null.
    EXPECT_EQ(cSurfaceImplementation::RotatedBounds(nullptr, nullptr, nullptr, 30), nullptr);
}

}  // namespace
