#include "surface/portable/pixel_overlap.h"

#include <algorithm>
#include <cstring>

namespace quarls {
namespace {

// The stored value of a pixel: byte, 16-bit word, three bytes or the whole
// 32-bit word, as it lies in memory.
template <int Bytes>
inline uint32_t Stored(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, Bytes);
    return v;
}

// The transparent value in the same stored form.
uint32_t TransparentStored(const PixelBlock& s) {
    const uint32_t mask = s.bytesPerPixel >= 4 ? 0xFFFFFFFFu : (1u << (8 * s.bytesPerPixel)) - 1;
    return s.transparentNative & mask;
}

// Narrows [start, start + length) of a coordinate shared by both surfaces to
// what lies inside each; returns the offset into the rectangle and the count.
bool Narrow(int64_t aStart, int64_t aSize, int64_t bStart, int64_t bSize, int64_t length,
            int64_t* first, int64_t* count) {
    int64_t lo = std::max<int64_t>({0, -aStart, -bStart});
    int64_t hi = std::min<int64_t>({length, aSize - aStart, bSize - bStart});
    *first = lo;
    *count = hi - lo;
    return *count > 0;
}

template <int Bytes>
bool ScanRows(const PixelBlock& a, int32_t ax, int32_t ay, const PixelBlock& b, int32_t bx,
              int32_t by, int64_t x0, int64_t nx, int64_t y0, int64_t ny) {
    const uint32_t keyA = TransparentStored(a), keyB = TransparentStored(b);
    for (int64_t j = y0; j < y0 + ny; ++j) {
        const uint8_t* pa = a.PixelAt(int32_t(ax + x0), int32_t(ay + j));
        const uint8_t* pb = b.PixelAt(int32_t(bx + x0), int32_t(by + j));
        for (int64_t i = 0; i < nx; ++i, pa += Bytes, pb += Bytes)
            if (Stored<Bytes>(pa) != keyA && Stored<Bytes>(pb) != keyB) return true;
    }
    return false;
}

}  // namespace

bool OpaqueOverlap(const PixelBlock& a, int32_t ax, int32_t ay, const PixelBlock& b, int32_t bx,
                   int32_t by, int32_t w, int32_t h) {
    if (!a.firstRow || !b.firstRow) return false;
    int64_t x0, nx, y0, ny;
    if (!Narrow(ax, a.width, bx, b.width, w, &x0, &nx)) return false;
    if (!Narrow(ay, a.height, by, b.height, h, &y0, &ny)) return false;
    switch (a.bytesPerPixel) {
        case 1: return ScanRows<1>(a, ax, ay, b, bx, by, x0, nx, y0, ny);
        case 2: return ScanRows<2>(a, ax, ay, b, bx, by, x0, nx, y0, ny);
        case 3: return ScanRows<3>(a, ax, ay, b, bx, by, x0, nx, y0, ny);
        case 4: return ScanRows<4>(a, ax, ay, b, bx, by, x0, nx, y0, ny);
        default: return false;
    }
}

}  // namespace quarls
