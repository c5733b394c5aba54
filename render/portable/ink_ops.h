// The arithmetic of the ink effects, written once as templates over the
// depth's traits (pixel_format.h). The ink table and the blit loops are
// instantiated from these operations, so each loop is compiled for one depth
// and one effect and decides nothing per pixel.
//
// Channel values: every blend works on 8-bit channels in the depth's channel
// form (D::Channels): the RGB value at 8 (palette entry), 15 and 16 bits
// (expanded), the stored value itself at 24 and 32 bits.
#pragma once
#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/portable/ink_table.h"
#include "render/portable/pixel_format.h"

namespace quarls {
namespace ink {

// SSE2 paths exist for the depths whose pixels fill whole lanes.
template <class D>
constexpr bool kVectorDepth =
#if defined(__SSE2__)
    D::kBytes != 3;
#else
    false;
#endif

// Alpha mixes read both values in the source's palette at 8 bits.
template <class D>
uint32_t AlphaChannels(const InkContext& c, uint32_t v) {
    if constexpr (D::kPalette) return RgbOf(c.sourceEntries[v]);
    else return D::Channels(c, v);
}

// ---- channel arithmetic on three 8-bit channels (bits 0-23) ----

// (a x (128 - p) + b x p) >> 7 per channel; red and blue share one word.
inline uint32_t BlendChannels(uint32_t a, uint32_t b, uint32_t p) {
    const uint32_t q = 128 - p;
    const uint32_t rb = (((a & 0xFF00FF) * q + (b & 0xFF00FF) * p) >> 7) & 0xFF00FF;
    const uint32_t g = (((a & 0xFF00) * q + (b & 0xFF00) * p) >> 7) & 0xFF00;
    return rb | g;
}

// (v x a + d x (256 - a)) >> 8 per channel.
inline uint32_t AlphaBlendChannels(uint32_t v, uint32_t d, uint32_t a) {
    const uint32_t b = 256 - a;
    const uint32_t rb = (((v & 0xFF00FF) * a + (d & 0xFF00FF) * b) >> 8) & 0xFF00FF;
    const uint32_t g = (((v & 0xFF00) * a + (d & 0xFF00) * b) >> 8) & 0xFF00;
    return rb | g;
}

inline uint32_t AddChannels(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min<uint32_t>(((a >> shift) & 0xFF) + ((b >> shift) & 0xFF), 255) << shift;
    return out;
}

// d - s per channel, 0 at least.
inline uint32_t SubChannels(uint32_t d, uint32_t s) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t x = (d >> shift) & 0xFF, y = (s >> shift) & 0xFF;
        out |= (x > y ? x - y : 0) << shift;
    }
    return out;
}

// Per stored channel at 15 and 16 bits: red at kRedShift, green at 5, blue
// at 0; green is 6 bits wide at 16 bits.
template <class D, bool Add>
uint32_t StoredChannels(uint32_t s, uint32_t d) {
    auto one = [](uint32_t x, uint32_t y, uint32_t max) -> uint32_t {
        if (Add) return std::min(x + y, max);
        return y > x ? y - x : 0;
    };
    const uint32_t r = one((s >> D::kRedShift) & 31, (d >> D::kRedShift) & 31, 31);
    const uint32_t g = one((s >> 5) & D::kGreenMax, (d >> 5) & D::kGreenMax, D::kGreenMax);
    const uint32_t b = one(s & 31, d & 31, 31);
    return (r << D::kRedShift) | (g << 5) | b;
}

inline uint32_t ClampedWeight(uint32_t p) { return p > 128 ? 128 : p; }

#if defined(__SSE2__)
// s + ((d - s) x p) >> 7 on every byte of four words (arithmetic shift).
inline __m128i Blend4(__m128i s, __m128i d, __m128i p16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
    const __m128i dl = _mm_unpacklo_epi8(d, zero), dh = _mm_unpackhi_epi8(d, zero);
    const __m128i rl = _mm_add_epi16(sl, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(dl, sl), p16), 7));
    const __m128i rh = _mm_add_epi16(sh, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(dh, sh), p16), 7));
    return _mm_packus_epi16(rl, rh);
}
inline __m128i Colour32Mask() { return _mm_set1_epi32(0x00FFFFFF); }
#endif

// ---- the effects ----
// Each operation: Setup (fills its part of the context), Apply (pixel),
// kPalette (needs the destination palette at 8 bits) and, where SSE2 pays,
// kVector with Apply16 (16 bytes of source and destination pixels).

struct NoSetup {
    static void Setup(InkContext&, const PixelBlock*, const PixelBlock*, uint32_t) {}
};

