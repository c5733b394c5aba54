// Generic scaling and rotation of cSurfaceImplementation: the nearest-pixel
// and smoothing stretch, rotation by any angle and by quarter turns, and the
// geometry of a turned box. The pixel loops live in render/portable; this
// file chooses the path, locks, makes work surfaces and carries the alpha
// channel along.
#include "surface/surface_impl.h"

#include <algorithm>

#include "effects/effect.h"
#include "surface/pixel_routines.h"
#include "render/portable/ink_normalise.h"
#include "render/portable/resample_weights.h"
#include "render/portable/rotate.h"
#include "render/portable/stretch_nearest.h"
#include "surface/factories.h"
#include "surface/surface.h"
#include "render/transfer_support.h"

using quarls::BlockOf;
using quarls::EdgeRect;
using quarls::AlphaBlockOf;
using quarls::EffectExColour;
using quarls::LockedPair;
using quarls::OwnedSurface;
using quarls::WorkSurface;
using quarls::WorkSurface24;
using quarls::PixelBlock;

namespace {

// Whether dest has (or now gets) an alpha plane.
bool EnsureAlpha(cSurfaceImplementation* dest) { return dest->HasAlpha() || dest->CreateAlpha(); }

// The lines of one resampler pass inside one surface: line l starts at the
// origin moved l steps across and runs along rows (dx = 1) or columns
// (dy = 1). Lines hold 24-bit pixels, three bytes apart along a row.
struct LineWalk {
    int32_t x, y;
    int32_t dx, dy;  // the step along a line: (1, 0) or (0, 1)

