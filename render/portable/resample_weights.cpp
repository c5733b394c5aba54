#include "render/portable/resample_weights.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace quarls {

bool BuildResampleWeights(int32_t outCount, int32_t inCount, double scale, ResampleWeights* table,
                          int32_t firstOutput) {
    if (!table || outCount <= 0 || inCount <= 0 || firstOutput < 0 || !(scale > 0)) return false;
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
        const double centre = (double(firstOutput) + j) / scale;
        int64_t first = std::max<int64_t>(0, int64_t(std::floor(centre - halfWidth)));
        int64_t last = std::min<int64_t>(inCount - 1, int64_t(std::ceil(centre + halfWidth)));
        if (last - first + 1 > int64_t(tapCapacity)) ++first;
        last = std::min<int64_t>(last, first + int64_t(tapCapacity) - 1);

        // Zero weights at either end drop out of the taps.
        const int64_t start = first;
        double sum = 0;
        for (int64_t k = start; k <= last; ++k) {
            const double t = std::fabs(centre - double(k)) * amplitude;
            const double w = t < 1 ? amplitude * (2 * (1 - t) * (1 - t) + (1 - t)) / 3 : 0;
            raw[k - start] = w;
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
    const uint8_t keyBlue = uint8_t(keyRgb >> 16), keyGreen = uint8_t(keyRgb >> 8),
                  keyRed = uint8_t(keyRgb);
    uint8_t* out = line.dest;
    for (int32_t j = 0; j < table.count; ++j, out += line.destStep) {
        const ResampleTaps& taps = table[j];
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
        if (holes == 0) {
            out[0] = uint8_t(std::min<uint32_t>(blue, 0xFF0000) >> 16);
            out[1] = uint8_t(std::min<uint32_t>(green, 0xFF0000) >> 16);
            out[2] = uint8_t(std::min<uint32_t>(red, 0xFF0000) >> 16);
        } else if (kept < holes) {
            out[0] = keyBlue;
            out[1] = keyGreen;
            out[2] = keyRed;
        } else {
            out[0] = uint8_t(std::min<uint32_t>(255, blue / kept));
            out[1] = uint8_t(std::min<uint32_t>(255, green / kept));
            out[2] = uint8_t(std::min<uint32_t>(255, red / kept));
        }
    }
}

}  // namespace

void ResampleLine24(const ResampleLine& line, const ResampleWeights& table, bool keyed,
                    uint32_t keyRgb) {
    if (!keyed) ResampleLineWith<Keying::kNone>(line, table, keyRgb);
    else if (line.alpha) ResampleLineWith<Keying::kAlpha>(line, table, keyRgb);
    else ResampleLineWith<Keying::kColour>(line, table, keyRgb);
}

}  // namespace quarls
