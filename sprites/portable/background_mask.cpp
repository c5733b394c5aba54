// The background mask's operations. Coordinates are moved by the origin and
// made relative to the mask (column 0 at the left bound, row 0 at the top)
// in 64 bits, then clipped to what the fields allow, so that no caller's
// value reaches memory outside the planes. Rows are worked a 16-bit word at
// a time; only the top-edge stamp goes per column and the point test per
// pixel.
#include "sprites/portable/background_mask.h"

#include <algorithm>
#include <cstring>

#include "render/portable/collision_mask.h"
#include "sprites/portable/mask_primitives.h"

namespace quarls {

namespace {

// An inclusive area in mask-relative pixels.
struct Area {
    // Signed 64-bit fields, so that offsets computed from any int32 inputs cannot overflow.
    int64_t left, top, right, bottom;
    // An inverted area, such as {0, 0, -1, -1}, is empty.
    bool Empty() const { return left > right || top > bottom; }
};

// The result may be inverted, and so empty, when the two areas do not meet.
Area Intersect(const Area& a, const Area& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The columns both the bounds and the row length reach, by the rows the
// plane size holds. Empty without storage, and for a row length that is
// not whole 16-pixel words (never made so).
Area Extent(const BackgroundMask& m) {
    if (!m.storage || m.rowBytes == 0 || (m.rowBytes & 1)) return {0, 0, -1, -1};
    // Columns are limited by both the bounds' width and the row length. For example, bounds 0..199
    // with 24 row bytes give 192 columns.
    const int64_t columns = std::min<int64_t>(int64_t(m.right) - m.left + 1, m.rowBytes * 8);
    const int64_t rows =
        std::min<int64_t>(int64_t(m.bottom) - m.top + 1, std::max(m.planeSize, 0) / m.rowBytes);
    return {0, 0, columns - 1, rows - 1};
}

// The clip rectangle relative to the mask, inside the extent.
Area ClipArea(const BackgroundMask& m, const MaskRect& clip) {
    const Area c{int64_t(clip.left) - m.left, int64_t(clip.top) - m.top,
                 int64_t(clip.right) - m.left, int64_t(clip.bottom) - m.top};
    return Intersect(c, Extent(m));
}

// A negative offset, such as kPlaneAbsent, gives null, and so does a mask without storage.
uint8_t* Plane(const BackgroundMask& m, int32_t offset) {
    return m.storage && offset >= 0 ? m.storage + offset : nullptr;
}

// fn(plane rows, value bit) for plane 0 and then plane 1, where selected
// and present.
template <class Fn>
void ForEachPlane(const BackgroundMask& m, uint32_t selected, uint32_t values, Fn fn) {
    // When both offsets are 0, the same plane is visited twice, and the platform bit's value is
    // applied last.
    if (selected & kObstacleBit)
        if (uint8_t* p = Plane(m, m.obstaclePlane)) fn(p, (values & kObstacleBit) != 0);
    if (selected & kPlatformBit)
        if (uint8_t* p = Plane(m, m.platformPlane)) fn(p, (values & kPlatformBit) != 0);
}

// Words are little-endian whatever the host's byte order, so column 0 is bit 0 of the row's first
// byte.
inline uint32_t LoadWord(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }
inline void StoreWord(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// The bits of `bits` set or cleared in the word at p.
inline void MergeWord(uint8_t* p, uint32_t bits, bool set) {
    const uint32_t w = LoadWord(p);
    StoreWord(p, set ? w | bits : w & ~bits);
}

// HeadMask keeps a word's bits from the column onward, and TailMask keeps them up to and including
// it. Column 20 gives 0xFFF0 and 0x001F.
inline uint32_t HeadMask(int64_t firstColumn) { return (0xFFFFu << (firstColumn & 15)) & 0xFFFF; }
inline uint32_t TailMask(int64_t lastColumn) { return 0xFFFFu >> (15 - (lastColumn & 15)); }

// The area must be non-empty and inside the extent; callers get it from ClipArea.
void FillArea(uint8_t* plane, size_t rowBytes, const Area& a, bool set) {
    const int64_t first = a.left >> 4, last = a.right >> 4;
    const uint32_t head = HeadMask(a.left), tail = TailMask(a.right);
    uint8_t* row = plane + size_t(a.top) * rowBytes + size_t(first) * 2;
    for (int64_t r = a.top; r <= a.bottom; ++r, row += rowBytes) {
        // When both ends fall in one word, the two masks combine: columns 3..5 give 0xFFF8 &
        // 0x003F = 0x0038.
        if (first == last) {
            MergeWord(row, head & tail, set);
            continue;
        }
        MergeWord(row, head, set);
        // The whole words between the end words are written a byte at a time.
        std::memset(row + 2, set ? 0xFF : 0, size_t(last - first - 1) * 2);
        MergeWord(row + (last - first) * 2, tail, set);
    }
}

// An image mask placed at (x, y) relative to the background, and the part
// of it that a stamp may change.
struct Placement {
    const uint8_t* bits;
    int64_t x, y;
    int32_t width, height;
    int32_t rowBytes;
    Area area;  // background pixels under the mask and inside the clip
};

bool Place(const BackgroundMask& m, const CollisionMask* image, int32_t x, int32_t y,
           const MaskRect& clip, Placement* out) {
    if (!image || image->width <= 0 || image->height <= 0) return false;
    out->bits = MaskBits(image);
    // The position is moved by the origin and made relative to the left bound, so it can be
    // negative.
    out->x = int64_t(x) + m.originX - m.left;
    out->y = int64_t(y) + m.originY - m.top;
    out->width = image->width;
    out->height = image->height;
    out->rowBytes = MaskRowBytes(image->width);
    const Area under{out->x, out->y, out->x + image->width - 1, out->y + image->height - 1};
    // The stamp may change only the pixels under the mask that also lie inside both the clip and
    // the extent.
    out->area = Intersect(under, ClipArea(m, clip));
    return !out->area.Empty();
}

// The mask's rows shifted onto the background's words: source word k lands
// in word q + k shifted left by s, its high bits carried into word q + k + 1.
void StampRows(uint8_t* plane, size_t rowBytes, const Placement& p, bool set) {
    // q is the background word that holds mask column 0, and s is the bit shift within it. For
    // example, x = 37 gives q = 2 and s = 5.
    const int64_t q = p.x >> 4;
    const int32_t s = int32_t(p.x & 15);
    const Area& a = p.area;
    const int64_t firstWord = a.left >> 4, lastWord = a.right >> 4;
    const int64_t maskWords = p.rowBytes / 2;
    // Word j receives source word j - q plus the carry of word j - q - 1, hence the start one word
    // early. The carry of the last word is handled after the loop.
    const int64_t kFrom = std::max<int64_t>(0, firstWord - q - 1);
    const int64_t kTo = std::min<int64_t>(maskWords - 1, lastWord - q);
    // Bits beyond the width are zero in a well-made mask; a caller's mask
    // is not trusted to be one.
    const uint32_t lastBits = 0xFFFFu >> (16 * maskWords - p.width);
    // At the area's first and last words, writes are narrowed to the area's columns.
    auto edge = [&](int64_t j) {
        uint32_t m = 0xFFFF;
        if (j == firstWord) m &= HeadMask(a.left);
        if (j == lastWord) m &= TailMask(a.right);
        return m;
    };
    for (int64_t r = a.top; r <= a.bottom; ++r) {
        // r - p.y stays within the mask's rows, because the area lies under the mask.
        const uint8_t* src = p.bits + size_t(r - p.y) * size_t(p.rowBytes);
        uint8_t* dst = plane + size_t(r) * rowBytes;
        uint32_t carry = 0;
        for (int64_t k = kFrom; k <= kTo; ++k) {
            uint32_t v = LoadWord(src + 2 * k);
            if (k == maskWords - 1) v &= lastBits;
            const uint32_t out = ((v << s) | carry) & 0xFFFF;
            carry = s ? v >> (16 - s) : 0;
            const int64_t j = q + k;
            // MergeWord changes only the bits set in out, so the mask's clear pixels leave the
            // background as it was.
            if (j >= firstWord && j <= lastWord) MergeWord(dst + 2 * j, out & edge(j), set);
        }
        // The final carry lands in the word just after the last source word, if that word is in
        // the area.
        const int64_t j = q + kTo + 1;
        if (carry && j >= firstWord && j <= lastWord) MergeWord(dst + 2 * j, carry & edge(j), set);
    }
}

int32_t MakeMask(BackgroundMask& m, const MaskAllocator& memory, int64_t left, int64_t top,
                 int64_t right, int64_t bottom, uint32_t planes) {
    // Freeing first leaves the storage null and both planes absent on every early return.
    FreeBackgroundMask(m, memory);
    m.rowBytes = 0;
    m.planeSize = 0;
    if (right < left || bottom < top || left < INT32_MIN || top < INT32_MIN || right > INT32_MAX ||
        bottom > INT32_MAX)
        return 0;
    // One bit per column. For example, columns -16..655 give 672 / 8 = 84 bytes.
    const int64_t rowBytes = (right - left + 1) / 8;
    const int64_t planeSize = (bottom - top + 1) * rowBytes;
    const int64_t planeCount = ((planes & kObstacleBit) != 0) + ((planes & kPlatformBit) != 0);
    // The total size, including the 4 extra bytes allocated, must fit in int32.
    if (rowBytes > 0xFFFF || planeSize * planeCount + 4 > INT32_MAX) return 0;
    m.left = int32_t(left);
    m.right = int32_t(right);
    m.top = int32_t(top);
    m.bottom = int32_t(bottom);
    m.clip = {m.left, m.top, m.right, m.bottom};
    m.originX = m.originY = 0;
    m.rowBytes = uint16_t(rowBytes);
    m.planeSize = int32_t(planeSize);
    // With no plane requested, the bounds and clip are set but nothing is allocated, and both
    // planes stay absent.
    if (planeCount == 0) return 1;
    // The allocation is zeroed, so the planes start clear.
    m.storage = static_cast<uint8_t*>(memory.allocate(size_t(planeSize * planeCount + 4), true));
    if (!m.storage) return 0;
    // Without a platform plane of its own, plane 1 reads and writes plane 0.
    if (planes & kObstacleBit) m.obstaclePlane = m.platformPlane = 0;
    if (planes & kPlatformBit) m.platformPlane = (planes & kObstacleBit) ? m.planeSize : 0;
    return 1;
}

int64_t FloorTo16(int64_t v) { return v & ~int64_t(15); }

}  // namespace

int32_t CreateBackgroundMask(BackgroundMask& mask, const MaskAllocator& memory, int32_t clientWidth,
                             int32_t clientHeight, int32_t marginX, int32_t marginY,
                             uint32_t planes) {
    // For example, marginX 10 and width 640 give left -FloorTo16(25) = -16 and right
    // FloorTo16(681) - 1 = 671.
    const int64_t left = -FloorTo16(int64_t(marginX) + 15);
    const int64_t right = FloorTo16(int64_t(clientWidth) + marginX + 31) - 1;
    const int64_t top = -int64_t(marginY);
    const int64_t bottom = int64_t(clientHeight) + marginY - 1;
    return MakeMask(mask, memory, left, top, right, bottom, planes);
}

int32_t CreateBackgroundMaskRect(BackgroundMask& mask, const MaskAllocator& memory,
                                 int32_t clientWidth, int32_t clientHeight, int32_t left,
                                 int32_t top, int32_t right, int32_t bottom, uint32_t planes) {
    const int64_t first = left >= 0 ? FloorTo16(int64_t(left) + 15) : FloorTo16(int64_t(left) - 15);
    // Right and bottom are exclusive. For example, right 600 with client width 640 gives
    // FloorTo16(655) - 1 = 639.
    const int64_t last = FloorTo16(int64_t(std::max(right, clientWidth)) + 15) - 1;
    return MakeMask(mask, memory, first, top, last, int64_t(std::max(bottom, clientHeight)) - 1,
                    planes);
}

// Only the storage and the plane offsets are reset; the bounds, clip and origin keep their values.
void FreeBackgroundMask(BackgroundMask& mask, const MaskAllocator& memory) {
    if (mask.storage) memory.release(mask.storage);
    mask.storage = nullptr;
    mask.obstaclePlane = mask.platformPlane = kPlaneAbsent;
}

void FillBackgroundMask(BackgroundMask& mask, uint32_t values) {
    const Area e = Extent(mask);
    if (e.Empty()) return;
    // Covers the rows the extent reaches times the row length, which can be less than planeSize.
    const size_t bytes = size_t(e.bottom + 1) * mask.rowBytes;
    ForEachPlane(mask, kObstacleBit | kPlatformBit, values,
                 [&](uint8_t* plane, bool set) { std::memset(plane, set ? 0xFF : 0, bytes); });
}

int32_t FillBackgroundMaskRect(BackgroundMask& mask, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               uint32_t values) {
    // The same origin move and mask-relative shift as a stamp, then a cut to the current clip and
    // the extent.
    const Area wanted{int64_t(x1) + mask.originX - mask.left, int64_t(y1) + mask.originY - mask.top,
                      int64_t(x2) + mask.originX - mask.left,
                      int64_t(y2) + mask.originY - mask.top};
    const Area a = Intersect(wanted, ClipArea(mask, mask.clip));
    if (a.Empty()) return 0;
    ForEachPlane(mask, kObstacleBit | kPlatformBit, values,
                 [&](uint8_t* plane, bool set) { FillArea(plane, mask.rowBytes, a, set); });
    return 1;
}

void StampMask(BackgroundMask& mask, const CollisionMask* image, int32_t x, int32_t y,
               uint32_t planes, uint32_t values) {
    Placement p;
    // Nothing happens when there is no image, the image has no size, or it lies wholly outside the
    // clip.
    if (!Place(mask, image, x, y, mask.clip, &p)) return;
    ForEachPlane(mask, planes, values,
                 [&](uint8_t* plane, bool set) { StampRows(plane, mask.rowBytes, p, set); });
}

void StampMaskEdges(BackgroundMask& mask, const CollisionMask* image, int32_t x, int32_t y) {
    uint8_t* plane = Plane(mask, mask.platformPlane);
    if (!plane) return;
    MaskRect clip = mask.clip;
    if (int64_t(clip.right) - mask.left <= 120)
        clip.right = int32_t(std::min<int64_t>(int64_t(clip.right) + 16, mask.right));
    Placement p;
    if (!Place(mask, image, x, y, clip, &p)) return;
    for (int64_t column = p.area.left; column <= p.area.right; ++column) {
        const int32_t c = int32_t(column - p.x);
        int32_t first = 0;
        while (first < p.height && !MaskBit(p.bits + size_t(first) * p.rowBytes, c)) ++first;
        // Set and clear bits are both copied, so unlike StampMask this also clears platform bits
        // under the edge.
        const int32_t end = std::min(p.height, first + kPlatformDepth);
        for (int32_t r = first; r < end; ++r) {
            const int64_t row = p.y + r;
            // Rows above the area are skipped; the first row below it ends the column.
            if (row < p.area.top) continue;
            if (row > p.area.bottom) break;
            uint8_t* dst = plane + size_t(row) * mask.rowBytes;
            if (MaskBit(p.bits + size_t(r) * p.rowBytes, c))
                SetMaskBit(dst, int32_t(column));
            else
                ClearMaskBit(dst, int32_t(column));
        }
    }
}

void SetBackgroundMaskClip(BackgroundMask& mask, const MaskRect* clip) {
    // Without storage, the clip stays as it was.
    if (!mask.storage) return;
    if (!clip) {
        mask.clip = {mask.left, mask.top, mask.right, mask.bottom};
        return;
    }
    // A clip wholly outside the bounds comes out inverted, which ClipArea then treats as empty.
    mask.clip = {std::max(clip->left, mask.left), std::max(clip->top, mask.top),
                 std::min(clip->right, mask.right), std::min(clip->bottom, mask.bottom)};
}

void SetBackgroundMaskOrigin(BackgroundMask& mask, int32_t originX, int32_t originY) {
    if (!mask.storage) return;
    mask.originX = originX;
    mask.originY = originY;
}

int32_t ScrollBackgroundMask(BackgroundMask& mask, int32_t dx, int32_t dy, MaskRect* exposedColumns,
                             MaskRect* exposedRows) {
    if (!mask.storage) return 0;
    if (!exposedColumns && !exposedRows) {
        mask.originX = dx;
        mask.originY = dy;
        return 0;
    }
    // q is floor(t / 8) whole bytes to move, and the remainder, 0..7, stays in the origin. For
    // example, originX 3 and dx 20 give t = -17, q = -3 and a new originX of 7.
    const int64_t t = int64_t(mask.originX) - dx;
    const int64_t q = t >= 0 ? t / 8 : -((7 - t) / 8);  // floor(t / 8)
    mask.originX = int32_t(t - 8 * q);
    // A move of under a byte with no rows changes only the origin and returns 0.
    if (q == 0 && dy == 0) return 0;

    // The strips to refill, kept inside the bounds.
    const MaskRect bounds{mask.left, mask.top, mask.right, mask.bottom};
    auto inside = [&](int64_t v, int32_t low, int32_t high) {
        return int32_t(std::clamp<int64_t>(v, low, high));
    };
    if (exposedColumns) {
        *exposedColumns = bounds;
        // For q > 0, the strip to refill is at the right; otherwise it is at the left.
        if (q > 0)
            exposedColumns->left = inside(int64_t(mask.right) - 8 * q - 7, mask.left, mask.right);
        else
            exposedColumns->right = inside(int64_t(mask.left) + 8 * ((1 - q) & ~int64_t(1)) + 15,
                                           mask.left, mask.right);
    }
    if (exposedRows) {
        *exposedRows = bounds;
        // Moving up (dy < 0) exposes the bottom rows, and moving down exposes the top rows.
        if (dy < 0) exposedRows->top = inside(int64_t(mask.bottom) + dy, mask.top, mask.bottom);
        if (dy > 0) exposedRows->bottom = inside(int64_t(mask.top) + dy - 1, mask.top, mask.bottom);
    }

    // A whole row or more: nothing of the old picture stays in view.
    const Area e = Extent(mask);
    const int64_t rows = e.bottom + 1, rowBytes = mask.rowBytes;
    const int64_t absQ = q < 0 ? -q : q, absDy = dy < 0 ? -int64_t(dy) : dy;
    // A distance of a whole row or more returns 1 without moving data; the exposed rectangles
    // still tell the caller what to refill.
    if (absQ >= rowBytes || absDy >= rows) return 1;
    const size_t length = size_t(rowBytes - absQ);
    // For q > 0, each row's bytes move toward its start, reading from byte q and writing at 0. For
    // q < 0, they move the other way. memmove handles the overlap within the row.
    const size_t from = size_t(q > 0 ? q : 0), to = size_t(q < 0 ? -q : 0);
    const int64_t count = rows - absDy;
    auto move = [&](uint8_t* plane) {
        // Moving down, the bottom rows go first so no source row is
        // overwritten before it is read.
        for (int64_t i = 0; i < count; ++i) {
            // Moving up, rows go top first, reading row i + |dy| into row i; with dy = 0, each row
            // stays where it is.
            const int64_t source = dy > 0 ? count - 1 - i : i + absDy;
            const int64_t dest = source + dy;
            std::memmove(plane + size_t(dest * rowBytes) + to,
                         plane + size_t(source * rowBytes) + from, length);
        }
    };
    if (uint8_t* p0 = Plane(mask, mask.obstaclePlane)) move(p0);
    // A platform plane that shares plane 0 has already moved with it and is not moved twice.
    if (uint8_t* p1 = Plane(mask, mask.platformPlane);
        p1 && mask.platformPlane != mask.obstaclePlane)
        move(p1);
    return 1;
}

int32_t TestBackgroundPoint(const BackgroundMask& mask, int32_t x, int32_t y, int32_t plane) {
    // A plane argument of 1 selects the platform plane; any other value selects the obstacle
    // plane.
    const uint8_t* bits =
        Plane(mask, plane == kPlatformPlane ? mask.platformPlane : mask.obstaclePlane);
    if (!bits) return 0;
    const int64_t column = int64_t(x) + mask.originX - mask.left;
    const int64_t row = int64_t(y) + mask.originY - mask.top;
    const Area a = ClipArea(mask, mask.clip);
    // A point outside the clip, or outside the extent, tests 0.
    if (column < a.left || column > a.right || row < a.top || row > a.bottom) return 0;
    return MaskBit(bits + size_t(row) * mask.rowBytes, int32_t(column));
}

int32_t TestBackgroundRect(const BackgroundMask& mask, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t plane) {
    const uint8_t* bits =
        Plane(mask, plane == kPlatformPlane ? mask.platformPlane : mask.obstaclePlane);
    const Area e = Extent(mask);
    if (!bits || e.Empty()) return 0;
    // The plane as one mask of whole rows.
    const int32_t columns = mask.rowBytes * 8;
    const int64_t left = int64_t(x) + mask.originX - mask.left;
    const int64_t top = int64_t(y) + mask.originY - mask.top;
    // Cut to the plane's rows and row length; the clip does not apply here.
    const Area a = Intersect({left, top, left + int64_t(width) - 1, top + int64_t(height) - 1},
                             {0, 0, columns - 1, e.bottom});
    if (a.Empty()) return 0;
    // Only the part of the rectangle that lies on the plane is passed to TestMaskRect.
    return TestMaskRect(bits, columns, int32_t(e.bottom + 1), int32_t(a.left), int32_t(a.top),
                        int32_t(a.right - a.left + 1), int32_t(a.bottom - a.top + 1));
}

}  // namespace quarls
