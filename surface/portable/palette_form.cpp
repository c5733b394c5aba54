#include "surface/portable/palette_form.h"

namespace quarls {

namespace {
inline bool IsBlack(const PaletteColor& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }

// Entries 1..255 compare as if both were in normal form.
inline bool SameNormalColor(PaletteColor a, PaletteColor b) {
    if (IsBlack(a)) a = kNearBlack;
    if (IsBlack(b)) b = kNearBlack;
    return SameColor(a, b);
}
}  // namespace

void NormalisePalette(PaletteColor* entries) {
    entries[0].flags = 0;
    for (int i = 1; i < 256; ++i) {
        if (IsBlack(entries[i])) entries[i] = kNearBlack;
        entries[i].flags = 0;
    }
}

bool PalettesEqual(const PaletteColor* a, const PaletteColor* b) {
    // Entry 10 differs first in most unequal pairs: try it before the rest.
    if (!SameNormalColor(a[10], b[10])) return false;
    if (!SameColor(a[0], b[0])) return false;
    for (int i = 1; i < 256; ++i)
        if (!SameNormalColor(a[i], b[i])) return false;
    return true;
}

}  // namespace quarls
