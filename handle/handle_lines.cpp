// Lines and flood fills drawn through the handle: a line one pixel wide is
// clipped and walked in software (other widths go through GDI), a flood
// fill runs the scanline seed fill over the implementation's pixels.
#include <windows.h>

#include "core/memory_blocks.h"
#include "core/portable/coordinates.h"
#include "core/portable/file_errors.h"
#include "render/portable/flood_fill.h"
#include "render/portable/software_line.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"

namespace {

// A line wider than a pixel: GDI's, through the implementation's device
// context with the surface's clip rectangle selected into it.
BOOL DrawGdiLine(cSurface& handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                 uint32_t colour) {
    cSurfaceImplementation* impl = handle.impl;
    // When the device context carries the origin itself, GDI applies it, so the handle coordinates
    // go in as they are; otherwise the origin is taken off here to reach implementation
    // coordinates.
    if (!impl->HasDCOrigin()) {
        x1 = quarls::Unshifted(x1, handle.originX), x2 = quarls::Unshifted(x2, handle.originX);
        y1 = quarls::Unshifted(y1, handle.originY), y2 = quarls::Unshifted(y2, handle.originY);
    }
    HDC dc = impl->GetDC();
    // Without a device context nothing is drawn, SURFACE_ERR_FAILED is recorded in lastError and 0
    // comes back.
    if (!dc) {
        handle.lastError = SURFACE_ERR_FAILED;
        return 0;
    }
    // The surface's clip rectangle is intersected into the context; the region returned must go
    // back through RestoreDCClip, which also deletes it.
    HRGN previousClip = handle.SelectClipIntoDC(dc);
    // Only the low 24 bits of colour reach the pen; if CreatePen fails, no pen is selected and
    // LineTo uses whatever pen the context already holds.
    HPEN pen = CreatePen(PS_SOLID, width, colour & 0xFFFFFF);
    HGDIOBJ previousPen = pen ? SelectObject(dc, pen) : nullptr;
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    // The old pen goes back in before the created one is deleted, because GDI does not delete an
    // object that is still selected into a context.
    if (previousPen) SelectObject(dc, previousPen);
    if (pen) DeleteObject(pen);
    cSurface::RestoreDCClip(dc, previousClip);
    impl->ReleaseDC(dc);
    return 1;
}

// Channels of a and b differ by at most t each.
bool WithinTolerance(uint32_t a, uint32_t b, int32_t t) {
    // Only bits 0 to 23 are compared, one byte per channel, and the top byte is ignored. Example:
    // a = 0x102030, b = 0x0F2230, t = 2 gives differences 0, -2 and 1, so the colours match. With
    // a negative t no pair matches, not even equal colours, because 0 > t.
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        if (d > t || -d > t) return false;
    }
    return true;
}

// The capacity of the run stack that ScanlineFill uses; each call allocates sizeof(FloodRun) times
// this many bytes and frees them afterwards.
constexpr int32_t kFloodStackRuns = 10000;

}  // namespace

BOOL cSurface::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                        uint32_t colour) {
    // An implementation that draws lines itself gets every width and colour, with the coordinates
    // passed unchanged.
    if (impl->CanDrawLine()) return impl->DrawLine(x1, y1, x2, y2, width, colour);
    // Every width other than 1, including 0 and negative widths, goes to GDI.
    if (width != 1) return DrawGdiLine(*this, x1, y1, x2, y2, width, colour);

    int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    // The clip rectangle comes back in handle coordinates, so the segment is clipped before the
    // origin is taken off; the far edges are summed in 64 bits so that cx + cw cannot overflow.
    GetClipRect(&cx, &cy, &cw, &ch);
    const quarls::LineClip clip{cx, cy, int64_t(cx) + cw, int64_t(cy) + ch};
    quarls::Segment segment{x1, y1, x2, y2};
    // A line wholly outside is not walked; huge coordinates clip first, so
    // the walk never outlasts the rectangle.
    if (!quarls::ClipSegment(segment, clip)) return 1;
    // Surfaces of 8 bits or fewer get a palette index, looked up once from the colour's low 24
    // bits. Deeper surfaces get colour as given, top byte included.
    const bool indexed = impl->bitsPerPixel <= 8;
    const uint32_t value = indexed ? uint32_t(impl->GetColorIndex(colour & 0xFFFFFF)) : colour;
    // The origin is widened so that the subtraction inside the walk is done in 64 bits.
    const int64_t ox = originX, oy = originY;
    quarls::WalkLine(segment, [&](int64_t x, int64_t y) {
        // Inside the rectangle after clipping, so within 32 bits.
        const int32_t px = int32_t(x - ox), py = int32_t(y - oy);
        if (indexed) impl->SetPixelNative(px, py, value);
        else impl->SetPixelRGB(px, py, value);
    });
    // 1 comes back whether or not any pixel was set, including when the segment clips away
    // entirely.
    return 1;
}

