// A sprite host over a test pool: a small bank of image shapes and a count
// of released surfaces.
#pragma once

#include <map>

#include "sprite_test_support.h"
#include "sprites/portable/sprite_host.h"
#include "sprites/portable/sprite_lifecycle.h"

namespace sprite_test {

struct FakeBank {
    std::map<uint32_t, ImageShape> images;
    static bool Find(void* bank, uint32_t id, ImageShape* shape) {
        auto& images = static_cast<FakeBank*>(bank)->images;
        auto it = images.find(id);
        if (it == images.end()) return false;
        *shape = it->second;
        return true;
    }
};

inline int g_releasedSurfaces = 0;
inline void CountRelease(void*) { ++g_releasedSurfaces; }

class SpriteHostTest : public ::testing::Test {
protected:
    void SetUp() override { g_releasedSurfaces = 0; }
    void TearDown() override { DeleteAllSprites(host); }

    SpriteRecord* Image(int32_t x, int32_t y, uint32_t image, int32_t layer = 1, int32_t z = 0,
                        uint32_t flags = kSpriteVisible) {
        return CreateImageSprite(host, {x, y, image, layer, z, 0, flags, 0});
    }
    // A sprite that has been drawn once: its pending state is on screen.
    static void Commit(SpriteRecord* s) {
        s->displayed = s->pending;
        s->image = s->pendingImage;
        s->flags &= ~(kSpriteChanged | kSpriteNeighbourChanged);
        s->saved = s->displayed.rect;
    }

    PoolHolder p{64};
    FakeBank bank{{{1, {20, 12, 10, 6}}, {2, {20, 10, 0, 0}}, {3, {10, 10, 0, 0}}}};
    SpriteHost host{p.pool, kHeap, true, FakeBank::Find, &bank, CountRelease};
};

inline void ExpectRect(const SpriteRect& r, SpriteRect expected) {
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.top, expected.top);
    EXPECT_EQ(r.right, expected.right);
    EXPECT_EQ(r.bottom, expected.bottom);
}

}  // namespace sprite_test
