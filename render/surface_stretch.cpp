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

// Lines of a pass converted together: the resampler works on 24-bit
// pixels, so other depths go through a 24-bit work surface holding a band
// of whole lines, converted with one blit per band each way. Bands stay
// small enough for the heap to reuse their blocks: fresh large blocks cost
// a page fault per page on every call.
constexpr int64_t kBandBytes = 64 << 10;

// Lines per band: as many as fit kBandBytes for the longer of the two line
// lengths, at least one.
int32_t BandLines(int32_t inCount, int32_t outCount, int32_t lines) {
    const int64_t lineBytes = 3 * int64_t(inCount > outCount ? inCount : outCount);
    const int64_t fit = kBandBytes / (lineBytes > 0 ? lineBytes : 1);
    return int32_t(fit < 1 ? 1 : fit < lines ? fit : lines);
}

// One pass of the resampler over `lines` rows (or columns): line l of the
// source starts at (sx, sy + l) and runs right (or at (sx + l, sy) running
// down), inCount pixels, scaled to outTotal pixels, of which outCount from
// outFirst on are drawn; line l of dest starts at (0, l) (or (l, 0)).
// False when the arguments leave either surface, or a table or work surface
// cannot be made.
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
    const int32_t band = BandLines(inCount, outCount, lines);
    // The band's extent across the lines: rows stack downwards, columns
    // sideways.
    auto across = [&](int32_t n, int32_t k) { return columns ? k : n; };
    auto along = [&](int32_t n, int32_t k) { return columns ? n : k; };
    OwnedSurface inBand, outBand;
    if (src->bitsPerPixel != 24 &&
        !(inBand = WorkSurface24(across(inCount, band), along(inCount, band))))
        return false;
    if (dest->bitsPerPixel != 24 &&
        !(outBand = WorkSurface24(across(outCount, band), along(outCount, band))))
        return false;
    LockedPair locked(src, dest);
    if (!locked.Ok()) return false;

    const bool alphaKeyed = keyed && src->HasAlpha();
    for (int32_t l0 = 0; l0 < lines; l0 += band) {
        const int32_t k = lines - l0 < band ? lines - l0 : band;
        // The band's lines, in place or converted into the work surface.
        cSurfaceImplementation* from = src;
        LineWalk fromWalk(in.X(l0), in.Y(l0), columns);
        if (inBand) {
            if (!src->Blit(inBand.get(), 0, 0, in.X(l0), in.Y(l0), across(inCount, k),
                           along(inCount, k), BLIT_OPAQUE, 0, 0, 0))
                return false;
            from = inBand.get();
            fromWalk = LineWalk(0, 0, columns);
        }
        cSurfaceImplementation* to = outBand ? outBand.get() : dest;
        const LineWalk toWalk(outBand ? 0 : out.X(l0), outBand ? 0 : out.Y(l0), columns);
        const PixelBlock* fromBlock = BlockOf(from);
        const PixelBlock* toBlock = BlockOf(to);
        if (columns && !keyed) {
            // Down columns without keys: whole rows of the band at once.
            quarls::ResampleRows24(fromBlock->PixelAt(fromWalk.X(0), fromWalk.Y(0)), from->pitch,
                                   toBlock->PixelAt(toWalk.X(0), toWalk.Y(0)), to->pitch, 3 * k,
                                   table);
        } else {
            for (int32_t i = 0; i < k; ++i) {
                quarls::ResampleLine line{};
                line.source = fromBlock->PixelAt(fromWalk.X(i), fromWalk.Y(i));
                line.sourceStep = fromWalk.ByteStep(from);
                if (alphaKeyed) {
                    const int32_t l = l0 + i;
                    line.alpha = src->alphaFirstRow + intptr_t(in.Y(l)) * src->alphaPitch + in.X(l);
                    line.alphaStep = in.dx ? 1 : src->alphaPitch;
                }
                line.dest = toBlock->PixelAt(toWalk.X(i), toWalk.Y(i));
                line.destStep = toWalk.ByteStep(to);
                quarls::ResampleLine24(line, table, keyed, keyColour);
            }
        }
        if (outBand && !outBand->Blit(dest, out.X(l0), out.Y(l0), 0, 0, across(outCount, k),
                                      along(outCount, k), BLIT_OPAQUE, 0, 0, 0))
            return false;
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
