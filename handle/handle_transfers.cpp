// The handle's transfers and transformations. A two-handle operation is
// called on the source: destination positions lose the destination's
// origin, source positions this handle's.
#include "core/portable/coordinates.h"
#include "surface/surface.h"

using quarls::Unshifted;

// Driver surfaces of types 6 and 7 take the whole source through the implementation's CopyFrom.
// Any other destination goes through Blit from corner 0,0 at the source's full size, opaque, with
// alpha.
BOOL cSurface::BlitTo(cSurface& dest) {
    const int32_t type = dest.GetType();
    // Driver surfaces of these types take a whole-surface copy of their own.
    if (type == SURFACE_TYPE_DRIVER_6 || type == SURFACE_TYPE_DRIVER_7)
        return dest.impl->CopyFrom(impl);
    // These zeros pass through Blit and so lose both origins. BlitRasterAll and StretchTo instead
    // hand raw zeros straight to the implementation.
    return Blit(dest, 0, 0, 0, 0, impl->width, impl->height, BLIT_OPAQUE, 0, 0, BLIT_WITH_ALPHA);
}

BOOL cSurface::Blit(cSurface& dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                    int32_t h, int32_t mode, int32_t effect, InkParameter effectParam,
                    uint32_t blitFlags) {
    return impl->Blit(dest.impl, Unshifted(dx, dest.originX), Unshifted(dy, dest.originY),
                      Unshifted(sx, originX), Unshifted(sy, originY), w, h, mode, effect,
                      effectParam, blitFlags);
}

// Draws the whole source at dx,dy. The source corner 0,0 still loses this handle's origin in Blit.
BOOL cSurface::BlitAt(cSurface& dest, int32_t dx, int32_t dy, int32_t mode, int32_t effect,
                      InkParameter effectParam, uint32_t blitFlags) {
    return Blit(dest, dx, dy, 0, 0, impl->width, impl->height, mode, effect, effectParam,
                blitFlags);
}

// Only the four positions are adjusted. The destination's are floats, so its origin is cast and
// subtracted directly; every other argument passes through unchanged.
BOOL cSurface::BlitFloat(cSurface& dest, float dx, float dy, int32_t a0, int32_t a1, int32_t sx,
                         int32_t sy, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8,
                         int32_t a9, int32_t a10, int32_t a11) {
    return impl->BlitFloat(dest.impl, dx - static_cast<float>(dest.originX),
                           dy - static_cast<float>(dest.originY), a0, a1, Unshifted(sx, originX),
                           Unshifted(sy, originY), a4, a5, a6, a7, a8, a9, a10, a11);
}

// Each pixel goes through the callback with userValue. Only the positions lose an origin; w, h and
// mode pass through.
BOOL cSurface::BlitRaster(cSurface& dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                          int32_t w, int32_t h, int32_t mode, RasterCallback callback,
                          uintptr_t userValue) {
    return impl->BlitRaster(dest.impl, Unshifted(dx, dest.originX), Unshifted(dy, dest.originY),
                            Unshifted(sx, originX), Unshifted(sy, originY), w, h, mode, callback,
                            userValue);
}

// Covers the whole source from the raw top-left corners of both surfaces, with no origin applied.
// Mode comes last here, unlike BlitRaster.
BOOL cSurface::BlitRasterAll(cSurface& dest, RasterCallback callback, uintptr_t userValue,
                             int32_t mode) {
    return impl->BlitRaster(dest.impl, 0, 0, 0, 0, impl->width, impl->height, mode, callback,
                            userValue);
}

// The anchor doubles as the margin of the kernel block.
BOOL cSurface::BlitKernel(cSurface& dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                          int32_t w, int32_t h, int32_t kernelWidth, int32_t kernelHeight,
                          int32_t anchorX, int32_t anchorY, KernelCallback callback,
                          uintptr_t userValue) {
    // The kernel size and the anchor are not positions, so they reach the implementation without
    // any origin.
    return impl->BlitKernel(dest.impl, Unshifted(dx, dest.originX), Unshifted(dy, dest.originY),
                            Unshifted(sx, originX), Unshifted(sy, originY), w, h, kernelWidth,
                            kernelHeight, anchorX, anchorY, anchorX, anchorY, callback, userValue);
}

// Only the positions lose an origin. Sizes dw,dh and sw,sh pass as given, so a 10x10 source with a
// 20x20 destination doubles it.
BOOL cSurface::Stretch(cSurface& dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                       int32_t sy, int32_t sw, int32_t sh, int32_t mode, int32_t effect,
                       InkParameter effectParam, uint32_t stretchFlags) {
    return impl->Stretch(dest.impl, Unshifted(dx, dest.originX), Unshifted(dy, dest.originY), dw,
                         dh, Unshifted(sx, originX), Unshifted(sy, originY), sw, sh, mode, effect,
                         effectParam, stretchFlags);
}

BOOL cSurface::StretchAll(cSurface& dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                          int32_t mode, int32_t effect, InkParameter effectParam,
                          uint32_t stretchFlags) {
    // The source rectangle is the whole surface from its raw corner 0,0, so this handle's origin
    // does not apply.
    return impl->Stretch(dest.impl, Unshifted(dx, dest.originX), Unshifted(dy, dest.originY), dw,
                         dh, 0, 0, impl->width, impl->height, mode, effect, effectParam,
                         stretchFlags);
}

// Fills the whole destination with the whole source from raw corners, with mode, effect and
// parameter all zero.
BOOL cSurface::StretchTo(cSurface& dest, uint32_t stretchFlags) {
    return impl->Stretch(dest.impl, 0, 0, dest.impl->width, dest.impl->height, 0, 0, impl->width,
                         impl->height, 0, 0, 0, stretchFlags);
}

// Moves pixels within this surface. Positions reach the implementation as given, and it takes the
// destination corner before the source corner.
BOOL cSurface::MoveRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h) {
    return impl->MoveRect(dx, dy, sx, sy, w, h);
}

// Mirrors the rectangle left to right. Its corner loses this handle's origin.
BOOL cSurface::ReverseXRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return impl->ReverseX(Unshifted(x, originX), Unshifted(y, originY), w, h);
}

// The whole surface, from raw corner 0,0.
BOOL cSurface::ReverseX() { return impl->ReverseX(0, 0, impl->width, impl->height); }

BOOL cSurface::ReverseYRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return impl->ReverseY(Unshifted(x, originX), Unshifted(y, originY), w, h);
}

BOOL cSurface::ReverseY() { return impl->ReverseY(0, 0, impl->width, impl->height); }

// No positions are involved, so neither origin applies. Direction passes through to the
// implementation.
BOOL cSurface::Rotate90(cSurface& dest, int32_t direction) {
    return impl->Rotate90(dest.impl, direction);
}
