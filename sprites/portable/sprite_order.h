// The display list's order: sorted from back (head) to front (tail) by
// order key, then by z. Moves inside one key never re-sort: the z values
// stay with the list places the moved sprite passes, each passed sprite
// taking the z of its neighbour in the direction it shifts, so the list
// stays sorted. The moves report whether anything moved; marking the sprite
// and its neighbours for redrawing is the caller's.
#pragma once

#include <cstdint>

#include "sprites/portable/sprite_record.h"

namespace quarls {

// Steps a sprite (already linked, typically at the tail) towards the head
// past every sprite with a greater key, or the same key and a greater z.
void SettleTowardsHead(SpritePool* pool, SpriteRecord* sprite);

// Gives the sprite a new order key: it walks to the end of the sprites
// with that key, passing the others with their z values unchanged, and
// then takes the z after its new predecessor's (1 when it is the first of
// its key). False when the key is unchanged.
bool ChangeOrderKey(SpritePool* pool, SpriteRecord* sprite, uint16_t key);

// True when a lies behind b: a smaller key, or within one key a smaller z,
// or the same z and a earlier in the list. A sprite is not behind itself.
bool IsSpriteBehind(const SpriteRecord* a, const SpriteRecord* b);
// True when a lies in front of b: a greater key, or within one key a not
// behind b. A sprite is in front of itself.
bool IsSpriteInFront(const SpriteRecord* a, const SpriteRecord* b);

// To the back or the front of its key; false when already there.
bool SpriteToBack(SpritePool* pool, SpriteRecord* sprite);
bool SpriteToFront(SpritePool* pool, SpriteRecord* sprite);

// Directly behind `other` when the sprite is in front of it (or directly
// in front when it is behind); same key only, never the same sprite.
bool SpriteBehind(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* other);
bool SpriteInFront(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* other);

// Directly behind (in front of) `other` from either side; same key only;
// false when the sprite is already there.
bool PlaceSpriteBehind(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* other);
bool PlaceSpriteInFront(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* other);

// The run first ... last (last at or after first within one key) to the
// back (front) of its key, renumbering the key's sprites it passes and the
// run itself; false when the run is already there or is not a run of one
// key.
bool SpriteRangeToBack(SpritePool* pool, SpriteRecord* first, SpriteRecord* last);
bool SpriteRangeToFront(SpritePool* pool, SpriteRecord* first, SpriteRecord* last);

// Exchanges the list places and z values of two sprites of one key.
bool SwapSprites(SpritePool* pool, SpriteRecord* a, SpriteRecord* b);

}  // namespace quarls
