// Software lines: Cohen-Sutherland clipping (exclusive right and bottom
// edges counting as inside, truncated intersections, 64-bit arithmetic)
// and Bresenham's walk against a closed form of the same rounding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "render/portable/software_line.h"

namespace quarls {
namespace {

std::vector<std::pair<int64_t, int64_t>> Walk(const Segment& s) {
    std::vector<std::pair<int64_t, int64_t>> points;
    WalkLine(s, [&](int64_t x, int64_t y) { points.emplace_back(x, y); });
    return points;
}

// Step i along the major axis moves the minor one by round(i * minor /
// major), halves rounded up, in the direction of the line.
std::vector<std::pair<int64_t, int64_t>> Reference(const Segment& s) {
    const int64_t dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const bool xMajor = ady < adx;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    std::vector<std::pair<int64_t, int64_t>> points;
    for (int64_t i = 0; i <= major; ++i) {
        const int64_t m = major ? (2 * minor * i + major) / (2 * major) : 0;
        const int64_t along = i * (xMajor ? (dx < 0 ? -1 : 1) : (dy < 0 ? -1 : 1));
        const int64_t across = m * (xMajor ? (dy < 0 ? -1 : 1) : (dx < 0 ? -1 : 1));
        points.emplace_back(xMajor ? s.x1 + along : s.x1 + across,
                            xMajor ? s.y1 + across : s.y1 + along);
    }
    return points;
}

TEST(SoftwareLine, WalksEveryOctantLikeTheClosedForm) {
    std::mt19937 random(3);
    for (int round = 0; round < 400; ++round) {
        const Segment s{int64_t(random() % 41) - 20, int64_t(random() % 41) - 20,
                        int64_t(random() % 41) - 20, int64_t(random() % 41) - 20};
        ASSERT_EQ(Walk(s), Reference(s)) << s.x1 << "," << s.y1 << " -> " << s.x2 << "," << s.y2;
    }
    EXPECT_EQ(Walk({3, 4, 3, 4}).size(), 1u);
}

TEST(SoftwareLine, ClipsToTheRectangle) {
    const LineClip clip{0, 0, 50, 40};
    const struct {
        Segment in;
        bool inside;
        Segment out;
    } cases[] = {
        {{-100, 5, 100, 5}, true, {0, 5, 50, 5}},   // the right edge counts as inside
        {{10, -10, 10, 100}, true, {10, 0, 10, 40}},
        {{-10, -10, 60, 60}, true, {0, 0, 40, 40}},
        {{5, 5, 20, 30}, true, {5, 5, 20, 30}},     // wholly inside: unchanged
        {{-5, 1, -1, 30}, false, {}},               // wholly left
        {{60, 50, 100, 45}, false, {}},             // wholly below and right
        {{-10, 45, 10, 55}, false, {}},             // crosses the corner's outside
        {{-3, 0, 3, 7}, true, {0, 3, 3, 7}},        // truncated toward zero: 3.5 -> 3
    };
    for (const auto& c : cases) {
        Segment s = c.in;
        ASSERT_EQ(ClipSegment(s, clip), c.inside) << c.in.x1 << "," << c.in.y1;
        if (c.inside) {
            EXPECT_EQ(s.x1, c.out.x1);
            EXPECT_EQ(s.y1, c.out.y1);
            EXPECT_EQ(s.x2, c.out.x2);
            EXPECT_EQ(s.y2, c.out.y2);
        }
    }
}

// Coordinates far outside any surface neither overflow nor make a walk
// longer than the rectangle.
TEST(SoftwareLine, HugeCoordinatesClipToShortWalks) {
    const LineClip clip{0, 0, 100, 100};
    const int64_t big = int64_t(1) << 32;
    const Segment cases[] = {
        {-big, -big, big, big}, {-big, big - 1, big, -big + 3}, {INT32_MIN, 7, INT32_MAX, 9},
        {-(int64_t(1) << 33), 50, int64_t(1) << 33, 51},
    };
    for (Segment s : cases) {
        if (!ClipSegment(s, clip)) continue;
        const auto points = Walk(s);
        EXPECT_LE(points.size(), 202u);
        for (const auto& [x, y] : points) {
            EXPECT_TRUE(x >= 0 && x <= 100 && y >= 0 && y <= 100) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace quarls
