// Enumeration of the display list by layer and by class (background-class
// sprites or ordinary ones).
#pragma once

#include <cstdint>

#include "sprites/portable/sprite_record.h"

namespace quarls {

// The back-most (front-most) sprite of a layer and class, or of the whole
// list for layer -1; null when there is none.
SpriteRecord* FirstSpriteInLayer(const SpritePool* pool, int32_t layer, bool backgroundClass);
SpriteRecord* LastSpriteInLayer(const SpritePool* pool, int32_t layer, bool backgroundClass);

// Filter bits of NextSprite and PreviousSprite.
enum : uint32_t {
    kWalkBackgroundClass = 0x1,  // select background-class sprites, else ordinary ones
    kWalkAdjacentOnly = 0x2,     // only the adjacent sprite, of the same key
};

// The next (previous) sprite of the class the filter selects, or null.
SpriteRecord* NextSprite(const SpriteRecord* sprite, uint32_t filter);
SpriteRecord* PreviousSprite(const SpriteRecord* sprite, uint32_t filter);

}  // namespace quarls
