// Raw access to an implementation's pixel memory and alpha plane for the
// Windows-side tests: reading and writing stored values, seeded random
// contents and the bytes of a whole surface for comparisons.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "surface/surface_impl.h"
#include "tests/support/pixel_access.h"

namespace test_pixels {

using quarls::test::FillRandomPixels;
using quarls::test::PixelRows;
using quarls::test::ReadPixel;
using quarls::test::WritePixel;

inline uint8_t* Row(cSurfaceImplementation* s, int y) { return s->firstRow + intptr_t(y) * s->pitch; }

// The stored value of a pixel (its bytes, little-endian).
inline uint32_t Raw(cSurfaceImplementation* s, int x, int y) {
    return ReadPixel(s->firstRow, s->pitch, s->bytesPerPixel, x, y);
}
inline void SetRaw(cSurfaceImplementation* s, int x, int y, uint32_t v) {
    WritePixel(s->firstRow, s->pitch, s->bytesPerPixel, x, y, v);
}
inline uint8_t& AlphaAt(cSurfaceImplementation* s, int x, int y) {
    return s->alphaFirstRow[intptr_t(y) * s->alphaPitch + x];
}

// Random bytes in every pixel; the alpha plane is left alone.
inline void FillRandomPixels(cSurfaceImplementation* s, std::mt19937& random) {
    FillRandomPixels(s->firstRow, s->pitch, s->bytesPerPixel, s->width, s->height, random);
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
    return PixelRows(s->firstRow, s->pitch, s->bytesPerPixel, s->width, s->height);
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
