// cDCSurface: a device context seen as a surface. It has no size, depth or
// addressable pixels; pixel reads, fills, text and palette operations report
// failure, and transfers go through GDI.
#include <new>

#include "gdi/gdi_surfaces.h"
#include "surface/factories.h"

namespace quarls {

// With a caller's context the surface only wraps it. With null it takes the screen's context, owns
// it and leaves ownerWindow null, so it is later released to the screen.
cSurfaceImplementation* NewDCSurface(HDC dc) {
    auto* made = new (std::nothrow) cDCSurface();
    if (!made) return nullptr;
    if (dc) {
        made->dc = dc;  // stays the caller's
        return made;
    }
    made->dc = ::GetDC(nullptr);
    made->ownsDC = 1;
    // ownsDC is already set here, but Delete's destructor also tests dc, so a failed GetDC
    // releases nothing.
    if (!made->dc) {
        made->Delete();
        return nullptr;
    }
    return made;
}

// wholeWindow takes the context of the whole window, frame included, instead of the client area.
// Either context is owned and released to the same window.
cSurfaceImplementation* NewWindowDCSurface(HWND window, BOOL wholeWindow) {
    HDC dc = wholeWindow ? ::GetWindowDC(window) : ::GetDC(window);
    if (!dc) return nullptr;
    auto* made = new (std::nothrow) cDCSurface();
    // No surface exists to hold the context, so it goes back to the window here.
    if (!made) {
        ::ReleaseDC(window, dc);
        return nullptr;
    }
    made->dc = dc;
    made->ownerWindow = window;
    made->ownsDC = 1;
    return made;
}

}  // namespace quarls

cDCSurface::~cDCSurface() {
    if (ownsDC && dc) ::ReleaseDC(ownerWindow, dc);
}

// After this the destructor releases nothing, since ownsDC is cleared.
void cDCSurface::AttachDC(HDC context) {
    if (ownsDC && dc) ::ReleaseDC(ownerWindow, dc);
    dc = context;
    ownerWindow = nullptr;
    ownsDC = 0;
}

// A context-only surface has no pixel format to copy, so it makes no compatible surfaces.
cSurfaceImplementation* cDCSurface::CreateCompatible(int32_t, int32_t) { return nullptr; }
BOOL cDCSurface::InitPrototype(int32_t) { return 1; }
int32_t cDCSurface::GetKind() { return SURFACE_KIND_DC; }

// The stored origin is added to the source position by the transfers. The context's window origin
// is also moved, so its drawing takes the same logical coordinates.
void cDCSurface::SetDCOrigin(int32_t x, int32_t y) {
    dcOriginX = x;
    dcOriginY = y;
    if (dc) SetWindowOrgEx(dc, x, y, nullptr);
}

// For example, (-5, 10) packs to 0x000AFFFB. AddDestinationOrigin sign-extends each half back.
uint32_t cDCSurface::GetDCOrigin() { return quarls::PackDCOrigin(dcOriginX, dcOriginY); }
BOOL cDCSurface::HasDCOrigin() { return 1; }
BOOL cDCSurface::IsDCOnly() { return 1; }
HDC cDCSurface::GetDC() { return dc; }
// Each GetDC hands out the one context held for the surface's life, so there is nothing to release
// per call.
void cDCSurface::ReleaseDC(HDC) {}

// With no context, an error, an empty region or a degenerate box, a 32767-square box from (0, 0)
// is reported instead. Callers therefore always get a positive size.
void cDCSurface::GetClipRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    RECT box{};
    const int kind = dc ? GetClipBox(dc, &box) : ERROR;
    if (kind == ERROR || kind == NULLREGION || box.right <= box.left || box.bottom <= box.top)
        box = RECT{0, 0, 32767, 32767};
    if (x) *x = box.left;
    if (y) *y = box.top;
    if (w) *w = box.right - box.left;
    if (h) *h = box.bottom - box.top;
}

// IntersectClipRect can only narrow the clip region, and ResetClipRect does nothing, so nothing
// here widens the clip again.
void cDCSurface::SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (dc) IntersectClipRect(dc, x, y, x + w, y + h);
}

void cDCSurface::ResetClipRect() {}

// The native value goes to SetPixel as a COLORREF, exactly like an RGB one.
void cDCSurface::SetPixelNative(int32_t x, int32_t y, uint32_t value) {
    if (dc) SetPixel(dc, x, y, value);
}

void cDCSurface::SetPixelRGB(int32_t x, int32_t y, uint32_t rgb) {
    if (dc) SetPixel(dc, x, y, rgb);
}

// The context's pixels are not read back, so every read reports failure.
BOOL cDCSurface::GetPixelNative(int32_t, int32_t, uint32_t*) { return 0; }
BOOL cDCSurface::GetPixelRGB(int32_t, int32_t, uint32_t*) { return 0; }
BOOL cDCSurface::BlitRaster(cSurfaceImplementation*, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t, int32_t, RasterCallback, uintptr_t) {
    return 0;
}
BOOL cDCSurface::ReverseX(int32_t, int32_t, int32_t, int32_t) { return 0; }
BOOL cDCSurface::ReverseY(int32_t, int32_t, int32_t, int32_t) { return 0; }
BOOL cDCSurface::FillRectNative(int32_t, int32_t, int32_t, int32_t, uint32_t) { return 0; }
BOOL cDCSurface::FillRectRGB(int32_t, int32_t, int32_t, int32_t, uint32_t) { return 0; }
BOOL cDCSurface::TextOutW(const wchar_t*, int32_t, int32_t, int32_t, uint32_t, RECT*, uint32_t,
                          HFONT, int32_t, int32_t, InkParameter, uint32_t) {
    return 0;
}
BOOL cDCSurface::TextOutA(const char*, int32_t, int32_t, int32_t, uint32_t, RECT*, uint32_t, HFONT,
                          int32_t, int32_t, InkParameter, uint32_t) {
    return 0;
}
BOOL cDCSurface::DrawTextW(const wchar_t*, int32_t, RECT*, uint32_t, uint32_t, HFONT, int32_t,
                           int32_t, InkParameter, uint32_t, int32_t, int32_t, int32_t) {
    return 0;
}
BOOL cDCSurface::DrawTextA(const char*, int32_t, RECT*, uint32_t, uint32_t, HFONT, int32_t, int32_t,
                           InkParameter, uint32_t, int32_t, int32_t, int32_t) {
    return 0;
}
BOOL cDCSurface::ReplaceColor(uint32_t, uint32_t) { return 0; }
BOOL cDCSurface::SetPaletteFromLogPalette(const LOGPALETTE*, BOOL) { return 0; }
int32_t cDCSurface::GetLogPalette(LOGPALETTE*) { return 0; }
int32_t cDCSurface::Reserved112(int32_t, int32_t, int32_t, int32_t) { return 0; }
