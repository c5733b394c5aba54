// Shapes in plain colours through the handle: ellipses and polygons drawn
// by GDI through the implementation's device context (so only surfaces that
// have one), rectangles as filled bands, which work on every surface.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/memory_blocks.h"
#include "core/portable/coordinates.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"

namespace {

// The implementation's device context with the surface's clip selected in
// and the shape's pen and brush: a solid pen of the outline width and
// colour (the null pen for none), a solid brush of the fill colour (the
// null brush for none). Everything is restored and released when it goes.
class ShapeContext {
public:
    ShapeContext(cSurface& handle, bool withPen, int32_t width, uint32_t penColour, bool withBrush,
                 uint32_t brushColour)
        : handle_(handle), dc_(handle.impl->GetDC()) {
        if (!dc_) {
            handle.lastError = SURFACE_ERR_FAILED;
            return;
        }
        clip_ = handle.SelectClipIntoDC(dc_);
        pen_ = withPen ? CreatePen(PS_SOLID, width, penColour & 0xFFFFFF) : nullptr;
        brush_ = withBrush ? CreateSolidBrush(brushColour & 0xFFFFFF) : nullptr;
        oldPen_ = SelectObject(dc_, pen_ ? static_cast<HGDIOBJ>(pen_) : GetStockObject(NULL_PEN));
        oldBrush_ =
            SelectObject(dc_, brush_ ? static_cast<HGDIOBJ>(brush_) : GetStockObject(NULL_BRUSH));
    }
    ~ShapeContext() {
        if (!dc_) return;
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        if (pen_) DeleteObject(pen_);
        if (brush_) DeleteObject(brush_);
        cSurface::RestoreDCClip(dc_, clip_);
        handle_.impl->ReleaseDC(dc_);
    }
    ShapeContext(const ShapeContext&) = delete;
    ShapeContext& operator=(const ShapeContext&) = delete;

    HDC dc() const { return dc_; }

private:
    cSurface& handle_;
    HDC dc_;
    HRGN clip_ = nullptr;
    HPEN pen_ = nullptr;
    HBRUSH brush_ = nullptr;
    HGDIOBJ oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
};

// Coordinates as the device context takes them: handle coordinates minus
// the origin unless the implementation keeps the origin in its context.
POINT ContextPoint(cSurface& handle, int32_t x, int32_t y) {
    if (handle.impl->HasDCOrigin()) return POINT{x, y};
    return POINT{quarls::Unshifted(x, handle.originX), quarls::Unshifted(y, handle.originY)};
}

}  // namespace

BOOL cSurface::DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fillColour,
                           int32_t width, uint32_t outlineColour, BOOL fill) {
    const POINT a = ContextPoint(*this, x1, y1), b = ContextPoint(*this, x2, y2);
    int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    int32_t right = std::max(a.x, b.x), bottom = std::max(a.y, b.y);
    // A filled ellipse without width has no pen; with a pen the box shrinks
    // so that the outline lies inside it.
    const bool withPen = !(fill && width == 0) && width != 0;
    ShapeContext context(*this, withPen, width, outlineColour, fill != 0, fillColour);
    if (!context.dc()) return 0;
    if (withPen) {
        left += width / 2;
        top += width / 2;
        right -= (width - 1) / 2;
        bottom -= (width - 1) / 2;
    }
    Ellipse(context.dc(), left, top, right, bottom);
    return 1;
}

void cSurface::EllipseOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                              uint32_t colour) {
    if (width != 0) DrawEllipse(x1, y1, x2, y2, 0, width, colour, 0);
}

BOOL cSurface::DrawPolygon(const POINT* points, int32_t count, uint32_t fillColour, int32_t width,
                           uint32_t outlineColour, BOOL fill) {
    if (!points || count < 1) return 0;
    // A copy moved by the origin.
    POINT* moved = nullptr;
    if (!MemAlloc(uint32_t(count) * uint32_t(sizeof(POINT)), &moved)) return 0;
    for (int32_t i = 0; i < count; ++i) moved[i] = ContextPoint(*this, points[i].x, points[i].y);
    BOOL drawn = 0;
    {
        const bool withPen = !(fill && width == 0) && width != 0;
        ShapeContext context(*this, withPen, width, outlineColour, fill != 0, fillColour);
        if (context.dc()) {
            Polygon(context.dc(), moved, count);
            drawn = 1;
        }
    }
    MemFreeBlock(moved);
    return drawn;
}

void cSurface::PolygonOutline(const POINT* points, int32_t count, int32_t width, uint32_t colour) {
    if (width != 0) DrawPolygon(points, count, 0, width, colour, 0);
}

BOOL cSurface::DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fillColour,
                             int32_t width, uint32_t borderColour, BOOL fill) {
    // In implementation coordinates; right and bottom are exclusive. Sums
    // are 64-bit and saturate, so far-off boxes clip instead of wrapping.
    const int64_t left = quarls::Unshifted(std::min(x1, x2), originX);
    const int64_t top = quarls::Unshifted(std::min(y1, y2), originY);
    const int64_t right = quarls::Unshifted(std::max(x1, x2), originX);
    const int64_t bottom = quarls::Unshifted(std::max(y1, y2), originY);
    const int64_t w = width;
    auto band = [&](int64_t x, int64_t y, int64_t bw, int64_t bh, uint32_t colour) {
        impl->FillRectRGB(quarls::SaturatedCoordinate(x), quarls::SaturatedCoordinate(y),
                          quarls::SaturatedCoordinate(bw), quarls::SaturatedCoordinate(bh), colour);
    };
    if (fill) band(left + w, top + w, right - left - 2 * w, bottom - top - 2 * w, fillColour);
    if (w == 0) return 1;
    band(left, top, right - left, w, borderColour);
    band(left, top, w, bottom - top, borderColour);
    band(left, bottom - w, right - left, w, borderColour);
    band(right - w, top, w, bottom - top, borderColour);
    return 1;
}

void cSurface::RectangleOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                                uint32_t colour) {
    if (width != 0) DrawRectangle(x1, y1, x2, y2, 0, width, colour, 0);
}
