// Per-pixel callback transfers: the callback receives the destination and
// source colours as RGB values (at 8 bits both read in the destination's
// palette) and returns the RGB value to store (at 8 bits its nearest index).
#include "render/portable/blit_kernels.h"
#include "render/portable/blit_loops.h"

namespace quarls {

namespace {

// Walks the rectangle pixel by pixel with no vector path: each destination and source pixel is
// turned into RGB, passed to the callback with userValue, and the returned RGB is turned back into
// the destination format and stored. Keyed is fixed at compile time and decides whether source
// pixels equal to the span's key are skipped.
template <int DepthIndex, bool Keyed>
int32_t ApplyRows(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx, int32_t sy,
                  int32_t w, int32_t h, PixelRasterCallback callback, uintptr_t userValue) {
    using D = FormatAt<DepthIndex>;
    // A null callback fails the transfer with 0 before any context is prepared.
    if (!callback) return 0;
    InkContext c;
    // This check comes before the size check, so a context that cannot be prepared fails even an
    // empty rectangle.
    if (!PrepareInkContext(c, d, s)) return 0;
    // A zero or negative width or height succeeds with 1 and touches no pixel.
    if (w <= 0 || h <= 0) return 1;
    const ink::Span r = ink::SpanOf(d, dx, dy, s, sx, sy, w, h);
    uint8_t* dRow = r.dest;
    const uint8_t* sRow = r.src;
    for (int32_t y = 0; y < h; ++y, dRow += r.destPitch, sRow += r.srcPitch) {
        uint8_t* dp = dRow;
        const uint8_t* sp = sRow;
        for (int32_t x = 0; x < w; ++x, dp += D::kBytes, sp += D::kBytes) {
            const uint32_t sv = D::Load(sp);
            // The key is compared with the raw stored source value before any conversion, so it is
            // in the pixel format, not RGB.
            if (Keyed && sv == r.key) continue;
            const uint32_t rgb = callback(D::ToRgb(c, D::Load(dp)), D::ToRgb(c, sv), userValue);
            // Only the low 24 bits of the callback's result are kept: 0xFF123456 is stored as
            // FromRgb of 0x123456.
            D::Store(dp, D::FromRgb(c, rgb & 0xFFFFFF));
        }
    }
    return 1;
}

}  // namespace

// Keyed entry point for the routine tables; skipped pixels keep their destination value.
template <int DepthIndex>
int32_t ApplyKeyedAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                     int32_t sy, int32_t w, int32_t h, PixelRasterCallback callback,
                     uintptr_t userValue) {
    return ApplyRows<DepthIndex, true>(d, dx, dy, s, sx, sy, w, h, callback, userValue);
}

// Opaque entry point: every pixel of the rectangle goes through the callback.
template <int DepthIndex>
int32_t ApplyOpaqueAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                      int32_t sy, int32_t w, int32_t h, PixelRasterCallback callback,
                      uintptr_t userValue) {
    return ApplyRows<DepthIndex, false>(d, dx, dy, s, sx, sy, w, h, callback, userValue);
}

// Explicit instantiations for depth indices 0 to 4, matching the templates declared in
// blit_kernels.h; a depth index not listed here has no definition to link against.
#define QUARLS_INSTANTIATE(I)                                                                     \
    template int32_t ApplyKeyedAt<I>(PixelBlock*, int32_t, int32_t, const PixelBlock*, int32_t,   \
                                     int32_t, int32_t, int32_t, PixelRasterCallback, uintptr_t);  \
    template int32_t ApplyOpaqueAt<I>(PixelBlock*, int32_t, int32_t, const PixelBlock*, int32_t,  \
                                      int32_t, int32_t, int32_t, PixelRasterCallback, uintptr_t);
QUARLS_INSTANTIATE(0)
QUARLS_INSTANTIATE(1)
QUARLS_INSTANTIATE(2)
QUARLS_INSTANTIATE(3)
QUARLS_INSTANTIATE(4)
#undef QUARLS_INSTANTIATE

}  // namespace quarls
