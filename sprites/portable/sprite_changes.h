// Changes to sprites. Every change writes the pending state only and flags
// the sprite for the next redraw; a change of the pending rectangle
// rebuilds the sprite's neighbour list, and the neighbours that must be
// redrawn with it are marked.
#pragma once

#include <cstdint>

#include "sprites/portable/sprite_host.h"

namespace quarls {

// Sets kSpriteChanged and marks the neighbours, unless the sprite is hidden
// or not tracked.
void MarkSpriteChanged(const SpriteHost& host, SpriteRecord* sprite);

void MoveSprite(const SpriteHost& host, SpriteRecord* sprite, int32_t x, int32_t y,
                uint32_t image);

struct SpriteTransform {
    int32_t x;
    int32_t y;
    uint32_t image;
    float scaleX;
    float scaleY;
    bool smoothScaling;
    float angle;  // degrees
    bool smoothRotation;
};
void SetSpriteTransform(const SpriteHost& host, SpriteRecord* sprite, const SpriteTransform& t);
void SetSpriteScale(const SpriteHost& host, SpriteRecord* sprite, float scaleX, float scaleY,
                    bool smooth);
void SetSpriteAngle(const SpriteHost& host, SpriteRecord* sprite, float angle, bool smooth);
void SetSpriteEffect(const SpriteHost& host, SpriteRecord* sprite, uint32_t effect,
                     uintptr_t parameter);
// Owner-drawn sprites: the covered rectangle itself.
void SetSpriteRect(const SpriteHost& host, SpriteRecord* sprite, const SpriteRect& rect);
// Hiding a sprite that has nothing saved hides it at once; one on screen is
// left for the redraw to erase.
void ShowSprite(const SpriteHost& host, SpriteRecord* sprite, bool show);
void SetSpriteLayer(const SpriteHost& host, SpriteRecord* sprite, int32_t layer);

// Actions of SetSpriteState.
enum : int32_t {
    kStateShow = 0,
    kStateRedraw = 1,
    kStateHide = 2,
    kStateThaw = 4,
    kStateFreeze = 8,
    kStateRedrawForeground = 17,  // all sprites only
    kStateRedrawRect = 32,        // one call, a rectangle instead of a sprite
};
void SetSpriteState(const SpriteHost& host, SpriteRecord* sprite, int32_t action);
void SetAllSpritesState(const SpriteHost& host, int32_t action);
// Marks for redrawing every sprite that needs it whose displayed or
// pending rectangle overlaps `area` (corners in any order), with its
// neighbours.
void RedrawSpritesIn(const SpriteHost& host, const SpriteRect& area);

// The order key of a layer: background-class sprites sort before the
// ordinary sprites of their layer.
inline uint16_t OrderKeyOf(int32_t layer, bool backgroundClass) {
    return uint16_t(uint32_t(layer) * 2 + (backgroundClass ? 0 : 1));
}

}  // namespace quarls
