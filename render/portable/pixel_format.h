// The pixel encodings of the five depths: one traits struct per depth, which
// the kernels, the ink table, the row converters, rotation, the block readers
// and the transparent-colour encoder are all instantiated over, and
// WithDepth, which picks the instantiation for a depth index once per call.
// All multi-byte values are little-endian; an RGB value has red in bits 0-7,
// green 8-15, blue 16-23.
//
// Every traits struct F has:
//   kBits, kBytes, kDepthIndex   8, 15, 16, 24 or 32 bits; bytes per pixel;
//                                the depth index 0..4
//   kWord                        the bits of a stored value
//   kColourBits                  the bits a colour-only change touches (all
//                                but the fourth byte at 32 bits)
//   kPalette                     stored values are indices into a palette
//   Load(p), Store(p, v)         the whole stored value
//   StoreColor(p, v)             the colour bytes only: 32 bits keep the
//                                fourth byte
//   ToRgb(palette, v)            the colour of a stored value, and back; at 8
//   FromRgb(palette, rgb)        bits through the palette context, which the
//                                other depths ignore (they also have ToRgb(v)
//                                and FromRgb(rgb))
//   Channels(palette, v)         the form the ink arithmetic works in: three
//   FromChannels(palette, ch)    8-bit channels, RGB at 8, 15 and 16 bits and
//                                the stored bytes at 24 and 32 bits (the
//                                per-channel arithmetic does not depend on
//                                their order)
//   IsBlack(palette, v)          whether the value counts as black for the
//                                rule that conversions never turn an opaque
//                                pixel into the transparent word 0
//
// A palette context is any type with RgbAt(index) and IndexOf(rgb):
// PaletteContext below for conversions, InkContext (ink_table.h) for the ink
// effects, which match colours by their own rule.
#pragma once
#include <cstdint>
#include <cstring>

#include "render/portable/pixel_block.h"

