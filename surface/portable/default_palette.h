// The library's default 256-entry palette, before any static colours of the
// display replace entries 0..9 and 246..255. Plain C++.
#pragma once
#include <cstdint>

#include "render/portable/palette_match.h"

namespace quarls {

// Entries 10..245 are free for pictures; the others hold the static colours.
constexpr int kFirstFreeEntry = 10;
constexpr int kLastFreeEntry = 245;
// The GDI flag that keeps a logical palette entry from mapping onto another.
constexpr uint8_t kPaletteNoCollapse = 4;

// Entry i of the default palette: its colour, flags 4 on entries 10..245
// and 0 on the static ones.
PaletteColor DefaultPaletteColor(int index);
void FillDefaultPalette(PaletteColor* entries256);

}  // namespace quarls
