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
uintptr_t PickSpriteAt(FrameRecord* frame, SpriteRecord* start, int32_t layer, int32_t x, int32_t y,
                       uint32_t flags);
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

// ---- the geometry under the fine tests ----
// Boxes are seven doubles: x, y, hot x, hot y, width, height, angle. The
// overlap of B (turned) with A (unturned, or turned for the second form),
// in A's coordinates: `box` receives its bounding box (left, top, right + 1,
// bottom + 1, truncated), `points` (room for 8, may be null) its polygon;
// the number of points, 0 when they do not overlap.
int32_t OverlapBoxRotated(RECT* box, POINT* points, const double* boxA, const double* boxB);
int32_t OverlapBoxesRotated(RECT* box, POINT* points, const double* boxA, const double* boxB);
// Mask A at (xA, yA) against mask B at (xB, yB) scaled (its top-left
// corner placed), or turned about its hot spot (scaled first for the
// transformed form); a height limit keeps the bottom rows of B's turned
// box. 1 when a set pixel of each meets.
int32_t TestMaskOverlapScaled(const void* bitsA, const void* bitsB, int32_t xA, int32_t yA,
                              int32_t widthA, int32_t heightA, int32_t xB, int32_t yB,
                              int32_t widthB, int32_t heightB, float scaleX, float scaleY);
int32_t TestMaskOverlapRotated(const void* bitsA, const void* bitsB, int32_t xA, int32_t yA,
                               int32_t widthA, int32_t heightA, int32_t xB, int32_t yB,
                               int32_t hotXB, int32_t hotYB, int32_t widthB, int32_t heightB,
                               float angle, int32_t heightLimit);
int32_t TestMaskOverlapTransformed(const void* bitsA, const void* bitsB, int32_t xA, int32_t yA,
                                   int32_t widthA, int32_t heightA, int32_t xB, int32_t yB,
                                   int32_t hotXB, int32_t hotYB, int32_t widthB, int32_t heightB,
                                   float scaleX, float scaleY, float angle, int32_t heightLimit);
// A mask placed at (x, y) by its hot spot, scaled and turned, against a
// rectangle: 1 when a set pixel lies inside it.
int32_t TestTransformedMaskRect(const RECT* rect, const CollisionMask* mask, int32_t x, int32_t y,
                                float scaleX, float scaleY, float angle);
// The same with the mask's rows and geometry given apart, and a height
// limit that keeps the bottom rows of the placed mask.
int32_t TestRotatedMaskRect(const void* bits, int32_t width, int32_t height, int32_t hotX,
                            int32_t hotY, int32_t x, int32_t y, const RECT* rect, float scaleX,
                            float scaleY, float angle, int32_t heightLimit);
