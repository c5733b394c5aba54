// Shapes painted with fill objects, on any surface: the fill is painted
// into a colour temporary, the shape drawn white on black into a mask
// temporary, the colours ANDed into the mask, and the mask blitted onto the
// target with black transparent and the caller's effect. Black pixels of a
// fill therefore leave the target untouched too.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "core/memory_blocks.h"
#include "core/portable/coordinates.h"
#include "render/fill_objects.h"
#include "render/portable/ink_effects.h"
#include "render/portable/software_line.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"

namespace {

// White marks "draw here" in a mask temporary; black, its transparent colour, marks "leave the
// target alone".
constexpr uint32_t kWhite = 0xFFFFFF;

// The fields are 64-bit so that clip sums such as cx + cw and offsets from extreme 32-bit corners
// cannot overflow.
struct Box {
    int64_t left, top, right, bottom;
};

// The caller's blit arguments for the final transfer.
struct BlitChoice {
    uint32_t flags;
    int32_t effect;
    // These three fields are handed unchanged to the final blit onto the target.
    InkParameter parameter;
};

// Sets a fill's origin for one painting and puts back what it answered.
class FillOrigin {
public:
    // The coordinates are clamped by SaturatedCoordinate before SetFillOrigin is called. Its
    // answer is kept as one 32-bit value, x in the low 16 bits and y in the high 16. The
    // destructor unpacks that value and sets it back.
    FillOrigin(CFillData* fill, int64_t x, int64_t y)
        : fill_(fill),
          previous_(fill->SetFillOrigin(quarls::SaturatedCoordinate(x),
                                        quarls::SaturatedCoordinate(y))) {}
    ~FillOrigin() { fill_->SetFillOrigin(int16_t(previous_ & 0xFFFF), int16_t(previous_ >> 16)); }
    // Copying is deleted so that the old origin is restored exactly once.
    FillOrigin(const FillOrigin&) = delete;
    FillOrigin& operator=(const FillOrigin&) = delete;

private:
    CFillData* fill_;
    uint32_t previous_;
};

// The two temporaries of one shape: colours and mask, DIB sections with
// device contexts at the target's depth (and palette at 8 bits).
class Composer {
public:
    // Any failure here leaves ready_ false: a non-positive size, no DIB-DC prototype at the
    // target's depth, or either Create failing. Callers must check ready() before use.
    Composer(cSurface& target, int32_t w, int32_t h) : target_(target) {
        cSurface* prototype = nullptr;
        if (w <= 0 || h <= 0 ||
            !cSurface::GetSurfacePrototype(&prototype, target.GetDepth(), SURFACE_TYPE_DIB_DC, 0) ||
            !prototype || !colours_.Create(w, h, *prototype) || !mask_.Create(w, h, *prototype))
            return;
        // At 8 bits or fewer, both temporaries take the target's palette so that their colour
        // indices mean the same colours.
        if (target.GetDepth() <= 8) {
            colours_.SetPaletteFrom(target, FALSE);
            mask_.SetPaletteFrom(target, FALSE);
        }
        // Black mask pixels become transparent in the final blit.
        mask_.SetTransparentColor(0);
        ready_ = true;
    }
    bool ready() const { return ready_; }
    cSurface& colours() { return colours_; }
    cSurface& mask() { return mask_; }

