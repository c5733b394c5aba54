// Drawing straight onto a frame's surface, recorded in its update list.
#include "frame_drawing/frame_drawing.h"

#include <algorithm>
#include <climits>

#include "frame/app_record.h"
#include "frame/application.h"
#include "sprites/redraw.h"
#include "surface/surface.h"

namespace {

// A bit in the caller's format. MeasuringFormat keeps only the kMeasureKeptFormat bits, so neither
// this bit nor kMeasureWithPrefixes reaches DrawText.
constexpr uint32_t kMeasureOnly = 0x8000;
constexpr uint32_t kMeasureWithPrefixes = 0x4000;
// Alignment bits a measuring call keeps: centre, right, vertical centre,
// single line.
constexpr uint32_t kMeasureKeptFormat = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
// In DrawFrameRect, this raster operation with a one-pixel pen selects DrawFocusRect instead of
// Rectangle.
constexpr int32_t kXorPen = R2_XORPEN;

cSurface* SurfaceOf(FrameRecord* frame) { return frame ? frame->frameSurface : nullptr; }

// The depth comes from the masked bits of the frame's display mode, and the application maps the
// RGB value to an index for that depth.
uint16_t ColourIndex(FrameRecord* frame, uint32_t rgb) {
    const int32_t depth = frame->displayMode & APP_MODE_DEPTH_MASK;
    return uint16_t(GetColorIndexForDepth(frame->application, depth, rgb));
}

// The field holds width minus one, so a stored 0 is a one-pixel pen.
int32_t PenWidth(const FrameRecord* frame) { return frame->penWidthMinusOne + 1; }

bool OnDriverScreen(cSurface* surface) { return surface->GetType() == SURFACE_TYPE_DRIVER_SCREEN; }

// The frame surface's context for the duration of one drawing.
class SurfaceContext {
public:
    // GetDC may return null. The destructor releases only a context it actually got, so callers
    // must check dc(). Copying is disabled so that the context is released only once.
    explicit SurfaceContext(cSurface* surface) : surface_(surface), dc_(surface->GetDC()) {}
    ~SurfaceContext() {
        if (dc_) surface_->ReleaseDC(dc_);
    }
    SurfaceContext(const SurfaceContext&) = delete;
    SurfaceContext& operator=(const SurfaceContext&) = delete;
    HDC dc() const { return dc_; }

private:
    cSurface* surface_;
    HDC dc_;
};

// The measuring format: the kept alignment, word break, tab expansion,
// no prefixes unless asked for, and calculation only.
uint32_t MeasuringFormat(uint32_t format) {
    // Example: DT_CENTER | kMeasureOnly gives DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS |
    // DT_CALCRECT | DT_NOPREFIX.
    uint32_t measuring = (format & kMeasureKeptFormat) | DT_WORDBREAK | DT_EXPANDTABS | DT_CALCRECT;
    if (!(format & kMeasureWithPrefixes)) measuring |= DT_NOPREFIX;
    return measuring;
}

// The handle's DrawText in the text's own form, without effect, with tabs
// every 8 characters.
int32_t DrawTextOn(cSurface* surface, const char* text, RECT* rect, uint32_t format, uint32_t rgb,
                   HFONT font) {
    return surface->DrawTextA(text, -1, rect, format, rgb, font, 1, 0, 0, 0, 0, 0, 8);
}
int32_t DrawTextOn(cSurface* surface, const wchar_t* text, RECT* rect, uint32_t format,
                   uint32_t rgb, HFONT font) {
    return surface->DrawTextW(text, -1, rect, format, rgb, font, 1, 0, 0, 0, 0, 0, 8);
}

template <class Char>
int32_t DrawFrameTextIn(FrameRecord* frame, HFONT font, RECT* rect, const Char* text,
                        uint32_t rgb, uint32_t format) {
    cSurface* surface = SurfaceOf(frame);
    if (!surface || !rect || !text) return 0;
    // DT_CALCRECT sets both the bottom and the right edge. The right edge is restored, so the
    // caller gets back only the height, and nothing is added to the update list.
    if (format & kMeasureOnly) {
        const LONG right = rect->right;
        const int32_t result = DrawTextOn(surface, text, rect, MeasuringFormat(format), rgb, font);
        rect->right = right;
        return result;
    }
    // The rectangle is recorded as given, before DrawText runs.
    AddUpdateRect(frame, rect);
    return DrawTextOn(surface, text, rect, format, rgb, font);
}

}  // namespace

