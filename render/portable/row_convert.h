// Row converters between the five surface depths. Every conversion goes
// through the RGB value of the source pixel, which reproduces the exact
// channel arithmetic (5-bit channels x 8, 6-bit green x 4, reductions keep
// the top bits). Into 15 and 16 bits a source pixel that is not black never
// becomes the word 0 (1 is written instead), so conversion never makes an
// opaque pixel transparent; for 32-bit sources "black" means the whole word
// is 0.
#pragma once
#include <cstdint>

#include "render/portable/pixel_format.h"

namespace quarls {

// The context's entries are the 8-bit source's palette; its match palette is
// the 8-bit destination's. Source and destination rows do not overlap.
typedef void (*RowConverter)(uint8_t* dest, const uint8_t* src, int32_t count,
                             const PaletteContext& context);

// The converter from one depth index to another (0..4 each; null
// otherwise). Equal depths copy the bytes.
RowConverter RowConverterFor(int sourceDepthIndex, int destDepthIndex);

}  // namespace quarls
