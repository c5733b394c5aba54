/*
 * Walks the display list by layer and class. Layer lookups turn a layer and class into an order
 * key and scan from the head (or tail), stopping once keys pass the target, since the list ascends
 * by key. Next and previous share one walk chosen by a pointer to member.
 */
#include "sprites/portable/sprite_walk.h"

#include "sprites/portable/sprite_changes.h"

namespace quarls {
namespace {

bool IsBackgroundClass(const SpriteRecord* s) { return s->flags & kSpriteBackgroundClass; }

// One walk for both directions: `step` is &SpriteRecord::next or ::previous.
SpriteRecord* Neighbour(const SpriteRecord* from, uint32_t filter,
                        SpriteRecord* SpriteRecord::*step) {
    const bool wanted = filter & kWalkBackgroundClass;
    // Adjacent mode looks at the immediate neighbour only: a class or key mismatch gives null
    // rather than a further search.
    if (filter & kWalkAdjacentOnly) {
        SpriteRecord* s = from->*step;
        return s && IsBackgroundClass(s) == wanted && s->orderKey == from->orderKey ? s : nullptr;
    }
    // Otherwise, sprites of the other class are skipped, crossing keys and layers freely.
    for (SpriteRecord* s = from->*step; s; s = s->*step) {
        if (IsBackgroundClass(s) == wanted) return s;
    }
    return nullptr;
}

}  // namespace

SpriteRecord* FirstSpriteInLayer(const SpritePool* pool, int32_t layer, bool backgroundClass) {
    if (!pool) return nullptr;
    // Layer -1 ignores backgroundClass.
    if (layer == -1) return pool->displayHead;
    const uint16_t key = OrderKeyOf(layer, backgroundClass);
    // Keys ascend from the head, so the scan ends at the first key past the target.
    for (SpriteRecord* s = pool->displayHead; s && s->orderKey <= key; s = s->next) {
        if (s->orderKey == key) return s;
    }
    return nullptr;
}

SpriteRecord* LastSpriteInLayer(const SpritePool* pool, int32_t layer, bool backgroundClass) {
    if (!pool) return nullptr;
    if (layer == -1) return pool->displayTail;
    const uint16_t key = OrderKeyOf(layer, backgroundClass);
    // Mirrors the head scan: keys descend from the tail.
    for (SpriteRecord* s = pool->displayTail; s && s->orderKey >= key; s = s->previous) {
        if (s->orderKey == key) return s;
    }
    return nullptr;
}

SpriteRecord* NextSprite(const SpriteRecord* sprite, uint32_t filter) {
    return sprite ? Neighbour(sprite, filter, &SpriteRecord::next) : nullptr;
}

SpriteRecord* PreviousSprite(const SpriteRecord* sprite, uint32_t filter) {
    return sprite ? Neighbour(sprite, filter, &SpriteRecord::previous) : nullptr;
}

}  // namespace quarls
