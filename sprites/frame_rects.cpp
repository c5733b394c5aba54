// Rectangles of the frame surface kept aside and put back by the caller,
// and bank images drawn straight onto the frame surface.
#include <windows.h>

#include <algorithm>

#include "core/portable/coordinates.h"
#include "frame/app_record.h"
#include "images/driver_images.h"
#include "sprites/frame_sprites.h"
#include "sprites/redraw.h"
#include "sprites/sprite_images.h"
#include "surface/surface.h"

namespace {

using namespace quarls;

// Placement bits: with the first, (x, y) names the image's hot spot, so DrawImage moves it back by
// the hot spot offsets. With the second, DrawImageSimple draws without the transparent effect.
constexpr uint32_t kPlaceByHotSpot = 0x1;
constexpr uint32_t kPlaceOpaque = 0x2;
// For this effect code, DrawImage asks the driver for the image with DRIVER_IMAGE_OWN_SURFACE.
constexpr int32_t kEffectObjectCode = 13;

// Also used on every failure path, so that a record left without a surface makes RestoreFrameRect
// do nothing.
void ReleaseRecordSurface(SavedFrameRect* record) {
    if (record->surface) record->surface->Delete();
    record->surface = nullptr;
}

// A surface of at least w x h in the frame surface's format, or null.
cSurfaceImplementation* SurfaceLikeFrame(FrameRecord* frame, int32_t w, int32_t h) {
    // The prototype is looked up by the frame surface's bits per pixel, so the copy matches the
    // frame surface's depth. Any failed step yields null, which SaveFrameRect treats as a failed
    // save.
    cSurface* prototype = nullptr;
    if (!cSurface::GetSurfacePrototype(&prototype, frame->frameSurfaceImpl->bitsPerPixel,
                                       SURFACE_TYPE_MEMORY, 0) ||
        !prototype || !prototype->impl) {
        return nullptr;
    }
    return prototype->impl->CreateCompatible(w, h);
}

}  // namespace

// Copies the inclusive rectangle (x1, y1)-(x2, y2), cut to the frame surface's clip, into the
// record's surface. Returns 0 on success and -1 on any failure, and every failure releases the
// record's surface.
int32_t SaveFrameRect(FrameRecord* frame, SavedFrameRect* record, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2) {
    if (!HasFrameSurface(frame) || !record) return -1;
    cSurfaceImplementation* surface = frame->frameSurfaceImpl;
    int32_t cx, cy, cw, ch;
    surface->GetClipRect(&cx, &cy, &cw, &ch);
    // x2 and y2 are inclusive; shifting them by 1 gives the RECT's exclusive right and bottom.
    const RECT wanted{x1, y1, Shifted(x2, 1), Shifted(y2, 1)};  // corners inclusive
    const RECT clip{cx, cy, cx + cw, cy + ch};
    RECT r;
    // The area is wholly outside the clip. The old copy is dropped so that a later restore paints
    // nothing stale.
    if (!IntersectRect(&r, &wanted, &clip)) {
        ReleaseRecordSurface(record);
        return -1;
    }
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // The existing surface is reused when the previously saved area was at least this wide and
    // tall. For example, an earlier 100x50 save serves a new 80x40 one. The comparison uses the
    // old rect, not the surface's own size.
    const bool reuse = record->surface && record->rect.right - record->rect.left >= w &&
                       record->rect.bottom - record->rect.top >= h;
    if (!reuse) {
        ReleaseRecordSurface(record);
        record->surface = SurfaceLikeFrame(frame, w, h);
    }
    if (!record->surface ||
        !surface->Blit(record->surface, 0, 0, r.left, r.top, w, h, BLIT_OPAQUE, 0, 0, 0)) {
        ReleaseRecordSurface(record);
        return -1;
    }
    // The rect is stored only after the copy succeeds; RestoreFrameRect takes both the position
    // and the size from it.
    record->rect = r;
    return 0;
}

// Blits the saved copy back to where it was taken and queues that area for update. The record
// keeps its surface, so the same copy can be restored again.
void RestoreFrameRect(FrameRecord* frame, SavedFrameRect* record) {
    if (!HasFrameSurface(frame) || !record || !record->surface) return;
    const RECT& r = record->rect;
    AddFrameUpdate(frame, {r.left, r.top, r.right, r.bottom});
    record->surface->Blit(frame->frameSurfaceImpl, r.left, r.top, 0, 0, r.right - r.left,
                          r.bottom - r.top, BLIT_OPAQUE, 0, 0, 0);
}

// A null pointer or a null surface is a no-op; otherwise the surface is deleted and the caller's
// pointer is cleared.
void FreeSavedRect(cSurfaceImplementation** surface) {
    if (!surface || !*surface) return;
    (*surface)->Delete();
    *surface = nullptr;
}

// Returns 0 when there is no frame surface, no application or no bank entry for id, or when the
// image cannot be obtained. Otherwise it returns the blit's result.
int32_t DrawImage(FrameRecord* frame, int32_t id, int32_t x, int32_t y, uint32_t placement,
                  uint32_t effect, uintptr_t parameter) {
    if (!HasFrameSurface(frame) || !frame->application) return 0;
    AppRecord* app = frame->application;
    const ImageEntryHeader* entry = FindImageEntry(app, id);
    if (!entry) return 0;
    if (placement & kPlaceByHotSpot) x -= entry->hotSpotX, y -= entry->hotSpotY;
    int32_t originX = 0, originY = 0;
    // Subtracting the frame surface's origin turns frame coordinates into surface coordinates.
    frame->frameSurface->GetOrigin(&originX, &originY);
    x -= originX, y -= originY;
    // The transparent effect selects blit mode 1, and mode 0 otherwise. With the spill bit set,
    // the blit smooths edges and the update area is widened by SpillRect.
    const int32_t mode = (effect & kEffectTransparent) ? 1 : 0;
    const int32_t code = int32_t(effect & kEffectCodeMask);
    const bool spill = effect & kEffectSpill;
    const uint32_t blitFlags = spill ? uint32_t(BLIT_SMOOTH_EDGES) : 0u;
    // In driver mode on a driver surface, the image comes from the driver and no update area is
    // added.
    if ((app->displayMode & APP_MODE_DRIVER) && IsDriverSurface(frame)) {
        cSurfaceImplementation* copy = GetDriverImage(
            app, id, code == kEffectObjectCode ? uint32_t(DRIVER_IMAGE_OWN_SURFACE) : 0u);
        if (!copy) return 0;
        return copy->Blit(frame->frameSurfaceImpl, x, y, 0, 0, copy->width, copy->height, mode,
                          code, parameter, blitFlags);
    }
    // Otherwise the bank image is drawn. Its area is queued for update even when the blit fails.
    OwnedSurface image = BankImageSurface(app, uint32_t(id), false);
    if (!image) return 0;
    const BOOL drawn = image->Blit(frame->frameSurfaceImpl, x, y, 0, 0, image->width, image->height,
                                   mode, code, parameter, blitFlags);
    AddFrameUpdate(
        frame, SpillRect({x, y, Shifted(x, image->width), Shifted(y, image->height)}, spill, 0));
    return drawn;
}

int32_t DrawImageSimple(FrameRecord* frame, int32_t id, int32_t x, int32_t y, uint32_t placement) {
    // Without kPlaceOpaque the image is drawn transparent; no effect code and no parameter are
    // passed.
    const uint32_t effect = (placement & kPlaceOpaque) ? 0 : kEffectTransparent;
    return DrawImage(frame, id, x, y, placement, effect, 0);
}
