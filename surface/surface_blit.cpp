// Generic block transfers of cSurfaceImplementation: Blit and its
// cross-depth path, the callback transfers, and the raster operations that
// run a routine of the pixel routine table on a locked surface.
#include "surface/surface_impl.h"

// This body moves no pixels and returns 0. Clone's same-size copy and the 1 x 1 read of an
// indirect pixel both call Blit, so through this body they get nothing. Clone also ignores the
// result and keeps the new implementation.
BOOL cSurfaceImplementation::Blit(cSurfaceImplementation*, int32_t, int32_t, int32_t, int32_t,
                                  int32_t, int32_t, int32_t, int32_t, InkParameter, uint32_t) {
    return 0;
}
// This cross-depth path transfers nothing and returns 0.
BOOL cSurfaceImplementation::BlitConvert(cSurfaceImplementation*, int32_t, int32_t, int32_t,
                                         int32_t, int32_t, int32_t, int32_t, int32_t, InkParameter,
                                         uint32_t) {
    return 0;
}
// The arguments are destination first, then source; cSurface::MoveRect takes them the other way
// round. This body moves nothing and returns 0.
BOOL cSurfaceImplementation::MoveRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
// Neither callback transfer runs its callback here; each returns 0.
BOOL cSurfaceImplementation::BlitRaster(cSurfaceImplementation*, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, int32_t, int32_t, RasterCallback,
                                        uintptr_t) {
    return 0;
}
BOOL cSurfaceImplementation::BlitKernel(cSurfaceImplementation*, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, int32_t, KernelCallback, uintptr_t) {
    return 0;
}
// Both block reads leave the output buffer unwritten, so a caller must not use its contents after
// them.
void cSurfaceImplementation::ReadBlockClamped(int32_t, int32_t, int32_t, int32_t, uint32_t*) {}
void cSurfaceImplementation::ReadBlockKeyed(int32_t, int32_t, int32_t, int32_t, uint32_t*) {}
// The mirror operations report 0 and leave the pixels as they are.
BOOL cSurfaceImplementation::ReverseX(int32_t, int32_t, int32_t, int32_t) { return 0; }
BOOL cSurfaceImplementation::ReverseY(int32_t, int32_t, int32_t, int32_t) { return 0; }
// The out rectangle is left unwritten.
BOOL cSurfaceImplementation::GetOpaqueRect(RECT*) { return 0; }
// Both queries return 0, so a surface using these bodies claims to be neither transparent nor
// opaque.
BOOL cSurfaceImplementation::IsTransparent() { return 0; }
BOOL cSurfaceImplementation::IsOpaque() { return 0; }
BOOL cSurfaceImplementation::ReplaceColor(uint32_t, uint32_t) { return 0; }
// RemapBetween passes its table here, so with this body SetPalette's remap swaps the palette while
// the indices stay the same.
void cSurfaceImplementation::RemapIndices(const uint8_t*) {}
// Alpha is neither multiplied in nor divided out here.
void cSurfaceImplementation::PremultiplyAlpha() {}
void cSurfaceImplementation::UnpremultiplyAlpha() {}
