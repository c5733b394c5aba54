// The handle's fast pixel members: straight to pixel memory, without the
// origin, clipping or Lock, for loops over a surface the caller has locked.
#include <algorithm>
#include <cstdint>

#include "core/portable/coordinates.h"
#include "surface/portable/depth.h"
#include "surface/surface.h"

using quarls::Unshifted;

// An indirect surface (its block is not plain rows) is read through the
// checked reads, and never written here.
uint8_t cSurface::GetPixelIndexFast(int32_t x, int32_t y) {
    // 0 comes back for anything but an 8-bit surface with rows. 0 is also a valid index, so it
    // does not signal failure.
    if (impl->bitsPerPixel != 8 || !impl->firstRow) return 0;
    if (impl->IsIndirect()) {
        uint32_t index = 0;
        // The checked read takes implementation coordinates, so the origin is subtracted here,
        // unlike on the fast path below, which passes x and y unchanged.
        return impl->GetPixelNative(x - originX, y - originY, &index) ? uint8_t(index) : 0;
    }
    return impl->GetPixelIndexFast(x, y);
}

// Without pixel memory (a surface that must be locked to be read) the
// checked read is used, with the origin applied.
uint32_t cSurface::GetPixelFast(int32_t x, int32_t y) {
    // Surfaces without pixel memory or pixel routines, and indirect surfaces, fall back to the
    // checked RGB read, with 0 when it fails.
    if (!impl->pixelMemory || !impl->pixelRoutines || impl->IsIndirect()) {
        uint32_t rgb = 0;
        return impl->GetPixelRGB(x - originX, y - originY, &rgb) ? rgb : 0;
    }
    // An 8-bit surface without a palette has no colours for its indices, so 0 comes back.
    if (impl->bitsPerPixel == 8 && !impl->palette) return 0;
    return impl->GetPixelFast(x, y);
}

void cSurface::SetPixelIndexFast(int32_t x, int32_t y, uint8_t index) {
    // Unsupported surfaces are skipped silently, with no lastError set.
    if (impl->bitsPerPixel != 8 || !impl->pixelMemory || impl->IsIndirect()) return;
    impl->SetPixelIndexFast(x, y, index);
}

void cSurface::SetPixelFast(int32_t x, int32_t y, uint32_t rgb) {
    const int32_t bits = impl->bitsPerPixel;
    // Depths below 8 or above 32 bits, missing routines or rows, and indirect surfaces are skipped
    // without error.
    if (bits < 8 || bits > 32 || !impl->pixelRoutines || !impl->firstRow || impl->IsIndirect())
        return;
    impl->SetPixelFast(x, y, rgb);
}

// ---- single pixels and fills, in handle coordinates ----

namespace {
inline uint32_t RgbOfComponents(int32_t red, int32_t green, int32_t blue) {
    // Red goes in the low byte and blue in bits 16 to 23, each cut to 8 bits: (300, 0, 1) gives
    // 0x01002C.
    return (uint32_t(red) & 0xFF) | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF) << 16;
}
}  // namespace

BOOL cSurface::GetPixelNative(int32_t x, int32_t y, uint32_t* value) {
    // The origin is taken off and the implementation's checked access is used; its answer is
    // returned.
    return impl->GetPixelNative(Unshifted(x, originX), Unshifted(y, originY), value);
}

BOOL cSurface::GetPixelRGB(int32_t x, int32_t y, uint32_t* rgb) {
    return impl->GetPixelRGB(Unshifted(x, originX), Unshifted(y, originY), rgb);
}

BOOL cSurface::GetPixelComponents(int32_t x, int32_t y, uint8_t* red, uint8_t* green,
                                  uint8_t* blue) {
    uint32_t rgb = 0;
    // The out pointers are left untouched when the read fails; each one is optional.
    if (!GetPixelRGB(x, y, &rgb)) return 0;
    if (red) *red = static_cast<uint8_t>(rgb);
    if (green) *green = static_cast<uint8_t>(rgb >> 8);
    if (blue) *blue = static_cast<uint8_t>(rgb >> 16);
    return 1;
}

void cSurface::SetPixelNative(int32_t x, int32_t y, uint32_t value) {
    impl->SetPixelNative(Unshifted(x, originX), Unshifted(y, originY), value);
}

void cSurface::SetPixelRGB(int32_t x, int32_t y, uint32_t rgb) {
    impl->SetPixelRGB(Unshifted(x, originX), Unshifted(y, originY), rgb);
}

void cSurface::SetPixelComponents(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
    SetPixelRGB(x, y, RgbOfComponents(red, green, blue));
}

// FillRectNative counts bytes: the whole surface is its width in bytes.
BOOL cSurface::FillNative(uint32_t value) {
    // The width in bytes is width times bytes per pixel, computed in 64 bits and capped at
    // INT32_MAX. For example, 1000 pixels at 4 bytes each give 4000.
    const int64_t rowBytes = int64_t(impl->width) * quarls::BytesPerPixelOf(impl->bitsPerPixel);
    return impl->FillRectNative(0, 0, int32_t(std::min<int64_t>(rowBytes, INT32_MAX)), impl->height,
                                value);
}

// The whole surface from (0, 0) in implementation coordinates; the origin plays no part.
BOOL cSurface::Fill(uint32_t rgb) { return impl->FillRectRGB(0, 0, impl->width, impl->height, rgb); }

BOOL cSurface::FillComponents(int32_t red, int32_t green, int32_t blue) {
    return Fill(RgbOfComponents(red, green, blue));
}

BOOL cSurface::FillRectNative(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t value) {
    // Only x and y are shifted by the origin; width and height pass through as given.
    return impl->FillRectNative(Unshifted(x, originX), Unshifted(y, originY), w, h, value);
}

BOOL cSurface::FillRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
    return impl->FillRectRGB(Unshifted(x, originX), Unshifted(y, originY), w, h, rgb);
}

BOOL cSurface::FillRectComponents(int32_t x, int32_t y, int32_t w, int32_t h, int32_t red,
                                  int32_t green, int32_t blue) {
    return FillRectRGB(x, y, w, h, RgbOfComponents(red, green, blue));
}

BOOL cSurface::FillRectExShort(int32_t x, int32_t y, int32_t w, int32_t h, void* data, int32_t a) {
    return impl->FillRectExShort(Unshifted(x, originX), Unshifted(y, originY), w, h, data, a);
}

BOOL cSurface::FillRectEx(int32_t x, int32_t y, int32_t w, int32_t h, void* data, int32_t a,
                          int32_t b, uint32_t coefficient) {
    return impl->FillRectEx(Unshifted(x, originX), Unshifted(y, originY), w, h, data, a, b,
                            coefficient);
}

BOOL cSurface::FillRectModulated(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb,
                                 int32_t ignored, uint32_t coefficient) {
    // Every argument except the position is forwarded unchanged, ignored included.
    return impl->FillRectModulated(Unshifted(x, originX), Unshifted(y, originY), w, h, rgb,
                                   ignored, coefficient);
}

BOOL cSurface::ReplaceColor(uint32_t newRgb, uint32_t oldRgb) {
    // No coordinates are involved; both colours go to the implementation as given.
    return impl->ReplaceColor(newRgb, oldRgb);
}
