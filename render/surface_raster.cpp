// Generic raster operations of cSurfaceImplementation on one surface:
// moving and mirroring rectangles, whole-surface scans, colour replacement,
// index remapping and colour scaling by the alpha channel.
#include <cstdint>

#include "render/portable/raster_ops.h"
#include "render/transfer_support.h"
#include "render/work_surface.h"

using quarls::BlockOf;

namespace {

// Runs body on the locked surface; false when it cannot be locked or its
// block does not hold plain rows (an indirect surface).
template <class Body>
bool WhileLocked(cSurfaceImplementation* s, Body body) {
    // An indirect surface, missing routines or a failed lock return false without running the
    // body.
    if (!s->pixelRoutines || s->IsIndirect() || !s->Lock()) return false;
    body();
    s->Unlock();
    return true;
}

// Clips a rectangle for the mirrors: false when it lies wholly outside the
// surface or nothing of it is inside the clip rectangle.
bool ClipForMirror(const cSurfaceImplementation* s, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    // The edges are 64-bit so that x + w cannot overflow.
    int64_t left = x, top = y, right = int64_t(x) + w, bottom = int64_t(y) + h;
    // Only a rectangle wholly off the surface is rejected here; the rest is cut to the clip
    // rectangle. For example, x = -3 and w = 10 with clipLeft 0 become x = 0 and w = 7.
    if (left >= s->width || top >= s->height || right <= 0 || bottom <= 0) return false;
    if (left < s->clipLeft) left = s->clipLeft;
    if (top < s->clipTop) top = s->clipTop;
    if (right > s->clipRight) right = s->clipRight;
    if (bottom > s->clipBottom) bottom = s->clipBottom;
    if (right <= left || bottom <= top) return false;
    x = int32_t(left);
    y = int32_t(top);
    w = int32_t(right - left);
    h = int32_t(bottom - top);
    return true;
}

}  // namespace

BOOL cSurfaceImplementation::MoveRect(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                                      int32_t h) {
    // There is no clipping: both rectangles must lie wholly inside the surface, or 0 is returned
    // and nothing moves.
    if (!quarls::InsideBounds(this, dx, dy, w, h) || !quarls::InsideBounds(this, sx, sy, w, h))
        return 0;
    return WhileLocked(this, [&] { quarls::MoveBlock(BlockOf(this), dx, dy, sx, sy, w, h); });
}

BOOL cSurfaceImplementation::ReverseX(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!ClipForMirror(this, x, y, w, h)) return 0;
    // Mirroring a single column changes nothing, so it succeeds without locking.
    if (w == 1) return 1;
    return WhileLocked(this, [&] {
        pixelRoutines->MirrorBlock(BlockOf(this), x, y, pitch, w, h);
        if (alphaFirstRow) {
            quarls::PixelBlock alpha = quarls::AlphaBlockOf(this);
            // The alpha plane is mirrored over the same rectangle so that it stays aligned with
            // the colour pixels.
            alpha.pixelRoutines->MirrorBlock(&alpha, x, y, alpha.pitch, w, h);
        }
    });
}

BOOL cSurfaceImplementation::ReverseY(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!ClipForMirror(this, x, y, w, h)) return 0;
    // Flipping a single row changes nothing, so it succeeds without locking.
    if (h == 1) return 1;
    return WhileLocked(this, [&] {
        quarls::SwapRows(BlockOf(this), x, y, w, h);
        if (alphaFirstRow) {
            quarls::PixelBlock alpha = quarls::AlphaBlockOf(this);
            quarls::SwapRows(&alpha, x, y, w, h);
        }
    });
}

