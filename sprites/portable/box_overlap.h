// The overlap of two boxes, one or both turned: each box is [0, width) x
// [0, height) with its point (hot x, hot y) at (x, y), turned about that
// point by its angle (the turn of a sprite's covered rectangle). The
// overlap is found in A's own coordinates (A's box is [0, width) x [0,
// height) there): B's corners are carried into them and the quadrilateral
// is clipped to A's box.
#pragma once

#include <cstdint>

namespace quarls {

struct Box {
    double x, y;
    double hotX, hotY;
    double width, height;
    double angle;  // degrees
};
static_assert(sizeof(Box) == 7 * sizeof(double), "seven doubles, as callers pass them");

struct BoxPoint {
    double x, y;
};

// Room for the overlap polygon: a quadrilateral clipped by four edges.
constexpr int kMaxOverlapPoints = 8;

// The overlap polygon of B with A, in A's coordinates, into `points` (room
// for kMaxOverlapPoints); the number of points, 0 when the boxes do not
// overlap. With `turnA` false, A is taken unturned.
int32_t OverlapBoxes(const Box& a, const Box& b, bool turnA, BoxPoint* points);

}  // namespace quarls
