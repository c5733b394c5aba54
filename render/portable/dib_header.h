// The memory-surface view of a packed device-independent bitmap: which
// parsed headers it shows and at what depth, its colour table as palette
// entries, and the alpha bytes of 32-bit pixels. Plain C++ over raw bytes,
// so the view's acceptance is fuzzed natively.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/portable/bitmap_format.h"
#include "render/portable/palette_match.h"

namespace quarls {

// The depth the view shows a bitmap at, from a layout ParseBitmapInfo
// accepted: 8; 15 for 16-bit rows without masks or with 5-5-5 masks; 16 for
// 5-6-5 masks; 24; 32 without masks or with 8-8-8 masks. 0 when the view
// does not take it: 1 and 4 bits (the loaders expand those first), other
// masks, or masks and colour table not within the bytes given.
int32_t MemoryViewDepth(const BitmapLayout& layout);

// The colour table of an 8-bit bitmap as palette entries (red, green,
// blue, 0); entries past the table are black. `data` is the header start.
void ReadDibPalette(const uint8_t* data, const BitmapLayout& layout, PaletteColor* out256);

// Copies the fourth byte of every 32-bit pixel into an alpha plane, rows
// from the top. Returns true when every byte copied was 255 (opaque).
bool ExtractAlphaBytes(const uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height,
                       uint8_t* alphaTop, intptr_t alphaPitch);

}  // namespace quarls
