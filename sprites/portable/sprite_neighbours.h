// Neighbour lists: each sprite keeps the sprites whose rectangles touch
// its own, symmetrically, so that a change marks exactly the sprites that
// must be redrawn with it. The lists are growable arrays from the caller's
// allocator.
#pragma once

#include "sprites/portable/sprite_record.h"

namespace quarls {

// Strict overlap on both axes.
inline bool RectsOverlap(const SpriteRect& a, const SpriteRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Rebuilds the sprite's list after its pending rectangle changed: the
// sprites whose displayed or pending rectangle overlaps the union of this
// sprite's displayed and pending rectangles, each link on both sides.
// False when memory ran out; the lists stay symmetric, without the links
// that could not be stored.
bool RebuildNeighbours(SpritePool* pool, const SpriteAllocator& memory, SpriteRecord* sprite);

// Takes the sprite out of every neighbour's list and frees its own list.
void UnlinkNeighbours(const SpriteAllocator& memory, SpriteRecord* sprite);

// A sprite in this state must be redrawn when a neighbour changes: visible,
// and neither changed, hidden, frozen nor already marked.
inline bool NeedsNeighbourRedraw(uint32_t flags) {
    return (flags & (kSpriteVisible | kSpriteChanged | kSpriteHidden | kSpriteFrozen |
                     kSpriteNeighbourChanged)) == kSpriteVisible;
}

// Marks for redrawing (kSpriteNeighbourChanged) every sprite reachable from
// `sprite` through neighbours that need it. A work list replaces
// recursion, so long chains cannot overflow the stack; should memory for it
// run out, sweeps of the display list finish the same marking.
void MarkNeighbours(SpritePool* pool, const SpriteAllocator& memory, SpriteRecord* sprite);

}  // namespace quarls