    // One pass: the fill painted, the mask cleared and drawn by `shape`
    // through its device context, composed, blitted at (x, y).
    template <class Shape>
    bool Pass(CFillData* fill, Shape&& shape, int64_t x, int64_t y, const BlitChoice& blit) {
        // The order matters. The fill covers the colours temporary, the mask is cleared to black,
        // and the shape is drawn white. The DC is released before any blit. Then the AND keeps
        // fill colours only where the mask is white.
        const int32_t w = mask_.GetWidth(), h = mask_.GetHeight();
        fill->PaintSurface(&colours_, w, h, 1);
        mask_.Fill(0);
        HDC dc = mask_.impl->GetDC();
        // Without a DC, the target is left untouched and the failure is recorded on the target
        // handle.
        if (!dc) {
            target_.lastError = SURFACE_ERR_FAILED;
            return false;
        }
        shape(dc);
        mask_.impl->ReleaseDC(dc);
        colours_.Blit(mask_, 0, 0, 0, 0, w, h, BLIT_OPAQUE, INK_AND, 0, 0);
        // The position is clamped to 32 bits; the caller's flags, effect and parameter apply only
        // to this last transfer.
        mask_.Blit(target_, quarls::SaturatedCoordinate(x), quarls::SaturatedCoordinate(y), 0, 0, w,
                   h, BLIT_TRANSPARENT, blit.effect, blit.parameter, blit.flags);
        return true;
    }

private:
    cSurface& target_;
    cSurface colours_, mask_;
    bool ready_ = false;
};

// GDI's primitives in the mask: white shapes, black or no pen.
class MaskPen {
public:
    // A width above 0 makes a solid pen of that width and colour; otherwise the stock null pen is
    // used. brush chooses a white solid brush or the stock null brush.
    MaskPen(HDC dc, int32_t width, uint32_t penColour, bool brush)
        : dc_(dc), pen_(width > 0 ? CreatePen(PS_SOLID, width, penColour) : nullptr),
          brush_(brush ? CreateSolidBrush(kWhite) : nullptr) {
        oldPen_ = SelectObject(dc, pen_ ? static_cast<HGDIOBJ>(pen_) : GetStockObject(NULL_PEN));
        oldBrush_ =
            SelectObject(dc, brush_ ? static_cast<HGDIOBJ>(brush_) : GetStockObject(NULL_BRUSH));
    }
    ~MaskPen() {
        // The old objects are selected back before deleting, so pen_ and brush_ are no longer in
        // the DC when they are freed.
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        if (pen_) DeleteObject(pen_);
        if (brush_) DeleteObject(brush_);
    }
    MaskPen(const MaskPen&) = delete;
    MaskPen& operator=(const MaskPen&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_, oldBrush_;
};

// The box shrunk so that a pen of width w draws inside it.
RECT Shrunk(const RECT& r, int32_t w) {
    // A width of 0 or less leaves the box unchanged.
    if (w <= 0) return r;
    // The box shrinks by w/2 at the top-left and (w-1)/2 at the bottom-right. For example, w = 5
    // gives +2 and -2, and w = 4 gives +2 and -1.
    return RECT{r.left + w / 2, r.top + w / 2, r.right - (w - 1) / 2, r.bottom - (w - 1) / 2};
}

// The corners are ordered, so either diagonal of the same rectangle gives the same box.
Box Normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The part of the box inside the target's clip rectangle, in handle
// coordinates; false when empty.
bool VisiblePart(cSurface& target, const Box& box, Box* visible) {
    int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    // GetClipRect answers with an origin plus a width and height, and the intersection is done in
    // 64 bits. For example, a box from 10 to 50 against a clip at x 20 with width 100 keeps 20 to
    // 50.
    target.GetClipRect(&cx, &cy, &cw, &ch);
    *visible = Box{std::max<int64_t>(box.left, cx), std::max<int64_t>(box.top, cy),
                   std::min<int64_t>(box.right, int64_t(cx) + cw),
                   std::min<int64_t>(box.bottom, int64_t(cy) + ch)};
    return visible->right > visible->left && visible->bottom > visible->top;
}

enum class Kind { kEllipse, kRectangle };

// Ellipses and rectangles: temporaries of the visible part, the box at
// (offX, offY) in them; the interior pass, then the outline pass.
BOOL DrawBoxShape(cSurface& target, Kind kind, const Box& box, CFillData* fill, int32_t width,
                  CFillData* outline, bool filled, const BlitChoice& blit) {
    Box visible;
    if (!VisiblePart(target, box, &visible)) return 0;
    // offX and offY are 0 or negative. For example, box.left 10 and visible.left 20 give offX =
    // -10, so the whole shape is drawn shifted in the temporary and GDI clips what lies outside
    // it.
    const int64_t offX = box.left - visible.left, offY = box.top - visible.top;
    const RECT inTemp{LONG(offX), LONG(offY), LONG(offX + box.right - box.left),
                      LONG(offY + box.bottom - box.top)};
    // The temporaries cover only the visible part, not the whole box.
    Composer composer(target, int32_t(visible.right - visible.left),
                      int32_t(visible.bottom - visible.top));
    if (!composer.ready()) return 0;
    auto primitive = [&](HDC dc, const RECT& r) {
        if (kind == Kind::kEllipse) Ellipse(dc, r.left, r.top, r.right, r.bottom);
        else Rectangle(dc, r.left, r.top, r.right, r.bottom);
    };
    // A rectangle with no outline needs no mask. With no fill, or filled false, it still reports
    // success without drawing.
    if (kind == Kind::kRectangle && width == 0) {
        // No outline: the fill blitted straight, black transparent.
        if (!filled || !fill) return 1;
        // The fill's origin moves by the clipped amount, so the pattern stays anchored to the
        // box's corner rather than to the visible part.
        FillOrigin origin(fill, -offX, -offY);
        fill->PaintSurface(&composer.colours(), composer.colours().GetWidth(),
                           composer.colours().GetHeight(), 1);
        // Black pixels of the fill are skipped in this direct blit too.
        composer.colours().SetTransparentColor(0);
        composer.colours().Blit(target, quarls::SaturatedCoordinate(visible.left),
                                quarls::SaturatedCoordinate(visible.top), 0, 0,
                                composer.colours().GetWidth(), composer.colours().GetHeight(),
                                BLIT_TRANSPARENT, blit.effect, blit.parameter, blit.flags);
        return 1;
    }
    // Ellipses paint their interior first, rectangles their outline first.
    auto interior = [&] {
        if (!filled || !fill) return true;
        FillOrigin origin(fill, -offX, -offY);
        // The interior of an ellipse uses a pen one pixel narrower than the outline. For an
        // ellipse with width 0, the pen is -1, which gives the null pen and an unshrunk box.
        const int32_t pen = kind == Kind::kEllipse ? width - 1 : width;
        return composer.Pass(
            fill,
            [&](HDC dc) {
                // A black pen with a white brush leaves the outline's band black in the mask, so
                // the fill covers only the inside.
                MaskPen tools(dc, pen, 0, true);
                primitive(dc, Shrunk(inTemp, pen));
            },
            visible.left, visible.top, blit);
    };
    auto border = [&] {
        if (width == 0 || !outline) return true;
        FillOrigin origin(outline, -offX, -offY);
        return composer.Pass(
            outline,
            [&](HDC dc) {
                // A white pen with no brush marks only the outline band.
                MaskPen tools(dc, width, kWhite, false);
                primitive(dc, Shrunk(inTemp, width));
            },
            visible.left, visible.top, blit);
    };
    // The && stops at a failed pass, so the second pass is skipped once the first has failed.
    const bool drawn = kind == Kind::kEllipse ? interior() && border() : border() && interior();
    return drawn ? 1 : 0;
}

// Rectangles on surfaces of display driver 7: the interior and the four
// border bands go through the fills' extended painting, which the driver's
// surfaces carry out themselves. Without an ink effect they paint straight
// onto the target; with one, into a single temporary (the driver's own kind
// when it has one) that is then blitted with the effect.
class DriverRectangle {
public:
    // The band widths are the given width clamped to between 0 and the visible size. For example,
    // width 5 on a part 3 pixels wide gives bw_ = 3.
    DriverRectangle(cSurface& target, const Box& visible, const Box& box, int32_t width)
        : target_(target), v_(visible), offX_(box.left - visible.left),
          offY_(box.top - visible.top), w_(visible.right - visible.left),
          h_(visible.bottom - visible.top), bw_(std::min<int64_t>(std::max(width, 0), w_)),
          bh_(std::min<int64_t>(std::max(width, 0), h_)) {}

