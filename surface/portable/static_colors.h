// Placing the twenty static colours of an 8-bit GDI display at their fixed
// positions (0..9 and 246..255) in a copy of a palette. Plain C++.
#pragma once
#include <cstdint>

#include "render/portable/palette_match.h"

namespace quarls {

// out = source with the static colours of `reference` (entries 0..9 and
// 246..255) moved to their positions; out and source may be one block.
// map (256 bytes, may be null) tells, for each source index, which index
// holds its colour afterwards, through any number of swaps. A static
// position whose colour is also held elsewhere is left as it is, its source
// pointed at the other position.
void ArrangeStaticColors(PaletteColor* out, const PaletteColor* source, uint8_t* map,
                         const PaletteColor* reference);

}  // namespace quarls
