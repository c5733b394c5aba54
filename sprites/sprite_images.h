// The pictures the redraw draws a sprite with: its bank image through a
// temporary image surface, or its transformed (scaled or turned) image,
// rebuilt from the bank image when the sprite's transform changes.
#pragma once

#include "frame/frame_record.h"
#include "render/work_surface.h"
#include "sprites/portable/sprite_record.h"

namespace quarls {

// An image surface over bank image `id` (plain rows when `plain`); empty
// when the image is missing or cannot be shown.
OwnedSurface BankImageSurface(AppRecord* app, uint32_t id, bool plain);

// Rebuilds the sprite's transformed image for its pending geometry; without
// a transform the image is released. A sprite whose transformed image
// cannot be made (a zero scale, no memory) is left without one.
void RebuildTransformedImage(FrameRecord* frame, SpriteRecord* sprite);

// A scaled or turned sprite without its transformed image has nothing to be
// drawn with (owner-drawn sprites draw themselves).
inline bool LacksTransformedImage(const SpriteRecord* s) {
    const SpriteGeometry& g = s->displayed;
    return !(s->flags & kSpriteOwnerDrawn) && !s->transformedImage &&
           (g.angle != 0 || g.scaleX != 1 || g.scaleY != 1);
}

}  // namespace quarls
