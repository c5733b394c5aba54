/*
 * Keeps each sprite's list of overlapping sprites in arrays that grow in fixed steps, linking and
 * unlinking both sides together so the lists stay symmetric. RebuildNeighbours compares a sprite's
 * old list with a scan of the display list, using the transient mark to tell kept links from stale
 * ones, so it expects that flag clear on every sprite when called. MarkNeighbours walks the links
 * from a stack of pending sprites, setting kSpriteNeighbourChanged, which also keeps a sprite from
 * being queued twice; the transient mark doubles as a deferral marker when the stack cannot grow.
 */
#include "sprites/portable/sprite_neighbours.h"

#include <cstring>

#include "core/portable/sizes.h"

namespace quarls {
namespace {

// Room for one more entry: the storage holds the count rounded up to a
// whole step, so a full step grows by another, new slots zeroed.
bool MakeRoom(const SpriteAllocator& memory, SpriteRecord* sprite) {
    // Capacity is not stored: it is the count rounded up to kNeighbourStep, so only a count on a
    // step boundary, including 0 with no array yet, needs a larger block.
    const int32_t count = sprite->neighbourCount;
    if (count % kNeighbourStep != 0) return true;
    const std::optional<uint32_t> bytes =
        BlockBytes(int64_t(count) + kNeighbourStep, sizeof(SpriteRecord*));
    if (!bytes) return false;
    auto* grown = static_cast<SpriteRecord**>(memory.allocate(*bytes, true));
    if (!grown) return false;
    if (count > 0) std::memcpy(grown, sprite->neighbours, count * sizeof(SpriteRecord*));
    if (sprite->neighbours) memory.release(sprite->neighbours);
    sprite->neighbours = grown;
    return true;
}

void ReleaseList(const SpriteAllocator& memory, SpriteRecord* sprite) {
    if (sprite->neighbours) memory.release(sprite->neighbours);
    sprite->neighbours = nullptr;
    sprite->neighbourCount = 0;
}

// The last entry takes the removed one's slot.
void RemoveAt(const SpriteAllocator& memory, SpriteRecord* sprite, int32_t index) {
    const int32_t last = --sprite->neighbourCount;
    sprite->neighbours[index] = sprite->neighbours[last];
    sprite->neighbours[last] = nullptr;
    // An emptied list is freed, so a sprite with no neighbours holds no block.
    if (last == 0) ReleaseList(memory, sprite);
}

void Remove(const SpriteAllocator& memory, SpriteRecord* sprite, const SpriteRecord* neighbour) {
    for (int32_t i = 0; i < sprite->neighbourCount; ++i) {
        if (sprite->neighbours[i] == neighbour) return RemoveAt(memory, sprite, i);
    }
}

bool Link(const SpriteAllocator& memory, SpriteRecord* a, SpriteRecord* b) {
    // Room is made on both sides before either entry is written, so a failure leaves neither
    // sprite listing the other.
    if (!MakeRoom(memory, a) || !MakeRoom(memory, b)) return false;
    a->neighbours[a->neighbourCount++] = b;
    b->neighbours[b->neighbourCount++] = a;
    return true;
}

// Sprites still to be expanded while marking: a few on the stack, more
// from the allocator.
class WorkList {
public:
    explicit WorkList(const SpriteAllocator& memory) : memory_(memory) {}
    ~WorkList() {
        if (items_ != local_) memory_.release(items_);
    }
    // Copying is disabled because items_ may point into the object's own local_ array.
    WorkList(const WorkList&) = delete;
    WorkList& operator=(const WorkList&) = delete;

    bool Push(SpriteRecord* sprite) {
        if (count_ == capacity_ && !Grow()) return false;
        items_[count_++] = sprite;
        return true;
    }
    SpriteRecord* Pop() { return count_ > 0 ? items_[--count_] : nullptr; }

private:
    bool Grow() {
        const std::optional<uint32_t> bytes = BlockBytes(int64_t(capacity_) * 2, sizeof(void*));
        if (!bytes) return false;
        // No zeroing is asked for, as only the first count_ entries are ever read.
        auto* grown = static_cast<SpriteRecord**>(memory_.allocate(*bytes, false));
        if (!grown) return false;
        std::memcpy(grown, items_, count_ * sizeof(SpriteRecord*));
        if (items_ != local_) memory_.release(items_);
        items_ = grown;
        capacity_ *= 2;
        return true;
    }

