// A collision mask placed on the frame: its hot spot at (x, y), scaled and
// turned about the hot spot. A frame pixel belongs to the placed mask when
// its inverse mapping lands on a set bit:
//   mask x = hot x + trunc((dx cos a - dy sin a) / scale x)
//   mask y = hot y + trunc((dy cos a + dx sin a) / scale y)
// with dx, dy the pixel's offset from (x, y), in double precision, and sine
// and cosine exact at the quarter turns.
#pragma once

#include <cstdint>

#include "sprites/portable/sprite_record.h"

namespace quarls {

struct PlacedMask {
    const uint8_t* bits;  // rows of whole 16-pixel words, least significant bit first
    int32_t width;
    int32_t height;
    int32_t x;
    int32_t y;
    int32_t hotX;
    int32_t hotY;
    float scaleX;
    float scaleY;
    float angle;  // degrees
};

// The rectangle the placed mask covers, as a sprite's covered rectangle.
SpriteRect PlacedRect(const PlacedMask& m);

// Whether frame pixel (px, py) is a set pixel of the placed mask.
bool PlacedMaskHas(const PlacedMask& m, int32_t px, int32_t py);

// Whether frame pixel (px, py) maps inside the mask's width x height box,
// set or not: the test of shapes that have no mask.
bool PlacedBoxHas(const PlacedMask& m, int32_t px, int32_t py);

// Whether the two placed masks share a set pixel inside `area` (frame
// pixels, right and bottom exclusive). Zero or non-finite scales never
// collide. Untransformed masks are compared a word at a time.
bool PlacedMasksOverlap(const PlacedMask& a, const PlacedMask& b, const SpriteRect& area);

// Mask S carried into mask C's own pixel grid (C then sits unscaled and
// unturned with its top-left corner at (0, 0)): S's position relative to C
// turned back by C's angle and divided, with S's scales, by C's scales;
// the angle is the difference. `heightLimit` (rows of the frame, 0 for
// none) becomes rows of C's grid in *limit.
PlacedMask InGridOf(const PlacedMask& s, const PlacedMask& c, int32_t heightLimit, int32_t* limit);

// Whether the placed mask has a set pixel inside `area`.
bool PlacedMaskHitsRect(const PlacedMask& m, const SpriteRect& area);

}  // namespace quarls
