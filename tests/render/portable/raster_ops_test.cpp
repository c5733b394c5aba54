// The depth-independent raster routines on exact-size blocks: moves in every
// direction against a copy through a buffer, the row swap, the whole-block
// scans, colour scaling by alpha, index remapping and the smoothing
// callbacks.
#include "render/portable/raster_ops.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/portable/pixel_format.h"
#include "tests/render/portable/block_fixture.h"

namespace quarls {
namespace {

using test::BlockOptions;
using test::TestBlock;

// The expected result of a move: the source rectangle read whole, then
// written at the destination.
void MoveThroughBuffer(TestBlock& k, int dx, int dy, int sx, int sy, int w, int h) {
    std::vector<uint32_t> buffer;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) buffer.push_back(k.Raw(sx + x, sy + y));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) k.SetRaw(dx + x, dy + y, buffer[size_t(y) * w + x]);
}

TEST(RasterMove, EveryDirectionMatchesACopyThroughABuffer) {
    // A 5 x 4 rectangle at (3, 3) of a 14 x 10 block, shifted by each step;
    // the last shift does not overlap.
    const int shifts[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1},
                             {-1, -1}, {1, -1}, {-1, 1}, {3, 2}, {6, 3}};
    std::mt19937 random(11);
    for (int depth = 0; depth < 5; ++depth)
        for (bool bottomUp : {false, true})
            for (const auto& s : shifts) {
                TestBlock k(depth, 14, 10, BlockOptions{bottomUp, false, false});
                k.FillRandom(random);
                TestBlock expected = k.Copy();
                MoveThroughBuffer(expected, 3 + s[0], 3 + s[1], 3, 3, 5, 4);
                MoveBlock(&k.b, 3 + s[0], 3 + s[1], 3, 3, 5, 4);
                EXPECT_EQ(k.Rows(), expected.Rows())
                    << "depth " << depth << " shift " << s[0] << "," << s[1] << " bottomUp " << bottomUp;
            }
}

TEST(RasterMove, SwapRowsMirrorsOnlyTheRectangle) {
    struct Case { int x, y, w, h; } cases[] = {{1, 1, 3, 4}, {0, 0, 5, 6}, {2, 2, 2, 3}, {4, 5, 1, 1}};
    std::mt19937 random(12);
    for (int depth = 0; depth < 5; ++depth)
        for (const Case& c : cases) {
            TestBlock k(depth, 5, 6);
            k.FillRandom(random);
            TestBlock expected = k.Copy();
            for (int r = 0; r < c.h; ++r)
                for (int x = c.x; x < c.x + c.w; ++x)
                    expected.SetRaw(x, c.y + r, k.Raw(x, c.y + c.h - 1 - r));
            SwapRows(&k.b, c.x, c.y, c.w, c.h);
            EXPECT_EQ(k.Rows(), expected.Rows()) << "depth " << depth << " rect " << c.x << "," << c.y
                                                 << " " << c.w << "x" << c.h;
        }
}

// A key of each depth that fills every byte of the pixel.
constexpr uint32_t kKeys[5] = {0x5A, 0x7ABC, 0xF00F, 0x123456, 0x80123456};

TEST(RasterScan, EveryAndAnyStopAtTheDecidingPixel) {
    for (int depth = 0; depth < 5; ++depth)
        for (int width : {1, 3, 37, 70}) {
            const uint32_t key = kKeys[depth];
            TestBlock k(depth, width, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) k.SetRaw(x, y, key);
            EXPECT_TRUE(EveryPixelIs(&k.b, key)) << depth << " w " << width;
            EXPECT_TRUE(AnyPixelIs(&k.b, key)) << depth << " w " << width;
            // Only the very last byte of the memory differs.
            k.At(width - 1, 2)[k.b.bytesPerPixel - 1] ^= 1;
            EXPECT_FALSE(EveryPixelIs(&k.b, key)) << depth << " w " << width;
            // Only the very last pixel is the key.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) k.SetRaw(x, y, key ^ 0x10);
            EXPECT_FALSE(AnyPixelIs(&k.b, key)) << depth << " w " << width;
            k.SetRaw(width - 1, 2, key);
            EXPECT_TRUE(AnyPixelIs(&k.b, key)) << depth << " w " << width;
        }
}

