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

namespace stretch_test {

class Surfaces : public LibraryTest {
protected:

    static cSurfaceImplementation* Make(cSurface& s, int bits, int w, int h) {
        return CreateMemorySurface(s, bits, w, h);
    }
};

inline uint32_t Raw(cSurfaceImplementation* s, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, s->firstRow + intptr_t(y) * s->pitch + intptr_t(x) * s->bytesPerPixel, s->bytesPerPixel);
    return v;
}
inline void SetRaw(cSurfaceImplementation* s, int x, int y, uint32_t v) {
    std::memcpy(s->firstRow + intptr_t(y) * s->pitch + intptr_t(x) * s->bytesPerPixel, &v, s->bytesPerPixel);
}
inline uint8_t& Alpha(cSurfaceImplementation* s, int x, int y) {
    return s->alphaFirstRow[intptr_t(y) * s->alphaPitch + x];
}

// Every pixel's bytes (and alpha bytes when present), row by row.
inline std::vector<uint8_t> Pixels(cSurfaceImplementation* s) {
    std::vector<uint8_t> out;
    for (int y = 0; y < s->height; ++y) {
        const uint8_t* row = s->firstRow + intptr_t(y) * s->pitch;
        out.insert(out.end(), row, row + s->width * s->bytesPerPixel);
    }
    if (s->alphaFirstRow)
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) out.push_back(Alpha(s, x, y));
    return out;
}

inline void FillRandom(cSurfaceImplementation* s, std::mt19937& random) {
    for (int y = 0; y < s->height; ++y)
        for (int i = 0; i < s->width * s->bytesPerPixel; ++i)
            s->firstRow[intptr_t(y) * s->pitch + i] = uint8_t(random());
    if (s->alphaFirstRow)
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) Alpha(s, x, y) = uint8_t(random());
}

}  // namespace stretch_test
