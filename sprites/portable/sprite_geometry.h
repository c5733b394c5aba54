// The rectangle a sprite covers on the frame from its position, hot spot,
// size, scale and angle.
#pragma once

#include "sprites/portable/sprite_record.h"

namespace quarls {

// An angle reduced into [0, 360); a value that is not finite counts as 0.
float ReducedAngle(float degrees);

// Sine and cosine of a turn in degrees, in double precision and exact at
// the quarter turns; a value that is not finite counts as 0.
void ExactTurn(double degrees, double* sine, double* cosine);

// A scale as stored: not finite or negative counts as 0.
float StoredScale(float scale);

// The rectangle of `g` (its rect field is not read). Scaled hot spot and
// size are truncated; a turned sprite is rotated about its hot spot and
// covers the box of its four corners. Integers saturate.
SpriteRect CoveredRect(const SpriteGeometry& g);

}  // namespace quarls
