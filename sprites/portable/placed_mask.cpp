/*
 * Answers pixel and overlap questions about masks placed on the frame by mapping frame pixels back
 * to mask pixels. InverseMap works out a mask's sine and cosine once, turns a frame pixel into a
 * mask pixel and reads its bit. Reach bounds the frame pixels worth scanning. The overlap and
 * rectangle tests first clip to those bounds. When nothing is scaled or turned they use the
 * word-at-a-time mask primitives; otherwise they test each frame pixel in the clipped rectangle.
 * InGridOf uses the same inverse mapping, without truncation, to express one mask in another's
 * grid.
 */
#include "sprites/portable/placed_mask.h"

#include <algorithm>
#include <cmath>

#include "core/portable/coordinates.h"
#include "sprites/portable/mask_primitives.h"
#include "sprites/portable/sprite_geometry.h"

namespace quarls {
namespace {

// Bytes per mask row: the width rounded up to whole 16-pixel words of 2 bytes each, so width 20
// gives 4.
int32_t RowBytes(int32_t width) { return int32_t(((int64_t(width) + 15) / 16) * 2); }

bool IsPlain(const PlacedMask& m) { return m.angle == 0 && m.scaleX == 1 && m.scaleY == 1; }

// Rejects zero, negative, NaN and infinite scales, since Map divides by them.
bool HasScale(const PlacedMask& m) {
    return std::isfinite(m.scaleX) && std::isfinite(m.scaleY) && m.scaleX > 0 && m.scaleY > 0;
}

// The inverse mapping, prepared once per mask.
struct InverseMap {
    // Holds a reference to the mask, so the map must not outlive it.
    explicit InverseMap(const PlacedMask& m) : m(m) { ExactTurn(m.angle, &sine, &cosine); }
    // The mask pixel under frame pixel (px, py); false when none.
    bool Map(int32_t px, int32_t py, int32_t* mx, int32_t* my) const {
        const double dx = double(px) - m.x, dy = double(py) - m.y;
        // Truncation is toward zero, so with scale 2 an offset of 3 gives mask column hotX + 1,
        // and an offset of -1 gives hotX + 0.
        const double x = std::trunc((dx * cosine - dy * sine) / m.scaleX) + m.hotX;
        const double y = std::trunc((dy * cosine + dx * sine) / m.scaleY) + m.hotY;
        // Written as a negated test so that NaN coordinates are rejected as well.
        if (!(x >= 0 && x < m.width && y >= 0 && y < m.height)) return false;
        *mx = int32_t(x), *my = int32_t(y);
        return true;
    }
    bool Has(int32_t px, int32_t py) const {
        int32_t x, y;
        if (!Map(px, py, &x, &y)) return false;
        const uint8_t* row = m.bits + size_t(y) * size_t(RowBytes(m.width));
        return (row[x >> 3] >> (x & 7)) & 1;
    }
    const PlacedMask& m;
    double sine, cosine;
};

// The frame pixels the inverse mapping can reach: the covered rectangle,
// grown where truncation toward zero (a turned pixel grid, a scale above 1)
// lets pixels just outside it map into the mask.
SpriteRect Reach(const PlacedMask& m) {
    const SpriteRect r = PlacedRect(m);
    if (IsPlain(m)) return r;
    const double largest = std::max<double>(m.scaleX, m.scaleY);
    // The margin is the larger scale rounded up, plus one, capped near 1e6: scale 2.5 grows each
    // side by 4.
    const int32_t margin = int32_t(std::min(std::ceil(largest), 1e6)) + 1;
    return {Shifted(r.left, -margin), Shifted(r.top, -margin), Shifted(r.right, margin),
            Shifted(r.bottom, margin)};
}

}  // namespace

SpriteRect PlacedRect(const PlacedMask& m) {
    SpriteGeometry g{m.x, m.y, m.hotX, m.hotY, m.width, m.height, m.scaleX, m.scaleY, m.angle, {}};
    return CoveredRect(g);
}

bool PlacedMaskHas(const PlacedMask& m, int32_t px, int32_t py) {
    return m.bits && HasScale(m) && InverseMap(m).Has(px, py);
}

bool PlacedBoxHas(const PlacedMask& m, int32_t px, int32_t py) {
    int32_t x, y;
    return HasScale(m) && InverseMap(m).Map(px, py, &x, &y);
}

bool PlacedMasksOverlap(const PlacedMask& a, const PlacedMask& b, const SpriteRect& area) {
    if (!a.bits || !b.bits || !HasScale(a) || !HasScale(b)) return false;
    const SpriteRect r = IntersectRects(IntersectRects(Reach(a), Reach(b)), area);
    if (IsEmptyRect(r)) return false;
    if (IsPlain(a) && IsPlain(b)) {
        // Both masks sit on the frame pixel for pixel: compare words over
        // the area's rows, when the area keeps the shared columns whole.
        const int32_t ax = a.x - a.hotX, ay = a.y - a.hotY, bx = b.x - b.hotX, by = b.y - b.hotY;
        // The word path needs the area to keep every shared column; when the area cuts columns,
        // the pixel loop below handles it.
        if (r.left == std::max(ax, bx) &&
            r.right == std::min(int64_t(ax) + a.width, int64_t(bx) + b.width)) {
            const int32_t rows = r.bottom - r.top;
            const uint8_t* rowsA = a.bits + size_t(r.top - ay) * size_t(RowBytes(a.width));
            const uint8_t* rowsB = b.bits + size_t(r.top - by) * size_t(RowBytes(b.width));
            // Both masks are cut to the area's rows and placed at row r.top, so TestMaskOverlap
            // compares only those rows.
            return TestMaskOverlap(rowsA, rowsB, ax, r.top, a.width, rows, bx, r.top, b.width,
                                   rows) != 0;
        }
    }
    const InverseMap mapA(a), mapB(b);
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (mapA.Has(x, y) && mapB.Has(x, y)) return true;
    return false;
}

PlacedMask InGridOf(const PlacedMask& s, const PlacedMask& c, int32_t heightLimit, int32_t* limit) {
    const InverseMap turnBack(c);
    const double dx = double(s.x) - c.x, dy = double(s.y) - c.y;
    const double u = (dx * turnBack.cosine - dy * turnBack.sine) / c.scaleX + c.hotX;
    const double v = (dy * turnBack.cosine + dx * turnBack.sine) / c.scaleY + c.hotY;
    PlacedMask moved = s;
    // Clamped before truncation so the conversion to int64_t stays in range.
    moved.x = SaturatedCoordinate(int64_t(std::trunc(std::clamp(u, -4e9, 4e9))));
    moved.y = SaturatedCoordinate(int64_t(std::trunc(std::clamp(v, -4e9, 4e9))));
    moved.scaleX = float(double(s.scaleX) / c.scaleX);
    moved.scaleY = float(double(s.scaleY) / c.scaleY);
    moved.angle = ReducedAngle(s.angle - c.angle);
    *limit = heightLimit > 0
                 ? std::max(1, int32_t(std::min(2e9, std::trunc(heightLimit / double(c.scaleY)))))
                 : 0;
    // The *limit set above is heightLimit in C's rows, truncated, at least 1 and capped at 2e9.
    // For example, 100 with C's scaleY 2 gives 50, 1 with scaleY 4 gives 1, and 0 stays 0.
    return moved;
}

bool PlacedMaskHitsRect(const PlacedMask& m, const SpriteRect& area) {
    if (!m.bits || !HasScale(m)) return false;
    const SpriteRect r = IntersectRects(Reach(m), area);
    if (IsEmptyRect(r)) return false;
    if (IsPlain(m)) {
        // The area is moved into mask coordinates by subtracting the mask's top-left frame
        // position, x - hotX and y - hotY.
        return TestMaskRect(m.bits, m.width, m.height, r.left - (m.x - m.hotX),
                            r.top - (m.y - m.hotY), r.right - r.left, r.bottom - r.top) != 0;
    }
    const InverseMap map(m);
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (map.Has(x, y)) return true;
    return false;
}

}  // namespace quarls
