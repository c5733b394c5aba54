// The platform-free arithmetic of the fill objects: colours kept away from
// black, gradient bands and tile spans.
#include <gtest/gtest.h>

#include <vector>

#include "render/portable/fill_colors.h"
#include "render/portable/fill_gradient.h"
#include "render/portable/fill_tiles.h"

// Found by argument-dependent lookup from the standard algorithms.
namespace quarls {
bool operator==(const GradientBand& a, const GradientBand& b) {
    return a.from == b.from && a.to == b.to && a.rgb == b.rgb;
}
bool operator==(const TileSpan& a, const TileSpan& b) {
    return a.dest == b.dest && a.src == b.src && a.length == b.length;
}
}  // namespace quarls

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

TEST(FillColors, NeverBlack) {
    EXPECT_EQ(quarls::StoredFillColor(0), Rgb(8, 0, 0));
    EXPECT_EQ(quarls::StoredFillColor(Rgb(0, 0, 1)), Rgb(0, 0, 1));
    const struct { uint32_t in, out; } cases[] = {
        {Rgb(1, 1, 1), Rgb(8, 1, 1)},  // ties go to red
        {Rgb(1, 2, 7), Rgb(1, 2, 8)},  // blue beats both
        {Rgb(1, 7, 2), Rgb(1, 8, 2)},  // green beats both
        {Rgb(3, 7, 7), Rgb(8, 7, 7)},  // green and blue tie: red
        {Rgb(0, 0, 0), Rgb(8, 0, 0)},
        {Rgb(8, 0, 0), Rgb(8, 0, 0)},  // one channel at 8: unchanged
        {Rgb(0, 0, 200), Rgb(0, 0, 200)},
    };
    for (const auto& c : cases) EXPECT_EQ(quarls::KeepAwayFromBlack(c.in), c.out) << std::hex << c.in;
}

TEST(FillColors, PackedOrigin) {
    EXPECT_EQ(quarls::PackFillOrigin(3, 5), 5u * 65536 + 3);
    EXPECT_EQ(quarls::PackFillOrigin(-1, 1), 0x0001FFFFu);
    EXPECT_EQ(quarls::PackFillOrigin(0, -1), 0xFFFF0000u);
}

TEST(FillGradient, RectBands) {
    // Ten steps of red over 100 rows: ten bands of ten.
    const quarls::Gradient reds(Rgb(10, 0, 0), Rgb(20, 0, 0));
    EXPECT_EQ(reds.Steps(), 10);
    auto bands = reds.RectBands(0, 100, false);
    ASSERT_EQ(bands.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bands[i], (quarls::GradientBand{10 * i, 10 * i + 10, Rgb(10 + i, 0, 0)}));

    // Near black, with and without the flag.
    const quarls::Gradient dark(Rgb(1, 1, 1), Rgb(5, 5, 5));
    auto kept = dark.RectBands(20, 24, true), plain = dark.RectBands(20, 24, false);
    ASSERT_EQ(kept.size(), 4u);
    ASSERT_EQ(plain.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(kept[i], (quarls::GradientBand{int32_t(20 + i), int32_t(21 + i), Rgb(8, 1 + i, 1 + i)}));
        EXPECT_EQ(plain[i].rgb, Rgb(1 + i, 1 + i, 1 + i));
    }

    // Equal colours: one band; an empty or reversed range: none.
    const quarls::Gradient flat(Rgb(9, 9, 9), Rgb(9, 9, 9));
    EXPECT_EQ(flat.RectBands(3, 50, false),
              (std::vector<quarls::GradientBand>{{3, 50, Rgb(9, 9, 9)}}));
    EXPECT_TRUE(reds.RectBands(5, 5, false).empty());
    EXPECT_TRUE(reds.RectBands(6, 5, false).empty());

    // More steps than pixels: empty bands are skipped, the range stays covered.
    const quarls::Gradient wide(Rgb(0, 0, 0), Rgb(255, 0, 0));
    bands = wide.RectBands(0, 7, false);
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().from, 0);
    EXPECT_EQ(bands.back().to, 7);
    for (size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].from, bands[i - 1].to);
}