void SetFrameBackColor(FrameRecord* frame, uint32_t rgb) {
    if (!frame) return;
    frame->backgroundColor = rgb;
    // The index is taken at the display depth that is current at this call.
    frame->backgroundColorIndex = ColourIndex(frame, rgb);
}

void SetFramePen(FrameRecord* frame, uint32_t rgb, int32_t style, int32_t width) {
    if (!frame) return;
    frame->penColor = rgb;
    frame->penColorIndex = ColourIndex(frame, rgb);
    // A width of zero or less is stored as one pixel, while CreatePen still receives the width
    // unchanged.
    frame->penWidthMinusOne = width > 0 ? width - 1 : 0;
    // A pen that cannot be made leaves the old one in place.
    HPEN pen = CreatePen(style, width, rgb);
    if (!pen) return;
    // The frame owns its pen. The old pen is deleted only after the new one exists.
    if (frame->pen) DeleteObject(frame->pen);
    frame->pen = pen;
}

void SetFrameBackMode(FrameRecord* frame, int32_t mode) {
    if (frame) frame->backgroundMode = mode;
}

int32_t DrawFrameText(FrameRecord* frame, HFONT font, RECT* rect, const char* text, uint32_t rgb,
                      uint32_t format) {
    return DrawFrameTextIn(frame, font, rect, text, rgb, format);
}

int32_t DrawFrameTextW(FrameRecord* frame, HFONT font, RECT* rect, const wchar_t* text,
                       uint32_t rgb, uint32_t format) {
    return DrawFrameTextIn(frame, font, rect, text, rgb, format);
}

void FillFrameRectBrush(FrameRecord* frame, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, HBRUSH brush) {
    cSurface* surface = SurfaceOf(frame);
    if (!surface) return;
    AddUpdateRectCoords(frame, left, top, right, bottom);
    SurfaceContext context(surface);
    if (!context.dc()) return;
    const RECT area = {left, top, right, bottom};
    FillRect(context.dc(), &area, brush);
}

void SetFrameClip(FrameRecord* frame, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The right and bottom edges are turned into a size: (10,20,50,60) clips at 10,20 with size
    // 40×40.
    if (cSurface* surface = SurfaceOf(frame)) surface->SetClipRect(left, top, right - left, bottom - top);
}

void FillFrameRect(FrameRecord* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   uint32_t colour) {
    cSurface* surface = SurfaceOf(frame);
    if (!surface) return;
    // The corners are inclusive. For x1=2, x2=5 the fill is 4 pixels wide, and the update
    // rectangle ends at the exclusive 6.
    surface->FillRectRGB(x1, y1, x2 - x1 + 1, y2 - y1 + 1, colour);
    AddUpdateRectCoords(frame, x1, y1, x2 + 1, y2 + 1);
}

BOOL DrawFrameRect(FrameRecord* frame, const RECT* rect) {
    cSurface* surface = SurfaceOf(frame);
    if (!surface || !rect) return 0;
    const int32_t width = PenWidth(frame);
    // On the driver screen no update rectangle is added.
    if (OnDriverScreen(surface)) {
        // The driver draws on its own; it is presented whole.
        surface->RectangleOutline(rect->left, rect->top, rect->right, rect->bottom, width,
                                  frame->penColor);
        return 1;
    }
    // The whole rectangle is recorded first; the edge strips below are recorded as well.
    AddUpdateRect(frame, rect);
    BOOL drawn = 0;
    {
        SurfaceContext context(surface);
        if (HDC dc = context.dc()) {
            // Any raster operation other than XOR, or any wider pen, draws through Rectangle with
            // the null brush, which leaves the interior untouched.
            if (frame->rasterOperation != kXorPen || frame->penWidthMinusOne != 0) {
                HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
                HGDIOBJ oldPen = frame->pen ? SelectObject(dc, frame->pen) : nullptr;
                drawn = Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
                if (oldPen) SelectObject(dc, oldPen);
                SelectObject(dc, oldBrush);
            } else {
                drawn = DrawFocusRect(dc, rect);
            }
        }
    }
    // The edges, as strips of the pen's width.
    const RECT& r = *rect;
    // Example: rect (10,10,50,30) with width 3 records the top strip 10..50 × 10..13, the right
    // strip 47..50 × 10..30, the bottom strip 10..50 × 27..30 and the left strip 10..13 × 10..30.
    AddUpdateRectCoords(frame, r.left, r.top, r.right, r.top + width);
    AddUpdateRectCoords(frame, r.right - width, r.top, r.right, r.bottom);
    AddUpdateRectCoords(frame, r.left, r.bottom - width, r.right, r.bottom);
    AddUpdateRectCoords(frame, r.left, r.top, r.left + width, r.bottom);
    return drawn ? 1 : 0;
}

