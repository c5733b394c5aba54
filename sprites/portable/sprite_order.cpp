/*
 * Keeps the display list in drawing order: sprites sort by ascending order key and, within a key,
 * by non-decreasing z, the head being the back. Moves within a key hand z values along between the
 * sprites they pass rather than inventing new ones, so the sort holds and equal z values are
 * ordered by list position alone, which IsBefore relies on. ChangeOrderKey moves a sprite between
 * keys and gives it a fresh z.
 */
#include "sprites/portable/sprite_order.h"

#include "sprites/portable/sprite_list.h"

namespace quarls {
namespace {

int32_t StepZ(int32_t z, int32_t step) {
    const int64_t next = int64_t(z) + step;
    // Saturates instead of wrapping, so stepping past either end of the int32 range repeats the
    // end value.
    return next < INT32_MIN ? INT32_MIN : next > INT32_MAX ? INT32_MAX : int32_t(next);
}

bool SameKey(const SpriteRecord* a, const SpriteRecord* b) { return a->orderKey == b->orderKey; }

// Within one key: a earlier than b (not the same sprite).
bool IsBefore(const SpriteRecord* a, const SpriteRecord* b) {
    if (a->z != b->z) return a->z < b->z;
    // With equal z the list position decides: a is earlier only if it turns up walking back from b
    // through sprites of the same key and z.
    for (const SpriteRecord* p = b->previous; p && SameKey(p, b) && p->z == b->z; p = p->previous) {
        if (p == a) return true;
    }
    return false;
}

// Moves the sprite towards the head to directly before `target`, which lies
// before it in its key; each passed sprite takes the z of the one behind
// which it shifts, the sprite the z of `target`.
void MoveBefore(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* target) {
    // With T(z 1), P(z 2), S(z 3) and target T, P takes 3, T takes 2 and S takes 1, giving S(1)
    // T(2) P(3); the z values stay a sorted set.
    int32_t carried = sprite->z;
    for (SpriteRecord* p = sprite->previous;; p = p->previous) {
        const int32_t z = p->z;
        p->z = carried;
        carried = z;
        if (p == target) break;
    }
    sprite->z = carried;
    Unlink(DisplayList(*pool), sprite);
    InsertBefore(DisplayList(*pool), target, sprite);
}

// The mirror: towards the tail to directly after `target`.
void MoveAfter(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* target) {
    int32_t carried = sprite->z;
    for (SpriteRecord* p = sprite->next;; p = p->next) {
        const int32_t z = p->z;
        p->z = carried;
        carried = z;
        if (p == target) break;
    }
    sprite->z = carried;
    Unlink(DisplayList(*pool), sprite);
    InsertAfter(DisplayList(*pool), target, sprite);
}

SpriteRecord* FirstOfKey(SpriteRecord* sprite) {
    while (sprite->previous && SameKey(sprite->previous, sprite)) sprite = sprite->previous;
    return sprite;
}
SpriteRecord* LastOfKey(SpriteRecord* sprite) {
    while (sprite->next && SameKey(sprite->next, sprite)) sprite = sprite->next;
    return sprite;
}

// True when last lies at or after first in the same key.
bool IsRun(const SpriteRecord* first, const SpriteRecord* last) {
    for (const SpriteRecord* p = first; p && SameKey(p, first); p = p->next) {
        if (p == last) return true;
    }
    return false;
}

// Moves the run first ... last to directly before `target` (null: the tail).
void MoveRun(SpritePool* pool, SpriteRecord* first, SpriteRecord* last, SpriteRecord* target) {
    SpriteList list = DisplayList(*pool);
    SpriteRecord* before = first->previous;
    SpriteRecord* after = last->next;
    (before ? before->next : list.head) = after;
    (after ? after->previous : list.tail) = before;
    // Read after the run is cut out, so a target just after last already sees the run's former
    // predecessor.
    SpriteRecord* into = target ? target->previous : list.tail;
    first->previous = into;
    last->next = target;
    (into ? into->next : list.head) = first;
    (target ? target->previous : list.tail) = last;
}

}  // namespace

void SettleTowardsHead(SpritePool* pool, SpriteRecord* sprite) {
    SpriteRecord* place = sprite->previous;
    // Walks back past higher keys and past higher z in the same key; a sprite with equal z is not
    // passed, so the settled sprite lands in front of its equals. It only ever moves towards the
    // head.
    while (place && (place->orderKey > sprite->orderKey ||
                     (SameKey(place, sprite) && place->z > sprite->z))) {
        place = place->previous;
    }
    if (place == sprite->previous) return;
    Unlink(DisplayList(*pool), sprite);
    InsertAfter(DisplayList(*pool), place, sprite);
}

bool ChangeOrderKey(SpritePool* pool, SpriteRecord* sprite, uint16_t key) {
    if (sprite->orderKey == key) return false;
    SpriteRecord* place = sprite->previous;  // the sprite goes after it
    if (key > sprite->orderKey) {
        // A larger key carries the sprite forward past every sprite keyed up to the new one; a
        // smaller key walks back past all higher keys. Either way it ends as the frontmost sprite
        // of its new key.
        for (SpriteRecord* p = sprite->next; p && p->orderKey <= key; p = p->next) place = p;
    } else {
        while (place && place->orderKey > key) place = place->previous;
    }
    if (place != sprite->previous) {
        Unlink(DisplayList(*pool), sprite);
        InsertAfter(DisplayList(*pool), place, sprite);
    }
    sprite->orderKey = key;
    // The z follows that of the sprite now directly behind in the key, 7 giving 8; with no such
    // sprite the key starts at 1.
    sprite->z = place && place->orderKey == key ? StepZ(place->z, 1) : 1;
    return true;
}

bool IsSpriteBehind(const SpriteRecord* a, const SpriteRecord* b) {
    if (!SameKey(a, b)) return a->orderKey < b->orderKey;
    return a != b && IsBefore(a, b);
}

bool IsSpriteInFront(const SpriteRecord* a, const SpriteRecord* b) {
    if (!SameKey(a, b)) return a->orderKey > b->orderKey;
    // A sprite counts as in front of itself.
    return a == b || !IsBefore(a, b);
}

bool SpriteToBack(SpritePool* pool, SpriteRecord* sprite) {
    SpriteRecord* first = FirstOfKey(sprite);
    if (first == sprite) return false;
    MoveBefore(pool, sprite, first);
    return true;
}

bool SpriteToFront(SpritePool* pool, SpriteRecord* sprite) {
    SpriteRecord* last = LastOfKey(sprite);
    if (last == sprite) return false;
    MoveAfter(pool, sprite, last);
    return true;
}

bool SpriteBehind(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* other) {
    // Only a sprite now in front of other moves; one already behind is left and false is returned.
    if (sprite == other || !SameKey(sprite, other) || !IsBefore(other, sprite)) return false;
    MoveBefore(pool, sprite, other);
    return true;
}

bool SpriteInFront(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* other) {
    if (sprite == other || !SameKey(sprite, other) || !IsBefore(sprite, other)) return false;
    MoveAfter(pool, sprite, other);
    return true;
}

bool PlaceSpriteBehind(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* other) {
    if (sprite == other || !SameKey(sprite, other) || sprite->next == other) return false;
    if (IsBefore(other, sprite)) {
        MoveBefore(pool, sprite, other);
    } else {
        // Here sprite lies before other but not directly, so other->previous is another sprite and
        // not null; moving after it puts sprite directly before other.
        MoveAfter(pool, sprite, other->previous);
    }
    return true;
}

bool PlaceSpriteInFront(SpritePool* pool, SpriteRecord* sprite, SpriteRecord* other) {
    if (sprite == other || !SameKey(sprite, other) || sprite->previous == other) return false;
    if (IsBefore(sprite, other)) {
        MoveAfter(pool, sprite, other);
    } else {
        MoveBefore(pool, sprite, other->next);
    }
    return true;
}

bool SpriteRangeToBack(SpritePool* pool, SpriteRecord* first, SpriteRecord* last) {
    if (!SameKey(first, last) || !IsRun(first, last)) return false;
    SpriteRecord* keyStart = FirstOfKey(first);
    if (keyStart == first) return false;
    // With A(1) B(2) C(3) D(4) and run C..D, B and A take 4 and 3, then D and C take 2 and 1, so
    // C(1) D(2) A(3) B(4) stays sorted.
    int32_t z = last->z;
    for (SpriteRecord* p = first->previous; p && SameKey(p, first); p = p->previous) {
        p->z = z;
        z = StepZ(z, -1);
    }
    for (SpriteRecord* p = last;; p = p->previous) {
        p->z = z;
        z = StepZ(z, -1);
        if (p == first) break;
    }
    MoveRun(pool, first, last, keyStart);
    return true;
}

bool SpriteRangeToFront(SpritePool* pool, SpriteRecord* first, SpriteRecord* last) {
    if (!SameKey(first, last) || !IsRun(first, last)) return false;
    SpriteRecord* keyEnd = LastOfKey(last);
    if (keyEnd == last) return false;
    // With A(1) B(2) C(3) D(4) and run A..B, C and D take 1 and 2, then A and B take 3 and 4.
    int32_t z = first->z;
    for (SpriteRecord* p = last->next; p && SameKey(p, last); p = p->next) {
        p->z = z;
        z = StepZ(z, 1);
    }
    for (SpriteRecord* p = first;; p = p->next) {
        p->z = z;
        z = StepZ(z, 1);
        if (p == last) break;
    }
    MoveRun(pool, first, last, keyEnd->next);
    return true;
}

bool SwapSprites(SpritePool* pool, SpriteRecord* a, SpriteRecord* b) {
    if (a == b || !SameKey(a, b)) return false;
    SpriteList list = DisplayList(*pool);
    // Adjacent pairs are handled apart, as the general case would record one sprite as the other's
    // predecessor and then insert after a sprite just unlinked.
    if (b->previous == a) {
        Unlink(list, b);
        InsertBefore(list, a, b);
    } else if (a->previous == b) {
        Unlink(list, a);
        InsertBefore(list, b, a);
    } else {
        SpriteRecord* beforeA = a->previous;
        SpriteRecord* beforeB = b->previous;
        Unlink(list, a);
        Unlink(list, b);
        InsertAfter(list, beforeB, a);
        InsertAfter(list, beforeA, b);
    }
    // Swapping z along with position keeps the key's z sequence non-decreasing.
    const int32_t z = a->z;
    a->z = b->z;
    b->z = z;
    return true;
}

}  // namespace quarls
