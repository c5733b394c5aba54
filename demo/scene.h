// The demo scene: generated images drawn into one 32-bit memory surface
// with every ink effect, keyed and alpha blits across depths and the other
// drawing operations of the library. The demo shows it; the product suite
// renders it on both architectures and compares its pixel hash, so any
// difference in rounding between the builds shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cSurface;
class cSurfaceImplementation;

namespace scene {

constexpr int kWidth = 320;
constexpr int kHeight = 344;

struct Step {
    std::string what;
    int result;  // the drawing call's result
};

// Creates the canvas in `canvas` (a 32-bit memory surface) and draws the
// scene into it; the steps say what was drawn and how each call went. The
// library must have been started. False when the canvas cannot be made.
bool Render(cSurface& canvas, std::vector<Step>* steps);

// FNV-1a over the colour bytes of every pixel (the fourth byte of 32-bit
// pixels is left out: it carries no colour).
uint64_t ColourHash(cSurfaceImplementation* surface);


}  // namespace scene
