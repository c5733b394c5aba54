// Creating and deleting sprites: records carved from the pool, filled in,
// inserted at their place in the display list and linked to the sprites
// they touch; freed with everything they own.
#pragma once

#include <cstdint>

#include "sprites/portable/sprite_host.h"

namespace quarls {

// The caller's description of a new sprite.
struct NewSprite {
    int32_t x;  // image sprites: the hot spot's position; owner-drawn: left
    int32_t y;
    uint32_t image;  // bank image id (image sprites)
    int32_t layer;
    int32_t z;
    uint32_t fillColour;  // already in the display's encoding
    uint32_t flags;
    uint32_t userValue;
};

// An image sprite: its size and hot spot from the bank image (1 x 1 at
// (0, 0) when the image is missing; hot spot (0, 0) with
// kSpriteIgnoreHotSpot). Null when the pool has no room.
SpriteRecord* CreateImageSprite(const SpriteHost& host, const NewSprite& sprite);
// An owner-drawn sprite covering (x, y, right, bottom), drawn by `callback`.
SpriteRecord* CreateOwnerDrawnSprite(const SpriteHost& host, const NewSprite& sprite,
                                     int32_t right, int32_t bottom, SpriteOwnerCallback callback);

// Frees a sprite at once: its save surface, its owner's farewell, its
// neighbour links, its transformed image, its block. A handle that is not a
// live sprite of this pool is ignored.
void DeleteSprite(const SpriteHost& host, SpriteRecord* sprite);
// Every sprite of the pool.
void DeleteAllSprites(const SpriteHost& host);
// Leaves the sprite to the next redraw, which erases and then frees it.
void DeleteSpriteLater(const SpriteHost& host, SpriteRecord* sprite);

// The work of DeleteSprite for a sprite known to be live.
void FreeLiveSprite(const SpriteHost& host, SpriteRecord* sprite);

}  // namespace quarls
