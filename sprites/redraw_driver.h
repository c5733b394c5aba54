// Drawing the sprites of a frame whose surface belongs to a display driver:
// the driver presents whole frames, so nothing is saved or erased and every
// shown sprite is drawn each cycle, layer by layer, a layer with an effect
// drawn into a layer surface that is composited when the layer ends.
#pragma once

#include "frame/frame_record.h"
#include "sprites/portable/sprite_host.h"

namespace quarls {

void DrawOnDriver(FrameRecord* frame, const SpriteHost& host);

}  // namespace quarls
