// Collision questions about sprites: which sprite is under a point or in a
// rectangle, which sprites a sprite would touch at a trial placement (with
// another image, scale and angle), and whether it would touch the solid
// background. Coarse tests compare rectangles; fine tests (the frame's
// fine-collision switch on, the sprite without kSpriteBoxCollisions)
// compare the sprites' collision masks pixel by pixel. Tests read the
// displayed geometry. Exported; plain cdecl functions.
#pragma once

#include <cstdint>

#include "frame/frame_record.h"
#include "render/portable/collision_mask.h"
#include "sprites/sprites.h"

// Collision flags.
enum : uint32_t {
    COLLIDE_IGNORE_PLATFORMS = 0x1,  // platform mode: platform sprites never collide
    COLLIDE_UNDETECTABLE = 0x4,      // picks: sprites without the detectable bit count too
    COLLIDE_PLATFORM_MODE = 0x8,     // against the background-class sprites of the layer
    COLLIDE_BOTTOM_ROWS = 0x10,      // only the bottom six rows of the tested shape
    COLLIDE_FROM_LIST = 0x20,        // candidates from the caller's list
    COLLIDE_ONLY_GIVEN = 0x40,       // PickSpriteAt: the given sprite only
};

// An entry of a result or candidate list; a null sprite ends the list.
struct CollisionPair {
    SpriteRecord* sprite;
    uint32_t userValue;
};

// The previous value.
uint16_t SetFineCollisions(FrameRecord* frame, int32_t value);
// The sprite's mask for the variant (bit 0: the platform mask) with image
// `image` (0: its displayed image); owner-drawn sprites answer themselves.
CollisionMask* GetSpriteMask(FrameRecord* frame, SpriteRecord* sprite, uint32_t image,
                             int32_t variant);
CollisionMask* GetSpritePendingMask(FrameRecord* frame, SpriteRecord* sprite, uint32_t ignored,
                                    int32_t variant);

// The first sprite under (x, y) after `start` (from the head when null), in
// layer `layer` or every layer (-1); with COLLIDE_ONLY_GIVEN, 1 when `start`
// itself is hit. 0 when none.
uintptr_t PickSpriteAt(FrameRecord* frame, SpriteRecord* start, int32_t layer, int32_t x,
                       int32_t y, uint32_t flags);
SpriteRecord* PickSpriteInRect(FrameRecord* frame, SpriteRecord* start, int32_t layer, int32_t x,
                               int32_t y, int32_t width, int32_t height, uint32_t flags);

// The sprite tried at (x, y) with `image` (its own keeps its shape), angle
// and scales; a height limit (or COLLIDE_BOTTOM_ROWS: 6) keeps only its
// bottom rows.
SpriteRecord* FindCollidingSprite(FrameRecord* frame, SpriteRecord* sprite, uint32_t image,
                                  int32_t x, int32_t y, float angle, float scaleX, float scaleY,
                                  int32_t heightLimit, uint32_t flags);
// Every colliding sprite into `list` (when given), ended by a null pair;
// the count.
int32_t CollectCollidingSprites(FrameRecord* frame, SpriteRecord* sprite, CollisionPair* list,
                                uint32_t image, int32_t x, int32_t y, float angle, float scaleX,
                                float scaleY, uint32_t flags);
// The same over the caller's candidates only; with a null result list only
// counts.
int32_t FilterCollidingSprites(FrameRecord* frame, SpriteRecord* sprite, CollisionPair* list,
                               const CollisionPair* candidates, uint32_t image, int32_t x,
                               int32_t y, float angle, float scaleX, float scaleY, uint32_t flags);
// Whether the sprite tried at (x, y) touches the background mask's plane
// (1: the platform plane, else the obstacle plane).
int32_t TestSpriteBackground(FrameRecord* frame, SpriteRecord* sprite, uint32_t image, int32_t x,
                             int32_t y, float angle, float scaleX, float scaleY,
                             int32_t heightLimit, int32_t plane);