// Fills the region connected to (x, y) whose pixels lie within tolerance of the seed pixel. Each
// out pointer is optional and receives the filled box in handle coordinates, or the seed point
// alone when nothing is filled. The unnamed parameter is not used.
BOOL cSurface::FloodFill(int32_t x, int32_t y, int32_t* outLeft, int32_t* outTop,
                         int32_t* outRight, int32_t* outBottom, uint32_t colour, uint32_t blitFlags,
                         int32_t tolerance, int32_t, int32_t effect, InkParameter effectParam) {
    // The target colour as the surface reads it back.
    uint32_t target = colour & 0xFFFFFF;
    // written is the value stored into pixels and target is the colour those pixels read back as;
    // the two differ only on indexed depths, where written is a palette index.
    uint32_t written = target;
    switch (impl->bitsPerPixel) {
        // On indexed depths the colour becomes an index, and target becomes that index's palette
        // colour, so comparisons match what reading back returns.
        case 8:
        case 4:
        case 1:
            written = uint32_t(impl->GetColorIndex(target));
            target = impl->GetIndexColor(int32_t(written)) & 0xFFFFFF;
            break;
        // 15-bit keeps five bits per channel, so 0x123456 becomes 0x103050. 16-bit keeps six bits
        // of green, so it becomes 0x103450. Other depths keep the low 24 bits.
        case 15: target &= 0xF8F8F8; written = target; break;
        case 16: target &= 0xF8FCF8; written = target; break;
    }
    const bool indexed = impl->bitsPerPixel <= 8;

    // In implementation coordinates from here on.
    const int32_t sx = quarls::Unshifted(x, originX), sy = quarls::Unshifted(y, originY);
    // The box starts as the seed point; report also runs on the early return below, so callers
    // then get the seed point.
    int32_t left = sx, top = sy, right = sx, bottom = sy;
    auto report = [&] {
        if (outLeft) *outLeft = quarls::Shifted(left, originX);
        if (outTop) *outTop = quarls::Shifted(top, originY);
        if (outRight) *outRight = quarls::Shifted(right, originX);
        if (outBottom) *outBottom = quarls::Shifted(bottom, originY);
    };
    uint32_t seed = 0;
    int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    // The implementation's clip is already in implementation coordinates, like sx and sy; its far
    // edges are compared in 64 bits.
    impl->GetClipRect(&cx, &cy, &cw, &ch);
    const bool seedInside = sx >= cx && sy >= cy && int64_t(sx) < int64_t(cx) + cw &&
                            int64_t(sy) < int64_t(cy) + ch;
    // Result 0, with nothing filled, when the seed lies outside the clip, cannot be read, or
    // already has the target colour.
    if (!seedInside || !impl->GetPixelRGB(sx, sy, &seed) || (seed & 0xFFFFFF) == target) {
        report();
        return 0;
    }
    seed &= 0xFFFFFF;

    // With an effect the fill goes into a black copy, blitted through it.
    cSurface temporary;
    cSurfaceImplementation* paint = impl;
    // With a non-black target and an effect parameter, the fill goes into a same-sized temporary
    // that starts black under the same clip, and black later serves as its transparent colour. A
    // black target is drawn directly, since it could not be told apart from that background.
    if (target != 0 && effectParam != 0) {
        // If the temporary cannot be made, 0 comes back and the out pointers are not written.
        if (!temporary.Create(impl->width, impl->height, *this)) return 0;
        paint = temporary.impl;
        paint->SetClipRect(cx, cy, cw, ch);
        paint->FillRectRGB(0, 0, paint->width, paint->height, 0);
    }

    quarls::FloodRun* runs = nullptr;
    // On allocation failure lastError becomes FILE_ERR_NOMEM and the out pointers are left
    // unwritten.
    if (!MemAlloc(uint32_t(sizeof(quarls::FloodRun) * kFloodStackRuns), &runs)) {
        lastError = FILE_ERR_NOMEM;
        return 0;
    }
    quarls::FloodStack stack{runs, kFloodStackRuns};
    const int32_t w = impl->width, h = impl->height;
    // The check reads paint, the surface being written, so pixels already filled during this call
    // fail the inside test.
    auto holdsTarget = [&](int32_t px, int32_t py) {
        uint32_t v = 0;
        if (indexed) return paint->GetPixelNative(px, py, &v) && v == written;
        return paint->GetPixelRGB(px, py, &v) && (v & 0xFFFFFF) == target;
    };
    quarls::ScanlineFill(
        sx, sy, h, stack,
        [&](int32_t px, int32_t py) {
            uint32_t v = 0;
            // A pixel joins the fill when it lies inside the surface bounds (the clip is not
            // tested here), its colour on impl is within tolerance of the seed, and it does not
            // already hold the target on paint.
            return px >= 0 && px < w && py >= 0 && py < h && impl->GetPixelRGB(px, py, &v) &&
                   WithinTolerance(v, seed, tolerance) && !holdsTarget(px, py);
        },
        [&](int32_t px, int32_t py) {
            if (indexed) paint->SetPixelNative(px, py, written);
            else paint->SetPixelRGB(px, py, written);
            // The box grows inclusively around every pixel written.
            if (px < left) left = px;
            if (px > right) right = px;
            if (py < top) top = py;
            if (py > bottom) bottom = py;
        });
    MemFreeBlock(runs);

    if (paint != impl) {
        // Black is made transparent, and the temporary is blitted at the origin, so only filled
        // pixels reach this surface through effect and effectParam.
        paint->SetTransparentColor(0);
        temporary.Blit(*this, originX, originY, 0, 0, w, h, BLIT_TRANSPARENT, effect, effectParam,
                       blitFlags);
    }
    // Right and bottom become exclusive: a single pixel filled at (3, 4) reports 3, 4, 4, 5 before
    // the origin is applied.
    ++right;
    ++bottom;
    report();
    return 1;
}

BOOL cSurface::FloodFillAt(int32_t x, int32_t y, uint32_t colour, uint32_t blitFlags,
                           int32_t tolerance, int32_t ignored, int32_t effect,
                           InkParameter effectParam) {
    // The same fill with no box reported.
    return FloodFill(x, y, nullptr, nullptr, nullptr, nullptr, colour, blitFlags, tolerance,
                     ignored, effect, effectParam);
}
