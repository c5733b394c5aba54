// Sprite records as callers read them on the product's architecture: the
// pool's records 192 bytes apart with the fields at their places, layer
// entries 48 bytes apart, a freed record reused.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "images/bank_images.h"
#include "sprites/redraw.h"
#include "sprites/sprite_collisions.h"
#include "sprites/sprites.h"
#include "tests/support/library_fixture.h"
#include "tests/frame/frame_fixture.h"

namespace {

// Reads 4 bytes at a raw byte offset through memcpy, so the layout is checked by position rather
// than by member names and the read needs no alignment.
int32_t FieldAt(const SpriteRecord* s, size_t offset) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(s) + offset, 4);
    return value;
}

using ProductSprites = frame_test::Frames;

TEST_F(ProductSprites, RecordsAsCallersReadThem) {
    FrameDescriptor d = frame_test::Descriptor(false, 1, 0, -64, -48);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    const int32_t image = AddImage(app, 20, 12, 10, 6, 0, 0, 0, 0, nullptr, nullptr);
    ASSERT_EQ(SetFrameOption(frame, 1, 0, 3), 1);
    SpriteRecord* a = CreateSprite(frame, 100, 100, uint32_t(image), 2, 7, 0, 0x8, 55);
    SpriteRecord* b = CreateSprite(frame, 0, 0, uint32_t(image), 2, 7, 0, 0x8, 0);
    ASSERT_NE(a, nullptr);
    // With a and b already made, a third create is refused and returns nullptr.
    EXPECT_EQ(CreateSprite(frame, 0, 0, uint32_t(image), 2, 7, 0, 0x8, 0), nullptr);
    // Consecutive records one sizeof(SpriteRecord) apart show the pool stores them back to back.
    const ptrdiff_t step = reinterpret_cast<char*>(b) - reinterpret_cast<char*>(a);
    EXPECT_EQ(step, ptrdiff_t(sizeof(SpriteRecord)));

    // Scaled before the layout checks: the expected displayed rectangle (90) and pending rectangle
    // (95) differ, so the scale shows only in the pending one.
    SetSpriteScale(frame, a, 0.5f, 0.5f, 0);
#if defined(__i386__)
    EXPECT_EQ(step, 192);
    // The record's first field repeats its own block size, 192.
    EXPECT_EQ(FieldAt(a, 0), 192) << "block size";
    EXPECT_EQ(FieldAt(a, 8), 2) << "on the display list";
    EXPECT_EQ(FieldAt(a, 24) & 0xFFFF, 5) << "order key";
    EXPECT_EQ(FieldAt(a, 28), 7) << "z";
    EXPECT_EQ(FieldAt(a, 32), 100) << "displayed x";
    EXPECT_EQ(FieldAt(a, 68), 90) << "displayed rectangle";
    EXPECT_EQ(FieldAt(a, 84 + 36), 95) << "pending rectangle";
    EXPECT_EQ(FieldAt(a, 136), -1) << "nothing saved";
    EXPECT_EQ(FieldAt(a, 152), image);
    EXPECT_EQ(FieldAt(a, 160), 0x10000000);
#endif
    DeleteSprite(frame, a);
    // The record freed by DeleteSprite is handed out again at the same address.
    EXPECT_EQ(CreateSprite(frame, 0, 0, uint32_t(image), 1, 0, 0, 0x8, 0), a);

    SetLayerCount(frame, 2);
    ASSERT_NE(GetLayerEntry(frame, 1), nullptr);
    // Layer entries lie one sizeof(LayerEntry) apart, contiguous like the sprite records.
    EXPECT_EQ(reinterpret_cast<char*>(GetLayerEntry(frame, 1)) -
                  reinterpret_cast<char*>(GetLayerEntry(frame, 0)),
              ptrdiff_t(sizeof(LayerEntry)));
    DestroyFrame(frame);
}

// One redraw cycle and a pixel-exact collision on the product's architecture.
TEST_F(ProductSprites, RedrawAndCollide) {
    InitSurfaceLibrary();
    // Only the low four bits of the returned mode are compared with the requested 8.
    ASSERT_EQ(SetAppDisplayMode(app, 8) & 0xF, 8);
    FrameDescriptor d = frame_test::Descriptor(false, 1, 0, -64, -48, WS_POPUP);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    cSurface* surface = cSurface::NewSurface();
    ASSERT_NE(CreateMemorySurface(*surface, 32, 64, 48), nullptr);
    surface->Fill(RGB(10, 20, 30));
    ASSERT_EQ(AttachFrameSurface(frame, surface), 1);
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    // Rows of the 8 x 8 image are 32 bytes; byte 2 of each row's first pixel is its red byte,
    // giving a red column 0 on black.
    for (int y = 0; y < 8; ++y) pixels[size_t(y) * 32 + 2] = 0xFF;  // column 0 red, the rest black
    // Black is passed as the image's transparent colour, so only column 0 gets drawn.
    const int32_t image = AddImage(app, 8, 8, 0, 0, 0, 0, RGB(0, 0, 0), 8, pixels.data(), nullptr);
    SpriteRecord* a = CreateSprite(frame, 10, 10, uint32_t(image), 1, 0, 0, 0x9, 0);
    SpriteRecord* b = CreateSprite(frame, 30, 10, uint32_t(image), 1, 0, 0, 0x9, 0);
    // The cycle runs erase, commit, draw; the second cycle after the move checks that erasing
    // restores what was under the old place.
    EraseSprites(frame);
    CommitSprites(frame);
    DrawSprites(frame);
    uint32_t rgb = 0;
    // Sprite a at x 10 puts its red column at x 10, while x 12 falls on a transparent pixel and
    // shows the fill.
    surface->impl->GetPixelRGB(10, 12, &rgb);
    EXPECT_EQ(rgb, uint32_t(RGB(255, 0, 0)));
    surface->impl->GetPixelRGB(12, 12, &rgb);
    EXPECT_EQ(rgb, uint32_t(RGB(10, 20, 30))) << "black is the transparent colour";
    MoveSprite(frame, a, 40, 10, uint32_t(image));
    EraseSprites(frame);
    CommitSprites(frame);
    DrawSprites(frame);
    surface->impl->GetPixelRGB(10, 12, &rgb);
    EXPECT_EQ(rgb, uint32_t(RGB(10, 20, 30))) << "the old place restored";
    SetFineCollisions(frame, 1);
    // Worked case: at x 30, a's red column overlaps b's red column, a hit; at x 31, a's red column
    // meets b's transparent column 1 and b's red column at x 30 lies outside a, so the boxes
    // overlap yet no opaque pixels touch.
    EXPECT_EQ(FindCollidingSprite(frame, a, uint32_t(image), 30, 10, 0, 1, 1, 0, 0), b);
    EXPECT_EQ(FindCollidingSprite(frame, a, uint32_t(image), 31, 10, 0, 1, 1, 0, 0), nullptr);
    DestroyFrame(frame);
    FreeSurfaceLibrary();
}

}  // namespace
