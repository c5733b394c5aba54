/*
 * Builds fixed-point filter taps for resampling one axis, then applies them either down columns of
 * bytes (ResampleRows24) or along one line of blue-green-red pixels (ResampleLine24), where
 * colour-key or alpha holes can be skipped. BuildResampleWeights must fill a table before either
 * apply routine reads it. That table owns one allocation holding every output's tap record,
 * followed by its weights in tapCapacity slots per output. Weights are 16.16 fixed point, so every
 * sum starts at 32768 and rounds on the shift by 16.
 */
#include "render/portable/resample_weights.h"

#include <algorithm>
#include <cmath>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarls {

bool BuildResampleWeights(int32_t outCount, int32_t inCount, double scale, ResampleWeights* table,
                          int32_t firstOutput) {
    // !(scale > 0) also rejects a NaN scale; any rejected call leaves the table as it was.
    if (!table || outCount <= 0 || inCount <= 0 || firstOutput < 0 || !(scale > 0)) return false;
    // Shrinking widens the kernel to 1 / scale inputs and lowers it to height scale: with scale
    // 0.25, halfWidth is 4, amplitude is 0.25 and capacity is 2 * 4 + 1 = 9 taps.
    const double halfWidth = scale < 1 ? 1 / scale : 1.0;
    const double amplitude = scale < 1 ? scale : 1.0;
    const double capacity = 2 * std::ceil(halfWidth) + 1;
    if (capacity > double(INT32_MAX)) return false;
    const size_t tapCapacity = size_t(capacity);

    // Sizes checked before anything is allocated.
    size_t weightBytes = 0, total = 0;
    if (__builtin_mul_overflow(tapCapacity, sizeof(int32_t) * size_t(outCount), &weightBytes) ||
        __builtin_add_overflow(weightBytes, sizeof(ResampleTaps) * size_t(outCount), &total) ||
        total > size_t(PTRDIFF_MAX))
        return false;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[total]);
    std::unique_ptr<double[]> raw(new (std::nothrow) double[tapCapacity]);
    if (!block || !raw) return false;

    auto* taps = reinterpret_cast<ResampleTaps*>(block.get());
    auto* weights = reinterpret_cast<int32_t*>(block.get() + sizeof(ResampleTaps) * size_t(outCount));
    for (int32_t j = 0; j < outCount; ++j) {
        int32_t* own = weights + size_t(j) * tapCapacity;
        // This is output j's centre in input coordinates; with scale 2 and firstOutput 0, output 3
        // centres on input 1.5.
        const double centre = (double(firstOutput) + j) / scale;
        int64_t first = std::max<int64_t>(0, int64_t(std::floor(centre - halfWidth)));
        int64_t last = std::min<int64_t>(inCount - 1, int64_t(std::ceil(centre + halfWidth)));
        // If the window is wider than capacity, its first tap is dropped and last is then capped,
        // so no output holds more than tapCapacity taps.
        if (last - first + 1 > int64_t(tapCapacity)) ++first;
        last = std::min<int64_t>(last, first + int64_t(tapCapacity) - 1);

        // Zero weights at either end drop out of the taps.
        const int64_t start = first;
        double sum = 0;
        for (int64_t k = start; k <= last; ++k) {
            const double t = std::fabs(centre - double(k)) * amplitude;
            // At t = 0 the weight equals amplitude, at t = 0.5 it is amplitude * (0.5 + 0.5) / 3,
            // and from t = 1 on it is 0.
            const double w = t < 1 ? amplitude * (2 * (1 - t) * (1 - t) + (1 - t)) / 3 : 0;
            raw[k - start] = w;
            // Leading zeros all drop out because first moves along with k; at the far end only a
            // zero on the final tap is dropped.
            if (w == 0 && k == first) ++first;
            else if (w == 0 && k == last) --last;
            else sum += w;
        }
        for (int64_t k = first; k <= last; ++k) {
            const double w = sum > 0 ? raw[k - start] / sum : raw[k - start];
            own[k - first] = int32_t(w * 65536);
        }
        taps[j] = ResampleTaps{own, int32_t(first), int32_t(last)};
    }
    table->block_ = std::move(block);
    table->taps_ = taps;
    table->count = outCount;
    table->tapCapacity = int32_t(tapCapacity);
    return true;
}

