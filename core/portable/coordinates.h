// Coordinate arithmetic for caller values: translation between handle and
// implementation coordinates, the far edge of a rectangle given by a
// position and a size, the size between two edges. Saturating: values
// anywhere in the 32-bit range give the nearest representable coordinate,
// never a wrapped one. No surface reaches 2^31 pixels, so a rectangle whose
// saturated corner lies at the limit is outside every surface exactly when
// the true rectangle is, and clipping gives the same pixels.
#pragma once

#include <cstdint>

namespace quarls {

inline int32_t SaturatedCoordinate(int64_t value) {
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// A handle coordinate from an implementation one.
inline int32_t Shifted(int32_t value, int32_t by) { return SaturatedCoordinate(int64_t(value) + by); }

// An implementation coordinate from a handle one.
inline int32_t Unshifted(int32_t value, int32_t origin) {
    return SaturatedCoordinate(int64_t(value) - origin);
}

// The right (or bottom) edge of a rectangle starting at position.
inline int32_t EdgeOf(int32_t position, int32_t size) {
    return SaturatedCoordinate(int64_t(position) + size);
}

// The edges [from, to) of a rectangle as a position and a size. A size
// cannot exceed INT32_MAX: edges further apart keep the end and move the
// start up. Size 0 when `to` is not beyond `from` (an empty or mirrored
// rectangle).
struct Span {
    int32_t start;
    int32_t size;
};
inline Span SpanBetween(int32_t from, int32_t to) {
    if (to <= from) return {from, 0};
    const int64_t size = int64_t(to) - from;
    return size > INT32_MAX ? Span{to - INT32_MAX, INT32_MAX} : Span{from, int32_t(size)};
}

// Cuts the rectangle (x, y, w, h) to the edges [left, right) across and
// [top, bottom) down, in 64 bits; false when nothing is left.
inline bool ClipToEdges(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int64_t left, int64_t top,
                        int64_t right, int64_t bottom) {
    const int64_t l = x > left ? x : left, t = y > top ? y : top;
    int64_t r = int64_t(x) + w, b = int64_t(y) + h;
    if (r > right) r = right;
    if (b > bottom) b = bottom;
    if (r <= l || b <= t) return false;
    x = int32_t(l);
    y = int32_t(t);
    w = int32_t(r - l);
    h = int32_t(b - t);
    return true;
}

}  // namespace quarls