TEST(FillGradient, RectBandsCoverEveryExtent) {
    const quarls::Gradient g(Rgb(0, 40, 0), Rgb(13, 0, 0));
    for (int extent = 1; extent < 300; ++extent) {
        auto bands = g.RectBands(-5, extent - 5, false);
        ASSERT_FALSE(bands.empty());
        ASSERT_EQ(bands.front().from, -5);
        ASSERT_EQ(bands.back().to, extent - 5) << extent;
        for (size_t i = 1; i < bands.size(); ++i) ASSERT_EQ(bands[i].from, bands[i - 1].to);
    }
}

TEST(FillGradient, SurfaceBandsFollowTheOrigin) {
    const quarls::Gradient reds(Rgb(10, 0, 0), Rgb(20, 0, 0));
    // Origin 0: the same bands as the rectangle form.
    EXPECT_EQ(reds.SurfaceBands(100, 0, false), reds.RectBands(0, 100, false));
    // Origin 25 with bands of 10: a first band of 5 rows in colour index 2,
    // the rest shifted; the last band ends at the edge, index 12 continues
    // the arithmetic.
    auto bands = reds.SurfaceBands(100, 25, false);
    ASSERT_EQ(bands.size(), 11u);
    EXPECT_EQ(bands[0], (quarls::GradientBand{0, 5, Rgb(12, 0, 0)}));
    EXPECT_EQ(bands[1], (quarls::GradientBand{5, 15, Rgb(13, 0, 0)}));
    EXPECT_EQ(bands[10], (quarls::GradientBand{95, 100, Rgb(22, 0, 0)}));
    // Empty extent: nothing, and no division by zero.
    EXPECT_TRUE(reds.SurfaceBands(0, 7, false).empty());
    EXPECT_TRUE(reds.SurfaceBands(-4, 7, false).empty());
    // Huge origins saturate instead of overflowing.
    bands = reds.SurfaceBands(50, INT32_MIN, true);
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.back().to, 50);
}

TEST(FillTiles, FloorModulo) {
    const struct { int64_t v; int32_t m, r; } cases[] = {
        {13, 10, 3}, {-3, 10, 7}, {-10, 10, 0}, {-13, 10, 7}, {0, 1, 0}, {int64_t(INT32_MIN) - 5, 7, 0},
    };
    for (const auto& c : cases) {
        int64_t expect = ((c.v % c.m) + c.m) % c.m;
        EXPECT_EQ(quarls::FloorMod(c.v, c.m), expect) << c.v;
    }
    EXPECT_EQ(quarls::FloorMod(-3, 10), 7);
}

TEST(FillTiles, Spans) {
    using S = std::vector<quarls::TileSpan>;
    const int32_t all0 = INT32_MIN, all1 = INT32_MAX;
    // 10-pixel tile over [5, 25), origin 0: starts at image column 5.
    EXPECT_EQ(quarls::TileSpans(5, 25, 0, 10, all0, all1), (S{{5, 5, 5}, {10, 0, 10}, {20, 0, 5}}));
    // Origin -3: phase 2; cut at the end.
    EXPECT_EQ(quarls::TileSpans(5, 25, -3, 10, all0, all1), (S{{5, 2, 8}, {13, 0, 10}, {23, 0, 2}}));
    // A negative start with origin 0 wraps backwards (floor modulo).
    EXPECT_EQ(quarls::TileSpans(-3, 4, 0, 10, all0, all1), (S{{-3, 7, 3}, {0, 0, 4}}));
    // Narrow rectangle: one piece shorter than the tile remainder.
    EXPECT_EQ(quarls::TileSpans(5, 7, 0, 10, all0, all1), (S{{5, 5, 2}}));
    // Only the visible window is covered, with the same phase.
    EXPECT_EQ(quarls::TileSpans(-100, 100, 0, 10, 0, 15), (S{{0, 0, 10}, {10, 0, 5}}));
    EXPECT_EQ(quarls::TileSpans(-95, 100, 5, 10, 0, 12), (S{{0, 5, 5}, {5, 0, 7}}));
    // Nothing for empty ranges or tiles.
    EXPECT_TRUE(quarls::TileSpans(5, 5, 0, 10, all0, all1).empty());
    EXPECT_TRUE(quarls::TileSpans(5, 25, 0, 0, all0, all1).empty());
    EXPECT_TRUE(quarls::TileSpans(5, 25, 0, 10, 30, 40).empty());
}

}  // namespace
