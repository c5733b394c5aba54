// The ink table: for each depth, fourth-byte variant and effect code 0..12,
// one row with everything a transfer with that effect runs, instantiated
// from the operations of ink_ops.h. A transfer looks its row up once per
// call; the row's loops decide nothing per pixel.
//
// The fourth-byte variant (KeepFourthByte) is chosen by the destination's
// kCapabilityMMX bit and differs only in the blend (code 1), which then
// keeps the source's fourth byte at 32 bits.
#pragma once
#include <cstdint>

#include "render/portable/ink_effects.h"
#include "render/portable/pixel_block.h"

namespace quarls {

// Everything an effect needs for one call; filled by the row's setup. It is
// also the palette context of 8-bit pixels under an effect: indices read in
// the destination's palette, colours matched through its inverse table.
struct InkContext {
    uint32_t weightDest;          // blend weight p on the destination, 0..128
    uint32_t weightSource;        // 128 - p
    uint32_t overKeyValue;        // destination value that stands for the colour (over-key blend)
    uint32_t colourRgb;           // the colour of the keyed blends, RGB
    uint32_t colourValue;         // the same colour as the depth's channel value
    uint32_t colourNative;        // the same colour in the destination's encoding
    const PaletteColor* entries;  // 8 bits: destination palette
    uint8_t* inverseTable;        // 8 bits: its inverse table (may be null)
    const PaletteColor* sourceEntries;  // 8 bits: source palette (alpha blends)
    uint32_t capabilities;              // palette search form

    uint32_t RgbAt(uint32_t index) const { return RgbOf(entries[index]); }
    // Nearest destination index of an RGB value, through the inverse table
    // (filled in on a miss).
    uint32_t IndexOf(uint32_t rgb) const {
        rgb &= 0xFFFFFF;
        return uint32_t(inverseTable ? CachedPaletteIndex(inverseTable, entries, rgb, capabilities)
                                     : NearestPaletteIndex(entries, 256, rgb, capabilities));
    }
};

// Fills the context with what every effect of a call shares (palettes);
// at 8 bits false when the destination has no palette.
bool PrepareInkContext(InkContext& context, const PixelBlock* dest, const PixelBlock* src);

namespace ink {

// The rectangle of one call, addressed once.
struct Span {
    uint8_t* dest;
    const uint8_t* src;
    const uint8_t* alpha;  // source alpha plane at (sx, sy), or null
    intptr_t destPitch;
    intptr_t srcPitch;
    intptr_t alphaPitch;
    int32_t width;
    int32_t height;
    uint32_t key;  // source transparent native value
};

inline Span SpanOf(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                   int32_t sy, int32_t w, int32_t h) {
    Span span{d->PixelAt(dx, dy), s->PixelAt(sx, sy), nullptr, d->pitch, s->pitch, 0, w, h,
              s->transparentNative};
    if (s->alphaFirstRow) {
        span.alpha = s->alphaFirstRow + intptr_t(sy) * s->alphaPitch + sx;
        span.alphaPitch = s->alphaPitch;
    }
    return span;
}

typedef void (*SetupStep)(InkContext& context, const PixelBlock* dest, const PixelBlock* src,
                          uint32_t parameter);
typedef void (*SpanLoop)(const InkContext& context, const Span& span);

}  // namespace ink

struct InkRow {
    ink::SetupStep setup;  // fills the context from the parameter
    ink::SpanLoop keyed;   // skips source pixels equal to the key
    ink::SpanLoop alpha;   // mixes by the source's alpha plane
    ink::SpanLoop opaque;  // every pixel (the opaque form of the inversion)
    bool needsPalette;     // 8 bits: the row reads the destination palette
};

// The row of an effect code, or null when the code is a plain copy (0, 7,
// 13 and every code outside 1..12) or the depth index is not 0..4.
const InkRow* InkRowFor(int depthIndex, bool keepFourthByte, int32_t code);

// The row a copy into d at depthIndex runs with, set up for the call: the
// fourth-byte variant chosen by d's capability bit. Null when the effect is a
// plain copy, and null with *failed when an 8-bit destination lacks the
// palette that the row (or, with alphaMix, the source's alpha plane) needs.
const InkRow* PrepareInkRow(InkContext& context, int depthIndex, PixelBlock* d,
                            const PixelBlock* s, int32_t effect, uint32_t parameter, bool alphaMix,
                            bool* failed);

}  // namespace quarls
