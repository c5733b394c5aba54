// A frame's background mask: a one-bit bitmap over the frame's play area
// plus margins, in two planes (0: obstacles, 1: platforms) in one block of
// storage, which callers fill, stamp with image masks and scroll, and which
// sprites and points are tested against. Rows use the bit addressing of
// render/portable/collision_mask.h.
//
// The platform layer keeps these fields in its frame record; it copies them
// into a BackgroundMask, calls an operation and copies back what changed.
// Every operation is bounds-safe whatever the fields hold: it touches only
// columns inside both the bounds and the row length, rows inside both the
// bounds and the plane size, and (where a clip applies) pixels inside the
// clip rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

struct CollisionMask;

namespace quarls {

// Inclusive on all four sides, as the mask keeps it; the same layout as a
// Win32 RECT.
struct MaskRect {
    int32_t left, top, right, bottom;
};

struct BackgroundMask {
    uint16_t rowBytes;      // bytes per row of each plane
    int32_t originX;        // added to every x given to the operations
    int32_t originY;        // added to every y
    int32_t left, right;    // first and last column in frame coordinates
    int32_t top, bottom;    // first and last row
    uint8_t* storage;       // the planes, or null
    int32_t obstaclePlane;  // byte offset of plane 0 in the storage, or -1
    int32_t platformPlane;  // byte offset of plane 1, or -1; 0 and 0 share
    int32_t planeSize;      // rows x row bytes
    MaskRect clip;
};

constexpr int32_t kPlaneAbsent = -1;
// Plane arguments: 1 selects the platform plane, anything else the
// obstacle plane. Plane and value words: bit 0 for plane 0, bit 1 for 1.
constexpr int32_t kPlatformPlane = 1;
constexpr uint32_t kObstacleBit = 0x1, kPlatformBit = 0x2;

struct MaskAllocator {
    void* (*allocate)(size_t bytes, bool zeroed);
    void (*release)(void* block);
};

// ---- creation ----
// Both free any earlier storage first. They return 1 when the mask was
// made (also with no plane requested, when nothing is allocated) and 0,
// with no storage and both planes absent, when the bounds are inverted, a
// row needs more than 65535 bytes, the size does not fit or the allocation
// fails.
//
// From the frame's client size and margins: columns from -(mx + 15 rounded
// down to 16) to (w + mx + 31 rounded down to 16) - 1, rows from -my to
// h + my - 1.
int32_t CreateBackgroundMask(BackgroundMask& mask, const MaskAllocator& memory, int32_t clientWidth,
                             int32_t clientHeight, int32_t marginX, int32_t marginY,
                             uint32_t planes);
// From a rectangle (right and bottom exclusive), the client size the lower
// bound of its far edges; left rounded outwards to 16 columns.
int32_t CreateBackgroundMaskRect(BackgroundMask& mask, const MaskAllocator& memory,
                                 int32_t clientWidth, int32_t clientHeight, int32_t left,
                                 int32_t top, int32_t right, int32_t bottom, uint32_t planes);
void FreeBackgroundMask(BackgroundMask& mask, const MaskAllocator& memory);

// ---- writing ----
// Every byte of plane 0, then plane 1, set from bit 0 and bit 1 of values.
void FillBackgroundMask(BackgroundMask& mask, uint32_t values);
// The inclusive rectangle (moved by the origin, clipped) in each present
// plane; 1 if something was written.
int32_t FillBackgroundMaskRect(BackgroundMask& mask, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               uint32_t values);
// The set pixels of an image mask placed with its top-left corner at (x, y)
// (moved by the origin) set (value 1) or clear (value 0) the background in
// each selected present plane; clear mask pixels change nothing.
void StampMask(BackgroundMask& mask, const CollisionMask* image, int32_t x, int32_t y,
               uint32_t planes, uint32_t values);
// The top edges of an image mask into the platform plane: in each column
// from its first set pixel, six rows at most copied bit for bit. The clip's
// right edge, when it lies at most 120 columns right of the mask's left
// bound, reaches 16 columns further (within the bounds) for this call.
void StampMaskEdges(BackgroundMask& mask, const CollisionMask* image, int32_t x, int32_t y);

// ---- clip, origin, scrolling ----
// The clip rectangle, kept inside the bounds; null resets it to the bounds.
void SetBackgroundMaskClip(BackgroundMask& mask, const MaskRect* clip);
void SetBackgroundMaskOrigin(BackgroundMask& mask, int32_t originX, int32_t originY);
// Moves the planes by whole bytes (the rest of dx stays in origin x) and dy
// rows, and writes the strips the caller must refill; 1 if the planes were
// to move (nothing moves when the distance is a whole row or more). With
// both rectangles null only the origins become (dx, dy); result 0.
int32_t ScrollBackgroundMask(BackgroundMask& mask, int32_t dx, int32_t dy, MaskRect* exposedColumns,
                             MaskRect* exposedRows);

// ---- tests ----
// The bit under (x, y) (moved by the origin) inside the clip; 0 outside it.
int32_t TestBackgroundPoint(const BackgroundMask& mask, int32_t x, int32_t y, int32_t plane);
// Whether any bit is set under the rectangle (moved by the origin), within
// the mask's bounds (not its clip).
int32_t TestBackgroundRect(const BackgroundMask& mask, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t plane);

}  // namespace quarls
