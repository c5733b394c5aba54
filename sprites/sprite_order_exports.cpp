// Reordering, comparisons, queries and enumeration: the exported forms over
// the sprite core.
#include "sprites/frame_sprites.h"
#include "sprites/portable/sprite_changes.h"
#include "sprites/portable/sprite_order.h"
#include "sprites/portable/sprite_walk.h"
#include "sprites/sprites.h"

namespace {

using quarls::SpritePool;

// A null frame gives a null pool. Reorder and the range and swap functions check for that.
// FirstSpriteInLayer and LastSpriteInLayer hand the pool to the core as it is.
SpritePool* PoolOf(FrameRecord* frame) {
    return frame ? static_cast<SpritePool*>(frame->spritePool) : nullptr;
}

// Runs a move of the sprite core; a sprite that moved is redrawn with its
// neighbours.
template <class Move, class... Others>
void Reorder(FrameRecord* frame, Move move, SpriteRecord* sprite, Others*... others) {
    SpritePool* pool = PoolOf(frame);
    // The fold makes any null extra sprite abort. With no extra sprites, an empty || fold is
    // false, so only the pool and the sprite are checked.
    if (!pool || !sprite || ((!others) || ...)) return;
    // Only when the core move reports a change is the moved sprite marked, not the other sprite.
    // The range and swap functions below never mark anything.
    if (move(pool, sprite, others...)) quarls::MarkSpriteChanged(quarls::HostOf(frame), sprite);
}

void ReadScale(const quarls::SpriteGeometry* g, uint32_t flags, float* scaleX, float* scaleY,
               int32_t* smooth) {
    // A null geometry reports the identity scale of 1.0. The smoothing flag is read from the flags
    // word passed in, and a null sprite passes 0.
    if (scaleX) *scaleX = g ? g->scaleX : 1.0f;
    if (scaleY) *scaleY = g ? g->scaleY : 1.0f;
    if (smooth) *smooth = (flags & quarls::kSpriteSmoothScaling) ? 1 : 0;
}

float ReadAngle(const quarls::SpriteGeometry* g, uint32_t flags, int32_t* smooth) {
    if (smooth) *smooth = (flags & quarls::kSpriteSmoothRotation) ? 1 : 0;
    return g ? g->angle : 0.0f;
}

void ReadRect(const quarls::SpriteGeometry* g, RECT* out) {
    // The output is left untouched when the sprite or the output pointer is null.
    if (g && out) *out = {g->rect.left, g->rect.top, g->rect.right, g->rect.bottom};
}

}  // namespace

void SpriteToBack(FrameRecord* frame, SpriteRecord* sprite) {
    Reorder(frame, quarls::SpriteToBack, sprite);
}
void SpriteToFront(FrameRecord* frame, SpriteRecord* sprite) {
    Reorder(frame, quarls::SpriteToFront, sprite);
}
void SpriteBehind(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other) {
    Reorder(frame, quarls::SpriteBehind, sprite, other);
}
void SpriteInFront(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other) {
    Reorder(frame, quarls::SpriteInFront, sprite, other);
}
void PlaceSpriteBehind(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other) {
    Reorder(frame, quarls::PlaceSpriteBehind, sprite, other);
}
void PlaceSpriteInFront(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other) {
    Reorder(frame, quarls::PlaceSpriteInFront, sprite, other);
}
// Range moves and swaps go straight to the core, with no change marking.
void SpriteRangeToBack(FrameRecord* frame, SpriteRecord* first, SpriteRecord* last) {
    SpritePool* pool = PoolOf(frame);
    if (pool && first && last) quarls::SpriteRangeToBack(pool, first, last);
}
void SpriteRangeToFront(FrameRecord* frame, SpriteRecord* first, SpriteRecord* last) {
    SpritePool* pool = PoolOf(frame);
    if (pool && first && last) quarls::SpriteRangeToFront(pool, first, last);
}
void SwapSprites(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other) {
    SpritePool* pool = PoolOf(frame);
    if (pool && sprite && other) quarls::SwapSprites(pool, sprite, other);
}

int32_t IsSpriteBehind(FrameRecord*, SpriteRecord* a, SpriteRecord* b) {
    // The frame is unused. Both sprites must be non-null, and the result is 1 only when the core
    // answers true.
    return a && b && quarls::IsSpriteBehind(a, b) ? 1 : 0;
}
int32_t IsSpriteInFront(FrameRecord*, SpriteRecord* a, SpriteRecord* b) {
    return a && b && quarls::IsSpriteInFront(a, b) ? 1 : 0;
}

uint32_t GetSpriteUserValue(FrameRecord*, SpriteRecord* sprite) {
    return sprite ? sprite->userValue : 0;
}
uint32_t GetSpriteFlags(FrameRecord*, SpriteRecord* sprite) { return sprite ? sprite->flags : 0; }
int32_t GetSpriteLayer(FrameRecord*, SpriteRecord* sprite) {
    // The layer is the order key halved with integer division. Example: order key 7 gives layer 3,
    // so the low bit is dropped.
    return sprite ? sprite->orderKey / 2 : 0;
}

void GetSpriteScale(FrameRecord*, SpriteRecord* sprite, float* scaleX, float* scaleY,
                    int32_t* smooth) {
    // The displayed geometry is read here; the pending variant below reads the geometry set by
    // changes not yet drawn.
    ReadScale(sprite ? &sprite->displayed : nullptr, sprite ? sprite->flags : 0, scaleX, scaleY,
              smooth);
}
void GetPendingSpriteScale(FrameRecord*, SpriteRecord* sprite, float* scaleX, float* scaleY,
                           int32_t* smooth) {
    ReadScale(sprite ? &sprite->pending : nullptr, sprite ? sprite->flags : 0, scaleX, scaleY,
              smooth);
}
// A null sprite gives angle 0 and smoothing 0.
float GetSpriteAngle(FrameRecord*, SpriteRecord* sprite, int32_t* smooth) {
    return ReadAngle(sprite ? &sprite->displayed : nullptr, sprite ? sprite->flags : 0, smooth);
}
float GetPendingSpriteAngle(FrameRecord*, SpriteRecord* sprite, int32_t* smooth) {
    return ReadAngle(sprite ? &sprite->pending : nullptr, sprite ? sprite->flags : 0, smooth);
}
void GetSpriteRect(FrameRecord*, SpriteRecord* sprite, RECT* out) {
    ReadRect(sprite ? &sprite->displayed : nullptr, out);
}
void GetPendingSpriteRect(FrameRecord*, SpriteRecord* sprite, RECT* out) {
    ReadRect(sprite ? &sprite->pending : nullptr, out);
}

// Any nonzero backgroundClass selects the background class.
SpriteRecord* FirstSpriteInLayer(FrameRecord* frame, int32_t layer, int32_t backgroundClass) {
    return quarls::FirstSpriteInLayer(PoolOf(frame), layer, backgroundClass != 0);
}
SpriteRecord* LastSpriteInLayer(FrameRecord* frame, int32_t layer, int32_t backgroundClass) {
    return quarls::LastSpriteInLayer(PoolOf(frame), layer, backgroundClass != 0);
}
// The frame is ignored; the filter goes straight to the core walk.
SpriteRecord* NextSprite(FrameRecord*, SpriteRecord* sprite, uint32_t filter) {
    return quarls::NextSprite(sprite, filter);
}
SpriteRecord* PreviousSprite(FrameRecord*, SpriteRecord* sprite, uint32_t filter) {
    return quarls::PreviousSprite(sprite, filter);
}
