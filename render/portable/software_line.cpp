#include "render/portable/software_line.h"

namespace quarls {

namespace {

enum Outcode : unsigned { kBelow = 1, kAbove = 2, kRight = 4, kLeft = 8 };

unsigned OutcodeOf(int64_t x, int64_t y, const LineClip& c) {
    unsigned code = 0;
    if (y > c.bottom) code |= kBelow;
    else if (y < c.top) code |= kAbove;
    if (x > c.right) code |= kRight;
    else if (x < c.left) code |= kLeft;
    return code;
}

// a * b / c truncated toward zero, for |b| <= |c| (the edge lies between
// the ends). Exact in 64 bits where the product fits; beyond (coordinates
// far outside any surface) in extended precision, which cannot overflow.
int64_t ScaleTruncated(int64_t a, int64_t b, int64_t c) {
    int64_t product;
    if (!__builtin_mul_overflow(a, b, &product)) return product / c;
    return int64_t(static_cast<long double>(a) * static_cast<long double>(b) /
                   static_cast<long double>(c));
}

// The point where the segment crosses the edge the outcode names.
void CrossEdge(unsigned code, const Segment& s, const LineClip& c, int64_t* x, int64_t* y) {
    const int64_t dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    if (code & kBelow) {
        *x = s.x1 + ScaleTruncated(dx, c.bottom - s.y1, dy);
        *y = c.bottom;
    } else if (code & kAbove) {
        *x = s.x1 + ScaleTruncated(dx, c.top - s.y1, dy);
        *y = c.top;
    } else if (code & kRight) {
        *y = s.y1 + ScaleTruncated(dy, c.right - s.x1, dx);
        *x = c.right;
    } else {
        *y = s.y1 + ScaleTruncated(dy, c.left - s.x1, dx);
        *x = c.left;
    }
}

}  // namespace

bool ClipSegment(Segment& s, const LineClip& clip) {
    unsigned first = OutcodeOf(s.x1, s.y1, clip), second = OutcodeOf(s.x2, s.y2, clip);
    // Each pass moves one end onto an edge it was outside of; four edges
    // per end bound the passes.
    for (int pass = 0; pass < 8; ++pass) {
        if (!(first | second)) return true;
        if (first & second) return false;
        const unsigned outside = first ? first : second;
        int64_t x, y;
        CrossEdge(outside, s, clip, &x, &y);
        if (outside == first) {
            s.x1 = x, s.y1 = y;
            first = OutcodeOf(x, y, clip);
        } else {
            s.x2 = x, s.y2 = y;
            second = OutcodeOf(x, y, clip);
        }
    }
    return !(first | second);
}

}  // namespace quarls
