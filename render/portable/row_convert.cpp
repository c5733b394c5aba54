#include "render/portable/row_convert.h"

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarls {

namespace {

// Through the RGB value; into 15 and 16 bits a pixel that is not black never
// becomes the transparent word 0.
template <class S, class D>
void ConvertRow(uint8_t* dest, const uint8_t* src, int32_t count, const PaletteContext& c) {
    for (int32_t i = 0; i < count; ++i, src += S::kBytes, dest += D::kBytes) {
        const uint32_t stored = S::Load(src);
        uint32_t out = D::FromRgb(c, S::ToRgb(c, stored));
        if (D::kBytes == 2 && out == 0 && !S::IsBlack(c, stored)) out = 1;
        D::Store(dest, out);
    }
}

// ---- fast forms of the busiest conversions, same results ----

#if defined(__SSE2__)
inline __m128i Load128(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Four pixels, one per dword with blue, green and red in bytes 0-2 (byte 3
// is not looked at), into their 15- or 16-bit words, each at bit 21 - Bits
// of its dword with nothing around it: red and blue moved by one
// multiply-add (red x 0x2000, blue x 4 or 8), green masked in place.
template <int Bits>
inline __m128i PlaceFour(__m128i n) {
    const __m128i redBlue = _mm_set1_epi32(0x00F800F8);
    const __m128i green = _mm_set1_epi32(int(0xFFFFu << (26 - Bits) & 0xFFFF));
    const __m128i multipliers = _mm_set1_epi32(0x20000000 | 1 << (18 - Bits));
    return _mm_or_si128(_mm_madd_epi16(_mm_and_si128(n, redBlue), multipliers),
                        _mm_and_si128(n, green));
}

// Eight pixels from two loads that end at the eighth pixel's last byte, as
// their words (Words) and as 0xFFFF where the pixel is black (Black).
template <int Bytes>
struct EightPixels;

// 32 bits: pixels 0-3 and 4-7 as loaded; each word sign-extended in its
// dword, so that the signed pack keeps it exactly.
template <>
struct EightPixels<4> {
    template <int Bits>
    static __m128i Words(const uint8_t* src) {
        return _mm_packs_epi32(Extend<Bits>(PlaceFour<Bits>(Load128(src))),
                               Extend<Bits>(PlaceFour<Bits>(Load128(src + 16))));
    }
    template <int Bits>
    static __m128i Extend(__m128i t) {
        if constexpr (Bits == 15)
            return _mm_srli_epi32(t, 6);  // bit 15 is 0
        else
            return _mm_srai_epi32(_mm_slli_epi32(t, 11), 16);
    }
    // A pixel that is not 0 packs, saturated, to a word that is not 0.
    static __m128i Black(const uint8_t* src) {
        return _mm_cmpeq_epi16(_mm_packs_epi32(Load128(src), Load128(src + 16)),
                               _mm_setzero_si128());
    }
};

// 24 bits: the second load starts at byte 8 (pixels 4-7 at its bytes 4, 7,
// 10 and 13). The pixels are taken apart into even and odd ones, whose words
// go into the low and high halves of the dwords.
template <>
struct EightPixels<3> {
    template <int Bits>
    static __m128i Words(const uint8_t* src) {
        __m128i even, odd;
        Split(src, even, odd);
        return _mm_or_si128(_mm_srli_epi32(PlaceFour<Bits>(even), 21 - Bits),
                            _mm_slli_epi32(PlaceFour<Bits>(odd), Bits - 5));
    }
    static __m128i Black(const uint8_t* src) {
        __m128i even, odd;
        Split(src, even, odd);
        const __m128i colour = _mm_set1_epi32(0xFFFFFF), zero = _mm_setzero_si128();
        return _mm_or_si128(_mm_srli_epi32(_mm_cmpeq_epi32(_mm_and_si128(even, colour), zero), 16),
                            _mm_slli_epi32(_mm_cmpeq_epi32(_mm_and_si128(odd, colour), zero), 16));
    }
    // Pixels 0, 2, 4, 6 and 1, 3, 5, 7 a dword each; byte 3 belongs to
    // another pixel or is 0.
    static void Split(const uint8_t* src, __m128i& even, __m128i& odd) {
        const __m128i v0 = Load128(src), v1 = Load128(src + 8);
        // Two pixels per qword, at its bytes 0 and 3.
        const __m128i pairs0 = _mm_unpacklo_epi64(v0, _mm_srli_si128(v0, 6));
        const __m128i pairs1 = _mm_unpacklo_epi64(_mm_srli_si128(v1, 4), _mm_srli_si128(v1, 10));
        even = EvenDwords(pairs0, pairs1);
        odd = EvenDwords(_mm_srli_epi64(pairs0, 24), _mm_srli_epi64(pairs1, 24));
    }
    // Dwords 0 and 2 of a, then of b.
    static __m128i EvenDwords(__m128i a, __m128i b) {
        return _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    }
};

// 24 and 32 bits into 15 and 16: the top bits of each byte, sixteen pixels
// a step, then eight; a pixel that is not black never becomes 0. Words are
// written as they come and only noted when 0; such a stretch (near-black
// pixels are rare) is then gone over again with the rule applied.
template <class S, class D>
void NarrowRow(uint8_t* dest, const uint8_t* src, int32_t count, const PaletteContext& c) {
    using Eight = EightPixels<S::kBytes>;
    constexpr int kStep = 8 * S::kBytes;
    const __m128i zero = _mm_setzero_si128();
    const int32_t whole = count & ~7;
    __m128i zeros = zero;
    int32_t i = 0;
    for (; i + 16 <= whole; i += 16) {
        const __m128i w0 = Eight::template Words<D::kBits>(src + i * S::kBytes);
        const __m128i w1 = Eight::template Words<D::kBits>(src + i * S::kBytes + kStep);
        zeros = _mm_or_si128(zeros, _mm_or_si128(_mm_cmpeq_epi16(w0, zero), _mm_cmpeq_epi16(w1, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 2 * i), w0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 2 * i + 16), w1);
    }
    if (i < whole) {
        const __m128i w = Eight::template Words<D::kBits>(src + i * S::kBytes);
        zeros = _mm_or_si128(zeros, _mm_cmpeq_epi16(w, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 2 * i), w);
    }
    if (_mm_movemask_epi8(zeros)) {
        for (int32_t k = 0; k < whole; k += 8) {
            const uint8_t* from = src + k * S::kBytes;
            uint8_t* to = dest + 2 * k;
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
            const __m128i wordZero = _mm_cmpeq_epi16(w, zero);
            if (!_mm_movemask_epi8(wordZero)) continue;
            const __m128i kept = _mm_srli_epi16(_mm_andnot_si128(Eight::Black(from), wordZero), 15);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_or_si128(w, kept));
        }
    }
    ConvertRow<S, D>(dest + 2 * whole, src + whole * S::kBytes, count - whole, c);
}
#else
template <class S, class D>
void NarrowRow(uint8_t* dest, const uint8_t* src, int32_t count, const PaletteContext& c) {
    ConvertRow<S, D>(dest, src, count, c);
}
#endif

// 16 -> 32 bits: channels shifted up with zero low bits, fourth byte 0.
template <>
void ConvertRow<Format16, Format32>(uint8_t* dest, const uint8_t* src, int32_t count,
                                    const PaletteContext&) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i red = _mm_set1_epi32(0xF80000), green = _mm_set1_epi32(0xFC00),
                  blue = _mm_set1_epi32(0xF8), zero = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8, src += 16, dest += 32) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i parts[2] = {_mm_unpacklo_epi16(words, zero), _mm_unpackhi_epi16(words, zero)};
        for (int k = 0; k < 2; ++k) {
            const __m128i w = parts[k];
            __m128i n = _mm_or_si128(_mm_and_si128(_mm_slli_epi32(w, 8), red),
                                     _mm_and_si128(_mm_slli_epi32(w, 5), green));
            n = _mm_or_si128(n, _mm_and_si128(_mm_slli_epi32(w, 3), blue));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 16 * k), n);
        }
    }
