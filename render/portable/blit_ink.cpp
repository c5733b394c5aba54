// Copies with an ink effect. The effect's setup step and its loops are
// looked up once per call by code; codes without an operation (0, 7, 13
// and anything unknown) copy plainly.
#include <array>
#include <utility>

#include "render/portable/blit_kernels.h"
#include "render/portable/blit_loops.h"

namespace quarls {

namespace {

struct InkLoops {
    ink::SpanLoop keyed;
    ink::SpanLoop alpha;
    ink::SpanLoop opaque;
};

template <class D, int Code, bool Mmx>
constexpr InkLoops LoopsOf() {
    if constexpr (Code == INK_NONE || Code == 7) {
        return InkLoops{nullptr, nullptr, nullptr};
    } else {
        using Keyed = typename ink::OpOf<D, Code, Mmx, false>::T;
        using Opaque = typename ink::OpOf<D, Code, Mmx, true>::T;
        return InkLoops{ink::KeyedSpan<D, Keyed>, ink::AlphaSpan<D, Keyed>, ink::OpaqueSpan<D, Opaque>};
    }
}

template <class D, bool Mmx, int... Codes>
constexpr std::array<InkLoops, 13> LoopTableOf(std::integer_sequence<int, Codes...>) {
    return {LoopsOf<D, Codes, Mmx>()...};
}

template <class D, bool Mmx>
const std::array<InkLoops, 13> kLoops = LoopTableOf<D, Mmx>(std::make_integer_sequence<int, 13>());

// The loops of a code and the context they run with; null when the call is
// a plain copy (context untouched) or cannot run (palette missing, *failed).
// alphaMix: the source's alpha plane will be mixed in, which at 8 bits needs
// colours even for the index operations.
template <class D>
const InkLoops* PrepareInk(InkContext& c, PixelBlock* d, const PixelBlock* s, int32_t effect,
                           uint32_t parameter, bool alphaMix, bool* failed) {
    *failed = false;
    const bool mmx = (d->flags & kCapabilityMMX) != 0;
    const InkSteps* steps = InkStepsFor(D::kIndex, mmx, effect);
    if (!steps) return nullptr;
    if (D::kPalette && !d->palette && (steps->needsPalette || alphaMix)) {
        *failed = true;
        return nullptr;
    }
    steps->setup(c, d, s, parameter);
    return mmx ? &kLoops<D, true>[effect] : &kLoops<D, false>[effect];
}

}  // namespace

template <int DepthIndex>
int32_t CopyKeyedInkAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                       int32_t sy, int32_t w, int32_t h, int32_t effect, uint32_t parameter) {
    using D = ink::DepthAt<DepthIndex>;
    InkContext c;
    bool failed;
    const InkLoops* loops = PrepareInk<D>(c, d, s, effect, parameter, s->alphaFirstRow != nullptr, &failed);
    if (failed) return 0;
    if (!loops) return CopyKeyedAt<DepthIndex>(d, dx, dy, s, sx, sy, w, h);
    if (w <= 0 || h <= 0) return 1;
    const ink::Span span = ink::SpanOf(d, dx, dy, s, sx, sy, w, h);
    (span.alpha ? loops->alpha : loops->keyed)(c, span);
    return 1;
}

template <int DepthIndex>
int32_t CopyOpaqueInkAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                        int32_t sy, int32_t w, int32_t h, int32_t effect, uint32_t parameter) {
    using D = ink::DepthAt<DepthIndex>;
    InkContext c;
    bool failed;
    const InkLoops* loops = PrepareInk<D>(c, d, s, effect, parameter, false, &failed);
    if (failed) return 0;
    if (!loops) return CopyOpaqueRows(d, dx, dy, s, sx, sy, w, h);
    if (w <= 0 || h <= 0) return 1;
    loops->opaque(c, ink::SpanOf(d, dx, dy, s, sx, sy, w, h));
    return 1;
}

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
