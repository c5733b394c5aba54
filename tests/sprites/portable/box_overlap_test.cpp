// Turned box overlaps: fixed cases, and the polygon against point sampling
// of both boxes over seeded random boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sprites/portable/box_overlap.h"

namespace {

using namespace quarls;

// Inside a convex polygon (either winding), with a tolerance.
bool InPolygon(const BoxPoint* p, int n, double x, double y) {
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        const BoxPoint& a = p[i];
        const BoxPoint& b = p[(i + 1) % n];
        const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (std::fabs(cross) < 1e-7) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

// Point (x, y) of A's coordinates inside B's box.
bool InB(const Box& a, const Box& b, bool turnA, double x, double y) {
    auto turn = [](double degrees, double& s, double& c) {
        const double r = degrees * 3.14159265358979323846 / 180;
        s = std::sin(r), c = std::cos(r);
    };
    double sa = 0, ca = 1, sb, cb;
    if (turnA) turn(a.angle, sa, ca);
    turn(b.angle, sb, cb);
    // A's coordinates to the frame: the forward turn of A.
    const double ax = x - a.hotX, ay = y - a.hotY;
    const double fx = a.x + ax * ca + ay * sa, fy = a.y + ay * ca - ax * sa;
    // The frame into B's box: the inverse turn of B.
    const double dx = fx - b.x, dy = fy - b.y;
    const double bx = b.hotX + dx * cb - dy * sb, by = b.hotY + dy * cb + dx * sb;
    return bx >= 0 && bx <= b.width && by >= 0 && by <= b.height;
}

TEST(BoxOverlap, FixedCases) {
    BoxPoint p[kMaxOverlapPoints];
    const Box a{0, 0, 0, 0, 10, 10, 0};
    EXPECT_EQ(OverlapBoxes(a, {2, 2, 0, 0, 4, 4, 0}, false, p), 4) << "B inside A";
    EXPECT_EQ(OverlapBoxes(a, {20, 20, 0, 0, 4, 4, 0}, false, p), 0) << "apart";
    EXPECT_EQ(OverlapBoxes(a, {10, 0, 0, 0, 4, 4, 0}, false, p), 0) << "touching only";
    EXPECT_EQ(OverlapBoxes(a, {-5, -5, 0, 0, 20, 20, 0}, false, p), 4) << "A inside B";
    EXPECT_EQ(OverlapBoxes(a, {5, 5, 2, 2, 4, 4, 45}, false, p), 4);
    EXPECT_EQ(OverlapBoxes(a, {0, 0, 0, 0, 0, 4, 0}, false, p), 0) << "no width";
    // A turned by 90 about its corner: B at its place in A's turned frame.
    const Box turned{0, 0, 0, 0, 10, 10, 90};
    EXPECT_EQ(OverlapBoxes(turned, {1, -9, 0, 0, 2, 2, 0}, true, p), 4);
    EXPECT_EQ(OverlapBoxes(turned, {1, 1, 0, 0, 2, 2, 0}, true, p), 0);
}

TEST(BoxOverlap, PolygonMatchesSampling) {
    std::mt19937 random(31);
    auto box = [&](bool turned) {
        return Box{double(random() % 40),
                   double(random() % 40),
                   double(random() % 10),
                   double(random() % 10),
                   double(1 + random() % 30),
                   double(1 + random() % 30),
                   turned ? double(random() % 360) + 0.5 : 0};
    };
    for (int round = 0; round < 400; ++round) {
        const bool turnA = round % 2;
        const Box a = box(turnA), b = box(true);
        BoxPoint p[kMaxOverlapPoints];
        const int n = OverlapBoxes(a, b, turnA, p);
        int mismatches = 0;
        for (double y = 0.25; y < a.height; y += 0.5)
            for (double x = 0.25; x < a.width; x += 0.5) {
                const bool expected = InB(a, b, turnA, x, y);
                const bool found = n > 0 && InPolygon(p, n, x, y);
                // Samples within a hair of B's edge may fall either way.
                if (expected != found && InB(a, b, turnA, x + 1e-6, y + 1e-6) == expected &&
                    InB(a, b, turnA, x - 1e-6, y - 1e-6) == expected) {
                    ++mismatches;
                }
            }
        ASSERT_EQ(mismatches, 0) << "round " << round;
    }
}

}  // namespace