#endif
    for (; i < count; ++i, src += 2, dest += 4) {
        const uint32_t w = Load16(src);
        Store32(dest, ((w << 8) & 0xF80000) | ((w << 5) & 0xFC00) | ((w << 3) & 0xF8));
    }
}

// 24 -> 32 bits. SSE2: four pixels from a 16-byte load, each moved to its
// dword by a byte shift; the load needs 6 pixels left in the row, so no byte
// past the row is read. Then four pixels from three words, then single
// pixels byte by byte.
template <>
void ConvertRow<Format24, Format32>(uint8_t* dest, const uint8_t* src, int32_t count,
                                    const PaletteContext&) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i m0 = _mm_set_epi32(0, 0, 0, 0xFFFFFF), m1 = _mm_set_epi32(0, 0, 0xFFFFFF, 0),
                  m2 = _mm_set_epi32(0, 0xFFFFFF, 0, 0), m3 = _mm_set_epi32(0xFFFFFF, 0, 0, 0);
    for (; i + 6 <= count; i += 4, src += 12, dest += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i out = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(v, m0), _mm_and_si128(_mm_slli_si128(v, 1), m1)),
            _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 2), m2), _mm_and_si128(_mm_slli_si128(v, 3), m3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), out);
    }
#endif
    for (; i + 4 <= count; i += 4, src += 12, dest += 16) {
        const uint32_t w0 = Load32(src), w1 = Load32(src + 4), w2 = Load32(src + 8);
        Store32(dest, w0 & 0xFFFFFF);
        Store32(dest + 4, ((w0 >> 24) | (w1 << 8)) & 0xFFFFFF);
        Store32(dest + 8, ((w1 >> 16) | (w2 << 16)) & 0xFFFFFF);
        Store32(dest + 12, w2 >> 8);
    }
    for (; i < count; ++i, src += 3, dest += 4) Store32(dest, Load24(src));
}

template <int Bytes>
void CopyRow(uint8_t* dest, const uint8_t* src, int32_t count, const PaletteContext&) {
    std::memmove(dest, src, static_cast<size_t>(count) * Bytes);
}

}  // namespace

RowConverter RowConverterFor(int sourceDepthIndex, int destDepthIndex) {
    return WithDepth(sourceDepthIndex, [&](auto source) {
        return WithDepth(destDepthIndex, [&](auto dest) -> RowConverter {
            using S = decltype(source);
            using D = decltype(dest);
            if constexpr (std::is_same_v<S, D>) return CopyRow<S::kBytes>;
            else if constexpr (S::kBytes >= 3 && D::kBytes == 2) return NarrowRow<S, D>;
            else return ConvertRow<S, D>;
        });
    });
}

int MatchPaletteIndex(PaletteView* palette, uint32_t rgb, uint32_t capabilities) {
    if (!palette) return 0;
    rgb &= 0xFFFFFF;
    if (rgb == 0) return 0;
    const uint32_t red = rgb & 0xFF;
    if (RgbOf(palette->entries[red]) == rgb) return int(red);
    if (!palette->inverseTable) return NearestPaletteIndex(palette->entries, 256, rgb, capabilities);
    return CachedPaletteIndex(palette->inverseTable, palette->entries, rgb, capabilities);
}

}  // namespace quarls