    LineWalk(int32_t originX, int32_t originY, bool columns)
        : x(originX), y(originY), dx(columns ? 0 : 1), dy(columns ? 1 : 0) {}
    // The start of line l: the step across is the other unit step.
    int32_t X(int32_t l) const { return x + l * dy; }
    int32_t Y(int32_t l) const { return y + l * dx; }
    // The bounding box of one line of n pixels.
    int32_t Width(int32_t n) const { return dx ? n : 1; }
    int32_t Height(int32_t n) const { return dy ? n : 1; }
    // Bytes from one pixel of a line to the next in a 24-bit surface.
    intptr_t ByteStep(const cSurfaceImplementation* s) const { return dx ? 3 : s->pitch; }
    // True when `lines` lines of n pixels fit inside the surface.
    bool Fits(const cSurfaceImplementation* s, int32_t n, int32_t lines) const {
        return x >= 0 && y >= 0 && int64_t(x) + Width(n) + int64_t(lines - 1) * dy <= s->width &&
               int64_t(y) + Height(n) + int64_t(lines - 1) * dx <= s->height;
    }
};

// The 24-bit pixels of line l of a walk over `from`: in place when `from` is
// a 24-bit surface, otherwise converted into the one-line work surface.
// Null when the conversion fails.
const uint8_t* FetchLine(cSurfaceImplementation* from, cSurfaceImplementation* work,
                         const LineWalk& walk, int32_t l, int32_t n, intptr_t* step) {
    const int32_t x = walk.X(l), y = walk.Y(l);
    if (!work) {
        *step = walk.ByteStep(from);
        return BlockOf(from)->PixelAt(x, y);
    }
    if (!from->Blit(work, 0, 0, x, y, walk.Width(n), walk.Height(n), BLIT_OPAQUE, 0, 0, 0))
        return nullptr;
    *step = walk.ByteStep(work);
    return work->firstRow;
}

// Where line l of a walk over `to` is written: in place, or into the one-line
// work surface that StoreLine then converts into `to`.
uint8_t* LineTarget(cSurfaceImplementation* to, cSurfaceImplementation* work,
                    const LineWalk& walk, int32_t l, intptr_t* step) {
    cSurfaceImplementation* target = work ? work : to;
    *step = walk.ByteStep(target);
    return work ? work->firstRow : BlockOf(to)->PixelAt(walk.X(l), walk.Y(l));
}

bool StoreLine(cSurfaceImplementation* to, cSurfaceImplementation* work, const LineWalk& walk,
               int32_t l, int32_t n) {
    return !work || work->Blit(to, walk.X(l), walk.Y(l), 0, 0, walk.Width(n), walk.Height(n),
                               BLIT_OPAQUE, 0, 0, 0);
}

// One pass of the resampler over `lines` rows (or columns): line l of the
// source starts at (sx, sy + l) and runs right (or at (sx + l, sy) running
// down), inCount pixels, scaled to outTotal pixels, of which outCount from
// outFirst on are drawn; line l of dest starts at (0, l) (or (l, 0)).
// Sources and destinations other than 24 bits go through a one-line 24-bit
// work surface. False when the arguments leave either surface, or a table
// or work surface cannot be made.
struct OutputWindow {
    int32_t total, first, count;
};
bool ResamplePass(cSurfaceImplementation* src, int32_t sx, int32_t sy, int32_t inCount,
                  cSurfaceImplementation* dest, OutputWindow output, int32_t lines, bool columns,
                  bool keyed, uint32_t keyColour) {
    const int32_t outCount = output.count;
    if (!dest || inCount < 1 || outCount < 1 || lines < 1) return false;
    const LineWalk in(sx, sy, columns), out(0, 0, columns);
    if (!in.Fits(src, inCount, lines) || !out.Fits(dest, outCount, lines)) return false;

    quarls::ResampleWeights table;
    if (!quarls::BuildResampleWeights(outCount, inCount, double(output.total) / double(inCount),
                                      &table, output.first))
        return false;
    OwnedSurface inLine, outLine;
    if (src->bitsPerPixel != 24 && !(inLine = WorkSurface24(in.Width(inCount), in.Height(inCount))))
        return false;
    if (dest->bitsPerPixel != 24 &&
        !(outLine = WorkSurface24(out.Width(outCount), out.Height(outCount))))
        return false;
    LockedPair locked(src, dest);
    if (!locked.Ok()) return false;

    const bool alphaKeyed = keyed && src->HasAlpha();
    for (int32_t l = 0; l < lines; ++l) {
        quarls::ResampleLine line{};
        line.source = FetchLine(src, inLine.get(), in, l, inCount, &line.sourceStep);
        if (!line.source) return false;
        if (alphaKeyed) {
            line.alpha = src->alphaFirstRow + intptr_t(in.Y(l)) * src->alphaPitch + in.X(l);
            line.alphaStep = in.dx ? 1 : src->alphaPitch;
        }
        line.dest = LineTarget(dest, outLine.get(), out, l, &line.destStep);
        quarls::ResampleLine24(line, table, keyed, keyColour);
        if (!StoreLine(dest, outLine.get(), out, l, outCount)) return false;
    }
    return true;
}

// The source rectangle resampled to dw x dh, of which the part at (ox, oy),
// cw x ch, is drawn at (0, 0) of dest: work surfaces and weight tables are
// only as large as that part. False when a pass or its work surface fails.
struct ScaledWindow {
    int32_t ox, oy, cw, ch;
};
bool ResampleInto(cSurfaceImplementation* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                  cSurfaceImplementation* dest, int32_t dw, int32_t dh, ScaledWindow win,
                  bool keyed, uint32_t keyColour) {
    if (!dest) return false;
    const OutputWindow across{dw, win.ox, win.cw}, down{dh, win.oy, win.ch};
    if (sw == dw && sh == dh)
        return src->Blit(dest, 0, 0, sx + win.ox, sy + win.oy, win.cw, win.ch, BLIT_OPAQUE, 0, 0,
                         0) != 0;
    if (sw == dw) return ResamplePass(src, sx + win.ox, sy, sh, dest, down, win.cw, true, keyed, keyColour);
    if (sh == dh) return ResamplePass(src, sx, sy + win.oy, sw, dest, across, win.ch, false, keyed, keyColour);
    if (sw < 1 || sh < 1 || win.cw < 1 || win.ch < 1) return false;
    OwnedSurface mid = WorkSurface(src, win.cw, sh);
    if (!mid) return false;
    return ResamplePass(src, sx, sy, sw, mid.get(), across, sh, false, keyed, keyColour) &&
           ResamplePass(mid.get(), 0, 0, sh, dest, down, win.cw, true, keyed, keyColour);
}

}  // namespace