// With an alpha channel, transparency is alpha 0; otherwise the key.
BOOL cSurfaceImplementation::GetOpaqueRect(RECT* out) {
    // A surface no larger than 2 by 2 is refused.
    if (!out || (width <= 2 && height <= 2)) return 0;
    if (IsIndirect())
        return quarls::WithPlainCopy(
            this, [&](cSurfaceImplementation* plain) { return plain->GetOpaqueRect(out) != 0; });
    int32_t box[4] = {width - 1, height - 1, 1, 1};  // nothing opaque
    const bool scanned = WhileLocked(this, [&] {
        int32_t found[4];
        const quarls::PixelBlock alpha = quarls::AlphaBlockOf(this);
        // The alpha plane is scanned for value 0 when there is one; otherwise the native key value
        // is used.
        const bool any = alphaFirstRow ? quarls::BoundsOfPixelsNot(&alpha, 0, found)
                                       : quarls::BoundsOfPixelsNot(BlockOf(this), transparentNative, found);
        if (any)
            for (int i = 0; i < 4; ++i) box[i] = found[i];
    });
    // If the lock fails, 0 is returned and out is left untouched.
    if (!scanned) return 0;
    *out = RECT{box[0], box[1], box[2], box[3]};
    return 1;
}

BOOL cSurfaceImplementation::IsTransparent() {
    if (IsIndirect())
        return quarls::WithPlainCopy(
            this, [](cSurfaceImplementation* plain) { return plain->IsTransparent() != 0; });
    // Starting from false means a surface that cannot be scanned reports as not transparent.
    bool every = false;
    const bool scanned = WhileLocked(this, [&] {
        if (alphaFirstRow) {
            const quarls::PixelBlock alpha = quarls::AlphaBlockOf(this);
            every = quarls::EveryPixelIs(&alpha, 0);
        } else {
            every = quarls::EveryPixelIs(BlockOf(this), transparentNative);
        }
    });
    return scanned && every;
}

BOOL cSurfaceImplementation::IsOpaque() {
    if (IsIndirect())
        return quarls::WithPlainCopy(
            this, [](cSurfaceImplementation* plain) { return plain->IsOpaque() != 0; });
    // Starting from true means a surface that cannot be scanned reports as not opaque.
    bool any = true;
    const bool scanned = WhileLocked(this, [&] {
        if (alphaFirstRow) {
            const quarls::PixelBlock alpha = quarls::AlphaBlockOf(this);
            any = quarls::AnyPixelIs(&alpha, 0);
        } else {
            any = quarls::AnyPixelIs(BlockOf(this), transparentNative);
        }
    });
    return scanned && !any;
}

// At 8 bits both colours become their nearest palette indices first.
BOOL cSurfaceImplementation::ReplaceColor(uint32_t newRgb, uint32_t oldRgb) {
    if (bitsPerPixel == 8) {
        // The top byte is masked off before the nearest index is looked up.
        newRgb = uint32_t(GetColorIndex(newRgb & 0xFFFFFF));
        oldRgb = uint32_t(GetColorIndex(oldRgb & 0xFFFFFF));
    }
    return WhileLocked(this, [&] {
        // Works over the whole surface, not just the clip rectangle.
        pixelRoutines->SwapColor(BlockOf(this), 0, 0, width, height, pitch, newRgb, oldRgb);
    });
}

void cSurfaceImplementation::RemapIndices(const uint8_t* table) {
    // A non-8-bit surface or a null table changes nothing.
    if (bitsPerPixel != 8 || !table) return;
    WhileLocked(this, [&] { quarls::RemapBlockIndices(BlockOf(this), table); });
}

void cSurfaceImplementation::PremultiplyAlpha() {
    // Only depths above 8 that have an alpha channel are premultiplied.
    if (bitsPerPixel <= 8 || !alphaFirstRow) return;
    WhileLocked(this, [&] { quarls::PremultiplyBlock(BlockOf(this)); });
}

void cSurfaceImplementation::UnpremultiplyAlpha() {
    // Uses the same conditions as PremultiplyAlpha.
    if (bitsPerPixel <= 8 || !alphaFirstRow) return;
    WhileLocked(this, [&] { quarls::UnpremultiplyBlock(BlockOf(this)); });
}
