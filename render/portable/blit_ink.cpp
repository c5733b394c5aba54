// Copies with an ink effect. The effect's row of the ink table is looked up
// once per call by code; codes without an operation (0, 7, 13 and anything
// unknown) copy plainly.
#include "render/portable/blit_kernels.h"
#include "render/portable/ink_table.h"
#include "render/portable/pixel_format.h"

namespace quarls {

// PrepareInkRow fills the context and picks the effect's row of the ink table for this depth; the
// last argument tells it whether the source carries an alpha plane. A failure returns 0, and a
// null row means the effect has no operation, so the call becomes a plain keyed copy.
template <int DepthIndex>
int32_t CopyKeyedInkAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                       int32_t sy, int32_t w, int32_t h, int32_t effect, uint32_t parameter) {
    InkContext c;
    bool failed;
    const InkRow* row =
        PrepareInkRow(c, DepthIndex, d, s, effect, parameter, s->alphaFirstRow != nullptr, &failed);
    // Checked before the size test, so a failed preparation returns 0 even for an empty rectangle.
    if (failed) return 0;
    // The plain copy does its own size check and alpha-or-key choice.
    if (!row) return CopyKeyedAt<DepthIndex>(d, dx, dy, s, sx, sy, w, h);
    if (w <= 0 || h <= 0) return 1;
    const ink::Span span = ink::SpanOf(d, dx, dy, s, sx, sy, w, h);
    (span.alpha ? row->alpha : row->keyed)(c, span);
    return 1;
}

// Passes false for the alpha plane, so a source's alpha is never consulted here; effects without
// an operation fall back to the shared whole-row copy.
template <int DepthIndex>
int32_t CopyOpaqueInkAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                        int32_t sy, int32_t w, int32_t h, int32_t effect, uint32_t parameter) {
    InkContext c;
    bool failed;
    const InkRow* row = PrepareInkRow(c, DepthIndex, d, s, effect, parameter, false, &failed);
    if (failed) return 0;
    if (!row) return CopyOpaqueRows(d, dx, dy, s, sx, sy, w, h);
    if (w <= 0 || h <= 0) return 1;
    // The row's opaque loop writes every pixel of the span through the effect.
    row->opaque(c, ink::SpanOf(d, dx, dy, s, sx, sy, w, h));
    return 1;
}

// Explicit instantiations for depth indices 0 to 4, matching the declarations in blit_kernels.h.
#define QUARLS_INSTANTIATE(I)                                                                   \
    template int32_t CopyKeyedInkAt<I>(PixelBlock*, int32_t, int32_t, const PixelBlock*, int32_t, \
                                       int32_t, int32_t, int32_t, int32_t, uint32_t);            \
    template int32_t CopyOpaqueInkAt<I>(PixelBlock*, int32_t, int32_t, const PixelBlock*,        \
                                        int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);
QUARLS_INSTANTIATE(0)
QUARLS_INSTANTIATE(1)
QUARLS_INSTANTIATE(2)
QUARLS_INSTANTIATE(3)
QUARLS_INSTANTIATE(4)
#undef QUARLS_INSTANTIATE

}  // namespace quarls
