// CFillDir: the two-colour linear gradient. Display driver surfaces draw it
// themselves from the four corner colours; every other surface gets solid
// bands painted with GDI on its device context.
#include "render/fill_objects.h"

#include <algorithm>

#include "render/portable/fill_colors.h"
#include "render/portable/fill_gradient.h"
#include "core/portable/coordinates.h"
#include "core/scalar_delete.h"
#include "surface/surface.h"
#include "core/vtable_exports.h"

CFillDir::CFillDir(uint32_t rgb1, uint32_t rgb2, BOOL isVertical, int32_t x, int32_t y)
    : originX(x),
      originY(y),
      color1(quarls::StoredFillColor(rgb1)),
      color2(quarls::StoredFillColor(rgb2)),
      vertical(isVertical) {}

CFillDir::CFillDir(const CFillDir& other)
    : CFillData(other),
      originX(other.originX),
      originY(other.originY),
      color1(other.color1),
      color2(other.color2),
      vertical(other.vertical) {}

CFillDir::~CFillDir() {}

CFillData* CFillDir::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

// Only PaintSurface reads the stored origin; PaintRect's bands start at the rectangle's own edges.
// The packed result follows the header's layout, so x = 3, y = 2 gives 0x00020003.
uint32_t CFillDir::SetFillOrigin(int32_t x, int32_t y) {
    originX = x;
    originY = y;
    return quarls::PackFillOrigin(x, y);
}

// A vertical gradient puts color1 on both top corners and color2 on both bottom ones. A horizontal
// one puts color1 on the left corners and color2 on the right. The order is the top-left,
// top-right, bottom-right, bottom-left order that the driver fill reads.
void CFillDir::Corners(uint32_t out[4]) const {
    out[0] = color1;
    out[1] = vertical ? color1 : color2;
    out[2] = color2;
    out[3] = vertical ? color2 : color1;
}

