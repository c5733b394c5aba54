// The per-depth ink step tables, instantiated from the operations of
// ink_ops.h.
#include "render/portable/ink_steps.h"

#include <array>
#include <utility>

#include "render/portable/blit_loops.h"

namespace quarls {

// Zeroes the whole context first, so every field an operation's setup leaves alone reads 0. The
// result is false only for an 8-bit destination (depth index 0) without a palette.
bool PrepareInkContext(InkContext& c, const PixelBlock* d, const PixelBlock* s) {
    c = InkContext{};
    // With weightDest zeroed, 128 keeps weightSource equal to 128 minus weightDest.
    c.weightSource = 128;
    c.capabilities = SearchCapabilities(d);
    if (d->palette) {
        c.entries = d->palette->entries;
        c.inverseTable = d->palette->inverseTable;
    }
    // Alpha blends read source indices in the source's palette; with no source or no source
    // palette they fall back to the destination's entries, which are null when it has none either.
    c.sourceEntries = s && s->palette ? s->palette->entries : c.entries;
    return d->depthIndex != 0 || c.entries != nullptr;
}

namespace ink {
namespace {

template <class D, class Op>
void SetupStep(InkContext& c, const PixelBlock* d, const PixelBlock* s, uint32_t parameter) {
    // Must run before Op::Setup, because it resets the whole context and would wipe what the
    // operation fills in.
    PrepareInkContext(c, d, s);
    Op::Setup(c, d, s, parameter);
}

template <class D, class Op>
uint32_t PixelStep(const InkContext& c, uint32_t s, uint32_t d) {
    return Op::Apply(c, s, d);
}

template <class D, int Code, bool Mmx>
constexpr InkSteps StepsOf() {
    if constexpr (Code == INK_NONE || Code == 7) {
        return InkSteps{nullptr, nullptr, nullptr, nullptr, false};
    } else {
        using Keyed = typename OpOf<D, Code, Mmx, false>::T;
        using Opaque = typename OpOf<D, Code, Mmx, true>::T;
        // The keyed operation supplies the setup, pixel and constant steps and the palette flag;
        // only the row step uses the opaque operation.
        return InkSteps{SetupStep<D, Keyed>, PixelStep<D, Keyed>, OpaqueRow<D, Opaque>,
                        ConstantRow<D, Keyed>, Keyed::kPalette};
    }
}

template <class D, bool Mmx, int... Codes>
constexpr std::array<InkSteps, 13> TableOf(std::integer_sequence<int, Codes...>) {
    return {StepsOf<D, Codes, Mmx>()...};
}

template <class D, bool Mmx>
const std::array<InkSteps, 13> kSteps = TableOf<D, Mmx>(std::make_integer_sequence<int, 13>());

// The first index is the Mmx flag (0 false, 1 true), the second the depth index, 8 bits up to 32.
const InkSteps* const kTables[2][5] = {
    {kSteps<D8, false>.data(), kSteps<D15, false>.data(), kSteps<D16, false>.data(),
     kSteps<D24, false>.data(), kSteps<D32, false>.data()},
    {kSteps<D8, true>.data(), kSteps<D15, true>.data(), kSteps<D16, true>.data(),
     kSteps<D24, true>.data(), kSteps<D32, true>.data()},
};

}  // namespace
}  // namespace ink

const InkSteps* InkStepTable(int depthIndex, bool mmx) {
    if (depthIndex < 0 || depthIndex > 4) return nullptr;
    return ink::kTables[mmx ? 1 : 0][depthIndex];
}

}  // namespace quarls
