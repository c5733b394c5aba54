// Rotation of pixel blocks: by any angle (each destination pixel mapped
// back into the source in single precision, to the nearest pixel or with
// bilinear weights), by exact quarter turns, and the geometry of a turned
// box.
#pragma once
#include <cstdint>

#include "render/portable/pixel_block.h"

namespace quarls {

struct Turn {
    float cos;
    float sin;
};

// The turn of an angle in degrees (positive: counterclockwise on the
// screen). At every multiple of 90 degrees the values are exact (0, 1, -1);
// otherwise the radians are taken in double precision and cos and sin
// rounded to single precision.
Turn TurnOfAngle(float degrees);
// The same for box geometry, which rounds the radians to single precision
// before taking cos and sin.
Turn BoxTurnOfAngle(float degrees);

// Turns a w x h box around its hot spot (hot, or (0, 0) when null): w and h
// become the size of the turned box, the hot spot its position inside it,
// and the action point (when not null) follows the same turn.
void TurnBox(int32_t* w, int32_t* h, int32_t* hot, int32_t* action, float degrees);

// Destination pixel (x, y) of d shows the source point
//   u = sw/2 + (x - dw/2) cos - (y - dh/2) sin,
//   v = sh/2 + (x - dw/2) sin + (y - dh/2) cos,
// walked incrementally in single precision. Points outside the source get
// fillNative (the fill colour in the destination's encoding; at 32 bits with
// fourth byte 0). Both blocks have the same depth.
void RotateNearest(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillNative);
// Bilinear form: fillRgb is the fill colour as an RGB value. With fillKey,
// source pixels of the fill colour are not blended: such a pixel stays the
// fill colour and as a neighbour it counts as the pixel itself. 8-bit
// results are matched in the source's palette.
void RotateBilinear(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillRgb,
                    uint32_t fillNative, bool fillKey);

// The fill value of an RGB colour in a block's encoding (8 bits: the
// nearest index of its palette).
uint32_t FillValueOf(const PixelBlock* block, uint32_t rgb);

// Exact quarter turn of the whole source; d must measure at least
// source height x source width. Clockwise on the screen: source (x, y) goes
// to (dw - 1 - y, x); otherwise to (y, dh - 1 - x).
void RotateQuarter(PixelBlock* d, const PixelBlock* s, bool clockwise);

}  // namespace quarls
