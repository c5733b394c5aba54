// Palette-to-palette mapping and the sum-of-absolute-differences search that
// image filters use.
#pragma once
#include <cstdint>

#include "render/portable/palette_match.h"

namespace quarls {

// Fills table[i] (one byte per source entry, at most 256) with the target
// index nearest to source entry i and returns true; returns false, table
// untouched, when both palettes have 256 entries of equal colours. With
// keepZero, entry 0 maps by a search over the whole target and every other
// entry into target entries 1 onwards, so that only entry 0 can become 0.
bool BuildRemapTable(uint8_t* table, const PaletteColor* target, int targetCount,
                     const PaletteColor* source, int sourceCount, bool keepZero,
                     uint32_t capabilities);

// Index of the entry nearest to (r, g, b) by |dR| + |dG| + |dB|; the earliest
// entry wins ties, an exact match ends the search. 0 for an empty palette.
int NearestEntryByAbsDistance(const PaletteColor* entries, int count, uint8_t r, uint8_t g, uint8_t b);

}  // namespace quarls
