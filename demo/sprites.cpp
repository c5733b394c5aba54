// The demo's sprites: created from bank images and a drawing callback,
// sorted by layer and z, moved, scaled and turned, and listed back to front
// with the rectangles they will cover at the next redraw.
#include "demo/sprites.h"

#include <cstdio>

#include "images/bank_images.h"
#include "sprites/sprites.h"

namespace demo {

namespace {

constexpr uint32_t kVisible = 0x8;
constexpr uint32_t kBackgroundClass = 0x80000;

uintptr_t DrawNothingYet(SpriteRecord*, int32_t, uintptr_t) { return 0; }

const char* Kind(const SpriteRecord* s) {
    if (s->flags & 0x2000) return "owner-drawn";
    return (s->flags & kBackgroundClass) ? "background" : "image";
}

}  // namespace

int ShowSprites(AppRecord* app, FrameRecord* frame) {
    int failed = 0;
    const int32_t ball = AddImage(app, 40, 40, 20, 20, 0, 0, 0xFF00FF, 0, nullptr, nullptr);
    const int32_t bar = AddImage(app, 60, 12, 0, 0, 0, 0, 0xFF00FF, 0, nullptr, nullptr);
    SpriteRecord* made[] = {
        CreateSprite(frame, 60, 60, ball, 1, 0, 0, kVisible, 1),
        CreateSprite(frame, 80, 70, ball, 1, 0, 0, kVisible, 2),
        CreateSprite(frame, 40, 50, bar, 2, 5, 0, kVisible | kBackgroundClass, 3),
        CreateSprite(frame, 150, 40, ball, 2, 1, 0, kVisible, 4),
        CreateSprite(frame, 200, 90, bar, 0, 0, 0, kVisible, 5),
        CreateOwnerDrawnSprite(frame, 100, 100, 140, 130, 3, 0, 0, kVisible, 6, DrawNothingYet),
    };
    for (SpriteRecord* s : made) failed += s ? 0 : 1;
    if (failed) {
        std::printf("  sprites could not be created: %d FAILED\n", failed);
        return failed;
    }
    MoveSprite(frame, made[1], 90, 75, ball);
    SetSpriteScale(frame, made[3], 0.5f, 1.5f, 1);
    SetSpriteAngle(frame, made[4], 30, 1);
    SpriteToBack(frame, made[1]);

    std::printf("  back to front:\n");
    int count = 0;
    for (SpriteRecord* s = FirstSpriteInLayer(frame, -1, 0); s; s = s->next, ++count) {
        RECT r{};
        GetPendingSpriteRect(nullptr, s, &r);
        std::printf("    sprite %u  %-11s layer %d z %2d  rectangle (%ld, %ld, %ld, %ld)  "
                    "neighbours %d\n",
                    static_cast<unsigned>(GetSpriteUserValue(nullptr, s)), Kind(s),
                    static_cast<int>(GetSpriteLayer(nullptr, s)), static_cast<int>(s->z),
                    static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right),
                    static_cast<long>(r.bottom), static_cast<int>(s->neighbourCount));
    }
    const bool sorted = count == 6 && IsSpriteBehind(frame, made[2], made[3]) &&
                        IsSpriteBehind(frame, made[1], made[0]);
    std::printf("  %-58s %s\n", "six sprites in layer order", sorted ? "yes" : "FAILED");
    return failed + (sorted ? 0 : 1);
}

}  // namespace demo
