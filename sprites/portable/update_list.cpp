/*
 * Keeps a frame's dirty rectangles bounded. Adding either merges overlapping rectangles or, in
 * containment mode, only replaces nested ones. Past the room, rectangles fold into the first.
 */
#include "sprites/portable/update_list.h"

#include <algorithm>

#include "core/portable/coordinates.h"
#include "sprites/portable/sprite_neighbours.h"

namespace quarls {
namespace {

bool Contains(const SpriteRect& outer, const SpriteRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

void Append(UpdateList& list, const SpriteRect& r) {
    // A full list grows its first rectangle instead of dropping the area.
    if (list.count < kUpdateListRoom) {
        list.rects[list.count++] = r;
    } else {
        list.rects[0] = UniteRects(list.rects[0], r);
    }
}

}  // namespace

void AddUpdate(UpdateList& list, const SpriteRect& rect, bool containmentOnly) {
    // A count written by someone else never sends the scan outside the room.
    list.count = std::clamp(list.count, 0, kUpdateListRoom);
    SpriteRect r = NormalisedRect(rect);
    if (containmentOnly) {
        // Stops at the first nesting match; rectangles that merely overlap are both kept.
        for (int32_t i = 0; i < list.count; ++i) {
            if (Contains(list.rects[i], r)) return;
            if (Contains(r, list.rects[i])) {
                list.rects[i] = r;
                return;
            }
        }
        Append(list, r);
        return;
    }
    for (int32_t i = 0; i < list.count;) {
        if (!RectsOverlap(list.rects[i], r)) {
            ++i;
            continue;
        }
        r = UniteRects(r, list.rects[i]);
        // Removes slot i by moving the last rectangle into it, then restarts at 0, because the
        // grown r may now overlap rectangles already passed.
        list.rects[i] = list.rects[--list.count];
        i = 0;
    }
    Append(list, r);
}

SpriteRect SpillRect(const SpriteRect& r, bool spill, int32_t extra) {
    if (!spill) return {r.left, r.top, Shifted(r.right, extra), Shifted(r.bottom, extra)};
    // Left and top lose one pixel but never go below 0; right and bottom gain extra + 1.
    return {std::max(Shifted(r.left, -1), 0), std::max(Shifted(r.top, -1), 0),
            Shifted(r.right, extra + 1), Shifted(r.bottom, extra + 1)};
}

}  // namespace quarls
