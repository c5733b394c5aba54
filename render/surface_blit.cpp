// Generic Blit of cSurfaceImplementation and its cross-depth path. Every
// drawing path ends here: the rectangle is clipped, a rendering destination
// may take the request over, the effect is normalised once, and one routine
// of the source's pixel routine table does the pixel work.
#include <cstdint>

#include "render/portable/ink_normalise.h"
#include "render/portable/raster_ops.h"
#include "render/transfer_support.h"

using quarls::BlockOf;
using quarls::TransferRect;

namespace {

bool Overlaps(const TransferRect& r) {
    return r.dx < r.sx + r.w && r.sx < r.dx + r.w && r.dy < r.sy + r.h && r.sy < r.dy + r.h;
}

// Runs the copy routine of the mode and effect on locked surfaces.
bool RunCopyRoutine(cSurfaceImplementation* source, cSurfaceImplementation* dest,
                    const TransferRect& r, int32_t mode, const quarls::InkChoice& ink) {
    const PixelRoutines* routines = source->pixelRoutines;
    quarls::PixelBlock* d = BlockOf(dest);
    const quarls::PixelBlock* s = BlockOf(source);
    if (mode == BLIT_TRANSPARENT) {
        return ink.code == INK_NONE
                   ? routines->CopyKeyed(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h) != 0
                   : routines->CopyKeyedInk(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h, ink.code,
                                            ink.parameter) != 0;
    }
    return ink.code == INK_NONE
               ? routines->CopyOpaque(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h) != 0
               : routines->CopyOpaqueInk(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h, ink.code,
                                         ink.parameter) != 0;
}

// The staircase-smoothing pass over the blitted rectangle and a one-pixel
// border around it.
bool SmoothEdges(cSurfaceImplementation* source, cSurfaceImplementation* dest,
                 const TransferRect& r, const quarls::InkChoice& ink) {
    KernelCallback smooth = quarls::SmoothKeyEdge;
    uintptr_t key = source->transparentColor;
    if (ink.code == INK_BLEND_OVER_KEY && (ink.parameter & 0xFFFFFF) != 0) {
        smooth = quarls::SmoothBlackEdge;
        key = ink.parameter & 0xFFFFFF;
    }
    // Blocks are read around the rectangle too: an indirect source is
    // copied whole.
    return quarls::WithPlainSource(
        source, 0, 0, source->width, source->height,
        [&](cSurfaceImplementation* from, int32_t, int32_t) {
            return from->BlitKernel(dest, r.dx, r.dy, r.sx, r.sy, r.w, r.h, 3, 3, 1, 1, 1, 1,
                                    smooth, key) != 0;
        });
}

}  // namespace

BOOL cSurfaceImplementation::Blit(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx,
                                  int32_t sy, int32_t w, int32_t h, int32_t mode, int32_t effect,
                                  InkParameter effectParam, uint32_t blitFlags) {
    if (uint32_t(mode) >= 2 || (uint32_t(effect) & INK_CODE_MASK) >= INK_EFFECT_COUNT || !dest ||
        dest->IsDCOnly())
        return 0;
    TransferRect r{dx, dy, sx, sy, w, h};
    if (!quarls::ClipTransfer(this, dest, r)) return 0;
    if (dest->AcceptsBlit())
        return dest->ReceiveBlit(this, r.dx, r.dy, r.sx, r.sy, r.w, r.h, mode, effect, effectParam,
                                 blitFlags);

    const quarls::InkChoice ink = quarls::NormaliseInk(
        uint32_t(effect), effectParam, quarls::EffectExColour(uint32_t(effect), effectParam));
    if (ink.drawNothing) return 1;
    if (bitsPerPixel != dest->bitsPerPixel)
        return BlitConvert(dest, r.dx, r.dy, r.sx, r.sy, r.w, r.h, mode, ink.code, ink.parameter,
                           blitFlags);
    if (!pixelRoutines) return 0;

    if (dest == this && Overlaps(r)) {
        // Reading and writing one area: take the source rectangle aside first.
        quarls::OwnedSurface aside = quarls::WorkCopy(this, r.sx, r.sy, r.w, r.h, this,
                                                      quarls::WorkKey::Source, BLIT_WITH_ALPHA);
        return aside && aside->Blit(dest, r.dx, r.dy, 0, 0, r.w, r.h, mode, ink.code,
                                    ink.parameter, blitFlags);
    }

    if (bitsPerPixel == 8 && (ink.code != INK_NONE || alphaFirstRow) &&
        !quarls::PaletteReadyForMatching(dest))
        return 0;

    quarls::LockedPair locked(this, dest);
    if (!locked.Ok()) return 0;
    bool done = RunCopyRoutine(this, dest, r, mode, ink);
    if (done && mode != BLIT_TRANSPARENT && (blitFlags & BLIT_WITH_ALPHA))
        done = quarls::CopyAlphaRect(this, dest, r);
    if (done && (blitFlags & BLIT_SMOOTH_EDGES)) done = SmoothEdges(this, dest, r, ink);
    return done;
}

BOOL cSurfaceImplementation::BlitConvert(cSurfaceImplementation* dest, int32_t dx, int32_t dy,
                                         int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t mode,
                                         int32_t effect, InkParameter effectParam,
                                         uint32_t blitFlags) {
    // Callers pass a clipped rectangle; one that leaves either surface is
    // refused rather than written out of bounds.
    if (!dest || !quarls::InsideBounds(this, sx, sy, w, h) || !quarls::InsideBounds(dest, dx, dy, w, h))
        return 0;
    const uint32_t innerFlags = (blitFlags & ~uint32_t(BLIT_SMOOTH_EDGES)) | BLIT_WITH_ALPHA;

    if (IsIndirect()) {
        quarls::OwnedSurface plain =
            quarls::WorkCopy(this, sx, sy, w, h, this, quarls::WorkKey::Made, innerFlags);
        return plain && plain->BlitConvert(dest, dx, dy, 0, 0, w, h, mode, effect, effectParam,
                                           blitFlags);
    }

    if (mode != BLIT_OPAQUE || (effect & INK_CODE_MASK) != INK_NONE ||
        (blitFlags & BLIT_SMOOTH_EDGES)) {
        // Transparency and effects always run between surfaces of one depth:
        // convert into a surface of the destination's depth first.
        quarls::OwnedSurface converted =
            quarls::WorkCopyInto(quarls::WorkSurfaceFor(dest, w, h), this, sx, sy, w, h,
                                 quarls::WorkKey::Source, innerFlags);
        return converted &&
               converted->Blit(dest, dx, dy, 0, 0, w, h, mode, effect, effectParam, blitFlags);
    }

    if (!pixelRoutines) return 0;
    if (bitsPerPixel == 8 && !palette) return 0;
    if (dest->bitsPerPixel == 8 && !quarls::PaletteReadyForMatching(dest)) return 0;
    quarls::LockedPair locked(this, dest);
    if (!locked.Ok()) return 0;
    bool done = pixelRoutines->ConvertRows(BlockOf(dest), dx, dy, dest->pitch, BlockOf(this), sx,
                                           sy, w, h) != 0;
    if (done && (blitFlags & BLIT_WITH_ALPHA))
        done = quarls::CopyAlphaRect(this, dest, TransferRect{dx, dy, sx, sy, w, h});
    return done;
}