BOOL cSurfaceImplementation::Stretch(cSurfaceImplementation* dest, int32_t dx, int32_t dy,
                                     int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                     int32_t sh, int32_t mode, int32_t effect,
                                     InkParameter effectParam, uint32_t stretchFlags) {
    const uint32_t blitFlags = (stretchFlags & STRETCH_WITH_ALPHA) ? uint32_t(BLIT_WITH_ALPHA) : 0u;
    if (dw == sw && dh == sh)
        return Blit(dest, dx, dy, sx, sy, sw, sh, mode, effect, effectParam, blitFlags);
    if (uint32_t(mode) >= 2 || (uint32_t(effect) & INK_CODE_MASK) >= INK_EFFECT_COUNT || !dest ||
        dest->IsDCOnly())
        return 0;
    // The source rectangle must lie inside the source; it is not clipped.
    if (sx < 0 || sy < 0 || sw < 1 || sh < 1 || int64_t(sx) + sw > width || int64_t(sy) + sh > height)
        return 0;
    // The destination rectangle is clipped, in 64 bits so no sum can wrap.
    const int64_t left = std::max<int64_t>(dx, dest->clipLeft);
    const int64_t top = std::max<int64_t>(dy, dest->clipTop);
    const int64_t right = std::min<int64_t>(int64_t(dx) + dw, dest->clipRight);
    const int64_t bottom = std::min<int64_t>(int64_t(dy) + dh, dest->clipBottom);
    if (right - left < 1 || bottom - top < 1) return 0;
    if (dest->AcceptsStretch())
        return dest->ReceiveStretch(this, dx, dy, dw, dh, sx, sy, sw, sh, mode, effect, effectParam,
                                    stretchFlags);

    const quarls::InkChoice ink =
        quarls::NormaliseInk(uint32_t(effect), effectParam, EffectExColour(uint32_t(effect), effectParam));
    if (ink.drawNothing) return 1;
    if (IsIndirect())
        return quarls::WithPlainSource(
            this, sx, sy, sw, sh, [&](cSurfaceImplementation* plain, int32_t px, int32_t py) {
                return plain->Stretch(dest, dx, dy, dw, dh, px, py, sw, sh, mode, effect,
                                      effectParam, stretchFlags) != 0;
            });
    const bool resample = (stretchFlags & (STRETCH_RESAMPLE | STRETCH_RESAMPLE_KEYED)) != 0;

    if (resample || (bitsPerPixel == dest->bitsPerPixel && mode == BLIT_OPAQUE && ink.code == INK_NONE)) {
        if (resample) {
            // The visible part smoothed into a work surface, then blitted
            // with the effect; the alpha plane is smoothed as a grey image.
            // The offsets lie below dw and dh: they fit 32 bits.
            const ScaledWindow win{int32_t(left - dx), int32_t(top - dy), int32_t(right - left),
                                   int32_t(bottom - top)};
            OwnedSurface temp = WorkSurface(this, win.cw, win.ch);
            if (!temp) return 0;
            {
                LockedPair locked(this, dest);
                if (!locked.Ok()) return 0;
                const bool keyed = HasAlpha() || (stretchFlags & STRETCH_RESAMPLE_KEYED);
                if (!ResampleInto(this, sx, sy, sw, sh, temp.get(), dw, dh, win, keyed,
                                  transparentColor))
                    return 0;
            }
            if (HasAlpha() && (mode == BLIT_TRANSPARENT || (stretchFlags & STRETCH_WITH_ALPHA)) &&
                temp->CreateAlpha()) {
                OwnedSurface from(quarls::NewAlphaView(this)), to(quarls::NewAlphaView(temp.get()));
                if (!from || !to) return 0;
                from->Stretch(to.get(), -win.ox, -win.oy, dw, dh, sx, sy, sw, sh, BLIT_OPAQUE, 0, 0,
                              STRETCH_RESAMPLE);
            }
            return temp->Blit(dest, int32_t(left), int32_t(top), 0, 0, win.cw, win.ch, mode,
                              ink.code, ink.parameter, blitFlags);
        }
        const EdgeRect window{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
        {
            LockedPair locked(this, dest);
            if (!locked.Ok()) return 0;
            if (!quarls::StretchNearest(BlockOf(dest), dx, dy, dw, dh, BlockOf(this), sx, sy, sw, sh, window))
                return 0;
        }
        if ((stretchFlags & STRETCH_WITH_ALPHA) && HasAlpha() && EnsureAlpha(dest)) {
            // The alpha plane has no clip rectangle of its own: it is written
            // wherever the destination rectangle lies inside the surface.
            PixelBlock to = AlphaBlockOf(dest), from = AlphaBlockOf(this);
            const EdgeRect whole{std::max(dx, 0), std::max(dy, 0),
                                 int32_t(std::min<int64_t>(int64_t(dx) + dw, dest->width)),
                                 int32_t(std::min<int64_t>(int64_t(dy) + dh, dest->height))};
            if (!quarls::StretchNearest(&to, dx, dy, dw, dh, &from, sx, sy, sw, sh, whole)) return 0;
        }
        return 1;
    }

    // Work-surface path: the visible part is scaled into a surface of the
    // source's depth, then blitted with the mode and effect.
    const int32_t cw = int32_t(right - left), ch = int32_t(bottom - top);
    OwnedSurface temp = WorkSurface(this, cw, ch);
    if (!temp) return 0;
    temp->FillRectRGB(0, 0, cw, ch, transparentColor);
    const uint32_t carry =
        (mode == BLIT_TRANSPARENT || (stretchFlags & STRETCH_WITH_ALPHA)) ? uint32_t(STRETCH_WITH_ALPHA) : 0u;
    if (!Stretch(temp.get(), int32_t(dx - left), int32_t(dy - top), dw, dh, sx, sy, sw, sh, BLIT_OPAQUE, 0, 0,
                 carry))
        return 0;
    return temp->Blit(dest, int32_t(left), int32_t(top), 0, 0, cw, ch, mode, ink.code, ink.parameter,
                      blitFlags);
}

BOOL cSurfaceImplementation::RotateAngle(cSurfaceImplementation* dest, float degrees, int32_t quality,
                                         uint32_t fillColor, int32_t fillFlag) {
    if (degrees == 0.0f || degrees == 180.0f) {
        const BOOL r = Blit(dest, 0, 0, 0, 0, width, height, BLIT_OPAQUE, 0, 0, BLIT_WITH_ALPHA);
        if (r && degrees == 180.0f) {
            dest->ReverseX(0, 0, width, height);
            dest->ReverseY(0, 0, width, height);
        }
        return r;
    }
    if (!dest || dest->IsDCOnly() || dest->bitsPerPixel != bitsPerPixel) return 0;
    if (IsIndirect())
        return quarls::WithPlainSource(this, 0, 0, width, height,
                                       [&](cSurfaceImplementation* plain, int32_t, int32_t) {
                                           return plain->RotateAngle(dest, degrees, quality,
                                                                     fillColor, fillFlag) != 0;
                                       });
    {
        LockedPair locked(this, dest);
        if (!locked.Ok()) return 0;
        const quarls::Turn turn = quarls::TurnOfAngle(degrees);
        const uint32_t fill = bitsPerPixel == 8 ? uint32_t(GetColorIndex(fillColor))
                                                : quarls::FillValueOf(BlockOf(this), fillColor);
        if (quality == 0)
            quarls::RotateNearest(BlockOf(dest), BlockOf(this), turn, fill);
        else
            quarls::RotateBilinear(BlockOf(dest), BlockOf(this), turn, fillColor, fill,
                                   fillFlag != 0 && !HasAlpha());
    }
    // The alpha plane turns like a grey image; uncovered parts become
    // transparent.
    if (HasAlpha() && EnsureAlpha(dest)) {
        OwnedSurface from(quarls::NewAlphaView(this)), to(quarls::NewAlphaView(dest));
        if (from && to) from->RotateAngle(to.get(), degrees, quality, 0, 0);
    }
    return 1;
}

BOOL cSurfaceImplementation::Rotate90(cSurfaceImplementation* dest, int32_t direction) {
    if (!dest || dest->IsDCOnly() || dest->bitsPerPixel != bitsPerPixel) return 0;
    // A destination too small for the turned source is refused.
    if (dest->width < height || dest->height < width) return 0;
    if (IsIndirect())
        return quarls::WithPlainSource(this, 0, 0, width, height,
                                       [&](cSurfaceImplementation* plain, int32_t, int32_t) {
                                           return plain->Rotate90(dest, direction) != 0;
                                       });
    {
        LockedPair locked(this, dest);
        if (!locked.Ok()) return 0;
        quarls::RotateQuarter(BlockOf(dest), BlockOf(this), direction != 0);
    }
    if (HasAlpha() && EnsureAlpha(dest)) {
        PixelBlock to = AlphaBlockOf(dest), from = AlphaBlockOf(this);
        quarls::RotateQuarter(&to, &from, direction != 0);
    }
    return 1;
}

void cSurfaceImplementation::Resample(int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                      cSurfaceImplementation* dest, int32_t dw, int32_t dh, BOOL keyed,
                                      uint32_t keyColor) {
    ResampleInto(this, sx, sy, sw, sh, dest, dw, dh, ScaledWindow{0, 0, dw, dh}, keyed != 0,
                 keyColor);
}

void cSurfaceImplementation::ResampleRows(int32_t sx, int32_t sy, int32_t sw, int32_t,
                                          cSurfaceImplementation* dest, int32_t dw, int32_t rowCount,
                                          BOOL keyed, uint32_t keyColor) {
    ResamplePass(this, sx, sy, sw, dest, OutputWindow{dw, 0, dw}, rowCount, false, keyed != 0,
                 keyColor);
}

void cSurfaceImplementation::ResampleColumns(int32_t sx, int32_t sy, int32_t, int32_t sh,
                                             cSurfaceImplementation* dest, int32_t columnCount,
                                             int32_t dh, BOOL keyed, uint32_t keyColor) {
    ResamplePass(this, sx, sy, sh, dest, OutputWindow{dh, 0, dh}, columnCount, true, keyed != 0,
                 keyColor);
}

RotationBox* cSurfaceImplementation::RotatedBounds(RotationBox* box, POINT* hotSpot, POINT* actionPoint,
                                                   float degrees) {
    if (!box) return box;
    int32_t hot[2] = {hotSpot ? int32_t(hotSpot->x) : 0, hotSpot ? int32_t(hotSpot->y) : 0};
    int32_t action[2] = {actionPoint ? int32_t(actionPoint->x) : 0, actionPoint ? int32_t(actionPoint->y) : 0};
    quarls::TurnBox(&box->width, &box->height, hotSpot ? hot : nullptr, actionPoint ? action : nullptr, degrees);
    if (hotSpot) {
        hotSpot->x = hot[0];
        hotSpot->y = hot[1];
    }
    if (actionPoint) {
        actionPoint->x = action[0];
        actionPoint->y = action[1];
    }
    return box;
}