template <class D>
struct OpCopy : NoSetup {
    static constexpr bool kPalette = false, kVector = kVectorDepth<D>;
    static uint32_t Apply(const InkContext&, uint32_t s, uint32_t) { return s; }
#if defined(__SSE2__)
    static __m128i Apply16(const InkContext&, __m128i s, __m128i) { return s; }
#endif
};

// KeepFourthByte: 32-bit results keep the source's fourth byte instead of 0.
template <class D, bool KeepFourthByte>
struct OpBlend {
    static constexpr bool kPalette = D::kPalette;
    static constexpr bool kVector = std::is_same<D, Format32>::value && kVectorDepth<D>;
    static void Setup(InkContext& c, const PixelBlock*, const PixelBlock*, uint32_t parameter) {
        c.weightDest = ClampedWeight(parameter);
        c.weightSource = 128 - c.weightDest;
    }
    static uint32_t Apply(const InkContext& c, uint32_t s, uint32_t d) {
        const uint32_t out = D::FromChannels(c, BlendChannels(D::Channels(c, s), D::Channels(c, d), c.weightDest));
        return KeepFourthByte && D::kBytes == 4 ? out | (s & 0xFF000000) : out;
    }
#if defined(__SSE2__)
    static __m128i Apply16(const InkContext& c, __m128i s, __m128i d) {
        const __m128i blended = Blend4(s, d, _mm_set1_epi16(int16_t(c.weightDest)));
        if (KeepFourthByte)
            return _mm_or_si128(_mm_and_si128(blended, Colour32Mask()),
                                _mm_andnot_si128(Colour32Mask(), s));
        return _mm_and_si128(blended, Colour32Mask());
    }
#endif
};

// Inverts the colour bits; Opaque at 32 bits inverts the fourth byte too.
template <class D, bool Opaque>
struct OpInvert : NoSetup {
    static constexpr uint32_t kBits = Opaque ? D::kWord : D::kColourBits;
    static constexpr bool kPalette = false, kVector = kVectorDepth<D>;
    static uint32_t Apply(const InkContext&, uint32_t s, uint32_t) { return s ^ kBits; }
#if defined(__SSE2__)
    static __m128i Apply16(const InkContext&, __m128i s, __m128i) {
        return _mm_xor_si128(s, D::kBytes == 1 ? _mm_set1_epi8(-1)
                               : D::kBytes == 2 ? _mm_set1_epi16(-1)
                                                : _mm_set1_epi32(int32_t(kBits)));
    }
#endif
};

#if defined(__SSE2__)
#define QUARLS_BITWISE_OP(Name, scalar, vector)                                          \
    template <class D>                                                                   \
    struct Name : NoSetup {                                                              \
        static constexpr bool kPalette = false, kVector = kVectorDepth<D>;               \
        static uint32_t Apply(const InkContext&, uint32_t s, uint32_t d) { return scalar; } \
        static __m128i Apply16(const InkContext&, __m128i s, __m128i d) { return vector; } \
    };
#else
#define QUARLS_BITWISE_OP(Name, scalar, vector)                                          \
    template <class D>                                                                   \
    struct Name : NoSetup {                                                              \
        static constexpr bool kPalette = false, kVector = false;                         \
        static uint32_t Apply(const InkContext&, uint32_t s, uint32_t d) { return scalar; } \
    };
#endif
QUARLS_BITWISE_OP(OpXor, s ^ d, _mm_xor_si128(s, d))
QUARLS_BITWISE_OP(OpAnd, s & d, _mm_and_si128(s, d))
QUARLS_BITWISE_OP(OpOr, s | d, _mm_or_si128(s, d))
QUARLS_BITWISE_OP(OpAndNot, d & ~s & D::kWord, _mm_andnot_si128(s, d))
#undef QUARLS_BITWISE_OP

// 15 and 16 bits (two bytes) add and subtract their stored fields.
template <class D>
struct OpAdd : NoSetup {
    static constexpr bool kPalette = D::kPalette;
    static constexpr bool kVector = std::is_same<D, Format32>::value && kVectorDepth<D>;
    static uint32_t Apply(const InkContext& c, uint32_t s, uint32_t d) {
        if constexpr (D::kBytes == 2) return StoredChannels<D, true>(s, d);
        else return D::FromChannels(c, AddChannels(D::Channels(c, s), D::Channels(c, d)));
    }
#if defined(__SSE2__)
    static __m128i Apply16(const InkContext&, __m128i s, __m128i d) {
        return _mm_and_si128(_mm_adds_epu8(s, d), Colour32Mask());
    }
#endif
};

template <class D>
struct OpSub : NoSetup {
    static constexpr bool kPalette = D::kPalette;
    static constexpr bool kVector = std::is_same<D, Format32>::value && kVectorDepth<D>;
    static uint32_t Apply(const InkContext& c, uint32_t s, uint32_t d) {
        if constexpr (D::kBytes == 2) return StoredChannels<D, false>(s, d);
        else return D::FromChannels(c, SubChannels(D::Channels(c, d), D::Channels(c, s)));
    }
#if defined(__SSE2__)
    static __m128i Apply16(const InkContext&, __m128i s, __m128i d) {
        return _mm_and_si128(_mm_subs_epu8(d, s), Colour32Mask());
    }
#endif
};

