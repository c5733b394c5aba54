#include "render/portable/stretch_nearest.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarls {

namespace {

constexpr uint64_t kOne = 0x10000;  // 1.0 in 16.16

// Steps are 16.16 values in 64 bits, so sizes of 65536 and more cannot
// overflow the shift.
uint64_t StepOf(int32_t to, int32_t from) { return (uint64_t(uint32_t(to)) << 16) / uint32_t(from); }

// Records the choices of the destination positions [first, first + count)
// out of a sequence that runs from position 0.
class Choices {
public:
    Choices(int32_t first, int32_t count, int32_t* out) : first_(first), end_(int64_t(first) + count), out_(out) {}
    bool Full() const { return written_ >= end_; }
    int64_t Written() const { return written_; }
    // The next n positions show source position `source`.
    void Run(int32_t source, uint64_t n) {
        const int64_t stop = n >= uint64_t(end_ - written_) ? end_ : written_ + int64_t(n);
        for (int64_t k = std::max<int64_t>(written_, first_); k < stop; ++k) out_[k - first_] = source;
        written_ = stop;
    }

private:
    int64_t first_;
    int64_t end_;
    int32_t* out_;
    int64_t written_ = 0;
};

#if defined(__SSE2__)
inline __m128i Load16Bytes(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16Bytes(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i Load4Bytes(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// The even pixels of the 32 bytes a, b, packed into 16 bytes.
template <int N>
__m128i EvenPixels(__m128i a, __m128i b);
template <>
__m128i EvenPixels<1>(__m128i a, __m128i b) {
    const __m128i low = _mm_set1_epi16(0xFF);
    return _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
}
template <>
__m128i EvenPixels<2>(__m128i a, __m128i b) {
    // Sign-extended low halves pack back unchanged.
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}
template <>
__m128i EvenPixels<4>(__m128i a, __m128i b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}
#endif

// One destination row from the source row through the column table.
template <int N>
void GatherRow(uint8_t* out, const uint8_t* row, const int32_t* offsets, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    if constexpr (N == 4) {
        for (; i + 4 <= n; i += 4, out += 16) {
            const __m128i low =
                _mm_unpacklo_epi32(Load4Bytes(row + offsets[i]), Load4Bytes(row + offsets[i + 1]));
            const __m128i high = _mm_unpacklo_epi32(Load4Bytes(row + offsets[i + 2]),
                                                    Load4Bytes(row + offsets[i + 3]));
            Store16Bytes(out, _mm_unpacklo_epi64(low, high));
        }
    }
#endif
    for (; i < n; ++i, out += N) std::memcpy(out, row + offsets[i], N);
}

// The same for a table that takes every second source column from the
// first one on (halving the width): the row is read straight through.
template <int N>
void HalveRow(uint8_t* out, const uint8_t* row, const int32_t* offsets, int32_t n) {
    const uint8_t* in = row + offsets[0];
    int32_t i = 0;
#if defined(__SSE2__)
    if constexpr (N != 3) {
        // 32 bytes give 16 / N pixels; they end one pixel past the last
        // pixel taken, so the loop stops before the table's last column.
        constexpr int kPerVector = 16 / N;
        for (; i + kPerVector < n; i += kPerVector, in += 32, out += 16)
            Store16Bytes(out, EvenPixels<N>(Load16Bytes(in), Load16Bytes(in + 16)));
    }
#endif
    for (; i < n; ++i, in += 2 * N, out += N) std::memcpy(out, in, N);
}

using RowGather = void (*)(uint8_t*, const uint8_t*, const int32_t*, int32_t);
constexpr RowGather kGathers[4] = {GatherRow<1>, GatherRow<2>, GatherRow<3>, GatherRow<4>};
constexpr RowGather kHalvings[4] = {HalveRow<1>, HalveRow<2>, HalveRow<3>, HalveRow<4>};

// Whether the table steps by two columns throughout.
bool Halves(const int32_t* offsets, int32_t n, int32_t bytes) {
    for (int32_t i = 1; i < n; ++i)
        if (offsets[i] - offsets[i - 1] != 2 * bytes) return false;
    return true;
}

}  // namespace

void NearestColumns(int32_t sw, int32_t dw, int32_t first, int32_t count, int32_t* out) {
    if (sw <= 0 || dw <= 0 || count <= 0) return;
    Choices choices(first, count, out);
    const uint64_t step = StepOf(dw, sw);
    uint64_t counter = step;
    int32_t extra = sw - 1;
    if (step >= kOne) {
        // Each source column shows as often as the count's integer part.
        for (int32_t i = 0; i < sw && !choices.Full(); ++i) {
            choices.Run(i, counter >> 16);
            counter = (counter & (kOne - 1)) + step;
        }
    } else {
        // Columns gather into groups; a group ends where the count reaches
        // one and shows its first column.
        int32_t groupFirst = -1;
        for (int32_t i = 0; i < sw && !choices.Full(); ++i) {
            if (groupFirst < 0) groupFirst = i;
            if (counter >= kOne) {
                choices.Run(groupFirst, 1);
                counter -= kOne;
                groupFirst = -1;
            }
            counter += step;
        }
        if (groupFirst >= 0) extra = groupFirst;
    }
    // The rounding of the step leaves at most one column short for sizes
    // below 65536; longer sizes may leave more, which repeat the same choice.
    if (choices.Written() < dw) choices.Run(extra, uint64_t(dw - choices.Written()));
}

void NearestRows(int32_t sh, int32_t dh, int32_t first, int32_t count, int32_t* out) {
    if (sh <= 0 || dh <= 0 || count <= 0) return;
    Choices choices(first, count, out);
    const uint64_t step = StepOf(dh, sh);
    uint64_t counter = step;
    int32_t last = sh - 1;  // the row repeated when rows are short
    for (int32_t r = 0; r < sh && !choices.Full(); ++r) {
        if (counter >= kOne) {
            choices.Run(r, counter >> 16);
            last = r;
            counter &= kOne - 1;
        }
        counter += step;
    }
    if (choices.Written() < dh) choices.Run(last, uint64_t(dh - choices.Written()));
}

bool StretchNearest(PixelBlock* d, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    const PixelBlock* s, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                    const EdgeRect& window) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;
    const int32_t bytes = s->bytesPerPixel;
    if (bytes < 1 || bytes > 4 || d->bytesPerPixel != bytes) return false;
    const int64_t left = std::max<int64_t>(window.left, dx);
    const int64_t right = std::min<int64_t>(window.right, int64_t(dx) + dw);
    const int64_t top = std::max<int64_t>(window.top, dy);
    const int64_t bottom = std::min<int64_t>(window.bottom, int64_t(dy) + dh);
    if (left >= right || top >= bottom) return true;
    const int32_t columns = int32_t(right - left), rows = int32_t(bottom - top);

    std::unique_ptr<int32_t[]> columnOffsets(new (std::nothrow) int32_t[size_t(columns)]);
    std::unique_ptr<int32_t[]> sourceRows(new (std::nothrow) int32_t[size_t(rows)]);
    if (!columnOffsets || !sourceRows) return false;
    NearestColumns(sw, dw, int32_t(left - dx), columns, columnOffsets.get());
    for (int32_t i = 0; i < columns; ++i) columnOffsets[i] = (columnOffsets[i] + sx) * bytes;
    NearestRows(sh, dh, int32_t(top - dy), rows, sourceRows.get());

    const RowGather gather =
        (Halves(columnOffsets.get(), columns, bytes) ? kHalvings : kGathers)[bytes - 1];
    const size_t spanBytes = size_t(columns) * size_t(bytes);
    for (int32_t k = 0; k < rows; ++k) {
        uint8_t* out = d->PixelAt(int32_t(left), int32_t(top) + k);
        if (k > 0 && sourceRows[k] == sourceRows[k - 1])
            std::memcpy(out, d->PixelAt(int32_t(left), int32_t(top) + k - 1), spanBytes);
        else
            gather(out, s->PixelAt(0, sy + sourceRows[k]), columnOffsets.get(), columns);
    }
    return true;
}

}  // namespace quarls
