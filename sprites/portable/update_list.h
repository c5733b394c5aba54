// The dirty rectangles of a frame between two presents: a count and room
// for 513 rectangles. Overlapping rectangles merge (or, in containment
// mode, only rectangles inside one another combine), so no pixel is copied
// to the window twice; past the room, rectangles merge into the first.
#pragma once

#include <cstdint>

#include "sprites/portable/sprite_record.h"

namespace quarls {

constexpr int32_t kUpdateListRoom = 513;

struct UpdateList {
    int32_t count;
    SpriteRect rects[kUpdateListRoom];
};
static_assert(sizeof(UpdateList) == 8212, "callers read a count and 513 rectangles");

// Adds a rectangle (corners in any order). In merging mode a stored
// rectangle that overlaps it is taken out and united with it, and the scan
// starts again; in containment mode a stored rectangle that holds it ends
// the add, and one it holds is overwritten by it.
void AddUpdate(UpdateList& list, const SpriteRect& rect, bool containmentOnly);

// The rectangle grown by one pixel on each side for sprites whose edges
// spill, or by `extra` on the right and bottom only; left and top stop at 0.
SpriteRect SpillRect(const SpriteRect& r, bool spill, int32_t extra);

}  // namespace quarls
