// Raw access to pixel memory for tests, native and Windows-side alike: a
// block of pixels is its first row, its signed row step (negative for
// bottom-up memory) and its bytes per pixel (1 to 4). Stored values are the
// pixel's bytes, little-endian. Plain C++, no platform headers.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace quarls {
namespace test {

inline uint8_t* PixelAddress(uint8_t* firstRow, intptr_t pitch, int bytesPerPixel, int x, int y) {
    return firstRow + intptr_t(y) * pitch + intptr_t(x) * bytesPerPixel;
}
inline const uint8_t* PixelAddress(const uint8_t* firstRow, intptr_t pitch, int bytesPerPixel,
                                   int x, int y) {
    return firstRow + intptr_t(y) * pitch + intptr_t(x) * bytesPerPixel;
}

// The stored value of pixel (x, y).
inline uint32_t ReadPixel(const uint8_t* firstRow, intptr_t pitch, int bytesPerPixel, int x,
                          int y) {
    const uint8_t* p = PixelAddress(firstRow, pitch, bytesPerPixel, x, y);
    uint32_t v = 0;
    for (int i = 0; i < bytesPerPixel; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// Stores the low bytesPerPixel bytes of v at pixel (x, y).
inline void WritePixel(uint8_t* firstRow, intptr_t pitch, int bytesPerPixel, int x, int y,
                       uint32_t v) {
    uint8_t* p = PixelAddress(firstRow, pitch, bytesPerPixel, x, y);
    for (int i = 0; i < bytesPerPixel; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Random bytes over the w x h pixels, row by row; padding is left alone.
inline void FillRandomPixels(uint8_t* firstRow, intptr_t pitch, int bytesPerPixel, int w, int h,
                             std::mt19937& random) {
    for (int y = 0; y < h; ++y) {
        uint8_t* row = PixelAddress(firstRow, pitch, bytesPerPixel, 0, y);
        for (int i = 0; i < w * bytesPerPixel; ++i) row[i] = uint8_t(random());
    }
}

// The bytes of the w x h pixels row by row, without padding, for comparisons.
inline std::vector<uint8_t> PixelRows(const uint8_t* firstRow, intptr_t pitch, int bytesPerPixel,
                                      int w, int h) {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = PixelAddress(firstRow, pitch, bytesPerPixel, 0, y);
        out.insert(out.end(), row, row + size_t(w) * size_t(bytesPerPixel));
    }
    return out;
}

}  // namespace test
}  // namespace quarls
