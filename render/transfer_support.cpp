/*
 * Gives the generic transfers their shared groundwork. A transfer rectangle is narrowed first to
 * the source's bounds and then to the destination's clip. A LockedPair then holds both surfaces
 * locked for the pixel work and unlocks them when it leaves scope. An alpha plane is re-described
 * as an 8-bit pixel block, so CopyAlphaRect can move alpha bytes with the ordinary 8-bit copy
 * routine.
 */
#include "render/transfer_support.h"

#include "effects/effect.h"
#include "render/portable/ink_effects.h"
#include "surface/shared_palette.h"

namespace quarls {

bool ClipTransfer(const cSurfaceImplementation* source, const cSurfaceImplementation* dest,
                  TransferRect& r) {
    // 64-bit throughout: callers may pass any coordinates.
    int64_t dx = r.dx, dy = r.dy, sx = r.sx, sy = r.sy, w = r.w, h = r.h;
    // Starting left of the source moves both corners right by the overshoot and shortens the
    // width; e.g. sx = -3, dx = 10, w = 20 becomes sx = 0, dx = 13, w = 17.
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    if (sx + w > source->width) w = source->width - sx;
    if (sy + h > source->height) h = source->height - sy;
    // Cutting at the clip's left edge shifts the source corner by the same amount, so each
    // destination pixel stays paired with its source pixel.
    if (dx < dest->clipLeft) {
        const int64_t cut = dest->clipLeft - dx;
        w -= cut;
        sx += cut;
        dx = dest->clipLeft;
    }
    if (dy < dest->clipTop) {
        const int64_t cut = dest->clipTop - dy;
        h -= cut;
        sy += cut;
        dy = dest->clipTop;
    }
    if (dx + w > dest->clipRight) w = dest->clipRight - dx;
    if (dy + h > dest->clipBottom) h = dest->clipBottom - dy;
    // A surviving rectangle has dx and sx inside their surfaces and w, h no larger than them, so
    // the narrowing to 32 bits below cannot lose bits.
    if (w <= 0 || h <= 0) return false;
    r = TransferRect{int32_t(dx), int32_t(dy), int32_t(sx), int32_t(sy), int32_t(w), int32_t(h)};
    return true;
}

uint32_t EffectExColour(uint32_t effectWord, InkParameter parameter) {
    if ((effectWord & INK_CODE_MASK) != INK_EFFECTEX || parameter == 0) return 0;
    return uint32_t(reinterpret_cast<CEffectEx*>(parameter)->GetColorWord());
}

bool InsideBounds(const cSurfaceImplementation* s, int64_t x, int64_t y, int64_t w, int64_t h) {
    return w >= 1 && h >= 1 && x >= 0 && y >= 0 && x + w <= s->width && y + h <= s->height;
}

LockedPair::LockedPair(cSurfaceImplementation* source, cSurfaceImplementation* dest)
    : source_(source), dest_(dest) {
    // The source is locked before the destination, and an indirect destination leaves ok_ false
    // with nothing locked.
    if (dest_->IsIndirect() || !source_->Lock()) return;
    if (!dest_->Lock()) {
        source_->Unlock();
        return;
    }
    ok_ = true;
}

LockedPair::~LockedPair() {
    if (!ok_) return;
    dest_->Unlock();
    source_->Unlock();
}

bool PaletteReadyForMatching(cSurfaceImplementation* s) {
    // The inverse table is built on first need only; a surface with no palette gives false.
    return s->palette && (s->palette->inverseTable || BuildInverseTable(s->palette));
}

PixelBlock AlphaBlockOf(const cSurfaceImplementation* s) {
    // Fields not overwritten below, such as the size, carry over from the surface's own block.
    PixelBlock a = *BlockOf(s);
    a.clipLeft = a.clipTop = 0;
    a.clipRight = s->width;
    a.clipBottom = s->height;
    a.bitsPerPixel = 8;
    a.depthIndex = 0;
    a.bytesPerPixel = 1;
    a.transparentColor = a.transparentNative = 0;
    a.palette = nullptr;
    a.pixelMemory = s->alphaMemory;
    a.firstRow = s->alphaFirstRow;
    a.pitch = s->alphaPitch;
    a.pitchAbs = s->alphaPitchAbs;
    // A negative alpha pitch marks the plane as stored bottom-up.
    a.bottomUp = s->alphaPitch < 0 ? -1 : 0;
    a.alphaMemory = a.alphaFirstRow = nullptr;
    a.alphaPitch = a.alphaPitchAbs = 0;
    a.pixelRoutines = PixelRoutinesFor(0);
    return a;
}

bool CopyAlphaRect(cSurfaceImplementation* source, cSurfaceImplementation* dest,
                   const TransferRect& r) {
    // A source with no alpha plane leaves the destination's alpha untouched and counts as success.
    if (!source->alphaFirstRow) return true;
    if (!dest->alphaFirstRow && !dest->CreateAlpha()) return false;
    PixelBlock from = AlphaBlockOf(source);
    PixelBlock to = AlphaBlockOf(dest);
    return from.pixelRoutines->CopyOpaque(&to, r.dx, r.dy, &from, r.sx, r.sy, r.w, r.h) != 0;
}

}  // namespace quarls