TEST(RasterScan, KeyZeroTestsPixelsNotWords) {
    // 24 bits: pixels 0x000001 and 0x010000 put four zero bytes side by side,
    // but neither pixel is 0.
    TestBlock k24(3, 2, 1);
    k24.SetRaw(0, 0, 0x000001);
    k24.SetRaw(1, 0, 0x010000);
    EXPECT_FALSE(AnyPixelIs(&k24.b, 0));
    // 16 bits: the word 0x00010000 is not 0, yet its first pixel is.
    TestBlock k16(2, 2, 1);
    k16.SetRaw(1, 0, 0x0001);
    EXPECT_TRUE(AnyPixelIs(&k16.b, 0));
    EXPECT_FALSE(EveryPixelIs(&k16.b, 0));
    // 32 bits compare the whole word: 0xFF000000 is not black.
    TestBlock k32(4, 1, 1);
    k32.SetRaw(0, 0, 0xFF000000);
    EXPECT_FALSE(AnyPixelIs(&k32.b, 0));
    // A one-pixel 24-bit block of zeros: three bytes, no word to read.
    TestBlock one(3, 1, 1);
    EXPECT_TRUE(EveryPixelIs(&one.b, 0));
    EXPECT_TRUE(AnyPixelIs(&one.b, 0));
}

TEST(RasterScan, BoundsOfPixelsThatDifferFromTheKey) {
    struct Case {
        std::vector<std::pair<int, int>> marked;
        bool found;
        int32_t box[4];
    } cases[] = {
        {{}, false, {0, 0, 0, 0}},
        {{{3, 2}}, true, {3, 2, 4, 3}},
        {{{1, 4}, {6, 0}}, true, {1, 0, 7, 5}},
        {{{6, 4}}, true, {6, 4, 7, 5}},
        {{{0, 0}, {6, 4}}, true, {0, 0, 7, 5}},
    };
    for (int depth = 0; depth < 5; ++depth)
        for (bool bottomUp : {false, true})
            for (const Case& c : cases) {
                const uint32_t key = kKeys[depth];
                TestBlock k(depth, 7, 5, BlockOptions{bottomUp, true, false});
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 7; ++x) k.SetRaw(x, y, key);
                for (const auto& m : c.marked) k.SetRaw(m.first, m.second, key ^ 0x01);
                int32_t box[4] = {-1, -1, -1, -1};
                ASSERT_EQ(BoundsOfPixelsNot(&k.b, key, box), c.found) << depth;
                if (c.found)
                    EXPECT_EQ(std::vector<int32_t>(box, box + 4), std::vector<int32_t>(c.box, c.box + 4))
                        << "depth " << depth << " bottomUp " << bottomUp;
            }
}

