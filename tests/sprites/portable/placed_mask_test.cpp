// Placed masks against a per-pixel model of the inverse mapping: overlaps
// of plain, scaled and turned masks (with areas that keep only some rows),
// and masks against rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mask_models.h"
#include "sprites/portable/placed_mask.h"

namespace {

using namespace quarls;
using mask_models::Grid;

// The model: the grid pixel under frame pixel (px, py), straight from the
// formula.
bool ModelHas(const Grid& g, const PlacedMask& m, int32_t px, int32_t py) {
    // Written as a negated test so that NaN scales, which fail every comparison, map to no pixel,
    // as zero and negative ones do.
    if (!(m.scaleX > 0 && m.scaleY > 0)) return false;
    double s = 0, c = 1;
    // Quarter turns take exact sine and cosine values, so the model's truncation lands on whole
    // pixels and not on rounding error from std::sin and std::cos.
    if (m.angle == 90)
        s = 1, c = 0;
    else if (m.angle == 180)
        s = 0, c = -1;
    else if (m.angle == 270)
        s = -1, c = 0;
    else if (m.angle != 0) {
        // Any other angle is in degrees and is converted to radians.
        const double r = m.angle * 3.14159265358979323846 / 180;
        s = std::sin(r), c = std::cos(r);
    }
    // The inverse mapping turns the frame offset from (x, y) back by the angle, divides it by the
    // scale, truncates toward zero and adds the hot spot. For the 90-degree box below, (105, 90)
    // gives dx 5 and dy -10, so mx = 10 and my = 5, a solid pixel; (105, 80) gives mx = 20, one
    // past the width.
    const double dx = px - m.x, dy = py - m.y;
    const double mx = std::trunc((dx * c - dy * s) / m.scaleX) + m.hotX;
    const double my = std::trunc((dy * c + dx * s) / m.scaleY) + m.hotY;
    // The bounds are checked on the doubles, before they are converted to integers for At.
    return mx >= 0 && my >= 0 && mx < g.width && my < g.height && g.At(int64_t(mx), int64_t(my));
}

// The mask's first field points into rows, so rows must stay alive for as long as mask is used.
struct Placed {
    Grid grid;
    std::vector<uint8_t> rows;
    PlacedMask mask;
};

Placed RandomPlaced(std::mt19937& random, bool transformed) {
    Placed p;
    const int32_t w = 1 + int32_t(random() % 40), h = 1 + int32_t(random() % 30);
    p.grid = mask_models::RandomGrid(random, w, h, 30);
    p.rows = mask_models::PackRows(p.grid);
    // scaleX draws from all six scales but scaleY only from the first five, so only the X scale
    // can be 0. The repeated 1 and 0 weight the draws toward plain masks.
    const float scales[] = {1, 1, 0.5f, 2, 1.5f, 0};
    const float angles[] = {0, 0, 90, 180, 270, 30, 333.5f};
    p.mask = {p.rows.data(),
              w,
              h,
              int32_t(random() % 60),
              int32_t(random() % 60),
              int32_t(random() % w),
              int32_t(random() % h),
              transformed ? scales[random() % 6] : 1,
              transformed ? scales[random() % 5] : 1,
              transformed ? angles[random() % 7] : 0};
    return p;
}

// Only A is ever transformed, and B stays plain. Two areas in three are unbounded; the rest are a
// band of five rows starting at top. The expected answer is searched only over those rows, in a
// frame window wide enough for every placement these sizes, positions and scales produce.
TEST(PlacedMask, OverlapsMatchTheModel) {
    std::mt19937 random(21);
    for (int round = 0; round < 3000; ++round) {
        const bool transformed = round % 2;
        Placed a = RandomPlaced(random, transformed), b = RandomPlaced(random, false);
        const int32_t top = int32_t(random() % 80) - 10;
        const SpriteRect area = random() % 3
                                    ? SpriteRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}
                                    : SpriteRect{-100, top, 200, top + 5};
        bool expected = false;
        for (int32_t y = std::max(-100, area.top); y < std::min(200, area.bottom) && !expected; ++y)
            for (int32_t x = -100; x < 200 && !expected; ++x)
                expected = ModelHas(a.grid, a.mask, x, y) && ModelHas(b.grid, b.mask, x, y);
        // Both argument orders must give the same answer.
        ASSERT_EQ(PlacedMasksOverlap(a.mask, b.mask, area), expected) << "round " << round;
        ASSERT_EQ(PlacedMasksOverlap(b.mask, a.mask, area), expected) << "round " << round;
    }
}

TEST(PlacedMask, RectanglesMatchTheModel) {
    std::mt19937 random(22);
    for (int round = 0; round < 3000; ++round) {
        Placed a = RandomPlaced(random, round % 2);
        const int32_t x = int32_t(random() % 100) - 20, y = int32_t(random() % 100) - 20;
        // Widths and heights run from 0 to 19, so empty rectangles occur and must hit nothing.
        const SpriteRect r{x, y, x + int32_t(random() % 20), y + int32_t(random() % 20)};
        bool expected = false;
        for (int32_t py = r.top; py < r.bottom && !expected; ++py)
            for (int32_t px = r.left; px < r.right && !expected; ++px)
                expected = ModelHas(a.grid, a.mask, px, py);
        ASSERT_EQ(PlacedMaskHitsRect(a.mask, r), expected) << "round " << round;
    }
}

TEST(PlacedMask, QuarterTurnsLandExactly) {
    // A 20 x 10 opaque box turned by 90 degrees about (0, 0) at (100, 100)
    // covers (100, 80)-(110, 100): (105, 90) inside, (115, 105) outside.
    Grid g(20, 10);
    std::fill(g.solid.begin(), g.solid.end(), 1);
    const std::vector<uint8_t> rows = mask_models::PackRows(g);
    const PlacedMask m{rows.data(), 20, 10, 100, 100, 0, 0, 1, 1, 90};
    EXPECT_TRUE(PlacedMaskHas(m, 105, 90));
    EXPECT_TRUE(PlacedMaskHas(m, 100, 81));
    EXPECT_FALSE(PlacedMaskHas(m, 115, 105));
    // Truncation toward zero shifts the turned grid by one row: the mapped
    // shape covers rows 81 to 100.
    EXPECT_FALSE(PlacedMaskHas(m, 105, 80));
    EXPECT_TRUE(PlacedMaskHas(m, 105, 100));
    EXPECT_TRUE(PlacedBoxHas(m, 109, 81));
    const SpriteRect r = PlacedRect(m);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 100);
    // A zero X scale empties the mask: no pixel hits, and there is no overlap even with the
    // unchanged mask over its own rectangle.
    PlacedMask zero = m;
    zero.scaleX = 0;
    EXPECT_FALSE(PlacedMaskHas(zero, 105, 90));
    EXPECT_FALSE(PlacedMasksOverlap(zero, m, r));
}

}  // namespace