    void Draw(CFillData* fill, CFillData* outline, int32_t driverArgument, const BlitChoice& blit) {
        // With no ink code, the fills paint directly on the target. The parameter becomes the
        // coefficient only when the INK_ALPHA_PARAM bit is set.
        if ((uint32_t(blit.effect) & INK_CODE_MASK) == INK_NONE) {
            const uint32_t coefficient =
                (uint32_t(blit.effect) & INK_ALPHA_PARAM) ? uint32_t(blit.parameter)
                                                          : FILL_NO_COEFFICIENT;
            PaintOnto(&target_, fill, outline, driverArgument, coefficient);
            return;
        }
        cSurface temporary;
        // If the temporary cannot be made, the call returns without drawing or reporting an error.
        if (!MakeTemporary(temporary)) return;
        temporary.BeginRender(1, 0);
        PaintInto(&temporary, fill, outline);
        temporary.EndRender();
        // The temporary goes down at the visible corner with driverArgument and the effect;
        // blit.flags is not used on this path.
        temporary.BlitAt(target_, quarls::SaturatedCoordinate(v_.left),
                         quarls::SaturatedCoordinate(v_.top), driverArgument, blit.effect,
                         blit.parameter, 0);
    }

private:
    // The left and right bands, between the top and bottom ones; none when
    // those already meet.
    bool SideBands() const { return bw_ != 0 && h_ > 2 * bh_; }

