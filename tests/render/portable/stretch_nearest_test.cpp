// The nearest-pixel scaler: which source column and row each destination
// position shows, and the block scaler over every pixel size, clipped and
// unclipped.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "block_fixture.h"
#include "render/portable/stretch_nearest.h"

namespace quarls {
namespace {

using test::BlockOptions;
using test::TestBlock;

std::vector<int32_t> Columns(int32_t sw, int32_t dw) {
    std::vector<int32_t> out(size_t(dw), -1);
    NearestColumns(sw, dw, 0, dw, out.data());
    return out;
}
std::vector<int32_t> Rows(int32_t sh, int32_t dh) {
    std::vector<int32_t> out(size_t(dh), -1);
    NearestRows(sh, dh, 0, dh, out.data());
    return out;
}

TEST(StretchNearestMaps, CasesTable) {
    struct Case { int32_t from, to; std::vector<int32_t> columns, rows; } cases[] = {
        {4, 2, {0, 2}, {1, 3}},              // shrinking: first of each group across, last down
        {2, 4, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {3, 4, {0, 1, 2, 2}, {0, 1, 2, 2}},  // one short: the last choice once more
        {3, 1, {0}, {2}},                    // no row reaches the count: the last row
        {3, 2, {0, 2}, {1, 1}},              // an unfinished group shows its first column
        {5, 5, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {1, 3, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Columns(c.from, c.to), c.columns) << c.from << "->" << c.to;
        EXPECT_EQ(Rows(c.from, c.to), c.rows) << c.from << "->" << c.to;
    }
}

// Sizes of 65536 and more: the 16.16 step needs more than 32 bits.
TEST(StretchNearestMaps, LargeSizesStayInRangeAndComplete) {
    int32_t tail[4];
    NearestColumns(70000, 140000, 139996, 4, tail);
    EXPECT_EQ(std::vector<int32_t>(tail, tail + 4), (std::vector<int32_t>{69998, 69998, 69999, 69999}));
    NearestRows(140000, 70000, 69998, 2, tail);
    EXPECT_EQ(std::vector<int32_t>(tail, tail + 2), (std::vector<int32_t>{139997, 139999}));

    for (auto [from, to] : {std::pair{100000, 300001}, {300001, 100000}, {65536, 65537}, {7, 200003}}) {
        for (bool rows : {false, true}) {
            std::vector<int32_t> map = rows ? Rows(from, to) : Columns(from, to);
            for (size_t k = 0; k < map.size(); ++k) {
                ASSERT_GE(map[k], 0) << from << "->" << to << " at " << k;
                ASSERT_LT(map[k], from);
                if (k) ASSERT_GE(map[k], map[k - 1]);
            }
        }
    }
}

// dest(x, y) of the scaled rectangle is source (sx + column(x), sy + row(y)).
void ExpectScaled(TestBlock& d, int dx, int dy, int dw, int dh, const TestBlock& s, int sx, int sy,
                  int sw, int sh, const EdgeRect& window, const TestBlock& before) {
    const std::vector<int32_t> columns = Columns(sw, dw), rows = Rows(sh, dh);
    for (int y = 0; y < d.b.height; ++y)
        for (int x = 0; x < d.b.width; ++x) {
            const bool inside = x >= dx && x < dx + dw && y >= dy && y < dy + dh && x >= window.left &&
                                x < window.right && y >= window.top && y < window.bottom;
            const uint32_t want = inside ? s.Raw(sx + columns[x - dx], sy + rows[y - dy]) : before.Raw(x, y);
            ASSERT_EQ(d.Raw(x, y), want) << "pixel " << x << "," << y;
        }
}

TEST(StretchNearestBlocks, EveryPixelSizeAndLayout) {
    std::mt19937 random(11);
    for (int depth : {0, 1, 3, 4}) {
        for (bool bottomUp : {false, true}) {
            TestBlock s(depth, 9, 7, BlockOptions{bottomUp, true});
            s.FillRandom(random);
            for (auto [dw, dh] : {std::pair{13, 11}, {3, 2}, {5, 17}, {1, 1}}) {
                TestBlock d(depth, 20, 20, BlockOptions{!bottomUp});
                d.FillRandom(random);
                const TestBlock before = d.Copy();
                const EdgeRect window{2, 1, 2 + dw, 1 + dh};
                ASSERT_TRUE(StretchNearest(&d.b, 2, 1, dw, dh, &s.b, 1, 2, 6, 4, window));
                ExpectScaled(d, 2, 1, dw, dh, s, 1, 2, 6, 4, window, before);
            }
        }
    }
}

// Every destination width from 0 to 67 at every pixel size, halving (the
// source twice as wide, the straight-through row reader) and other ratios
// (the column table), against the column and row tables. The source
// rectangle ends at the last pixel of an exact-size block, so reading one
// pixel too far is caught, and odd offsets start rows at odd addresses.
TEST(StretchNearestBlocks, EveryWidthAgainstTheTables) {
    std::mt19937 random(13);
    for (int depth = 0; depth < 5; ++depth) {
        for (int dw = 0; dw <= 67; ++dw) {
            const int sws[] = {2 * dw, 2 * dw + 1, std::max(1, 2 * dw - 1),
                               dw + 1 + int(random() % 7), std::max(1, dw / 2 + 1)};
            for (int sw : sws) {
                const int sx = int(random() % 3), sy = int(random() % 2),
                          sh = 1 + int(random() % 9);
                const int dx = int(random() % 3), dy = int(random() % 2),
                          dh = 1 + int(random() % 5);
                TestBlock s(depth, sx + sw, sy + sh);
                s.FillRandom(random);
                TestBlock d(depth, dx + dw + int(random() % 2), dy + dh);
                d.FillRandom(random);
                const TestBlock before = d.Copy();
                const EdgeRect window{dx, dy, dx + dw, dy + dh};
                ASSERT_TRUE(StretchNearest(&d.b, dx, dy, dw, dh, &s.b, sx, sy, sw, sh, window));
                ExpectScaled(d, dx, dy, dw, dh, s, sx, sy, sw, sh, window, before);
                if (HasFatalFailure()) {
                    ADD_FAILURE() << "depth " << depth << ": " << sw << " -> " << dw;
                    return;
                }
            }
        }
    }
}

// Clipping only decides which pixels are written, never their values.
TEST(StretchNearestBlocks, ClippedEqualsUnclippedInsideTheClip) {
    std::mt19937 random(12);
    for (int round = 0; round < 200; ++round) {
        const int depth = int(random() % 5);
        const int sw = 1 + random() % 12, sh = 1 + random() % 12;
        const int dw = 1 + random() % 25, dh = 1 + random() % 25;
        TestBlock s(depth, sw + 2, sh + 2);
        s.FillRandom(random);
        TestBlock full(depth, 30, 30);
        full.FillRandom(random);
        TestBlock clipped = full.Copy();
        const int dx = int(random() % 8) - 2, dy = int(random() % 8) - 2;
        const EdgeRect clip{int32_t(random() % 15), int32_t(random() % 15), int32_t(15 + random() % 16),
                            int32_t(15 + random() % 16)};
        // The unclipped form writes the rectangle as far as it lies in the block.
        const EdgeRect whole{std::max(dx, 0), std::max(dy, 0), std::min(dx + dw, 30), std::min(dy + dh, 30)};
        ASSERT_TRUE(StretchNearest(&full.b, dx, dy, dw, dh, &s.b, 1, 1, sw, sh, whole));
        ASSERT_TRUE(StretchNearest(&clipped.b, dx, dy, dw, dh, &s.b, 1, 1, sw, sh, clip));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                if (inClip) ASSERT_EQ(clipped.Raw(x, y), full.Raw(x, y)) << round << ": " << x << "," << y;
            }
    }
}

TEST(StretchNearestBlocks, EmptySizesAndMismatchedPixelSizes) {
    TestBlock s(3, 4, 4), d(3, 4, 4), d16(1, 4, 4);
    const EdgeRect window{0, 0, 4, 4};
    const std::vector<uint8_t> before = d.Rows();
    EXPECT_TRUE(StretchNearest(&d.b, 0, 0, 0, 4, &s.b, 0, 0, 4, 4, window));
    EXPECT_TRUE(StretchNearest(&d.b, 0, 0, 4, 4, &s.b, 0, 0, 4, 0, window));
    EXPECT_EQ(d.Rows(), before);
    EXPECT_FALSE(StretchNearest(&d16.b, 0, 0, 2, 2, &s.b, 0, 0, 4, 4, window));
}

}  // namespace
}  // namespace quarls