BOOL DrawFrameRectShort(FrameRecord* frame, const int16_t* corners) {
    if (!corners) return 0;
    // Inclusive corners become an exclusive RECT: (0,0,9,9) becomes right and bottom 10.
    const RECT rect = {corners[0], corners[1], corners[2] + 1, corners[3] + 1};
    return DrawFrameRect(frame, &rect);
}

void DrawFramePolyline(FrameRecord* frame, const POINT* points, int32_t segments) {
    cSurface* surface = SurfaceOf(frame);
    // segments + 1 points are read, so the array must hold at least that many.
    if (!surface || !points || segments < 1) return;
    const int32_t width = PenWidth(frame);
    if (OnDriverScreen(surface)) {
        for (int32_t i = 0; i < segments; ++i)
            surface->DrawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width,
                              frame->penColor);
        return;
    }
    SurfaceContext context(surface);
    HDC dc = context.dc();
    if (!dc) return;
    HGDIOBJ oldPen = frame->pen ? SelectObject(dc, frame->pen) : nullptr;
    const int oldMode = SetBkMode(dc, frame->backgroundMode);
    const int oldRop = SetROP2(dc, frame->rasterOperation);
    const COLORREF oldBack = SetBkColor(dc, frame->backgroundColor);

    // The bounds accumulate in 64 bits so that adding the pen width cannot overflow before the
    // clamp.
    int64_t left = 32767, top = 32767, right = -32767, bottom = -32767;
    for (int32_t i = 0; i <= segments; ++i) {
        left = std::min<int64_t>(left, points[i].x);
        top = std::min<int64_t>(top, points[i].y);
        right = std::max<int64_t>(right, points[i].x);
        bottom = std::max<int64_t>(bottom, points[i].y);
    }
    // A pen of width w reaches about w / 2 beyond the points on every side;
    // update rectangles exclude their right and bottom edges.
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    // Example: points (10,10) and (20,15) with width 4 give left 8, top 8, right 24, bottom 19.
    AddUpdateRectCoords(frame, clamp(left - width / 2), clamp(top - width / 2),
                        clamp(right + width), clamp(bottom + width));
    Polyline(dc, points, segments + 1);

    // The context's state is restored in reverse order before SurfaceContext releases it.
    SetBkColor(dc, oldBack);
    SetROP2(dc, oldRop);
    SetBkMode(dc, oldMode);
    if (oldPen) SelectObject(dc, oldPen);
}

BOOL MoveFrameRect(FrameRecord* frame, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w,
                   int32_t h) {
    cSurface* surface = SurfaceOf(frame);
    // The result is 0 without a surface; otherwise it is the surface's MoveRect result. Nothing is
    // added to the update list.
    return surface ? surface->MoveRect(sx, sy, dx, dy, w, h) : 0;
}

HDC GetFrameSurfaceDC(FrameRecord* frame) {
    cSurface* surface = SurfaceOf(frame);
    // Each context obtained here must be returned through ReleaseFrameSurfaceDC on the same frame.
    return surface ? surface->GetDC() : nullptr;
}

void ReleaseFrameSurfaceDC(FrameRecord* frame, HDC dc) {
    if (cSurface* surface = SurfaceOf(frame); surface && dc) surface->ReleaseDC(dc);
}

int32_t CopyFrameToScreen(FrameRecord* frame) {
    cSurface* surface = SurfaceOf(frame);
    if (!surface) return 0;
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    {
        // The target wraps the screen context and is scoped so that it is destroyed before
        // ReleaseDC.
        cSurface target;
        if (target.CreateOnDC(screen)) {
            POINT corner = {0, 0};
            // The window's client origin is converted to screen coordinates, where the whole
            // surface is blitted opaque.
            ClientToScreen(frame->window, &corner);
            surface->Blit(target, corner.x, corner.y, 0, 0, surface->GetWidth(),
                          surface->GetHeight(), BLIT_OPAQUE, 0, 0, 0);
        }
    }
    // The result is ReleaseDC's, even when CreateOnDC failed and nothing was copied.
    return ReleaseDC(nullptr, screen);
}
