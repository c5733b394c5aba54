// A plain model of the block transfers, one pixel at a time, written for
// clarity straight from the arithmetic of the ink effects. The fast kernels
// are compared with it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "render/portable/ink_effects.h"
#include "render/portable/palette_match.h"
#include "render/portable/pixel_block.h"
#include "tests/render/portable/block_fixture.h"

namespace quarls {
namespace test {

struct Channels {
    uint32_t r, g, b;
};

inline uint32_t RgbOfChannels(Channels c) { return c.r | (c.g << 8) | (c.b << 16); }
inline Channels ChannelsOfRgb(uint32_t rgb) { return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF}; }

// Everything the model needs about one call.
struct RefCall {
    int depth = 0;            // depth index 0..4
    bool keyed = false;       // transparent mode
    bool sourceAlpha = false; // keyed mode decided by the source's alpha plane
    bool mmx = false;         // destination flags bit 0
    int code = 0;             // effect code
    uint32_t parameter = 0;
    uint32_t sourceKey = 0;   // source transparentNative
    PaletteView* destPalette = nullptr;
    PaletteView* sourcePalette = nullptr;
};

// Stored value -> 8-bit channels (8 bits: the palette entry).
inline Channels RefDecode(int depth, uint32_t v, const PaletteView* palette) {
    switch (depth) {
        case 0: {
            const PaletteColor& e = palette->entries[v];
            return {e.red, e.green, e.blue};
        }
        case 1: return {((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3};
        case 2: return {((v >> 11) & 31) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3};
        default: return {(v >> 16) & 255, (v >> 8) & 255, v & 255};
    }
}

// 8-bit channels -> stored value (8 bits: the index cached in the inverse
// table; 32 bits: fourth byte 0).
inline uint32_t RefEncode(int depth, Channels c, PaletteView* palette, bool mmx) {
    switch (depth) {
        case 0:
            return uint32_t(CachedPaletteIndex(palette->inverseTable, palette->entries,
                                               RgbOfChannels(c), mmx ? kCapabilityMMX : 0));
        case 1: return ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
        case 2: return ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
        default: return c.b | (c.g << 8) | (c.r << 16);
    }
}

// A pixel of one depth converted into another, as conversions do it: the
// same depth keeps the value; otherwise decoded (8 bits: in the source's
// palette) and encoded, where into 8 bits black is index 0 and a colour that
// the entry at its red byte holds exactly is that index, and into 15 and 16
// bits a pixel that is not black (at 32 bits: whole word not 0) never
// becomes 0.
inline uint32_t RefConvert(int from, int to, uint32_t v, const PaletteView* sourcePalette,
                           PaletteView* destPalette, bool mmx) {
    if (from == to) return v;
    const Channels c = RefDecode(from, v, sourcePalette);
    const uint32_t rgb = RgbOfChannels(c);
    if (to == 0) {
        if (rgb == 0) return 0;
        if (RgbOfChannels(RefDecode(0, c.r, destPalette)) == rgb) return c.r;
        return RefEncode(0, c, destPalette, mmx);
    }
    const uint32_t blackBits[5] = {0, 0x7FFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
    const bool black = from == 0 ? rgb == 0 : (v & blackBits[from]) == 0;
    const uint32_t out = RefEncode(to, c, destPalette, mmx);
    return (to == 1 || to == 2) && out == 0 && !black ? 1 : out;
}

inline uint32_t RefWordMask(int depth) {
    const uint32_t masks[5] = {0xFF, 0xFFFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
    return masks[depth];
}

// (s x (128 - p) + d x p) >> 7 per channel.
inline Channels RefBlend(Channels s, Channels d, uint32_t p) {
    p = std::min<uint32_t>(p, 128);
    auto one = [p](uint32_t x, uint32_t y) { return (x * (128 - p) + y * p) >> 7; };
    return {one(s.r, d.r), one(s.g, d.g), one(s.b, d.b)};
}

// Saturating add or subtract (d - s) on the stored channel widths.
inline uint32_t RefAddSub(int depth, uint32_t s, uint32_t d, bool add, const RefCall& call) {
    auto one = [add](uint32_t x, uint32_t y, uint32_t max) -> uint32_t {
        if (add) return std::min(x + y, max);
        return y > x ? y - x : 0;
    };
    if (depth == 1 || depth == 2) {
        const int redShift = depth == 1 ? 10 : 11;
        const uint32_t greenMax = depth == 1 ? 31 : 63;
        const uint32_t r = one((s >> redShift) & 31, (d >> redShift) & 31, 31);
        const uint32_t g = one((s >> 5) & greenMax, (d >> 5) & greenMax, greenMax);
        const uint32_t b = one(s & 31, d & 31, 31);
        return (r << redShift) | (g << 5) | b;
    }
    const Channels cs = RefDecode(depth, s, call.destPalette), cd = RefDecode(depth, d, call.destPalette);
    return RefEncode(depth, {one(cs.r, cd.r, 255), one(cs.g, cd.g, 255), one(cs.b, cd.b, 255)},
                     call.destPalette, call.mmx);
}

// The value an effect stores for source s over destination d.
inline uint32_t RefEffect(const RefCall& call, uint32_t s, uint32_t d) {
    const int depth = call.depth;
    PaletteView* pal = call.destPalette;
    const uint32_t word = RefWordMask(depth);
    const uint32_t p = call.parameter;
    switch (call.code) {
        case INK_BLEND: {
            uint32_t out = RefEncode(depth, RefBlend(RefDecode(depth, s, pal), RefDecode(depth, d, pal), p), pal, call.mmx);
            if (depth == 4 && call.mmx) out |= s & 0xFF000000;
            return out;
        }
        case INK_INVERT:
            if (depth == 4 && call.keyed) return s ^ 0xFFFFFF;
            return s ^ word;
        case INK_XOR: return s ^ d;
        case INK_AND: return s & d;
        case INK_OR: return s | d;
        case INK_ANDNOT: return d & ~s & word;
        case INK_ADD: return RefAddSub(depth, s, d, true, call);
        case INK_SUB: return RefAddSub(depth, s, d, false, call);
        case INK_MONO: {
            const Channels c = RefDecode(depth, s, pal);
            const uint32_t grey = (5 * c.r + 9 * c.g + 2 * c.b) >> 4;
            return RefEncode(depth, {grey, grey, grey}, pal, call.mmx);
        }
        case INK_BLEND_OVER_KEY: {
            const Channels k = ChannelsOfRgb(p & 0xFFFFFF);
            Channels dc = RefDecode(depth, d, pal);
            if (depth == 0 ? d == 0 : d == call.sourceKey)
                dc = depth == 0 ? k : RefDecode(depth, RefEncode(depth, k, pal, call.mmx), pal);
            return RefEncode(depth, RefBlend(RefDecode(depth, s, pal), dc, p >> 24), pal, call.mmx);
        }
        case INK_BLEND_EXCEPT: {
            const Channels k = ChannelsOfRgb(p & 0xFFFFFF);
            const bool isColour = depth == 0 ? RgbOfChannels(RefDecode(0, d, pal)) == (p & 0xFFFFFF)
                                             : d == RefEncode(depth, k, pal, call.mmx);
            if (isColour) return d;
            return RefEncode(depth, RefBlend(RefDecode(depth, s, pal), RefDecode(depth, d, pal), p >> 24), pal, call.mmx);
        }
        default:  // 0, 7, 13 and unknown codes: a copy
            return s;
    }
}

// Alpha a mixes value v into destination d: (v x a + d x (256 - a)) >> 8.
inline uint32_t RefAlphaMix(const RefCall& call, uint32_t v, uint32_t d, uint32_t a) {
    if (a == 0) return d;
    if (a == 255) return v;
    // 8 bits: both indices read in the source's palette.
    const PaletteView* readPalette = call.sourcePalette ? call.sourcePalette : call.destPalette;
    const Channels cv = RefDecode(call.depth, v, readPalette), cd = RefDecode(call.depth, d, readPalette);
    auto one = [a](uint32_t x, uint32_t y) { return (x * a + y * (256 - a)) >> 8; };
    return RefEncode(call.depth, {one(cv.r, cd.r), one(cv.g, cd.g), one(cv.b, cd.b)}, call.destPalette,
                     call.mmx);
}

// The whole transfer of a w x h rectangle between two test blocks.
inline void RefTransfer(const RefCall& call, TestBlock& d, int dx, int dy, const TestBlock& s, int sx,
                        int sy, int w, int h) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t sv = s.Raw(sx + x, sy + y), dv = d.Raw(dx + x, dy + y);
            uint32_t out;
            if (!call.keyed) {
                out = RefEffect(call, sv, dv);
            } else if (call.sourceAlpha) {
                const uint32_t a = const_cast<TestBlock&>(s).AlphaAt(sx + x, sy + y);
                out = RefAlphaMix(call, a == 0 ? dv : RefEffect(call, sv, dv), dv, a);
            } else {
                out = sv == call.sourceKey ? dv : RefEffect(call, sv, dv);
            }
            d.SetRaw(dx + x, dy + y, out);
        }
    }
}

// The callback transfer: colours as RGB (8 bits: destination palette
// entries), the result stored in the destination's encoding.
inline void RefApply(const RefCall& call, TestBlock& d, int dx, int dy, const TestBlock& s, int sx,
                     int sy, int w, int h, PixelRasterCallback callback, uintptr_t user) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t sv = s.Raw(sx + x, sy + y), dv = d.Raw(dx + x, dy + y);
            if (call.keyed && sv == call.sourceKey) continue;
            const uint32_t rgb = callback(RgbOfChannels(RefDecode(call.depth, dv, call.destPalette)),
                                          RgbOfChannels(RefDecode(call.depth, sv, call.destPalette)), user);
            d.SetRaw(dx + x, dy + y, RefEncode(call.depth, ChannelsOfRgb(rgb), call.destPalette, call.mmx));
        }
    }
}

}  // namespace test
}  // namespace quarls
