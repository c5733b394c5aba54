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

// 32 -> 16 bits: top bits of each byte; a word that is not 0 never becomes 0.
inline uint32_t Reduce32To16(uint32_t n) {
    const uint32_t out = ((n >> 8) & 0xF800) | ((n >> 5) & 0x7E0) | ((n >> 3) & 0x1F);
    return out | uint32_t(out == 0 && n != 0);
}

template <>
void ConvertRow<Format32, Format16>(uint8_t* dest, const uint8_t* src, int32_t count,
                                    const PaletteContext&) {
    int32_t i = 0;
#if defined(__SSE2__)
    // Red and blue moved into place by one multiply-add (blue x 4, red x
    // 0x2000), green masked; the 16-bit result sits sign-extended in each
    // dword so that the signed pack keeps it exactly.
    const __m128i redBlue = _mm_set1_epi32(0x00F800F8), green = _mm_set1_epi32(0xFC00),
                  multipliers = _mm_set1_epi32(0x20000004), zero = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8, src += 32, dest += 16) {
        const __m128i n0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        const __m128i t0 = _mm_or_si128(_mm_madd_epi16(_mm_and_si128(n0, redBlue), multipliers),
                                        _mm_and_si128(n0, green));
        const __m128i t1 = _mm_or_si128(_mm_madd_epi16(_mm_and_si128(n1, redBlue), multipliers),
                                        _mm_and_si128(n1, green));
        const __m128i w = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(t0, 11), 16),
                                          _mm_srai_epi32(_mm_slli_epi32(t1, 11), 16));
        // Rarely a result is 0: a source word that is not 0 packs
        // (saturated) to a lane that is not 0, and there 0 becomes 1.
        const __m128i resultZero = _mm_cmpeq_epi16(w, zero);
        __m128i out = w;
        if (_mm_movemask_epi8(resultZero)) {
            const __m128i sourceZero = _mm_cmpeq_epi16(_mm_packs_epi32(n0, n1), zero);
            out = _mm_or_si128(w, _mm_srli_epi16(_mm_andnot_si128(sourceZero, resultZero), 15));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), out);
    }
#endif
    for (; i < count; ++i, src += 4, dest += 2) Store16(dest, Reduce32To16(Load32(src)));
}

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