    static void Paint(CFillData* fill, cSurface* on, int64_t originX, int64_t originY, int64_t x1,
                      int64_t y1, int64_t x2, int64_t y2, int32_t arg1, uint32_t coefficient) {
        // Each painting sets and restores the fill's origin on its own; all four corners are
        // clamped to 32 bits.
        FillOrigin origin(fill, originX, originY);
        fill->PaintRectEx(on, quarls::SaturatedCoordinate(x1), quarls::SaturatedCoordinate(y1),
                          quarls::SaturatedCoordinate(x2), quarls::SaturatedCoordinate(y2), arg1,
                          coefficient, 0);
    }

    // Straight onto the target, in its coordinates.
    void PaintOnto(cSurface* on, CFillData* fill, CFillData* outline, int32_t arg1,
                   uint32_t coefficient) {
        // The bands are the top rows t to t+bh_, the bottom rows b-bh_ to b, and then the sides
        // between them. For example, a visible part 0..100 by 0..40 with width 5 gives the top
        // 0..5, the bottom 35..40, the left 0..5 and the right 95..100, across rows 5..35.
        const int64_t l = v_.left, t = v_.top, r = v_.right, b = v_.bottom;
        if (fill) Paint(fill, on, -l, -t, l, t, r, b, arg1, coefficient);
        // bh_ is 0 when the width was 0 or less, so no outline band is painted.
        if (!outline || bh_ == 0) return;
        Paint(outline, on, -l, -t, l, t, r, t + bh_, arg1, coefficient);
        Paint(outline, on, -l, -(b + bh_), l, b - bh_, r, b, arg1, coefficient);
        if (!SideBands()) return;
        Paint(outline, on, -l, -t, l, t + bh_, l + bw_, b - bh_, arg1, coefficient);
        Paint(outline, on, -(r + bw_), -t, r - bw_, t + bh_, r, b - bh_, arg1, coefficient);
    }

    // Into the temporary, which covers the visible part.
    void PaintInto(cSurface* on, CFillData* fill, CFillData* outline) {
        // These are the same bands as PaintOnto, but in the temporary's own coordinates, from 0 to
        // the visible width and height.
        const int64_t W = w_, H = h_;
        if (fill) Paint(fill, on, -offX_, -offY_, 0, 0, W, H, 0, FILL_NO_COEFFICIENT);
        if (!outline || bh_ == 0) return;
        Paint(outline, on, -offX_, -offY_, 0, 0, W, bh_, 0, FILL_NO_COEFFICIENT);
        Paint(outline, on, -offX_, H - bh_ - offY_, 0, H - bh_, W, H, 0, FILL_NO_COEFFICIENT);
        if (!SideBands()) return;
        Paint(outline, on, -offX_, -offY_, 0, bh_, bw_, H - bh_, 0, FILL_NO_COEFFICIENT);
        Paint(outline, on, W - bw_ - offX_, -offY_, W - bw_, bh_, W, H - bh_, 0,
              FILL_NO_COEFFICIENT);
    }

    // Driver 7's type-5 prototype when it is there with a depth, else a DIB
    // section of the target's depth.
    bool MakeTemporary(cSurface& temporary) {
        cSurface* prototype = nullptr;
        // Only the pointer is checked afterwards; the return value of this first lookup is not
        // used.
        cSurface::GetSurfacePrototype(&prototype, target_.GetDepth(), SURFACE_TYPE_DRIVER_5, 7);
        // The fallback is used when the prototype is missing, invalid, from another driver, or has
        // depth 0.
        if (!prototype || !prototype->IsValid() || prototype->GetDriver() != 7 ||
            prototype->GetDepth() == 0)
            cSurface::GetSurfacePrototype(&prototype, target_.GetDepth(), SURFACE_TYPE_DIB_SECTION,
                                          0);
        // The temporary matches the visible part in size.
        return prototype && temporary.Create(int32_t(w_), int32_t(h_), *prototype) != nullptr;
    }

