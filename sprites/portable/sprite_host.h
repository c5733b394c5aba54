// What the sprite operations need from their surroundings: the frame's
// pool, memory for neighbour lists, whether neighbours are tracked, the
// bank's image shapes and the release of the surfaces a sprite owns. The
// platform layer fills one in per call from its frame record; tests and
// benchmarks fill one in directly.
#pragma once

#include <cstdint>

#include "sprites/portable/sprite_record.h"

namespace quarls {

// A bank image's size and hot spot.
struct ImageShape {
    int32_t width;
    int32_t height;
    int32_t hotX;
    int32_t hotY;
};

struct SpriteHost {
    SpritePool* pool;
    SpriteAllocator memory;
    // False under a display driver: sprites are created without neighbour
    // lists (kSpriteNoNeighbours), as the frame is redrawn whole.
    bool tracksNeighbours;
    // The shape of bank image `id`; false when there is no such image.
    bool (*findImage)(void* bank, uint32_t id, ImageShape* shape);
    void* bank;
    // Releases a save surface or transformed image.
    void (*releaseSurface)(void* surface);
};

// An owner-drawn sprite's callback, kept in its image field, and what it is
// asked to do.
using SpriteOwnerCallback = uintptr_t (*)(SpriteRecord* sprite, int32_t action, uintptr_t argument);
// Calls an owner-drawn sprite's callback (kept in its image field), if any.
inline uintptr_t CallOwner(SpriteRecord* sprite, int32_t action, uintptr_t argument = 0) {
    auto callback = reinterpret_cast<SpriteOwnerCallback>(sprite->image);
    return callback ? callback(sprite, action, argument) : 0;
}

// Bits of a sprite's effect word beside the ink effect code (bits 0-15).
constexpr uint32_t kEffectTransparent = 0x10000000;  // a colour-keyed blit
constexpr uint32_t kEffectSpill = 0x20000000;        // edges spill one pixel
constexpr uint32_t kEffectCodeMask = 0xFFFF;

enum : int32_t {
    kOwnerDraw = 0,
    kOwnerRestoreBackground = 1,
    kOwnerSaveBackground = 2,
    kOwnerDeleted = 3,
    kOwnerCollisionMask = 4,
};

}  // namespace quarls
