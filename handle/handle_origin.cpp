// The handle's device context, drawing origin and clip rectangle.
#include "core/portable/coordinates.h"
#include "surface/surface.h"

using quarls::Shifted;
using quarls::Unshifted;

HDC cSurface::GetDC() { return impl->GetDC(); }
void cSurface::ReleaseDC(HDC dc) { impl->ReleaseDC(dc); }

void cSurface::GetOrigin(int32_t* x, int32_t* y) {
    if (x) *x = originX;
    if (y) *y = originY;
}

void cSurface::GetOrigin(POINT* point) {
    if (!point) return;
    point->x = originX;
    point->y = originY;
}

// A surface whose device context carries the origin hears of it first.
void cSurface::SetOrigin(int32_t x, int32_t y) {
    if (impl->HasDCOrigin()) impl->SetDCOrigin(x, y);
    originX = x;
    originY = y;
}

void cSurface::SetOrigin(POINT point) { SetOrigin(point.x, point.y); }

// The result is the device context's answer; surfaces without one give 0.
BOOL cSurface::OffsetOrigin(int32_t dx, int32_t dy) {
    originX = Shifted(originX, dx);
    originY = Shifted(originY, dy);
    if (!impl->HasDCOrigin()) return 0;
    impl->SetDCOrigin(originX, originY);
    return 1;
}

BOOL cSurface::OffsetOrigin(POINT delta) { return OffsetOrigin(delta.x, delta.y); }

void cSurface::GetClipRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    int32_t cx = 0, cy = 0;
    impl->GetClipRect(&cx, &cy, w, h);
    if (x) *x = Shifted(cx, originX);
    if (y) *y = Shifted(cy, originY);
}

void cSurface::SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    impl->SetClipRect(Unshifted(x, originX), Unshifted(y, originY), w, h);
}

void cSurface::ResetClipRect() { impl->ResetClipRect(); }

HRGN cSurface::SelectClipIntoDC(HDC dc) {
    if (!dc) return nullptr;
    HRGN previous = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 1 when the context has a clip region of its own.
    if (previous && GetClipRgn(dc, previous) != 1) {
        DeleteObject(previous);
        previous = nullptr;
    }
    int32_t x = 0, y = 0, w = 0, h = 0;
    GetClipRect(&x, &y, &w, &h);
    IntersectClipRect(dc, x, y, quarls::EdgeOf(x, w), quarls::EdgeOf(y, h));
    return previous;
}

int32_t cSurface::RestoreDCClip(HDC dc, HRGN previous) {
    const int32_t result = dc ? SelectClipRgn(dc, previous) : 0;
    if (previous) DeleteObject(previous);
    return result;
}