    cSurface& target_;
    Box v_;
    int64_t offX_, offY_, w_, h_, bw_, bh_;
};

}  // namespace

BOOL cSurface::DrawEllipseWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CFillData* fill,
                               int32_t width, CFillData* outline, uint32_t flags, int32_t,
                               int32_t effect, InkParameter parameter, BOOL filled) {
    return DrawBoxShape(*this, Kind::kEllipse, Normalised(x1, y1, x2, y2), fill, width, outline,
                        filled != 0, BlitChoice{flags, effect, parameter});
}

void cSurface::EllipseWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                           CFillData* outline, uint32_t flags, int32_t ignored, int32_t effect,
                           InkParameter parameter) {
    // An outline-only ellipse: no fill, filled false, and nothing at all when width is 0.
    if (width != 0)
        DrawEllipseWith(x1, y1, x2, y2, nullptr, width, outline, flags, ignored, effect, parameter,
                        0);
}

void cSurface::FillEllipseWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CFillData* fill,
                               uint32_t flags, int32_t ignored, int32_t effect,
                               InkParameter parameter) {
    // A fill-only ellipse: width 0 makes the interior pen -1, which is the null pen.
    if (fill)
        DrawEllipseWith(x1, y1, x2, y2, fill, 0, nullptr, flags, ignored, effect, parameter, 1);
}

BOOL cSurface::DrawRectangleWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CFillData* fill,
                                 int32_t width, CFillData* outline, uint32_t flags,
                                 int32_t driverArgument, int32_t effect, InkParameter parameter,
                                 BOOL filled) {
    // On driver 7, the fill is passed only when filled is set and the outline only when width is
    // nonzero. The call reports 1 once the box is visible, even if Draw gives up.
    if (GetDriver() == 7) {
        const Box box = Normalised(x1, y1, x2, y2);
        Box visible;
        if (!VisiblePart(*this, box, &visible)) return 0;
        DriverRectangle(*this, visible, box, width)
            .Draw(filled ? fill : nullptr, width != 0 ? outline : nullptr, driverArgument,
                  BlitChoice{flags, effect, parameter});
        return 1;
    }
    return DrawBoxShape(*this, Kind::kRectangle, Normalised(x1, y1, x2, y2), fill, width, outline,
                        filled != 0, BlitChoice{flags, effect, parameter});
}

void cSurface::RectangleWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                             CFillData* outline, uint32_t flags, int32_t driverArgument,
                             int32_t effect, InkParameter parameter) {
    // Width 0 draws nothing, since there would be no band to paint.
    if (width != 0)
        DrawRectangleWith(x1, y1, x2, y2, nullptr, width, outline, flags, driverArgument, effect,
                          parameter, 0);
}

void cSurface::FillRectangleWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CFillData* fill,
                                 uint32_t flags, int32_t driverArgument, int32_t effect,
                                 InkParameter parameter) {
    if (fill)
        DrawRectangleWith(x1, y1, x2, y2, fill, 0, nullptr, flags, driverArgument, effect,
                          parameter, 1);
}

