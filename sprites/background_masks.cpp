// The background mask of frames: the exported operations over the
// platform-free mask, whose fields the frame record keeps. Each operation
// copies them out of the record, works on the copy and writes back what it
// may change.
#include "core/memory_blocks.h"
#include "frame/app_seams.h"
#include "images/image_masks.h"
#include "sprites/collision_masks.h"
#include "sprites/portable/background_mask.h"

namespace {

using quarls::BackgroundMask;
using quarls::MaskRect;

// Every creation and freeing in this file goes through this one allocator pair, so storage made by
// either creation is released by the same free routine.
const quarls::MaskAllocator kHeap{quarls::HeapBlock, MemFreeBlock};

// The copy shares the frame's storage and plane pointers rather than the bits they point to, so
// writes to the planes through the copy reach the frame. Changes to the copy's own fields are lost
// unless StoreMask writes them back.
BackgroundMask MaskOf(const FrameRecord* frame) {
    BackgroundMask m;
    m.rowBytes = frame->maskRowBytes;
    m.originX = frame->maskOriginX;
    m.originY = frame->maskOriginY;
    m.left = frame->maskLeft;
    m.right = frame->maskRight;
    m.top = frame->maskTop;
    m.bottom = frame->maskBottom;
    m.storage = static_cast<uint8_t*>(frame->maskStorage);
    m.obstaclePlane = frame->obstaclePlane;
    m.platformPlane = frame->platformPlane;
    m.planeSize = frame->planeSize;
    m.clip = {frame->maskClipLeft, frame->maskClipTop, frame->maskClipRight, frame->maskClipBottom};
    return m;
}

// Writes back every field that MaskOf reads, so a MaskOf after a StoreMask returns the same mask.
void StoreMask(FrameRecord* frame, const BackgroundMask& m) {
    frame->maskRowBytes = m.rowBytes;
    frame->maskOriginX = m.originX;
    frame->maskOriginY = m.originY;
    frame->maskLeft = m.left;
    frame->maskRight = m.right;
    frame->maskTop = m.top;
    frame->maskBottom = m.bottom;
    frame->maskStorage = m.storage;
    frame->obstaclePlane = m.obstaclePlane;
    frame->platformPlane = m.platformPlane;
    frame->planeSize = m.planeSize;
    frame->maskClipLeft = m.clip.left;
    frame->maskClipTop = m.clip.top;
    frame->maskClipRight = m.clip.right;
    frame->maskClipBottom = m.clip.bottom;
}

// Runs `change` on the frame's mask and keeps its result in the record.
template <class Change>
auto Changing(FrameRecord* frame, Change change) {
    // The mask is stored back whatever the change returns, so a failed creation still leaves in
    // the record the fields the portable call left.
    BackgroundMask m = MaskOf(frame);
    const auto result = change(m);
    StoreMask(frame, m);
    return result;
}

// LONG is 32 bits on Windows, so these casts never change a value.
MaskRect ToMaskRect(const RECT& r) {
    return {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
}
void ToRect(const MaskRect& r, RECT* out) {
    if (out) *out = RECT{r.left, r.top, r.right, r.bottom};
}

// Gives the frame teardown a plain function with a fixed signature; InstallCollisionSeams installs
// it.
void FreeFrameMask(FrameRecord* frame) { FreeBackgroundMask(frame); }

}  // namespace

// The frame's width and height serve as the client area that the margins extend.
int32_t CreateBackgroundMask(FrameRecord* frame, int32_t marginX, int32_t marginY, int32_t planes) {
    if (!frame) return 0;
    return Changing(frame, [&](BackgroundMask& m) {
        return quarls::CreateBackgroundMask(m, kHeap, frame->width, frame->height, marginX, marginY,
                                            uint32_t(planes));
    });
}

int32_t CreateBackgroundMaskRect(FrameRecord* frame, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t planes) {
    if (!frame) return 0;
    return Changing(frame, [&](BackgroundMask& m) {
        return quarls::CreateBackgroundMaskRect(m, kHeap, frame->width, frame->height, left, top,
                                                right, bottom, uint32_t(planes));
    });
}

void FreeBackgroundMask(FrameRecord* frame) {
    if (!frame) return;
    Changing(frame, [](BackgroundMask& m) {
        quarls::FreeBackgroundMask(m, kHeap);
        return 0;
    });
}

// The copy is not stored back, because filling changes only the bits in the shared storage and
// none of the mask's fields.
void FillBackgroundMask(FrameRecord* frame, int32_t values) {
    if (!frame) return;
    BackgroundMask m = MaskOf(frame);
    quarls::FillBackgroundMask(m, uint32_t(values));
}

int32_t FillBackgroundMaskRect(FrameRecord* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t values) {
    if (!frame) return 0;
    BackgroundMask m = MaskOf(frame);
    return quarls::FillBackgroundMaskRect(m, x1, y1, x2, y2, uint32_t(values));
}

// As with filling, only the planes change, so the record's fields need no write-back.
void StampMask(FrameRecord* frame, const CollisionMask* mask, int32_t x, int32_t y, int32_t planes,
               int32_t values) {
    if (!frame) return;
    BackgroundMask m = MaskOf(frame);
    quarls::StampMask(m, mask, x, y, uint32_t(planes), uint32_t(values));
}

void StampMaskEdges(FrameRecord* frame, const CollisionMask* mask, int32_t x, int32_t y) {
    if (!frame) return;
    BackgroundMask m = MaskOf(frame);
    quarls::StampMaskEdges(m, mask, x, y);
}

// The storage check comes before the image lookup, so a frame without a mask never asks for the
// image's mask. Both plane bits are passed, so the stamp reaches the obstacle and platform planes.
void StampImageMask(FrameRecord* frame, int32_t image, int32_t x, int32_t y, int32_t values) {
    if (!frame || !frame->maskStorage) return;
    if (const CollisionMask* mask = GetImageMask(frame->application, image, 0))
        StampMask(frame, mask, x, y, quarls::kObstacleBit | quarls::kPlatformBit, values);
}

void StampPlatformEdges(FrameRecord* frame, int32_t image, int32_t x, int32_t y) {
    if (!frame || !frame->maskStorage) return;
    if (const CollisionMask* mask = GetImageMask(frame->application, image, 0))
        StampMaskEdges(frame, mask, x, y);
}

// Accepts and ignores two words, and does nothing.
void BackgroundMaskNoOperation(uintptr_t, uintptr_t) {}

void SetBackgroundMaskClip(FrameRecord* frame, const RECT* clip) {
    if (!frame) return;
    Changing(frame, [&](BackgroundMask& m) {
        // A null clip is passed on as null, which resets the clip to the bounds. The zeroed
        // MaskRect is then unused.
        const MaskRect r = clip ? ToMaskRect(*clip) : MaskRect{};
        quarls::SetBackgroundMaskClip(m, clip ? &r : nullptr);
        return 0;
    });
}

void SetBackgroundMaskOrigin(FrameRecord* frame, int32_t originX, int32_t originY) {
    if (!frame) return;
    Changing(frame, [&](BackgroundMask& m) {
        quarls::SetBackgroundMaskOrigin(m, originX, originY);
        return 0;
    });
}

// Passing null for a rectangle tells the portable call that the strip is not wanted. When both are
// null, the call only sets the origins.
int32_t ScrollBackgroundMask(FrameRecord* frame, int32_t dx, int32_t dy, RECT* exposedColumns,
                             RECT* exposedRows) {
    if (!frame) return 0;
    return Changing(frame, [&](BackgroundMask& m) {
        MaskRect columns{}, rows{};
        const int32_t result = quarls::ScrollBackgroundMask(
            m, dx, dy, exposedColumns ? &columns : nullptr, exposedRows ? &rows : nullptr);
        // The caller's rectangles are written only when the scroll reports a move, so after a 0
        // result they hold whatever they held before.
        if (result) {
            ToRect(columns, exposedColumns);
            ToRect(rows, exposedRows);
        }
        return result;
    });
}

// The tests read a temporary copy and store nothing, so they never change the record.
int32_t TestBackgroundPoint(FrameRecord* frame, int32_t x, int32_t y, int32_t plane) {
    return frame ? quarls::TestBackgroundPoint(MaskOf(frame), x, y, plane) : 0;
}

int32_t TestBackgroundRect(FrameRecord* frame, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t plane) {
    return frame ? quarls::TestBackgroundRect(MaskOf(frame), x, y, width, height, plane) : 0;
}

namespace quarls {

// Until this runs, the teardown seam does not free background masks.
void InstallCollisionSeams() { AppSeams().freeBackgroundMask = FreeFrameMask; }

}  // namespace quarls