    const SpriteAllocator& memory_;
    SpriteRecord* local_[64];
    SpriteRecord** items_ = local_;
    int32_t count_ = 0;
    int32_t capacity_ = 64;
};

// Marks the neighbours of `sprite` that need it and queues them. One that
// finds no room in the work list carries the transient mark instead and
// `deferred` is set.
void Expand(SpriteRecord* sprite, WorkList& work, bool& deferred) {
    for (int32_t i = 0; i < sprite->neighbourCount; ++i) {
        SpriteRecord* n = sprite->neighbours[i];
        if (!NeedsNeighbourRedraw(n->flags)) continue;
        // The flag is set before queuing, so NeedsNeighbourRedraw rejects this sprite from then
        // on; each sprite is queued or deferred at most once, which ends the walk even though
        // symmetric links form cycles.
        n->flags |= kSpriteNeighbourChanged;
        if (!work.Push(n)) {
            n->flags |= kSpriteTransientMark;
            deferred = true;
        }
    }
}

void Drain(WorkList& work, bool& deferred) {
    while (SpriteRecord* next = work.Pop()) Expand(next, work, deferred);
}

}  // namespace

bool RebuildNeighbours(SpritePool* pool, const SpriteAllocator& memory, SpriteRecord* sprite) {
    for (int32_t i = 0; i < sprite->neighbourCount; ++i) {
        // Current neighbours are marked; those still overlapping lose the mark in the scan below,
        // and those left marked are stale.
        sprite->neighbours[i]->flags |= kSpriteTransientMark;
    }
    bool complete = true;
    const SpriteRect reach = UniteRects(sprite->displayed.rect, sprite->pending.rect);
    for (SpriteRecord* other = pool->displayHead; other; other = other->next) {
        if (other == sprite) continue;
        if (!RectsOverlap(reach, other->displayed.rect) &&
            !RectsOverlap(reach, other->pending.rect)) {
            continue;
        }
        if (other->flags & kSpriteTransientMark) {
            other->flags &= ~kSpriteTransientMark;  // still touching
        } else if (!Link(memory, sprite, other)) {
            complete = false;
        }
    }
    // No increment after a removal: RemoveAt moves the last entry into slot i, which must be
    // checked next.
    for (int32_t i = 0; i < sprite->neighbourCount;) {
        SpriteRecord* gone = sprite->neighbours[i];
        if (!(gone->flags & kSpriteTransientMark)) {
            ++i;
            continue;
        }
        gone->flags &= ~kSpriteTransientMark;
        Remove(memory, gone, sprite);
        RemoveAt(memory, sprite, i);
    }
    return complete;
}

void UnlinkNeighbours(const SpriteAllocator& memory, SpriteRecord* sprite) {
    for (int32_t i = 0; i < sprite->neighbourCount; ++i) {
        // Remove edits each neighbour's list, not this one, so the indices stay valid until the
        // list is released.
        Remove(memory, sprite->neighbours[i], sprite);
    }
    ReleaseList(memory, sprite);
}

void MarkNeighbours(SpritePool* pool, const SpriteAllocator& memory, SpriteRecord* sprite) {
    WorkList work(memory);
    bool deferred = false;
    Expand(sprite, work, deferred);
    Drain(work, deferred);
    // Out of memory: sweep for the sprites left unexpanded until none is.
    while (deferred) {
        deferred = false;
        for (SpriteRecord* s = pool->displayHead; s; s = s->next) {
            if (!(s->flags & kSpriteTransientMark)) continue;
            s->flags &= ~kSpriteTransientMark;
            Expand(s, work, deferred);
            Drain(work, deferred);
        }
    }
}

}  // namespace quarls
