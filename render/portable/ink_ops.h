// The arithmetic of the ink effects, written once as templates over the
// depth. The step tables and the blit loops are instantiated from these
// operations, so each loop is compiled for one depth and one effect and
// decides nothing per pixel.
//
// Channel values: every blend works on 8-bit channels. A depth's "channel
// value" is the form those channels are computed in: the RGB value at 8
// (palette entry), 15 and 16 bits (expanded), the native value itself at 24
// and 32 bits (three bytes; the per-channel arithmetic does not depend on
// their order).
#pragma once
#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/portable/ink_steps.h"
#include "render/portable/pixel_format.h"

namespace quarls {
namespace ink {

// ---- depths ----

struct D8 {
    static constexpr int kIndex = 0, kBytes = 1;
    static constexpr uint32_t kWord = 0xFF, kColourBits = 0xFF;
    static constexpr bool kPalette = true, kStoredChannels = false;
    static uint32_t Load(const uint8_t* p) { return *p; }
    static void Store(uint8_t* p, uint32_t v) { *p = uint8_t(v); }
    static uint32_t Channels(const InkContext& c, uint32_t v) { return RgbOf(c.entries[v]); }
    static uint32_t FromChannels(const InkContext& c, uint32_t ch) { return c.MatchIndex(ch); }
    static uint32_t Rgb(const InkContext& c, uint32_t v) { return Channels(c, v); }
    static uint32_t FromRgb(const InkContext& c, uint32_t rgb) { return c.MatchIndex(rgb); }
    static uint32_t ChannelsOfRgb(const InkContext&, uint32_t rgb) { return rgb; }
    // Alpha blends read both indices in the source's palette.
    static uint32_t AlphaChannels(const InkContext& c, uint32_t v) { return RgbOf(c.sourceEntries[v]); }
    static uint32_t OverKeyValue(const PixelBlock*) { return 0; }
    static bool IsExceptColour(const InkContext& c, uint32_t d) {
        return RgbOf(c.entries[d]) == c.colourRgb;
    }
};

template <class F, int RShift, uint32_t GMax>
struct DWord {
    static constexpr int kIndex = F::kDepthIndex, kBytes = 2;
    static constexpr uint32_t kWord = 0xFFFF, kColourBits = 0xFFFF;
    static constexpr bool kPalette = false, kStoredChannels = true;
    static constexpr int kRedShift = RShift;
    static constexpr uint32_t kGreenMax = GMax;
    static uint32_t Load(const uint8_t* p) { return Load16(p); }
    static void Store(uint8_t* p, uint32_t v) { Store16(p, v); }
    static uint32_t Channels(const InkContext&, uint32_t v) { return F::ToRgb(v); }
    static uint32_t FromChannels(const InkContext&, uint32_t ch) { return F::FromRgb(ch); }
    static uint32_t Rgb(const InkContext&, uint32_t v) { return F::ToRgb(v); }
    static uint32_t FromRgb(const InkContext&, uint32_t rgb) { return F::FromRgb(rgb); }
    static uint32_t ChannelsOfRgb(const InkContext&, uint32_t rgb) { return F::ToRgb(F::FromRgb(rgb)); }
    static uint32_t AlphaChannels(const InkContext&, uint32_t v) { return F::ToRgb(v); }
    static uint32_t OverKeyValue(const PixelBlock* s) { return s->transparentNative; }
    static bool IsExceptColour(const InkContext& c, uint32_t d) { return d == c.colourNative; }
};
using D15 = DWord<Format15, 10, 31>;
using D16 = DWord<Format16, 11, 63>;

template <int Bytes>
struct DBytes {
    static constexpr int kIndex = Bytes == 3 ? 3 : 4, kBytes = Bytes;
    static constexpr uint32_t kWord = Bytes == 3 ? 0xFFFFFF : 0xFFFFFFFF, kColourBits = 0xFFFFFF;
    static constexpr bool kPalette = false, kStoredChannels = false;
    static uint32_t Load(const uint8_t* p) { return Bytes == 3 ? Load24(p) : Load32(p); }
    static void Store(uint8_t* p, uint32_t v) {
        if (Bytes == 3) Store24(p, v);
        else Store32(p, v);
    }
    static uint32_t Channels(const InkContext&, uint32_t v) { return v & 0xFFFFFF; }
    static uint32_t FromChannels(const InkContext&, uint32_t ch) { return ch; }
    static uint32_t Rgb(const InkContext&, uint32_t v) { return Format24::ToRgb(v); }
    static uint32_t FromRgb(const InkContext&, uint32_t rgb) { return Format24::FromRgb(rgb); }
    static uint32_t ChannelsOfRgb(const InkContext&, uint32_t rgb) { return Format24::FromRgb(rgb); }
    static uint32_t AlphaChannels(const InkContext&, uint32_t v) { return v & 0xFFFFFF; }
    static uint32_t OverKeyValue(const PixelBlock* s) { return s->transparentNative; }
    static bool IsExceptColour(const InkContext& c, uint32_t d) { return d == c.colourNative; }
};
using D24 = DBytes<3>;
using D32 = DBytes<4>;

template <int DepthIndex> struct DepthAtT;
template <> struct DepthAtT<0> { using T = D8; };
template <> struct DepthAtT<1> { using T = D15; };
template <> struct DepthAtT<2> { using T = D16; };
template <> struct DepthAtT<3> { using T = D24; };
template <> struct DepthAtT<4> { using T = D32; };
template <int DepthIndex> using DepthAt = typename DepthAtT<DepthIndex>::T;

// SSE2 paths exist for the depths whose pixels fill whole lanes.
template <class D>
constexpr bool kVectorDepth =
#if defined(__SSE2__)
    D::kBytes != 3;
#else
    false;
#endif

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

// Per stored channel at 15 and 16 bits: red at RedShift, green at 5, blue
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

template <class D, bool KeepFourthByte>
struct OpBlend {
    static constexpr bool kPalette = D::kPalette, kVector = std::is_same<D, D32>::value && kVectorDepth<D>;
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

template <class D>
struct OpAdd : NoSetup {
    static constexpr bool kPalette = D::kPalette, kVector = std::is_same<D, D32>::value && kVectorDepth<D>;
    static uint32_t Apply(const InkContext& c, uint32_t s, uint32_t d) {
        if constexpr (D::kStoredChannels) return StoredChannels<D, true>(s, d);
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
    static constexpr bool kPalette = D::kPalette, kVector = std::is_same<D, D32>::value && kVectorDepth<D>;
    static uint32_t Apply(const InkContext& c, uint32_t s, uint32_t d) {
        if constexpr (D::kStoredChannels) return StoredChannels<D, false>(s, d);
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
        const uint32_t rgb = D::Rgb(c, s);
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
    c.colourValue = D::ChannelsOfRgb(c, c.colourRgb);
    c.colourNative = D::kPalette ? 0 : D::FromRgb(c, c.colourRgb);
    c.overKeyValue = D::OverKeyValue(s);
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

// A destination of the colour stays; others are blended.
template <class D>
struct OpBlendExcept {
    static constexpr bool kPalette = D::kPalette, kVector = false;
    static void Setup(InkContext& c, const PixelBlock* d, const PixelBlock* s, uint32_t parameter) {
        SetupKeyedBlend<D>(c, d, s, parameter);
    }
    static uint32_t Apply(const InkContext& c, uint32_t s, uint32_t d) {
        if (D::IsExceptColour(c, d)) return d;
        return D::FromChannels(c, BlendChannels(D::Channels(c, s), D::Channels(c, d), c.weightDest));
    }
};

// ---- the operation of each code; Opaque selects the opaque-copy variant
// (only the inversion differs) ----

template <class D, int Code, bool Mmx, bool Opaque>
struct OpOf;
template <class D, bool M, bool O> struct OpOf<D, INK_BLEND, M, O> { using T = OpBlend<D, M>; };
template <class D, bool M, bool O> struct OpOf<D, INK_INVERT, M, O> { using T = OpInvert<D, O>; };
template <class D, bool M, bool O> struct OpOf<D, INK_XOR, M, O> { using T = OpXor<D>; };
template <class D, bool M, bool O> struct OpOf<D, INK_AND, M, O> { using T = OpAnd<D>; };
template <class D, bool M, bool O> struct OpOf<D, INK_OR, M, O> { using T = OpOr<D>; };
template <class D, bool M, bool O> struct OpOf<D, INK_BLEND_OVER_KEY, M, O> { using T = OpBlendOverKey<D>; };
template <class D, bool M, bool O> struct OpOf<D, INK_ANDNOT, M, O> { using T = OpAndNot<D>; };
template <class D, bool M, bool O> struct OpOf<D, INK_ADD, M, O> { using T = OpAdd<D>; };
template <class D, bool M, bool O> struct OpOf<D, INK_MONO, M, O> { using T = OpMono<D>; };
template <class D, bool M, bool O> struct OpOf<D, INK_SUB, M, O> { using T = OpSub<D>; };
template <class D, bool M, bool O> struct OpOf<D, INK_BLEND_EXCEPT, M, O> { using T = OpBlendExcept<D>; };

}  // namespace ink
}  // namespace quarls
