// The ink step tables: per depth, for each effect code 1..12, a setup step
// that fills the per-call ink context from the parameter, a pixel step (one
// source and one destination value in, the value to store out), a row step
// (a source row combined into a destination row) and a constant step (one
// colour combined into a destination row). A second set, chosen when the
// destination's flags bit 0 is set, differs only in the blend (code 1),
// which then keeps the source's fourth byte at 32 bits.
#pragma once
#include <cstdint>

#include "render/portable/ink_effects.h"
#include "render/portable/pixel_block.h"

namespace quarls {

// Everything an effect needs for one call; filled by the setup step.
struct InkContext {
    uint32_t weightDest;       // blend weight p on the destination, 0..128
    uint32_t weightSource;     // 128 - p
    uint32_t overKeyValue;     // destination value that stands for the colour (over-key blend)
    uint32_t colourRgb;        // the colour of the keyed blends, RGB
    uint32_t colourValue;      // the same colour as the depth's channel value
    uint32_t colourNative;     // the same colour in the destination's encoding
    const PaletteColor* entries;        // 8 bits: destination palette
    uint8_t* inverseTable;              // 8 bits: its inverse table (may be null)
    const PaletteColor* sourceEntries;  // 8 bits: source palette (alpha blends)
    uint32_t capabilities;              // palette search form

    // Nearest destination index of an RGB value, through the inverse table
    // (filled in on a miss).
    uint32_t MatchIndex(uint32_t rgb) const {
        rgb &= 0xFFFFFF;
        return uint32_t(inverseTable ? CachedPaletteIndex(inverseTable, entries, rgb, capabilities)
                                     : NearestPaletteIndex(entries, 256, rgb, capabilities));
    }
};

typedef void (*InkSetupStep)(InkContext& context, const PixelBlock* dest, const PixelBlock* src,
                             uint32_t parameter);
typedef uint32_t (*InkPixelStep)(const InkContext& context, uint32_t src, uint32_t dest);
typedef void (*InkRowStep)(const InkContext& context, uint8_t* dest, const uint8_t* src, int32_t n);
typedef void (*InkConstantStep)(const InkContext& context, uint8_t* dest, uint32_t colour,
                                int32_t n);

struct InkSteps {
    InkSetupStep setup;
    InkPixelStep pixel;
    InkRowStep row;
    InkConstantStep constant;
    bool needsPalette;  // 8 bits: the steps read the destination palette
};

// Steps of effect codes 0..12 for a depth index (0..4); the entries of codes
// 0 and 7 are empty (all null). Null for a bad depth index.
const InkSteps* InkStepTable(int depthIndex, bool mmx);

// The step set of an effect code, or null when the code is a plain copy
// (0, 7, 13 and every code outside 1..12).
inline const InkSteps* InkStepsFor(int depthIndex, bool mmx, int32_t code) {
    if (code < 1 || code > 12) return nullptr;
    const InkSteps* table = InkStepTable(depthIndex, mmx);
    if (!table || !table[code].setup) return nullptr;
    return &table[code];
}

// Fills the context with what every effect of a call shares (palettes);
// at 8 bits false when the destination has no palette.
bool PrepareInkContext(InkContext& context, const PixelBlock* dest, const PixelBlock* src);

}  // namespace quarls