namespace quarls {

inline uint32_t RedOf(uint32_t rgb) { return rgb & 0xFF; }
inline uint32_t GreenOf(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
inline uint32_t BlueOf(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
inline uint32_t MakeRgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

inline uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void Store16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline uint32_t Load24(const uint8_t* p) {
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}
inline void Store24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// ---- palette contexts ----

// Entries that read every index as black: the palette of an 8-bit block
// that has none.
inline constexpr PaletteColor kBlackEntries[256] = {};

// Conversions read 8-bit values in one palette and match colours into
// another the way every conversion into 8 bits does (MatchPaletteIndex).
struct PaletteContext {
    const PaletteColor* entries;  // 256 entries that 8-bit values are read in
    PaletteView* matchPalette;    // the palette colours are matched into (none: index 0)
    uint32_t capabilities;        // palette search form

    uint32_t RgbAt(uint32_t index) const { return RgbOf(entries[index]); }
    uint32_t IndexOf(uint32_t rgb) const {
        return uint32_t(MatchPaletteIndex(matchPalette, rgb, capabilities));
    }
};

// The entries of a block's palette, or black ones when it has none.
inline const PaletteColor* EntriesOf(const PixelBlock* block) {
    return block->palette ? block->palette->entries : kBlackEntries;
}

// Reading and matching in a block's own palette.
inline PaletteContext PaletteOf(const PixelBlock* block) {
    return PaletteContext{EntriesOf(block), block->palette, SearchCapabilities(block)};
}

// ---- the five depths ----

// 8 bits: an index into a palette.
struct Format8 {
    static constexpr int kBits = 8, kBytes = 1, kDepthIndex = 0;
    static constexpr uint32_t kWord = 0xFF, kColourBits = 0xFF;
    static constexpr bool kPalette = true;
    static uint32_t Load(const uint8_t* p) { return *p; }
    static void Store(uint8_t* p, uint32_t index) { *p = uint8_t(index); }
    static void StoreColor(uint8_t* p, uint32_t index) { *p = uint8_t(index); }
    template <class Palette>
    static uint32_t ToRgb(const Palette& palette, uint32_t index) {
        return palette.RgbAt(index);
    }
    template <class Palette>
    static uint32_t FromRgb(const Palette& palette, uint32_t rgb) {
        return palette.IndexOf(rgb);
    }
    template <class Palette>
    static uint32_t Channels(const Palette& palette, uint32_t index) {
        return palette.RgbAt(index);
    }
    template <class Palette>
    static uint32_t FromChannels(const Palette& palette, uint32_t channels) {
        return palette.IndexOf(channels);
    }
    template <class Palette>
    static bool IsBlack(const Palette& palette, uint32_t index) {
        return palette.RgbAt(index) == 0;
    }
};

// 15 and 16 bits: red in the top five bits (bit 15 unused at 15 bits), green
// from bit 5 (five bits wide at 15 bits, six at 16), blue in bits 0-4.
// Reductions keep the top bits of each channel; expansions shift them back
// up with zero low bits.
template <int Bits>
struct PackedFormat {
    static constexpr int kBits = Bits, kBytes = 2, kDepthIndex = Bits - 14;
    static constexpr uint32_t kWord = 0xFFFF, kColourBits = 0xFFFF;
    static constexpr bool kPalette = false;
    static constexpr int kRedShift = Bits - 5, kGreenBits = Bits - 10;
    static constexpr uint32_t kGreenMax = (1u << kGreenBits) - 1;

    static uint32_t Load(const uint8_t* p) { return Load16(p); }
    static void Store(uint8_t* p, uint32_t v) { Store16(p, v); }
    static void StoreColor(uint8_t* p, uint32_t v) { Store16(p, v); }
    static uint32_t FromRgb(uint32_t rgb) {
        return ((RedOf(rgb) >> 3) << kRedShift) | ((GreenOf(rgb) >> (8 - kGreenBits)) << 5) |
               (BlueOf(rgb) >> 3);
    }
    static uint32_t ToRgb(uint32_t w) {
        return MakeRgb(((w >> kRedShift) & 0x1F) << 3, ((w >> 5) & kGreenMax) << (8 - kGreenBits),
                       (w & 0x1F) << 3);
    }
    static bool IsBlack(uint32_t v) { return (v & ((1u << Bits) - 1)) == 0; }

    template <class Palette>
    static uint32_t ToRgb(const Palette&, uint32_t w) { return ToRgb(w); }
    template <class Palette>
    static uint32_t FromRgb(const Palette&, uint32_t rgb) { return FromRgb(rgb); }
    template <class Palette>
    static uint32_t Channels(const Palette&, uint32_t w) { return ToRgb(w); }
    template <class Palette>
    static uint32_t FromChannels(const Palette&, uint32_t channels) { return FromRgb(channels); }
    template <class Palette>
    static bool IsBlack(const Palette&, uint32_t v) { return IsBlack(v); }
};
using Format15 = PackedFormat<15>;
using Format16 = PackedFormat<16>;

// 24 and 32 bits: bytes blue, green, red (then the fourth byte at 32 bits);
// the stored value is blue + green x 256 + red x 65536. Values made from a
// colour have fourth byte 0; at 32 bits black means the whole word is 0.
template <int Bytes>
struct ByteFormat {
    static constexpr int kBits = 8 * Bytes, kBytes = Bytes, kDepthIndex = Bytes;
    static constexpr uint32_t kWord = Bytes == 3 ? 0xFFFFFF : 0xFFFFFFFF, kColourBits = 0xFFFFFF;
    static constexpr bool kPalette = false;

    static uint32_t Load(const uint8_t* p) { return Bytes == 3 ? Load24(p) : Load32(p); }
    static void Store(uint8_t* p, uint32_t v) {
        if (Bytes == 3) Store24(p, v);
        else Store32(p, v);
    }
    static void StoreColor(uint8_t* p, uint32_t v) { Store24(p, v); }
    static uint32_t FromRgb(uint32_t rgb) {
        return BlueOf(rgb) | (GreenOf(rgb) << 8) | (RedOf(rgb) << 16);
    }
    static uint32_t ToRgb(uint32_t v) {
        return MakeRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    static bool IsBlack(uint32_t v) { return (v & kWord) == 0; }

    template <class Palette>
    static uint32_t ToRgb(const Palette&, uint32_t v) { return ToRgb(v); }
    template <class Palette>
    static uint32_t FromRgb(const Palette&, uint32_t rgb) { return FromRgb(rgb); }
    template <class Palette>
    static uint32_t Channels(const Palette&, uint32_t v) { return v & kColourBits; }
    template <class Palette>
    static uint32_t FromChannels(const Palette&, uint32_t channels) { return channels; }
    template <class Palette>
    static bool IsBlack(const Palette&, uint32_t v) { return IsBlack(v); }
};
using Format24 = ByteFormat<3>;
using Format32 = ByteFormat<4>;

template <int DepthIndex>
struct FormatAtIndex;
template <> struct FormatAtIndex<0> { using T = Format8; };
template <> struct FormatAtIndex<1> { using T = Format15; };
template <> struct FormatAtIndex<2> { using T = Format16; };
template <> struct FormatAtIndex<3> { using T = Format24; };
template <> struct FormatAtIndex<4> { using T = Format32; };
// The traits of a depth index known at compile time.
template <int DepthIndex>
using FormatAt = typename FormatAtIndex<DepthIndex>::T;

// ---- choosing the instantiation once per call ----

// fn(traits) for the traits of depth index 1..4; for any other index fn is
// not called and the result is that of fn's type made empty (null, 0).
template <class Fn>
auto WithTrueColourDepth(int depthIndex, Fn&& fn) {
    switch (depthIndex) {
        case 1: return fn(Format15{});
        case 2: return fn(Format16{});
        case 3: return fn(Format24{});
        case 4: return fn(Format32{});
    }
    return decltype(fn(Format15{}))();
}

// The same over the five depth indices 0..4.
template <class Fn>
auto WithDepth(int depthIndex, Fn&& fn) {
    if (depthIndex == 0) return fn(Format8{});
    return WithTrueColourDepth(depthIndex, fn);
}

}  // namespace quarls