namespace {

enum class Keying { kNone, kColour, kAlpha };

template <Keying K>
void ResampleLineWith(const ResampleLine& line, const ResampleWeights& table, uint32_t keyRgb) {
    // The key is unpacked with red in the low byte and blue in bits 16 to 23, to match the pixel's
    // blue-first byte order.
    const uint8_t keyBlue = uint8_t(keyRgb >> 16), keyGreen = uint8_t(keyRgb >> 8),
                  keyRed = uint8_t(keyRgb);
    uint8_t* out = line.dest;
    for (int32_t j = 0; j < table.count; ++j, out += line.destStep) {
        const ResampleTaps& taps = table[j];
        // Every weight was zero, so trimming left first past last; the pixel is written black.
        if (taps.first > taps.last) {
            out[0] = out[1] = out[2] = 0;
            continue;
        }
        uint32_t blue = 32768, green = 32768, red = 32768, holes = 0, kept = 0;
        const uint8_t* p = line.source + intptr_t(taps.first) * line.sourceStep;
        const uint8_t* a = K == Keying::kAlpha ? line.alpha + intptr_t(taps.first) * line.alphaStep : nullptr;
        for (int32_t k = 0; k <= taps.last - taps.first; ++k, p += line.sourceStep) {
            const uint32_t w = uint32_t(taps.weights[k]);
            if (K != Keying::kNone) {
                bool hole;
                if (K == Keying::kAlpha) {
                    hole = *a == 0;
                    a += line.alphaStep;
                } else {
                    hole = p[0] == keyBlue && p[1] == keyGreen && p[2] == keyRed;
                }
                if (hole) {
                    holes += w;
                    continue;
                }
                kept += w;
            }
            blue += w * p[0];
            green += w * p[1];
            red += w * p[2];
        }
        // Without holes, each sum is clamped to 0xFF0000 so that the shift gives at most 255.
        if (holes == 0) {
            out[0] = uint8_t(std::min<uint32_t>(blue, 0xFF0000) >> 16);
            out[1] = uint8_t(std::min<uint32_t>(green, 0xFF0000) >> 16);
            out[2] = uint8_t(std::min<uint32_t>(red, 0xFF0000) >> 16);
        } else if (kept < holes) {
            // Holes outweigh the kept taps, so the output becomes the key and a keyed area stays
            // keyed; a tie goes to the blend below.
            out[0] = keyBlue;
            out[1] = keyGreen;
            out[2] = keyRed;
        } else {
            // The sums are divided by the kept weight alone, which spreads the missing weight over
            // the kept taps.
            out[0] = uint8_t(std::min<uint32_t>(255, blue / kept));
            out[1] = uint8_t(std::min<uint32_t>(255, green / kept));
            out[2] = uint8_t(std::min<uint32_t>(255, red / kept));
        }
    }
}

// One output byte from the taps of a column of bytes `pitch` apart.
inline uint8_t WeightedByte(const uint8_t* p, intptr_t pitch, const ResampleTaps& taps) {
    uint32_t sum = 32768;
    for (int32_t k = 0; k <= taps.last - taps.first; ++k, p += pitch)
        sum += uint32_t(taps.weights[k]) * p[0];
    return uint8_t(std::min<uint32_t>(sum, 0xFF0000) >> 16);
}

#if defined(__SSE2__)
// Sixteen output bytes. Weights reach 65536 (one tap holding everything),
// one bit past 16: the product is split into the low 16 bits of the
// weight, multiplied out to 32 bits from the two 16-bit halves, plus the
// byte itself shifted up when the weight's bit 16 is set. Sums stay below
// 2^31, so signed comparisons clamp them.
inline void WeightedBytes16(const uint8_t* p, intptr_t pitch, const ResampleTaps& taps,
                            uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    __m128i acc[4];
    for (__m128i& a : acc) a = _mm_set1_epi32(32768);
    for (int32_t k = 0; k <= taps.last - taps.first; ++k, p += pitch) {
        const uint32_t w = uint32_t(taps.weights[k]);
        const __m128i low = _mm_set1_epi16(int16_t(w & 0xFFFF));
        const __m128i high = _mm_set1_epi16(int16_t(w >> 16));
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i halves[2] = {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
        for (int h = 0; h < 2; ++h) {
            // Interleaving lo with hi below rebuilds each 32-bit product, lanes 0 to 7 from the
            // low half of the bytes and 8 to 15 from the high half.
            const __m128i lo = _mm_mullo_epi16(halves[h], low);
            const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(halves[h], low),
                                             _mm_mullo_epi16(halves[h], high));
            acc[2 * h] = _mm_add_epi32(acc[2 * h], _mm_unpacklo_epi16(lo, hi));
            acc[2 * h + 1] = _mm_add_epi32(acc[2 * h + 1], _mm_unpackhi_epi16(lo, hi));
        }
    }
    const __m128i limit = _mm_set1_epi32(0xFF0000);
    for (__m128i& a : acc) {
        const __m128i over = _mm_cmpgt_epi32(a, limit);
        a = _mm_srli_epi32(_mm_or_si128(_mm_and_si128(over, limit), _mm_andnot_si128(over, a)), 16);
    }
    // After the shift every lane is at most 255, so both packs keep the values unchanged and the
    // sixteen bytes come out in input order.
    const __m128i words0 = _mm_packs_epi32(acc[0], acc[1]);
    const __m128i words1 = _mm_packs_epi32(acc[2], acc[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words0, words1));
}
#endif

}  // namespace

void ResampleRows24(const uint8_t* source, intptr_t sourcePitch, uint8_t* dest, intptr_t destPitch,
                    int32_t bytes, const ResampleWeights& table) {
    for (int32_t j = 0; j < table.count; ++j) {
        uint8_t* out = dest + intptr_t(j) * destPitch;
        const ResampleTaps& taps = table[j];
        if (taps.first > taps.last) {
            std::fill(out, out + bytes, uint8_t(0));
            continue;
        }
        const uint8_t* in = source + intptr_t(taps.first) * sourcePitch;
        int32_t x = 0;
#if defined(__SSE2__)
        // Sixteen bytes are done at a time while sixteen remain; the scalar loop finishes the tail
        // with the same rounding and clamp.
        for (; x + 16 <= bytes; x += 16) WeightedBytes16(in + x, sourcePitch, taps, out + x);
#endif
        for (; x < bytes; ++x) out[x] = WeightedByte(in + x, sourcePitch, taps);
    }
}

void ResampleLine24(const ResampleLine& line, const ResampleWeights& table, bool keyed,
                    uint32_t keyRgb) {
    // With keying, an alpha plane takes precedence over the colour key; an unkeyed line never uses
    // keyRgb.
    if (!keyed) ResampleLineWith<Keying::kNone>(line, table, keyRgb);
    else if (line.alpha) ResampleLineWith<Keying::kAlpha>(line, table, keyRgb);
    else ResampleLineWith<Keying::kColour>(line, table, keyRgb);
}

}  // namespace quarls
