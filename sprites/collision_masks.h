// Collision masks on frames: the frame's background mask (two one-bit
// planes over the play area plus margins, which callers fill, stamp with
// image masks and scroll, and against which points and rectangles are
// tested) and the three primitive mask tests. Exported; plain cdecl
// functions. Every frame operation does nothing (returning 0) for a null
// frame, and all but the two creations also when the frame has no mask
// storage.
//
// Coordinates are frame coordinates moved by the mask's origin. Plane
// arguments: 1 the platform plane, any other value the obstacle plane.
// Plane and value words: bit 0 for the obstacle plane, bit 1 for the
// platform plane. Rectangles given as x1, y1, x2, y2 and the clip include
// all four edges.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/frame_record.h"
#include "render/portable/collision_mask.h"

// ---- creation ----
// A mask over the frame's client area plus margins (rounded out to whole
// 16-pixel words, at least 16 columns past the right edge). `planes`: bit
// 0 the obstacle plane, bit 1 the platform plane; with only the obstacle
// plane, the platform plane shares its storage. Any earlier mask is freed
// first. 1 when made; 0, with no storage, when the bounds are inverted, a
// row needs more than 65535 bytes, the size does not fit or memory runs out.
int32_t CreateBackgroundMask(FrameRecord* frame, int32_t marginX, int32_t marginY, int32_t planes);
// The same over a rectangle (right and bottom exclusive), reaching at least
// to the client size.
int32_t CreateBackgroundMaskRect(FrameRecord* frame, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t planes);
void FreeBackgroundMask(FrameRecord* frame);

// ---- writing ----
void FillBackgroundMask(FrameRecord* frame, int32_t values);
// 1 if anything inside the clip was written.
int32_t FillBackgroundMaskRect(FrameRecord* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t values);
// The set pixels of `mask` with its top-left corner at (x, y) set or clear
// (by `values`) the selected planes inside the clip.
void StampMask(FrameRecord* frame, const CollisionMask* mask, int32_t x, int32_t y, int32_t planes,
               int32_t values);
// The top six rows of each column of `mask`, from its first set pixel,
// copied into the platform plane.
void StampMaskEdges(FrameRecord* frame, const CollisionMask* mask, int32_t x, int32_t y);
// StampMask and StampMaskEdges with the full mask of bank image `image` (both
// planes); nothing when the image has none.
void StampImageMask(FrameRecord* frame, int32_t image, int32_t x, int32_t y, int32_t values);
void StampPlatformEdges(FrameRecord* frame, int32_t image, int32_t x, int32_t y);
// Kept in the export table; does nothing.
void BackgroundMaskNoOperation(uintptr_t ignored1, uintptr_t ignored2);

// ---- clip, origin, scrolling ----
// The clip, kept inside the mask's bounds; null resets it to the bounds.
void SetBackgroundMaskClip(FrameRecord* frame, const RECT* clip);
void SetBackgroundMaskOrigin(FrameRecord* frame, int32_t originX, int32_t originY);
// Moves the planes by whole bytes and dy rows (the rest of dx stays in the
// origin) and gives the strips to refill; 1 if the picture moved or scrolled
// out of view. With both rectangles null only the origins become (dx, dy).
int32_t ScrollBackgroundMask(FrameRecord* frame, int32_t dx, int32_t dy, RECT* exposedColumns,
                             RECT* exposedRows);

// ---- tests ----
int32_t TestBackgroundPoint(FrameRecord* frame, int32_t x, int32_t y, int32_t plane);
int32_t TestBackgroundRect(FrameRecord* frame, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t plane);
// The primitives on mask rows (a CollisionMask's bits), rows of
// ((width + 15) / 16) x 2 bytes.
int32_t TestMaskPoint(const void* bits, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t TestMaskRect(const void* bits, int32_t width, int32_t height, int32_t x, int32_t y,
                     int32_t rectWidth, int32_t rectHeight);
int32_t TestMaskOverlap(const void* bitsA, const void* bitsB, int32_t xA, int32_t yA,
                        int32_t widthA, int32_t heightA, int32_t xB, int32_t yB, int32_t widthB,
                        int32_t heightB);

namespace quarls {

// Installs the freeing of a frame's background mask into the frame teardown.
void InstallCollisionSeams();

}  // namespace quarls
