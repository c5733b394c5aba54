// Memory surfaces for the stretch and rotation tests, made through the
// library's prototypes, with seeded random pixels and raw pixel access.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "surface/library_startup.h"
#include "surface/surface.h"
#include "tests/support/library_fixture.h"
#include "tests/support/surface_pixels.h"

namespace stretch_test {

class Surfaces : public LibraryTest {
protected:

    static cSurfaceImplementation* Make(cSurface& s, int bits, int w, int h) {
        return CreateMemorySurface(s, bits, w, h);
    }
};

using test_pixels::Raw;
using test_pixels::SetRaw;
inline uint8_t& Alpha(cSurfaceImplementation* s, int x, int y) { return test_pixels::AlphaAt(s, x, y); }
// Every pixel's bytes (and alpha bytes when present), row by row.
inline std::vector<uint8_t> Pixels(cSurfaceImplementation* s) {
    return test_pixels::PixelAndAlphaBytes(s);
}
inline void FillRandom(cSurfaceImplementation* s, std::mt19937& random) {
    test_pixels::FillRandomPixelsAndAlpha(s, random);
}

}  // namespace stretch_test