BOOL cSurface::DrawPolygonWith(const POINT* points, int32_t count, CFillData* fill, int32_t width,
                               CFillData* outline, uint32_t flags, int32_t, int32_t effect,
                               InkParameter parameter, BOOL filled) {
    // A null array or a count below 1 draws nothing and returns 0.
    if (!points || count < 1) return 0;
    int64_t minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
    for (int32_t i = 1; i < count; ++i) {
        minX = std::min<int64_t>(minX, points[i].x), maxX = std::max<int64_t>(maxX, points[i].x);
        minY = std::min<int64_t>(minY, points[i].y), maxY = std::max<int64_t>(maxY, points[i].y);
    }
    const int64_t w = width < 0 ? 0 : width;
    // The box includes both end pixels and a margin of the pen width on each side. For example, x
    // from 10 to 20 with width 3 gives boxW = 17, and the points move to 3..13.
    const int64_t boxW = maxX - minX + 1 + 2 * w, boxH = maxY - minY + 1 + 2 * w;
    // A box that does not fit in 32 bits is refused before any allocation.
    if (boxW > INT32_MAX || boxH > INT32_MAX) return 0;
    POINT* moved = nullptr;
    // The shifted copy is needed because GDI draws in the mask's coordinates, not the target's.
    if (!MemAlloc(uint32_t(count) * uint32_t(sizeof(POINT)), &moved)) return 0;
    for (int32_t i = 0; i < count; ++i)
        moved[i] = POINT{LONG(points[i].x - minX + w), LONG(points[i].y - minY + w)};
    BOOL drawn = 0;
    {
        Composer composer(*this, int32_t(boxW), int32_t(boxH));
        const BlitChoice blit{flags, effect, parameter};
        if (composer.ready()) {
            bool ok = true;
            // The outline is drawn before the fill here. The fill pass uses a black pen of the
            // full width, so the fill stops inside the stroke.
            if (width != 0 && outline)
                ok = composer.Pass(
                    outline,
                    [&](HDC dc) {
                        MaskPen tools(dc, width, kWhite, false);
                        Polygon(dc, moved, count);
                    },
                    minX - w, minY - w, blit);
            if (ok && filled && fill)
                ok = composer.Pass(
                    fill,
                    [&](HDC dc) {
                        MaskPen tools(dc, width, 0, true);
                        Polygon(dc, moved, count);
                    },
                    minX - w, minY - w, blit);
            drawn = ok ? 1 : 0;
        }
    }
    MemFreeBlock(moved);
    return drawn;
}

void cSurface::PolygonWith(const POINT* points, int32_t count, int32_t width, CFillData* outline,
                           uint32_t flags, int32_t ignored, int32_t effect,
                           InkParameter parameter) {
    if (width != 0)
        DrawPolygonWith(points, count, nullptr, width, outline, flags, ignored, effect, parameter,
                        0);
}

void cSurface::FillPolygonWith(const POINT* points, int32_t count, CFillData* fill, uint32_t flags,
                               int32_t ignored, int32_t effect, InkParameter parameter) {
    if (fill)
        DrawPolygonWith(points, count, fill, 0, nullptr, flags, ignored, effect, parameter, 1);
}

BOOL cSurface::DrawLineWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                            CFillData* fill, uint32_t flags, int32_t, int32_t effect,
                            InkParameter parameter) {
    // A missing fill, an oversized box, or temporaries that cannot be made all still return 1; so
    // does a failed pass.
    if (!fill) return 1;
    const int64_t w = width < 0 ? 0 : width;
    const int64_t minX = std::min(x1, x2), minY = std::min(y1, y2);
    const int64_t boxW = std::max(x1, x2) - minX + 1 + 2 * w;
    const int64_t boxH = std::max(y1, y2) - minY + 1 + 2 * w;
    if (boxW > INT32_MAX || boxH > INT32_MAX) return 1;
    Composer composer(*this, int32_t(boxW), int32_t(boxH));
    if (!composer.ready()) return 1;
    // dx and dy move the line into mask coordinates. For example, x1 100, x2 110 and width 2 give
    // dx = -98, ends at 2 and 12, and boxW = 15.
    const int64_t dx = w - minX, dy = w - minY;
    composer.Pass(
        fill,
        [&](HDC dc) {
            // Width 1 uses the software line, writing white pixels directly; the DC is obtained
            // but not drawn on.
            if (width == 1) {
                // The software line, white, in the mask's own coordinates.
                cSurface& mask = composer.mask();
                quarls::WalkLine(quarls::Segment{x1 + dx, y1 + dy, x2 + dx, y2 + dy},
                                 [&](int64_t x, int64_t y) {
                                     mask.impl->SetPixelRGB(int32_t(x), int32_t(y), kWhite);
                                 });
                return;
            }
            // Widths of 0 or less select the null pen here.
            MaskPen tools(dc, width, kWhite, false);
            MoveToEx(dc, LONG(x1 + dx), LONG(y1 + dy), nullptr);
            LineTo(dc, LONG(x2 + dx), LONG(y2 + dy));
        },
        minX - w, minY - w, BlitChoice{flags, effect, parameter});
    return 1;
}