TEST(RasterAlpha, PremultiplyAndUnpremultiplyPerChannelWidth) {
    struct Case { int depth; uint32_t stored; uint8_t alpha; uint32_t premultiplied, unpremultiplied; } cases[] = {
        {4, 0x7F804020, 255, 0x7F804020, 0x7F804020},
        {4, 0x7F804020, 0, 0x7F000000, 0},
        {4, 0x7F804020, 128, 0x7F402010, 0x7FFF7F3F},
        // Not premultiplied: 200 x 255 / 100 saturates rather than wrapping.
        {4, 0x00C8C8C8, 100, 0x004E4E4E, 0x00FFFFFF},
        {3, 0x804020, 128, 0x402010, 0xFF7F3F},
        {3, 0x804020, 0, 0, 0},
        // 5-5-5: red 31, green 16, blue 1.
        {1, 0x7E01, 128, 0x3D00, 0x7FE1},
        {1, 0xFE01, 0, 0x8000, 0},
        // 5-6-5: red 4, green 8, blue 2.
        {2, 0x2102, 128, 0x1081, 0x39E3},
        {2, 0x2102, 255, 0x2102, 0x2102},
    };
    for (const Case& c : cases)
        for (bool un : {false, true}) {
            TestBlock k(c.depth, 3, 2, BlockOptions{false, false, true});
            k.SetRaw(2, 1, c.stored);
            k.AlphaAt(2, 1) = c.alpha;
            un ? UnpremultiplyBlock(&k.b) : PremultiplyBlock(&k.b);
            EXPECT_EQ(k.Raw(2, 1), un ? c.unpremultiplied : c.premultiplied)
                << "depth " << c.depth << " stored " << std::hex << c.stored << " alpha " << std::dec
                << int(c.alpha) << (un ? " unpremultiply" : " premultiply");
        }
    // Without an alpha plane nothing changes.
    TestBlock plain(4, 2, 2);
    plain.SetRaw(1, 1, 0x11223344);
    PremultiplyBlock(&plain.b);
    UnpremultiplyBlock(&plain.b);
    EXPECT_EQ(plain.Raw(1, 1), 0x11223344u);
}

TEST(RasterRemap, EveryIndexGoesThroughTheTable) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
    std::mt19937 random(13);
    TestBlock k(0, 5, 3, BlockOptions{true, true, false});
    k.FillRandom(random);
    const TestBlock before = k.Copy();
    RemapBlockIndices(&k.b, table);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(k.Raw(x, y), 255 - before.Raw(x, y));
}

TEST(RasterSmooth, KeyEdgeCornersOnly) {
    const uint32_t key = 0x00FF00, o = 0x123456;  // o: any opaque source colour
    uint32_t dest[9];
    for (int i = 0; i < 9; ++i) dest[i] = MakeRgb(10 * i, 0, 0);
    struct Case { uint32_t src[9]; uint32_t expected; } cases[] = {
        // Opaque centre: unchanged.
        {{key, key, key, key, o, key, key, key, key}, dest[4]},
        // Transparent between opaque neighbours on one axis: unchanged.
        {{key, key, key, o, key, o, key, key, key}, dest[4]},
        {{key, o, key, key, key, key, key, o, key}, dest[4]},
        // Inside corner open to the right and below: 840 / 24.
        {{o, o, o, o, key, key, o, key, key}, MakeRgb(35, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(SmoothKeyEdge(dest, c.src, key), c.expected);

    // Integer division truncates each channel: above and left opaque.
    uint32_t d2[9];
    for (uint32_t& v : d2) v = MakeRgb(10, 20, 30);
    d2[1] = MakeRgb(100, 0, 255);
    d2[3] = MakeRgb(200, 1, 7);
    const uint32_t s2[9] = {key, o, key, o, key, key, key, key, key};
    EXPECT_EQ(SmoothKeyEdge(d2, s2, key), MakeRgb(33, 16, 46));
}

TEST(RasterSmooth, BlackEdgeReplacesBlackByTheKeyColour) {
    const uint32_t k = MakeRgb(0, 0, 240), o = 0x010101;
    uint32_t dest[9] = {};
    dest[3] = MakeRgb(240, 0, 0);
    const uint32_t corner[9] = {0, o, 0, o, 0, 0, 0, 0, 0};
    EXPECT_EQ(SmoothBlackEdge(dest, corner, k), MakeRgb(20, 0, 220));
    // An opaque centre keeps the destination, with black read as the key.
    const uint32_t opaque[9] = {0, 0, 0, 0, o, 0, 0, 0, 0};
    EXPECT_EQ(SmoothBlackEdge(dest, opaque, k), k);
}

}  // namespace
}  // namespace quarls
