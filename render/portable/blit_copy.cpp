// Copies without an effect: the opaque row copy shared by every depth and
// the keyed copy of each depth (by key, or by the source's alpha plane).
#include <cstring>

#include "render/portable/blit_kernels.h"
#include "render/portable/blit_loops.h"

namespace quarls {

int32_t CopyOpaqueRows(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                       int32_t sy, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return 1;
    const size_t rowBytes = size_t(w) * size_t(s->bytesPerPixel);
    uint8_t* dp = d->PixelAt(dx, dy);
    const uint8_t* sp = s->PixelAt(sx, sy);
    // Rows that follow each other in both blocks move as one run.
    if (d->pitch == s->pitch && size_t(d->pitchAbs) == rowBytes) {
        const intptr_t back = d->pitch < 0 ? intptr_t(h - 1) * d->pitch : 0;
        std::memmove(dp + back, sp + back, rowBytes * size_t(h));
        return 1;
    }
    for (int32_t y = 0; y < h; ++y, dp += d->pitch, sp += s->pitch) std::memmove(dp, sp, rowBytes);
    return 1;
}

template <int DepthIndex>
int32_t CopyKeyedAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                    int32_t sy, int32_t w, int32_t h) {
    using D = FormatAt<DepthIndex>;
    if (w <= 0 || h <= 0) return 1;
    InkContext c;
    const bool havePalette = PrepareInkContext(c, d, s);
    const ink::Span span = ink::SpanOf(d, dx, dy, s, sx, sy, w, h);
    if (span.alpha) {
        if (!havePalette) return 0;  // 8-bit alpha blends match in the destination palette
        ink::AlphaSpan<D, ink::OpCopy<D>>(c, span);
    } else {
        ink::KeyedSpan<D, ink::OpCopy<D>>(c, span);
    }
    return 1;
}

#define QUARLS_INSTANTIATE(I)                                                                   \
    template int32_t CopyKeyedAt<I>(PixelBlock*, int32_t, int32_t, const PixelBlock*, int32_t, \
                                    int32_t, int32_t, int32_t);
QUARLS_INSTANTIATE(0)
QUARLS_INSTANTIATE(1)
QUARLS_INSTANTIATE(2)
QUARLS_INSTANTIATE(3)
QUARLS_INSTANTIATE(4)
#undef QUARLS_INSTANTIATE

}  // namespace quarls
