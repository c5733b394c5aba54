// The normal form and equality of shared palettes. Plain C++.
//
// Pure black may only appear at entry 0, so that black maps to index 0
// without ambiguity: elsewhere it is stored as (8, 0, 0). Flags are not part
// of a shared palette's identity and are kept at 0.
#pragma once

#include "render/portable/palette_match.h"

namespace quarls {

// The stand-in for black at entries 1..255.
constexpr PaletteColor kNearBlack{8, 0, 0, 0};

// Brings 256 entries to the normal form in place.
void NormalisePalette(PaletteColor* entries256);

// Equality of two 256-entry palettes: entry 0 matches exactly in red, green
// and blue; entries 1..255 match in colour, black also matching (8, 0, 0).
// Flags are ignored.
bool PalettesEqual(const PaletteColor* a256, const PaletteColor* b256);

// Exact comparison of red, green and blue.
inline bool SameColor(const PaletteColor& a, const PaletteColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace quarls
