// Transfers of the GDI surfaces. Onto a context-only destination (a window,
// the screen) pixels move with BitBlt and StretchBlt: a plain copy, the
// mode, effect and flags do not apply. Between surfaces with pixels the
// generic software transfers run, ink effects included.
//
// Contexts with a window origin take logical coordinates: the origin of a
// destination is added to the destination position, and the source's own
// origin to the source position.
#include "gdi/gdi_surfaces.h"
#include "render/work_surface.h"

namespace quarls {

void AddDestinationOrigin(cSurfaceImplementation* dest, int32_t* x, int32_t* y) {
    if (!dest->HasDCOrigin()) return;
    const uint32_t origin = dest->GetDCOrigin();
    *x += int16_t(origin & 0xFFFF);
    *y += int16_t(origin >> 16);
}

}  // namespace quarls

namespace {

// Copies (or stretches, when the sizes differ) from one surface's context to
// a context-only destination. The source position already includes the
// source's origin. 0 when a context is missing.
BOOL GdiCopy(cSurfaceImplementation* source, cSurfaceImplementation* dest, int32_t dx, int32_t dy,
             int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    HDC from = source->GetDC();
    HDC to = dest->GetDC();
    BOOL done = 0;
    if (from && to) {
        quarls::AddDestinationOrigin(dest, &dx, &dy);
        done = (dw == sw && dh == sh) ? BitBlt(to, dx, dy, dw, dh, from, sx, sy, SRCCOPY)
                                      : StretchBlt(to, dx, dy, dw, dh, from, sx, sy, sw, sh, SRCCOPY);
    }
    if (to) dest->ReleaseDC(to);
    if (from) source->ReleaseDC(from);
    return done ? 1 : 0;
}

// The receiving half of a transfer from a device context into a surface's
// own context; no origins are added.
BOOL GdiReceive(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                HDC source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool stretch) {
    if (!source) return 0;
    HDC to = dest->GetDC();
    if (!to) return 0;
    const BOOL done = stretch ? StretchBlt(to, dx, dy, dw, dh, source, sx, sy, sw, sh, SRCCOPY)
                              : BitBlt(to, dx, dy, dw, dh, source, sx, sy, SRCCOPY);
    dest->ReleaseDC(to);
    return done ? 1 : 0;
}

}  // namespace

// ---- DIB sections ----

BOOL cDIBSectionSurface::BlitFromDC(int32_t dx, int32_t dy, HDC source, int32_t sx, int32_t sy,
                                    int32_t w, int32_t h, int32_t, int32_t, InkParameter) {
    return GdiReceive(this, dx, dy, w, h, source, sx, sy, w, h, false);
}

BOOL cDIBSectionSurface::Blit(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx,
                              int32_t sy, int32_t w, int32_t h, int32_t mode, int32_t effect,
                              InkParameter effectParam, uint32_t blitFlags) {
    if (dest && dest->IsDCOnly())
        return GdiCopy(this, dest, dx, dy, w, h, sx + dcOriginX, sy + dcOriginY, w, h);
    return cSurfaceImplementation::Blit(dest, dx, dy, sx, sy, w, h, mode, effect, effectParam,
                                        blitFlags);
}

BOOL cDIBSectionSurface::StretchFromDC(int32_t dx, int32_t dy, int32_t dw, int32_t dh, HDC source,
                                       int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t,
                                       int32_t, InkParameter) {
    return GdiReceive(this, dx, dy, dw, dh, source, sx, sy, sw, sh, true);
}

BOOL cDIBSectionSurface::Stretch(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t dw,
                                 int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                 int32_t mode, int32_t effect, InkParameter effectParam,
                                 uint32_t stretchFlags) {
    if (!dest || !dest->IsDCOnly())
        return cSurfaceImplementation::Stretch(dest, dx, dy, dw, dh, sx, sy, sw, sh, mode, effect,
                                               effectParam, stretchFlags);
    if (dw < sw && dh < sh) {
        // GDI's shrinking drops pixels; the software stretch (with its
        // smoothing, when asked for) makes the small picture first.
        quarls::OwnedSurface small = quarls::WorkSurface(this, dw, dh);
        if (!small) return 0;
        cSurfaceImplementation::Stretch(small.get(), 0, 0, dw, dh, sx, sy, sw, sh, mode, effect,
                                        effectParam, stretchFlags);
        return small->Blit(dest, dx, dy, 0, 0, dw, dh, BLIT_OPAQUE, 0, 0, 0);
    }
    return GdiCopy(this, dest, dx, dy, dw, dh, sx + dcOriginX, sy + dcOriginY, sw, sh);
}

// ---- device contexts ----

BOOL cDCSurface::BlitFromDC(int32_t dx, int32_t dy, HDC source, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, int32_t, int32_t, InkParameter) {
    return GdiReceive(this, dx, dy, w, h, source, sx, sy, w, h, false);
}

BOOL cDCSurface::Blit(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                      int32_t w, int32_t h, int32_t mode, int32_t effect, InkParameter effectParam,
                      uint32_t) {
    if (!dest || !dc) return 0;
    if (!dest->IsDCOnly())
        return dest->BlitFromDC(dx, dy, dc, sx, sy, w, h, mode, effect, effectParam);
    return GdiCopy(this, dest, dx, dy, w, h, sx + dcOriginX, sy + dcOriginY, w, h);
}

BOOL cDCSurface::StretchFromDC(int32_t dx, int32_t dy, int32_t dw, int32_t dh, HDC source,
                               int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t, int32_t,
                               InkParameter) {
    return GdiReceive(this, dx, dy, dw, dh, source, sx, sy, sw, sh, true);
}

BOOL cDCSurface::Stretch(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t dw,
                         int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t mode,
                         int32_t effect, InkParameter effectParam, uint32_t) {
    if (!dest || !dc) return 0;
    if (!dest->IsDCOnly())
        return dest->StretchFromDC(dx, dy, dw, dh, dc, sx, sy, sw, sh, mode, effect, effectParam);
    return GdiCopy(this, dest, dx, dy, dw, dh, sx + dcOriginX, sy + dcOriginY, sw, sh);
}
