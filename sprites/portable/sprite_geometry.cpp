/*
 * Derives the frame rectangle a sprite covers from its position, hot spot, size, scale and angle.
 * Every float-to-integer step is guarded: values that are not finite count as 0, and products are
 * clamped to the 32-bit range before narrowing. CoveredRect scales first, then turns the corners
 * about the hot spot with ExactTurn and keeps their bounding box.
 */
#include "sprites/portable/sprite_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/portable/coordinates.h"

namespace quarls {
namespace {

// Clamps before narrowing, since converting an out-of-range double to an integer is undefined; NaN
// gives 0 and other values truncate toward zero.
int64_t Truncated(double value) {
    if (std::isnan(value)) return 0;
    if (value <= double(INT32_MIN)) return INT32_MIN;
    if (value >= double(INT32_MAX)) return INT32_MAX;
    return int64_t(value);
}

int32_t Saturated(int64_t value) { return SaturatedCoordinate(value); }

}  // namespace

void ExactTurn(double degrees, double* sine, double* cosine) {
    if (!std::isfinite(degrees)) degrees = 0;
    // The inner fmod keeps the sign of its argument, so adding 360 and reducing again maps -90 to
    // 270 and lets the quarter-turn checks below match.
    const double reduced = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (reduced == 0) {
        *sine = 0, *cosine = 1;
    } else if (reduced == 90) {
        *sine = 1, *cosine = 0;
    } else if (reduced == 180) {
        *sine = 0, *cosine = -1;
    } else if (reduced == 270) {
        *sine = -1, *cosine = 0;
    } else {
        const double radians = reduced * (3.14159265358979323846 / 180.0);
        *sine = std::sin(radians);
        *cosine = std::cos(radians);
    }
}

float ReducedAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    float reduced = std::fmod(degrees, 360.0f);
    if (reduced < 0) reduced += 360.0f;
    // A tiny negative angle rounds up to 360 when added; it is a whole turn.
    return reduced >= 360.0f ? 0.0f : reduced;
}

float StoredScale(float scale) { return std::isfinite(scale) && scale > 0 ? scale : 0.0f; }

SpriteRect CoveredRect(const SpriteGeometry& g) {
    int64_t hx = g.hotX, w = g.width, hy = g.hotY, h = g.height;
    const double scaleX = std::isfinite(g.scaleX) ? g.scaleX : 0.0;
    const double scaleY = std::isfinite(g.scaleY) ? g.scaleY : 0.0;
    // Hot spot and size scale together; hot spot 10 and width 21 at scale 1.5 give 15 and 31 (31.5
    // truncated). A scale that is not finite gives an empty extent.
    if (scaleX != 1) hx = Truncated(hx * scaleX), w = Truncated(w * scaleX);
    if (scaleY != 1) hy = Truncated(hy * scaleY), h = Truncated(h * scaleY);

    const double angle = std::isfinite(g.angle) ? g.angle : 0.0;
    int64_t left, top, width = w, height = h;
    if (angle == 0) {
        left = int64_t(g.x) - hx;
        top = int64_t(g.y) - hy;
    } else {
        double sine, cosine;
        ExactTurn(angle, &sine, &cosine);
        int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
        for (int corner = 0; corner < 4; ++corner) {
            const double cx = double((corner & 1) ? w : 0) - double(hx);
            const double cy = double((corner & 2) ? h : 0) - double(hy);
            // Corners are taken relative to the hot spot and turned; at 90 degrees (sine 1, cosine
            // 0) a 10 x 4 image with hot spot (0, 0) spans x 0..4 and y -10..0, so it covers 4 x
            // 10 above its position.
            const int64_t x = Truncated(cx * cosine + cy * sine);
            const int64_t y = Truncated(cy * cosine - cx * sine);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        left = int64_t(g.x) + minX;
        top = int64_t(g.y) + minY;
        width = maxX - minX;
        height = maxY - minY;
    }
    return {Saturated(left), Saturated(top), Saturated(left + width), Saturated(top + height)};
}

}  // namespace quarls
