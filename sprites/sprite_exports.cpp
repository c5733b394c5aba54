// Creation, deletion and changes: the exported forms over the sprite core.
#include "frame/app_record.h"
#include "frame/application.h"
#include "sprites/frame_sprites.h"
#include "sprites/portable/sprite_changes.h"
#include "sprites/portable/sprite_lifecycle.h"
#include "sprites/sprites.h"

namespace {

using quarls::HostOf;

// The fill colour of a colour-erased sprite in the display's encoding: a
// palette index on palette depths, else the colour itself.
uint32_t DisplayFillColour(FrameRecord* frame, uint32_t colour, uint32_t flags) {
    // Only colour-erased sprites in a frame with an application are converted. The depth is the
    // display mode masked by APP_MODE_DEPTH_MASK.
    AppRecord* app = frame->application;
    if (!(flags & quarls::kSpriteColourErased) || !app) return colour;
    const int32_t index =
        GetColorIndexForDepth(app, app->displayMode & APP_MODE_DEPTH_MASK, colour);
    // A negative index from the lookup keeps the caller's colour unchanged.
    return index >= 0 ? uint32_t(index) : colour;
}

// Both creation paths build their description here, so the fill colour is converted in exactly one
// place.
quarls::NewSprite Describe(FrameRecord* frame, int32_t x, int32_t y, uint32_t image, int32_t layer,
                           int32_t z, uint32_t fillColour, uint32_t flags, uint32_t userValue) {
    return {x, y, image, layer, z, DisplayFillColour(frame, fillColour, flags), flags, userValue};
}

}  // namespace

// A null frame gives null. Otherwise the core creates the sprite through the frame's host.
SpriteRecord* CreateSprite(FrameRecord* frame, int32_t x, int32_t y, uint32_t image, int32_t layer,
                           int32_t z, uint32_t fillColour, uint32_t flags, uint32_t userValue) {
    if (!frame) return nullptr;
    return quarls::CreateImageSprite(
        HostOf(frame), Describe(frame, x, y, image, layer, z, fillColour, flags, userValue));
}

SpriteRecord* CreateOwnerDrawnSprite(FrameRecord* frame, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom, int32_t layer, int32_t z, uint32_t fillColour,
                                     uint32_t flags, uint32_t userValue,
                                     SpriteOwnerCallback callback) {
    if (!frame) return nullptr;
    // Left and top go into the description's x and y slots with image 0. Right and bottom are
    // passed separately.
    return quarls::CreateOwnerDrawnSprite(
        HostOf(frame), Describe(frame, left, top, 0, layer, z, fillColour, flags, userValue), right,
        bottom, callback);
}

void DeleteSprite(FrameRecord* frame, SpriteRecord* sprite) {
    if (frame) quarls::DeleteSprite(HostOf(frame), sprite);
}

// Returns null in every case, with or without a frame.
void* DeleteAllSprites(FrameRecord* frame) {
    if (frame) quarls::DeleteAllSprites(HostOf(frame));
    return nullptr;
}

void DeleteSpriteLater(FrameRecord* frame, SpriteRecord* sprite) {
    if (frame) quarls::DeleteSpriteLater(HostOf(frame), sprite);
}

SpriteRecord* MoveSprite(FrameRecord* frame, SpriteRecord* sprite, int32_t x, int32_t y,
                         uint32_t image) {
    // The sprite handle is returned as given, even when the frame is null and nothing moved.
    if (frame) quarls::MoveSprite(HostOf(frame), sprite, x, y, image);
    return sprite;
}

SpriteRecord* SetSpriteTransform(FrameRecord* frame, SpriteRecord* sprite, int32_t x, int32_t y,
                                 uint32_t image, float scaleX, float scaleY, int32_t smoothScaling,
                                 float angle, int32_t smoothRotation) {
    if (frame) {
        // Any nonzero smoothing argument counts as on.
        quarls::SetSpriteTransform(
            HostOf(frame), sprite,
            {x, y, image, scaleX, scaleY, smoothScaling != 0, angle, smoothRotation != 0});
    }
    return sprite;
}

void SetSpriteScale(FrameRecord* frame, SpriteRecord* sprite, float scaleX, float scaleY,
                    int32_t smooth) {
    if (frame) quarls::SetSpriteScale(HostOf(frame), sprite, scaleX, scaleY, smooth != 0);
}

void SetSpriteAngle(FrameRecord* frame, SpriteRecord* sprite, float angle, int32_t smooth) {
    if (frame) quarls::SetSpriteAngle(HostOf(frame), sprite, angle, smooth != 0);
}

SpriteRecord* SetSpriteEffect(FrameRecord* frame, SpriteRecord* sprite, uint32_t effect,
                              uintptr_t parameter) {
    if (frame) quarls::SetSpriteEffect(HostOf(frame), sprite, effect, parameter);
    return sprite;
}

SpriteRecord* SetSpriteRect(FrameRecord* frame, SpriteRecord* sprite, int32_t left, int32_t top,
                            int32_t right, int32_t bottom) {
    if (frame) quarls::SetSpriteRect(HostOf(frame), sprite, {left, top, right, bottom});
    return sprite;
}

void ShowSprite(FrameRecord* frame, SpriteRecord* sprite, int32_t show) {
    if (frame) quarls::ShowSprite(HostOf(frame), sprite, show != 0);
}

void SetSpriteState(FrameRecord* frame, void* target, int32_t action) {
    if (!frame) return;
    const quarls::SpriteHost host = HostOf(frame);
    // A null target applies the action to every sprite. For kStateRedrawRect the target is read as
    // a RECT and copied into the core's rectangle type. Any other action treats the target as a
    // sprite.
    if (!target) {
        quarls::SetAllSpritesState(host, action);
    } else if (action == quarls::kStateRedrawRect) {
        const RECT& r = *static_cast<const RECT*>(target);
        quarls::RedrawSpritesIn(host, {r.left, r.top, r.right, r.bottom});
    } else {
        quarls::SetSpriteState(host, static_cast<SpriteRecord*>(target), action);
    }
}

void SetSpriteLayer(FrameRecord* frame, SpriteRecord* sprite, int32_t layer) {
    if (frame) quarls::SetSpriteLayer(HostOf(frame), sprite, layer);
}

uint32_t SetSpriteFlags(FrameRecord*, SpriteRecord* sprite, uint32_t flags) {
    // The frame argument is unused. The result is the full old flags word, transient mark
    // included.
    if (!sprite) return 0;
    // The transient mark stays the neighbour rebuild's own.
    const uint32_t old = sprite->flags;
    // Example: if the old flags hold the mark and the caller passes 0, the new flags are just the
    // mark.
    sprite->flags = (flags & ~quarls::kSpriteTransientMark) | (old & quarls::kSpriteTransientMark);
    return old;
}

// Any nonzero detectable sets the bit. The result is the old bit masked in place, so it equals
// kSpriteDetectable when it was set, not 1.
int32_t SetSpriteDetectable(FrameRecord*, SpriteRecord* sprite, int32_t detectable) {
    if (!sprite) return 0;
    const uint32_t old = sprite->flags & quarls::kSpriteDetectable;
    sprite->flags =
        (sprite->flags & ~quarls::kSpriteDetectable) | (detectable ? quarls::kSpriteDetectable : 0);
    return int32_t(old);
}
