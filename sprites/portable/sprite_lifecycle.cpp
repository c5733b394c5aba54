#include "sprites/portable/sprite_lifecycle.h"

#include "core/portable/coordinates.h"
#include "sprites/portable/sprite_changes.h"
#include "sprites/portable/sprite_geometry.h"
#include "sprites/portable/sprite_neighbours.h"
#include "sprites/portable/sprite_order.h"
#include "sprites/portable/sprite_pool.h"

namespace quarls {
namespace {

// Bits a caller cannot set at creation: the library's own bookkeeping. The
// transient mark belongs to neighbour-list rebuilds; a sprite carrying it
// would be taken for a neighbour already linked.
constexpr uint32_t kInternalFlags = kSpriteRebuildTransform | kSpriteDeletePending |
                                    kSpriteNeighbourChanged | kSpriteSmoothRotation |
                                    kSpriteTransientMark;

// A record with the fields every sprite starts with; its geometry is the
// caller's to finish.
SpriteRecord* NewRecord(const SpriteHost& host, const NewSprite& from, uint32_t flags) {
    if (!host.pool) return nullptr;
    SpriteRecord* s = AllocateSpriteRecord(host.pool);
    if (!s) return nullptr;
    s->flags = flags;
    s->orderKey = OrderKeyOf(from.layer, flags & kSpriteBackgroundClass);
    s->z = from.z;
    s->userValue = from.userValue;
    s->effect = kEffectTransparent;  // code 0, colour-keyed
    s->displayed.x = from.x;
    s->displayed.y = from.y;
    s->displayed.scaleX = s->displayed.scaleY = 1.0f;
    s->saved.left = s->saved.top = -1;
    if (flags & kSpriteColourErased) s->fillColour = from.fillColour;
    return s;
}

// The pending state starts as the displayed one; then the sprite takes its
// place in the display list and among its neighbours.
void Place(const SpriteHost& host, SpriteRecord* s) {
    s->displayed.rect = CoveredRect(s->displayed);
    s->pending = s->displayed;
    SettleTowardsHead(host.pool, s);
    if (!host.tracksNeighbours) {
        s->flags |= kSpriteNoNeighbours;
    } else if (!(s->flags & kSpriteNoNeighbours)) {
        RebuildNeighbours(host.pool, host.memory, s);
    }
    if (!(s->flags & kSpriteHidden) &&
        (s->flags & (kSpriteNoNeighbours | kSpriteVisible)) == kSpriteVisible) {
        MarkNeighbours(host.pool, host.memory, s);
    }
}

void Release(const SpriteHost& host, void*& surface) {
    if (surface && host.releaseSurface) host.releaseSurface(surface);
    surface = nullptr;
}

}  // namespace

SpriteRecord* CreateImageSprite(const SpriteHost& host, const NewSprite& from) {
    constexpr uint32_t kCleared = kInternalFlags | kSpriteOwnerDrawn | kSpriteOwnerSavesBackground;
    SpriteRecord* s = NewRecord(host, from, (from.flags & ~kCleared) | kSpriteChanged);
    if (!s) return nullptr;
    s->image = s->pendingImage = from.image;
    ImageShape shape{1, 1, 0, 0};
    if (!host.findImage || !host.findImage(host.bank, from.image, &shape)) shape = {1, 1, 0, 0};
    if (s->flags & kSpriteIgnoreHotSpot) shape.hotX = shape.hotY = 0;
    s->displayed.width = shape.width;
    s->displayed.height = shape.height;
    s->displayed.hotX = shape.hotX;
    s->displayed.hotY = shape.hotY;
    Place(host, s);
    return s;
}

SpriteRecord* CreateOwnerDrawnSprite(const SpriteHost& host, const NewSprite& from, int32_t right,
                                     int32_t bottom, SpriteOwnerCallback callback) {
    SpriteRecord* s =
        NewRecord(host, from, (from.flags & ~kInternalFlags) | kSpriteOwnerDrawn | kSpriteChanged);
    if (!s) return nullptr;
    s->image = reinterpret_cast<uintptr_t>(callback);
    s->displayed.width = SaturatedCoordinate(int64_t(right) - from.x);
    s->displayed.height = SaturatedCoordinate(int64_t(bottom) - from.y);
    Place(host, s);
    return s;
}

void FreeLiveSprite(const SpriteHost& host, SpriteRecord* s) {
    Release(host, s->saveSurface);
    if (s->flags & kSpriteOwnerDrawn) {
        // Cleared first: the callback may look at the sprite, never call
        // itself through it again.
        const uintptr_t callback = s->image;
        s->image = 0;
        if (callback) reinterpret_cast<SpriteOwnerCallback>(callback)(s, kOwnerDeleted, 0);
    }
    UnlinkNeighbours(host.memory, s);
    Release(host, s->transformedImage);
    FreeSpriteRecord(host.pool, s);
}

void DeleteSprite(const SpriteHost& host, SpriteRecord* sprite) {
    if (IsLiveSprite(host.pool, sprite)) FreeLiveSprite(host, sprite);
}

void DeleteAllSprites(const SpriteHost& host) {
    if (!host.pool) return;
    while (SpriteRecord* s = host.pool->displayHead) FreeLiveSprite(host, s);
}

void DeleteSpriteLater(const SpriteHost& host, SpriteRecord* s) {
    if (!s) return;
    s->flags = (s->flags & ~kSpriteDetectable) | kSpriteDeletePending | kSpriteChanged;
    if ((s->flags & (kSpriteHidden | kSpriteVisible)) == kSpriteVisible) {
        s->flags &= ~kSpriteVisible;
        if (!(s->flags & kSpriteNoNeighbours)) MarkNeighbours(host.pool, host.memory, s);
    }
}

}  // namespace quarls
