// The geometry under the fine collision tests, exported: turned box
// overlaps and placed masks against masks and rectangles.
#include <algorithm>
#include <cmath>

#include "sprites/portable/box_overlap.h"
#include "sprites/portable/placed_mask.h"
#include "sprites/sprite_collisions.h"

namespace {

using namespace quarls;

// A limit area that keeps every pixel; it is used when no height limit applies.
const SpriteRect kEverywhere{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Reads seven doubles in order, so the caller's array must hold at least seven.
Box BoxOf(const double* v) { return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}; }

// Converts with saturation: NaN and values at or below -2^31 give INT32_MIN, and values at or
// above 2147483647 give INT32_MAX. Everything else truncates toward zero, so -3.7 gives -3.
int32_t Truncated(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return int32_t(v);
}

// Returns the number of points in the overlap polygon of the two boxes, or 0 when either box is
// null or they do not overlap. The box output, when given, is the polygon's bounding rectangle
// with exclusive right and bottom. The points output, when given, needs room for kMaxOverlapPoints
// entries.
int32_t Overlap(RECT* box, POINT* points, const double* a, const double* b, bool turnA) {
    if (!a || !b) return 0;
    BoxPoint polygon[kMaxOverlapPoints];
    const int32_t n = OverlapBoxes(BoxOf(a), BoxOf(b), turnA, polygon);
    if (n == 0) return 0;
    double left = polygon[0].x, top = polygon[0].y, right = left, bottom = top;
    for (int32_t i = 0; i < n; ++i) {
        left = std::min(left, polygon[i].x), right = std::max(right, polygon[i].x);
        top = std::min(top, polygon[i].y), bottom = std::max(bottom, polygon[i].y);
        if (points) points[i] = {Truncated(polygon[i].x), Truncated(polygon[i].y)};
    }
    if (box) {
        *box = {Truncated(left), Truncated(top), Truncated(std::trunc(right) + 1),
                Truncated(std::trunc(bottom) + 1)};
    }
    return n;
}

// The area of B's placed rectangle a height limit keeps.
SpriteRect BottomRows(const PlacedMask& m, int32_t limit) {
    // With a positive limit, only the bottom limit rows of B's placed rectangle count. For
    // example, a placed bottom of 200 with a limit of 30 gives a top of 170. A limit of 0 or below
    // keeps everything.
    SpriteRect r = kEverywhere;
    if (limit > 0) r.top = PlacedRect(m).bottom - limit;
    return r;
}

PlacedMask Plain(const void* bits, int32_t x, int32_t y, int32_t w, int32_t h) {
    // An unscaled, unturned mask with its hot spot at (0, 0), so (x, y) is its top-left corner.
    return {static_cast<const uint8_t*>(bits), w, h, x, y, 0, 0, 1, 1, 0};
}

// A zero or negative width or height makes every test here return 0.
bool Sized(int32_t w, int32_t h) { return w > 0 && h > 0; }

}  // namespace

int32_t OverlapBoxRotated(RECT* box, POINT* points, const double* boxA, const double* boxB) {
    // The two exports differ only in the turnA flag passed to OverlapBoxes.
    return Overlap(box, points, boxA, boxB, false);
}

int32_t OverlapBoxesRotated(RECT* box, POINT* points, const double* boxA, const double* boxB) {
    return Overlap(box, points, boxA, boxB, true);
}

int32_t TestMaskOverlapScaled(const void* bitsA, const void* bitsB, int32_t xA, int32_t yA,
                              int32_t widthA, int32_t heightA, int32_t xB, int32_t yB,
                              int32_t widthB, int32_t heightB, float scaleX, float scaleY) {
    if (!Sized(widthA, heightA) || !Sized(widthB, heightB)) return 0;
    PlacedMask b = Plain(bitsB, xB, yB, widthB, heightB);
    // Only B is scaled; A stays plain.
    b.scaleX = scaleX, b.scaleY = scaleY;
    return PlacedMasksOverlap(Plain(bitsA, xA, yA, widthA, heightA), b, kEverywhere) ? 1 : 0;
}

int32_t TestMaskOverlapTransformed(const void* bitsA, const void* bitsB, int32_t xA, int32_t yA,
                                   int32_t widthA, int32_t heightA, int32_t xB, int32_t yB,
                                   int32_t hotXB, int32_t hotYB, int32_t widthB, int32_t heightB,
                                   float scaleX, float scaleY, float angle, int32_t heightLimit) {
    if (!Sized(widthA, heightA) || !Sized(widthB, heightB)) return 0;
    const PlacedMask b{static_cast<const uint8_t*>(bitsB),
                       widthB,
                       heightB,
                       xB,
                       yB,
                       hotXB,
                       hotYB,
                       scaleX,
                       scaleY,
                       angle};
    return PlacedMasksOverlap(Plain(bitsA, xA, yA, widthA, heightA), b, BottomRows(b, heightLimit))
               ? 1
               : 0;
}

int32_t TestMaskOverlapRotated(const void* bitsA, const void* bitsB, int32_t xA, int32_t yA,
                               int32_t widthA, int32_t heightA, int32_t xB, int32_t yB,
                               int32_t hotXB, int32_t hotYB, int32_t widthB, int32_t heightB,
                               float angle, int32_t heightLimit) {
    // The same test as TestMaskOverlapTransformed with a scale of 1 on both axes.
    return TestMaskOverlapTransformed(bitsA, bitsB, xA, yA, widthA, heightA, xB, yB, hotXB, hotYB,
                                      widthB, heightB, 1, 1, angle, heightLimit);
}

int32_t TestRotatedMaskRect(const void* bits, int32_t width, int32_t height, int32_t hotX,
                            int32_t hotY, int32_t x, int32_t y, const RECT* rect, float scaleX,
                            float scaleY, float angle, int32_t heightLimit) {
    if (!rect || !Sized(width, height)) return 0;
    const PlacedMask m{
        static_cast<const uint8_t*>(bits), width, height, x, y, hotX, hotY, scaleX, scaleY, angle};
    SpriteRect area{rect->left, rect->top, rect->right, rect->bottom};
    // The height limit can only raise the rectangle's top, never lower it.
    area.top = std::max(area.top, BottomRows(m, heightLimit).top);
    return PlacedMaskHitsRect(m, area) ? 1 : 0;
}

int32_t TestTransformedMaskRect(const RECT* rect, const CollisionMask* mask, int32_t x, int32_t y,
                                float scaleX, float scaleY, float angle) {
    if (!mask) return 0;
    // A null rect still returns 0, through TestRotatedMaskRect. A height limit of 0 means no
    // limit.
    return TestRotatedMaskRect(MaskBits(mask), mask->width, mask->height, mask->hotSpotX,
                               mask->hotSpotY, x, y, rect, scaleX, scaleY, angle, 0);
}
