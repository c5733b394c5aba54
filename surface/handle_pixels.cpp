// The handle's fast pixel members: straight to pixel memory, without the
// origin, clipping or Lock, for loops over a surface the caller has locked.
#include "surface/surface.h"

uint8_t cSurface::GetPixelIndexFast(int32_t x, int32_t y) {
    if (impl->bitsPerPixel != 8 || !impl->firstRow) return 0;
    return impl->GetPixelIndexFast(x, y);
}

// Without pixel memory (a surface that must be locked to be read) the
// checked read is used, with the origin applied.
uint32_t cSurface::GetPixelFast(int32_t x, int32_t y) {
    if (!impl->pixelMemory || !impl->pixelRoutines) {
        uint32_t rgb = 0;
        return impl->GetPixelRGB(x - originX, y - originY, &rgb) ? rgb : 0;
    }
    if (impl->bitsPerPixel == 8 && !impl->palette) return 0;
    return impl->GetPixelFast(x, y);
}

void cSurface::SetPixelIndexFast(int32_t x, int32_t y, uint8_t index) {
    if (impl->bitsPerPixel != 8 || !impl->pixelMemory) return;
    impl->SetPixelIndexFast(x, y, index);
}

void cSurface::SetPixelFast(int32_t x, int32_t y, uint32_t rgb) {
    const int32_t bits = impl->bitsPerPixel;
    if (bits < 8 || bits > 32 || !impl->pixelRoutines || !impl->firstRow) return;
    impl->SetPixelFast(x, y, rgb);
}