template <class D>
struct OpMono : NoSetup {
    static constexpr bool kPalette = D::kPalette, kVector = false;
    static uint32_t Apply(const InkContext& c, uint32_t s, uint32_t) {
        const uint32_t rgb = D::ToRgb(c, s);
        const uint32_t grey = (5 * RedOf(rgb) + 9 * GreenOf(rgb) + 2 * BlueOf(rgb)) >> 4;
        return D::FromRgb(c, grey * 0x010101);
    }
};

// Setup of the two keyed blends: weight in the top byte, colour below.
template <class D>
void SetupKeyedBlend(InkContext& c, const PixelBlock* d, const PixelBlock* s, uint32_t parameter) {
    c.weightDest = ClampedWeight(parameter >> 24);
    c.weightSource = 128 - c.weightDest;
    c.colourRgb = parameter & 0xFFFFFF;
    if constexpr (D::kPalette) {
        // The colour stays RGB; the key, index 0, stands for it.
        c.colourValue = c.colourRgb;
        c.colourNative = 0;
        c.overKeyValue = 0;
    } else {
        c.colourNative = D::FromRgb(c.colourRgb);
        c.colourValue = D::Channels(c, c.colourNative);
        c.overKeyValue = s->transparentNative;
    }
    (void)d;
}

// A destination equal to the source's key (at 8 bits: index 0) counts as
// the colour.
template <class D>
struct OpBlendOverKey {
    static constexpr bool kPalette = D::kPalette, kVector = false;
    static void Setup(InkContext& c, const PixelBlock* d, const PixelBlock* s, uint32_t parameter) {
        SetupKeyedBlend<D>(c, d, s, parameter);
    }
    static uint32_t Apply(const InkContext& c, uint32_t s, uint32_t d) {
        const uint32_t dc = d == c.overKeyValue ? c.colourValue : D::Channels(c, d);
        return D::FromChannels(c, BlendChannels(D::Channels(c, s), dc, c.weightDest));
    }
};

// A destination of the colour stays; others are blended. At 8 bits an index
// is the colour when its palette entry is.
template <class D>
struct OpBlendExcept {
    static constexpr bool kPalette = D::kPalette, kVector = false;
    static bool IsColour(const InkContext& c, uint32_t d) {
        if constexpr (D::kPalette) return D::ToRgb(c, d) == c.colourRgb;
        else return d == c.colourNative;
    }
    static void Setup(InkContext& c, const PixelBlock* d, const PixelBlock* s, uint32_t parameter) {
        SetupKeyedBlend<D>(c, d, s, parameter);
    }
    static uint32_t Apply(const InkContext& c, uint32_t s, uint32_t d) {
        if (IsColour(c, d)) return d;
        return D::FromChannels(c, BlendChannels(D::Channels(c, s), D::Channels(c, d), c.weightDest));
    }
};

// ---- the operation of each code; Opaque selects the opaque-copy variant
// (only the inversion differs) ----

template <class D, int Code, bool KeepFourthByte, bool Opaque>
struct OpOf;
template <class D, bool K, bool O> struct OpOf<D, INK_BLEND, K, O> { using T = OpBlend<D, K>; };
template <class D, bool K, bool O> struct OpOf<D, INK_INVERT, K, O> { using T = OpInvert<D, O>; };
template <class D, bool K, bool O> struct OpOf<D, INK_XOR, K, O> { using T = OpXor<D>; };
template <class D, bool K, bool O> struct OpOf<D, INK_AND, K, O> { using T = OpAnd<D>; };
template <class D, bool K, bool O> struct OpOf<D, INK_OR, K, O> { using T = OpOr<D>; };
template <class D, bool K, bool O> struct OpOf<D, INK_BLEND_OVER_KEY, K, O> { using T = OpBlendOverKey<D>; };
template <class D, bool K, bool O> struct OpOf<D, INK_ANDNOT, K, O> { using T = OpAndNot<D>; };
template <class D, bool K, bool O> struct OpOf<D, INK_ADD, K, O> { using T = OpAdd<D>; };
template <class D, bool K, bool O> struct OpOf<D, INK_MONO, K, O> { using T = OpMono<D>; };
template <class D, bool K, bool O> struct OpOf<D, INK_SUB, K, O> { using T = OpSub<D>; };
template <class D, bool K, bool O> struct OpOf<D, INK_BLEND_EXCEPT, K, O> { using T = OpBlendExcept<D>; };

}  // namespace ink
}  // namespace quarls
