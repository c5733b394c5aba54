// Lines one pixel wide drawn in software: the segment clipped to a clip
// rectangle by the Cohen-Sutherland method, then walked by Bresenham's
// method, one plot per pixel. Coordinates are 64-bit so that huge ones
// neither overflow nor, once clipped, take more steps than the rectangle
// holds. Plain C++.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace quarls {

// Right and bottom are exclusive; a point on them still counts as inside
// for clipping (its pixel write clips).
struct LineClip {
    int64_t left, top, right, bottom;
};

struct Segment {
    int64_t x1, y1, x2, y2;
};

// Clips the segment to the rectangle, moving its ends onto the edges they
// cross (intersections in integers, truncated toward zero). False when no
// part of it lies inside: such a segment is not walked.
bool ClipSegment(Segment& s, const LineClip& clip);

// Plots every pixel of the segment from (x1, y1) to (x2, y2) inclusive.
template <class Plot>
void WalkLine(const Segment& s, Plot&& plot) {
    int64_t x = s.x1, y = s.y1;
    const int64_t dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int64_t ax = 2 * (dx < 0 ? -dx : dx), ay = 2 * (dy < 0 ? -dy : dy);
    plot(x, y);
    if (ay < ax) {
        int64_t e = ay - ax / 2;
        while (x != s.x2) {
            if (e >= 0) {
                y += sy;
                e -= ax;
            }
            x += sx;
            e += ay;
            plot(x, y);
        }
    } else {
        int64_t e = ax - ay / 2;
        while (y != s.y2) {
            if (e >= 0) {
                x += sx;
                e -= ay;
            }
            y += sy;
            e += ax;
            plot(x, y);
        }
    }
}

}  // namespace quarls
