// The ink table, instantiated from the operations of ink_ops.h and the loops
// of blit_loops.h.
#include "render/portable/ink_table.h"

#include <array>
#include <utility>

#include "render/portable/blit_loops.h"

namespace quarls {

// Resets the context before filling the palettes, so fields no setup sets stay 0; false only when
// depth index 0 has no palette.
bool PrepareInkContext(InkContext& c, const PixelBlock* d, const PixelBlock* s) {
    c = InkContext{};
    c.weightSource = 128;
    c.capabilities = SearchCapabilities(d);
    if (d->palette) {
        c.entries = d->palette->entries;
        c.inverseTable = d->palette->inverseTable;
    }
    // The source palette falls back to the destination's entries when the source or its palette is
    // missing.
    c.sourceEntries = s && s->palette ? s->palette->entries : c.entries;
    return d->depthIndex != 0 || c.entries != nullptr;
}

namespace ink {
namespace {

template <class Op>
void Setup(InkContext& c, const PixelBlock* d, const PixelBlock* s, uint32_t parameter) {
    PrepareInkContext(c, d, s);
    // Runs after PrepareInkContext, which would otherwise clear the fields this fills from the
    // parameter.
    Op::Setup(c, d, s, parameter);
}

// Codes 0 and 7 have no operation: their rows stay empty.
template <class D, bool KeepFourthByte, int Code>
constexpr InkRow RowOf() {
    if constexpr (Code == INK_NONE || Code == 7) {
        return InkRow{};
    } else {
        using Keyed = typename OpOf<D, Code, KeepFourthByte, false>::T;
        using Opaque = typename OpOf<D, Code, KeepFourthByte, true>::T;
        // Setup, the keyed and alpha loops and the palette flag come from the keyed operation;
        // only the opaque loop uses the opaque one.
        return InkRow{Setup<Keyed>, KeyedSpan<D, Keyed>, AlphaSpan<D, Keyed>,
                      OpaqueSpan<D, Opaque>, Keyed::kPalette};
    }
}

// One row per code 0..12 in order, so a row's index is its effect code.
template <class D, bool KeepFourthByte, int... Codes>
constexpr std::array<InkRow, 13> RowsOf(std::integer_sequence<int, Codes...>) {
    return {RowOf<D, KeepFourthByte, Codes>()...};
}

template <class D, bool KeepFourthByte>
constexpr std::array<InkRow, 13> kRows =
    RowsOf<D, KeepFourthByte>(std::make_integer_sequence<int, 13>());

}  // namespace
}  // namespace ink

const InkRow* InkRowFor(int depthIndex, bool keepFourthByte, int32_t code) {
    if (code < 1 || code > 12) return nullptr;
    // For a depth index outside 0..4 WithDepth skips the lambda and yields a null pointer.
    const InkRow* rows = WithDepth(depthIndex, [&](auto format) {
        using D = decltype(format);
        return keepFourthByte ? ink::kRows<D, true>.data() : ink::kRows<D, false>.data();
    });
    // A null setup marks codes 0 and 7.
    return rows && rows[code].setup ? &rows[code] : nullptr;
}

const InkRow* PrepareInkRow(InkContext& context, int depthIndex, PixelBlock* d,
                            const PixelBlock* s, int32_t effect, uint32_t parameter, bool alphaMix,
                            bool* failed) {
    *failed = false;
    // The destination's kCapabilityMMX bit picks the fourth-byte variant.
    const InkRow* row = InkRowFor(depthIndex, (d->flags & kCapabilityMMX) != 0, effect);
    if (!row) return nullptr;
    // Checked before setup runs, so on failure, as on a plain copy, the context is left untouched.
    if (depthIndex == 0 && !d->palette && (row->needsPalette || alphaMix)) {
        *failed = true;
        return nullptr;
    }
    row->setup(context, d, s, parameter);
    return row;
}

}  // namespace quarls
