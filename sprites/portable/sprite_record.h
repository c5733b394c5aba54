// The sprite record as callers read it through their sprite handles, the
// header of the pool the records are carved from, and the flag bits the
// sprite code tests. Plain C++: surfaces are opaque here and memory comes
// from the allocator the caller passes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quarls {

// A rectangle on the frame; right and bottom are exclusive.
struct SpriteRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

inline SpriteRect IntersectRects(const SpriteRect& a, const SpriteRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}
inline SpriteRect UniteRects(const SpriteRect& a, const SpriteRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
// Corners given in any order, put in order.
inline SpriteRect NormalisedRect(const SpriteRect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}
inline bool IsEmptyRect(const SpriteRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// One copy of a sprite's geometry: the displayed one or the pending one.
struct SpriteGeometry {
    int32_t x;  // the hot spot's position on the frame
    int32_t y;
    int32_t hotX;  // the hot spot inside the image
    int32_t hotY;
    int32_t width;  // the image's size
    int32_t height;
    float scaleX;  // 1.0 unscaled
    float scaleY;
    float angle;  // degrees in [0, 360)
    SpriteRect rect;
};

// List states of a pool block.
constexpr int32_t kSpriteBlockFree = 1;
constexpr int32_t kSpriteBlockDisplayed = 2;

// A sprite, and (its first five fields only) every block of the pool. The
// fields that may carry a pointer are pointer-sized, so the record widens
// on 64-bit targets; its size always comes from sizeof.
struct SpriteRecord {
    int32_t blockSize;       // bytes to the next block; 0 ends the pool
    int32_t backOffset;      // bytes back to the previous block; 0 for the first
    int32_t listState;       // kSpriteBlockFree or kSpriteBlockDisplayed
    SpriteRecord* previous;  // free list or display list
    SpriteRecord* next;
    uint32_t flags;
    uint16_t orderKey;  // layer * 2 + 1; layer * 2 for the background class
    uint16_t reserved;
    int32_t z;  // ascending from back to front within one order key
    SpriteGeometry displayed;
    SpriteGeometry pending;
    SpriteRect saved;  // left = top = -1 when nothing is saved
    uintptr_t image;   // bank image id, or the owner-drawn callback
    uint32_t pendingImage;
    uint32_t effect;
    uintptr_t effectParameter;  // a value, or an object for some effects
    uint32_t fillColour;
    void* saveSurface;
    void* transformedImage;
    uint32_t userValue;
    int32_t neighbourCount;
    SpriteRecord** neighbours;  // capacity: the count rounded up to kNeighbourStep
};

// The pool's header: the free list and the display list (head = back-most
// sprite). The blocks follow it.
struct SpritePool {
    SpriteRecord* freeHead;
    SpriteRecord* freeTail;
    SpriteRecord* displayHead;
    SpriteRecord* displayTail;
};

constexpr size_t kSpriteRecordSize = sizeof(SpriteRecord);
// The five fields every block starts with.
constexpr size_t kSpriteBlockHeaderSize = offsetof(SpriteRecord, flags);
constexpr int32_t kNeighbourStep = 16;

#if defined(__i386__)
static_assert(sizeof(SpriteRecord) == 192, "callers read records of 192 bytes");
static_assert(kSpriteBlockHeaderSize == 20, "layout");
static_assert(offsetof(SpriteRecord, displayed) == 32, "layout");
static_assert(offsetof(SpriteRecord, pending) == 84, "layout");
static_assert(offsetof(SpriteRecord, saved) == 136, "layout");
static_assert(offsetof(SpriteRecord, image) == 152, "layout");
static_assert(offsetof(SpriteRecord, effect) == 160, "layout");
static_assert(offsetof(SpriteRecord, saveSurface) == 172, "layout");
static_assert(offsetof(SpriteRecord, transformedImage) == 176, "layout");
static_assert(offsetof(SpriteRecord, neighbourCount) == 184, "layout");
static_assert(sizeof(SpritePool) == 16, "layout");
#endif
static_assert(sizeof(SpriteGeometry) == 52, "13 four-byte fields");
static_assert(kSpriteRecordSize % alignof(SpriteRecord) == 0 &&
                  kSpriteBlockHeaderSize % alignof(SpriteRecord) == 0 &&
                  sizeof(SpritePool) % alignof(SpriteRecord) == 0,
              "every block of the pool starts aligned");

// Flag bits.
constexpr uint32_t kSpriteDetectable = 0x1;
constexpr uint32_t kSpriteRebuildTransform = 0x2;
constexpr uint32_t kSpriteVisible = 0x8;
constexpr uint32_t kSpriteHidePending = 0x10;
constexpr uint32_t kSpriteDeletePending = 0x20;
constexpr uint32_t kSpriteChanged = 0x40;
constexpr uint32_t kSpriteHidden = 0x80;
constexpr uint32_t kSpriteBoxCollisions = 0x100;
constexpr uint32_t kSpriteNoBackgroundSave = 0x200;
constexpr uint32_t kSpriteColourErased = 0x400;
constexpr uint32_t kSpriteFrozen = 0x800;
constexpr uint32_t kSpriteNeighbourChanged = 0x1000;
constexpr uint32_t kSpriteOwnerDrawn = 0x2000;
constexpr uint32_t kSpriteOwnerSavesBackground = 0x4000;
constexpr uint32_t kSpritePlatform = 0x20000;
constexpr uint32_t kSpriteBackgroundClass = 0x80000;
constexpr uint32_t kSpriteSmoothScaling = 0x100000;
constexpr uint32_t kSpriteSmoothRotation = 0x200000;
constexpr uint32_t kSpriteIgnoreHotSpot = 0x400000;
constexpr uint32_t kSpriteTransientMark = 0x10000000;
constexpr uint32_t kSpriteNoNeighbours = 0x20000000;

// Where neighbour lists and work lists come from. `allocate` returns null
// on failure.
struct SpriteAllocator {
    void* (*allocate)(size_t bytes, bool zeroed);
    void (*release)(void* block);
};

}  // namespace quarls