namespace {

// Surfaces with these three driver codes take the four corner colours and draw the gradient
// themselves; any other driver goes to the GDI band path.
bool IsDriverSurface(cSurface* handle) {
    const int32_t driver = handle->GetDriver();
    return driver == SURFACE_DRIVER_D3D9 || driver == SURFACE_DRIVER_D3D8 ||
           driver == SURFACE_DRIVER_D3D11;
}

// Paints the bands across [across1, across2) of the other dimension with
// solid brushes on the handle's device context; 0 without one.
BOOL PaintBands(cSurface* handle, const std::vector<quarls::GradientBand>& bands, bool vertical,
                int32_t across1, int32_t across2) {
    HDC dc = handle->GetDC();
    // Without a device context nothing is painted and the caller sees 0.
    if (!dc) return 0;
    // GDI gets only coordinates inside the surface: far-away edges would
    // overflow its own arithmetic, and a mirrored rectangle, which GDI would
    // paint, stays empty.
    int32_t ox = 0, oy = 0;
    handle->GetOrigin(&ox, &oy);
    // Along is the gradient's axis (y when vertical) and across is the other one. Both are clipped
    // to the surface's origin and extent: a vertical band from -20 to 30, on a surface at origin 0
    // with height 100, paints rows 0 to 30.
    const int32_t alongLow = vertical ? oy : ox, acrossLow = vertical ? ox : oy;
    const int32_t alongHigh =
        quarls::EdgeOf(alongLow, vertical ? handle->GetHeight() : handle->GetWidth());
    across1 = std::max(across1, acrossLow);
    across2 = std::min(across2, quarls::EdgeOf(acrossLow, vertical ? handle->GetWidth()
                                                                    : handle->GetHeight()));
    for (const quarls::GradientBand& band : bands) {
        const int32_t from = std::max(band.from, alongLow), to = std::min(band.to, alongHigh);
        // An across range left empty by clipping, such as a rectangle wholly off the surface,
        // skips every band, but the call still returns 1.
        if (to <= from || across2 <= across1) continue;
        RECT r = vertical ? RECT{across1, from, across2, to} : RECT{from, across1, to, across2};
        // Each band gets its own brush, deleted right after use, so no GDI object outlives the
        // loop. A band whose brush cannot be made stays unpainted, and the result is still 1.
        HBRUSH brush = CreateSolidBrush(band.rgb);
        if (!brush) continue;
        ::FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    handle->ReleaseDC(dc);
    return 1;
}

}  // namespace

BOOL CFillDir::PaintRect(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         BOOL keepFromBlack) {
    if (!handle) return 0;
    if (IsDriverSurface(handle)) {
        uint32_t corners[4];
        Corners(corners);
        // The driver fill takes a start and a size per axis, so the inclusive-exclusive edge pairs
        // are converted first.
        const quarls::Span xs = quarls::SpanBetween(x1, x2), ys = quarls::SpanBetween(y1, y2);
        return handle->FillRectExShort(xs.start, ys.start, xs.size, ys.size, corners, 0);
    }
    const quarls::Gradient gradient(color1, color2);
    // Here the bands follow the rectangle's own edges on the gradient axis, not the pattern
    // origin.
    const auto bands = vertical ? gradient.RectBands(y1, y2, keepFromBlack != 0)
                                : gradient.RectBands(x1, x2, keepFromBlack != 0);
    // The across range is the rectangle's extent on the other axis.
    return PaintBands(handle, bands, vertical != 0, vertical ? x1 : y1, vertical ? x2 : y2);
}

// The band grid follows the pattern origin, so that neighbouring surfaces
// painted with the same origin continue one another.
BOOL CFillDir::PaintSurface(cSurface* handle, int32_t w, int32_t h, BOOL keepFromBlack) {
    if (!handle) return 0;
    // FILL_WHOLE_EXTENT is resolved before either path, so the driver fill and the bands both get
    // the real size.
    WholeExtent(handle, &w, &h);
    if (IsDriverSurface(handle)) {
        uint32_t corners[4];
        Corners(corners);
        return handle->FillRectExShort(0, 0, w, h, corners, 0);
    }
    const quarls::Gradient gradient(color1, color2);
    const auto bands = vertical ? gradient.SurfaceBands(h, originY, keepFromBlack != 0)
                                : gradient.SurfaceBands(w, originX, keepFromBlack != 0);
    // The across range covers the whole resolved width or height, starting at 0.
    return PaintBands(handle, bands, vertical != 0, 0, vertical ? w : h);
}

BOOL CFillDir::PaintRectEx(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t arg1, uint32_t coefficient, BOOL keepFromBlack) {
    if (!handle) return 0;
    // Only D3D11 surfaces receive arg1 and the coefficient. D3D9, D3D8 and GDI surfaces fall back
    // to PaintRect, which paints without them.
    if (handle->GetDriver() == SURFACE_DRIVER_D3D11) {
        uint32_t corners[4];
        Corners(corners);
        const quarls::Span xs = quarls::SpanBetween(x1, x2), ys = quarls::SpanBetween(y1, y2);
        return handle->FillRectEx(xs.start, ys.start, xs.size, ys.size, corners, 0, arg1,
                                  coefficient);
    }
    return PaintRect(handle, x1, y1, x2, y2, keepFromBlack);
}

BOOL CFillDir::PaintSurfaceEx(cSurface* handle, int32_t w, int32_t h, int32_t arg1,
                              uint32_t coefficient, BOOL keepFromBlack) {
    if (!handle) return 0;
    // Resolved before the driver check, so the PaintSurface fallback also receives the real size.
    WholeExtent(handle, &w, &h);
    if (handle->GetDriver() == SURFACE_DRIVER_D3D11) {
        uint32_t corners[4];
        Corners(corners);
        return handle->FillRectEx(0, 0, w, h, corners, 0, arg1, coefficient);
    }
    return PaintSurface(handle, w, h, keepFromBlack);
}

QUARLS_EXPORT_VTABLE(quarls_vtable_CFillDir, _ZTV8CFillDir);
