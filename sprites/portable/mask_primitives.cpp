// The mask primitives. Rows are read as little-endian words of up to 64
// bits; a partial word at a row's end is read with only the bytes the row
// holds, so nothing past a row is touched.
#include "sprites/portable/mask_primitives.h"

#include <algorithm>
#include <cstring>

#include "render/portable/collision_mask.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "rows are read as little-endian words");

namespace quarls {

namespace {

// `count` bytes (1 to 8) as a little-endian word.
inline uint64_t LoadBytes(const uint8_t* p, int32_t count) {
    uint64_t v = 0;
    switch (count) {
        case 1: std::memcpy(&v, p, 1); break;
        case 2: std::memcpy(&v, p, 2); break;
        case 3: std::memcpy(&v, p, 3); break;
        case 4: std::memcpy(&v, p, 4); break;
        case 5: std::memcpy(&v, p, 5); break;
        case 6: std::memcpy(&v, p, 6); break;
        case 7: std::memcpy(&v, p, 7); break;
        default: std::memcpy(&v, p, 8); break;
    }
    return v;
}

inline uint64_t LowBits(int64_t n) { return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1; }

// Whether any of n bytes is not 0.
bool AnyByte(const uint8_t* p, int64_t n) {
    for (; n >= 8; n -= 8, p += 8)
        if (LoadBytes(p, 8)) return true;
    return n > 0 && LoadBytes(p, int32_t(n)) != 0;
}

// What one call of the overlap test fixes for every row: B's overlapping
// columns [0, n) as whole 64-bit chunks and a last, partial one, shifted by
// `shift` bits onto A's bytes from A's first overlapping byte on.
struct OverlapRows {
    int32_t lastChunk;   // byte of B where the last chunk starts
    int32_t lastBytesB;  // bytes of B in the last chunk
    int32_t lastBytesA;  // bytes of A under the last chunk
    uint64_t lastMaskB;  // B's columns inside the overlap in the last chunk
    int32_t shift;       // 0 to 7
};

template <bool Shifted>
bool RowOverlaps(const uint8_t* a, const uint8_t* b, const OverlapRows& r) {
    uint64_t carry = 0;
    for (int32_t k = 0; k < r.lastChunk; k += 8) {
        uint64_t bw = LoadBytes(b + k, 8);
        if constexpr (Shifted) {
            const uint64_t out = bw >> (64 - r.shift);
            bw = (bw << r.shift) | carry;
            carry = out;
        }
        if (bw & LoadBytes(a + k, 8)) return true;
    }
    uint64_t bw = LoadBytes(b + r.lastChunk, r.lastBytesB) & r.lastMaskB;
    if constexpr (Shifted) {
        const uint64_t out = bw >> (64 - r.shift);
        bw = (bw << r.shift) | carry;
        carry = out;
    }
    if (bw & LoadBytes(a + r.lastChunk, r.lastBytesA)) return true;
    // Bits shifted out of the last chunk land in the byte after it, which
    // lies inside A whenever they are set (the overlap ends inside A).
    return Shifted && carry && (carry & a[r.lastChunk + 8]);
}

template <bool Shifted>
bool RowsOverlap(const uint8_t* a, int32_t strideA, const uint8_t* b, int32_t strideB, int64_t rows,
                 const OverlapRows& r) {
    for (int64_t i = 0; i < rows; ++i, a += strideA, b += strideB)
        if (RowOverlaps<Shifted>(a, b, r)) return true;
    return false;
}

}  // namespace

int32_t TestMaskPoint(const uint8_t* bits, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!bits || x < 0 || y < 0 || x >= width || y >= height) return 0;
    return MaskBit(bits + size_t(y) * size_t(MaskRowBytes(width)), x);
}

int32_t TestMaskRect(const uint8_t* bits, int32_t width, int32_t height, int32_t x, int32_t y,
                     int32_t rectWidth, int32_t rectHeight) {
    if (!bits || width <= 0 || height <= 0) return 0;
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + rectWidth, width);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + rectHeight, height);
    if (left >= right || top >= bottom) return 0;
    const size_t rowBytes = size_t(MaskRowBytes(width));
    const int64_t firstWord = left >> 4, lastWord = (right - 1) >> 4;
    const uint32_t head = 0xFFFFu << (left & 15);
    const uint32_t tail = 0xFFFFu >> (15 - ((right - 1) & 15));
    const uint8_t* row = bits + size_t(top) * rowBytes + size_t(firstWord) * 2;
    for (int64_t r = top; r < bottom; ++r, row += rowBytes) {
        if (firstWord == lastWord) {
            if (LoadBytes(row, 2) & head & tail) return 1;
            continue;
        }
        const int64_t last = (lastWord - firstWord) * 2;
        if ((LoadBytes(row, 2) & head) || (LoadBytes(row + last, 2) & tail) ||
            AnyByte(row + 2, last - 2))
            return 1;
    }
    return 0;
}

int32_t TestMaskOverlap(const uint8_t* bitsA, const uint8_t* bitsB, int32_t xA, int32_t yA,
                        int32_t widthA, int32_t heightA, int32_t xB, int32_t yB, int32_t widthB,
                        int32_t heightB) {
    if (!bitsA || !bitsB || widthA <= 0 || heightA <= 0 || widthB <= 0 || heightB <= 0) return 0;
    // B to the right of A, so that B's columns move onto A's towards higher
    // pixel numbers.
    if (xB < xA) {
        std::swap(bitsA, bitsB);
        std::swap(xA, xB);
        std::swap(yA, yB);
        std::swap(widthA, widthB);
        std::swap(heightA, heightB);
    }
    const int64_t dx = int64_t(xB) - xA;
    const int64_t columns = std::min<int64_t>(widthB, widthA - dx);
    const int64_t firstRowB = std::max<int64_t>(0, int64_t(yA) - yB);
    const int64_t endRowB = std::min<int64_t>(heightB, int64_t(yA) + heightA - yB);
    if (columns <= 0 || firstRowB >= endRowB) return 0;

    OverlapRows r;
    r.shift = int32_t(dx & 7);
    const int32_t bytesB = int32_t((columns + 7) >> 3);
    const int32_t bytesA = int32_t((r.shift + columns + 7) >> 3);
    r.lastChunk = ((bytesB - 1) / 8) * 8;
    r.lastBytesB = bytesB - r.lastChunk;
    r.lastBytesA = std::min(8, bytesA - r.lastChunk);
    r.lastMaskB = LowBits(columns - 8 * int64_t(r.lastChunk));

    const int32_t strideA = MaskRowBytes(widthA), strideB = MaskRowBytes(widthB);
    const int64_t firstRowA = int64_t(yB) + firstRowB - yA;
    const uint8_t* a = bitsA + size_t(firstRowA) * size_t(strideA) + size_t(dx >> 3);
    const uint8_t* b = bitsB + size_t(firstRowB) * size_t(strideB);
    const int64_t rows = endRowB - firstRowB;
    return r.shift ? RowsOverlap<true>(a, strideA, b, strideB, rows, r)
                   : RowsOverlap<false>(a, strideA, b, strideB, rows, r);
}

}  // namespace quarls
