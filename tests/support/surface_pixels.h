// Raw access to an implementation's pixel memory and alpha plane for the
// Windows-side tests: reading and writing stored values, seeded random
// contents and the bytes of a whole surface for comparisons.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "surface/surface_impl.h"

namespace test_pixels {

inline uint8_t* Row(cSurfaceImplementation* s, int y) { return s->firstRow + intptr_t(y) * s->pitch; }

// The stored value of a pixel (its bytes, little-endian).
inline uint32_t Raw(cSurfaceImplementation* s, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, Row(s, y) + intptr_t(x) * s->bytesPerPixel, s->bytesPerPixel);
    return v;
}
inline void SetRaw(cSurfaceImplementation* s, int x, int y, uint32_t v) {
    std::memcpy(Row(s, y) + intptr_t(x) * s->bytesPerPixel, &v, s->bytesPerPixel);
}
inline uint8_t& AlphaAt(cSurfaceImplementation* s, int x, int y) {
    return s->alphaFirstRow[intptr_t(y) * s->alphaPitch + x];
}

// Random bytes in every pixel; the alpha plane is left alone.
inline void FillRandomPixels(cSurfaceImplementation* s, std::mt19937& random) {
    for (int y = 0; y < s->height; ++y)
        for (int i = 0; i < s->width * s->bytesPerPixel; ++i) Row(s, y)[i] = uint8_t(random());
}
// Random bytes in every pixel, then in the alpha plane when there is one.
inline void FillRandomPixelsAndAlpha(cSurfaceImplementation* s, std::mt19937& random) {
    FillRandomPixels(s, random);
    if (s->alphaFirstRow)
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) AlphaAt(s, x, y) = uint8_t(random());
}

// The pixel bytes row by row, without padding.
inline std::vector<uint8_t> PixelBytes(cSurfaceImplementation* s) {
    std::vector<uint8_t> out;
    for (int y = 0; y < s->height; ++y)
        out.insert(out.end(), Row(s, y), Row(s, y) + size_t(s->width) * s->bytesPerPixel);
    return out;
}
// The pixel bytes, then the alpha bytes when there is an alpha plane.
inline std::vector<uint8_t> PixelAndAlphaBytes(cSurfaceImplementation* s) {
    std::vector<uint8_t> out = PixelBytes(s);
    if (s->alphaFirstRow)
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) out.push_back(AlphaAt(s, x, y));
    return out;
}

}  // namespace test_pixels
