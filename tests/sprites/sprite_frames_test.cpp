// Sprites on real frames through the exported operations: pools set by the
// frame option, shapes from bank images, fill colours in the display's
// encoding, order and queries, the layer table, and teardown.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <random>

#include "frame/frames.h"
#include "images/bank_images.h"
#include "sprites/sprites.h"
#include "tests/frame/frame_fixture.h"
#include "tests/sprites/portable/sprite_test_support.h"

namespace {

using quarls::kSpriteRecordSize;

// Fixture with one sprite frame and three bank images: the 20 x 12 image has its hot spot at (10,
// 6), the other two at (0, 0). Pool() reads the frame's sprite pool for the consistency checks.
// Pending() and Displayed() read the rectangle set for the next redraw and the one currently
// shown. Both pass a null first argument, so sprite queries work from the record alone.
class SpriteFrames : public frame_test::Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        FrameDescriptor d = frame_test::Descriptor(false, 1, 0, -320, -240);
        frame = CreateFrame(app, &d);
        ASSERT_TRUE(IsRecord(frame));
        image20x12 = AddImage(app, 20, 12, 10, 6, 0, 0, 0, 0, nullptr, nullptr);
        image20x10 = AddImage(app, 20, 10, 0, 0, 0, 0, 0, 0, nullptr, nullptr);
        image10x10 = AddImage(app, 10, 10, 0, 0, 0, 0, 0, 0, nullptr, nullptr);
        ASSERT_TRUE(image20x12 && image20x10 && image10x10);
    }
    void TearDown() override {
        // A test that destroys the frame itself sets the pointer to null, so the frame is never
        // destroyed twice.
        if (frame) DestroyFrame(frame);
        Frames::TearDown();
    }
    quarls::SpritePool* Pool() const { return static_cast<quarls::SpritePool*>(frame->spritePool); }
    // The default flags 0x8 are the ones every test here uses for a plain visible sprite.
    SpriteRecord* Create(int32_t x, int32_t y, uint32_t image, int32_t layer = 1, int32_t z = 0,
                         uint32_t flags = 0x8) {
        return CreateSprite(frame, x, y, image, layer, z, 0, flags, 0);
    }
    static RECT Pending(SpriteRecord* s) {
        RECT r{};
        GetPendingSpriteRect(nullptr, s, &r);
        return r;
    }
    static RECT Displayed(SpriteRecord* s) {
        RECT r{};
        GetSpriteRect(nullptr, s, &r);
        return r;
    }

    FrameRecord* frame = nullptr;
    int32_t image20x12 = 0, image20x10 = 0, image10x10 = 0;
};

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int g_deleted = 0;
// Owner callback that counts only action 3, which is the call an owner-drawn sprite gets when it
// is deleted. Other actions, such as save, draw and restore, are ignored.
uintptr_t CountDeletions(SpriteRecord*, int32_t action, uintptr_t) {
    if (action == 3) ++g_deleted;
    return 0;
}

TEST_F(SpriteFrames, PoolsSetByTheFrameOption) {
    // A pool for 3 records holds only 2 sprites, so the third creation fails. The random test
    // shows the same rule: a pool of 40 is full at 39 sprites.
    ASSERT_EQ(SetFrameOption(frame, 1, 0, 3), 1);
    SpriteRecord* a = Create(0, 0, image10x10);
    SpriteRecord* b = Create(0, 0, image10x10);
    ASSERT_NE(a, nullptr);
    // Records are handed out in address order from one contiguous block.
    EXPECT_EQ(reinterpret_cast<char*>(b), reinterpret_cast<char*>(a) + kSpriteRecordSize);
    EXPECT_EQ(Create(0, 0, image10x10), nullptr);
    DeleteSprite(frame, a);
    DeleteSprite(frame, a);  // already free: nothing happens
    // The freed record is reused first, so the next creation returns the same address.
    EXPECT_EQ(Create(0, 0, image10x10), a);
    sprite_test::ExpectConsistentPool(Pool(), 3);

    // A size that cannot be allocated keeps the old pool and its sprites.
    void* old = frame->spritePool;
    EXPECT_EQ(SetFrameOption(frame, 1, 0, INT32_MAX), 0);
    EXPECT_EQ(frame->spritePool, old);
    // After a was recreated it sorts after b (same layer and z), so b still heads the display
    // list.
    EXPECT_EQ(Pool()->displayHead, b);

    // A new pool deletes the old one's sprites first.
    g_deleted = 0;
    DeleteSprite(frame, a);
    // The owner-drawn sprite is the only one with a callback, so exactly one deletion is counted
    // when the pool is replaced. The bank sprite b is deleted with no callback.
    ASSERT_NE(CreateOwnerDrawnSprite(frame, 0, 0, 5, 5, 1, 0, 0, 0x8, 0, CountDeletions), nullptr);
    ASSERT_EQ(SetFrameOption(frame, 1, 0, 0), 1);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(Create(0, 0, image10x10), nullptr) << "a pool for no records has no room";
    // Zero and negative sizes are both accepted (result 1), but the pool they give has no room for
    // any sprite.
    ASSERT_EQ(SetFrameOption(frame, 1, 0, -4), 1);
    EXPECT_EQ(Create(0, 0, image10x10), nullptr);

    // The default pool of a sprite frame holds 399 sprites.
    FrameDescriptor d = frame_test::Descriptor(false, 1, 0, -64, -64);
    FrameRecord* other = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(other));
    int made = 0;
    while (made < 500 && CreateSprite(other, made, 0, image10x10, 1, 0, 0, 0x8, 0)) ++made;
    EXPECT_EQ(made, 399);
    DestroyFrame(other);

    EXPECT_EQ(CreateSprite(nullptr, 0, 0, image10x10, 1, 0, 0, 0x8, 0), nullptr);
}

TEST_F(SpriteFrames, RandomCreationsAndDeletionsKeepThePoolConsistent) {
    ASSERT_EQ(SetFrameOption(frame, 1, 0, 40), 1);
    std::mt19937 random(5);
    std::vector<SpriteRecord*> live;
    for (int step = 0; step < 2000; ++step) {
        // About half the steps delete a random live sprite and the rest create one, with layer 0
        // to 2 and z 0 to 3, so the pool sees mixed orders and fragmented free blocks.
        if (random() % 2 && !live.empty()) {
            const size_t i = random() % live.size();
            DeleteSprite(frame, live[i]);
            live.erase(live.begin() + i);
        } else if (SpriteRecord* s = Create(random() % 300, random() % 200, image10x10,
                                            random() % 3, random() % 4)) {
            live.push_back(s);
        } else {
            // A creation may fail only when 39 sprites live in the pool of 40.
            ASSERT_EQ(live.size(), 39u) << "only a full pool refuses";
        }
        if (step % 50 == 0) {
            sprite_test::ExpectConsistentPool(Pool(), 40);
            // ExpectConsistentPool reports through assertions, so a fatal failure inside it stops
            // the test here instead of looping on a broken pool.
            if (HasFatalFailure()) return;
        }
    }
    sprite_test::ExpectConsistentPool(Pool(), 40);
    // DeleteAllSprites returns null. Afterwards the free blocks must have coalesced into a single
    // one.
    EXPECT_EQ(DeleteAllSprites(frame), nullptr);
    EXPECT_EQ(Pool()->displayHead, nullptr);
    ASSERT_NE(Pool()->freeHead, nullptr);
    EXPECT_EQ(Pool()->freeHead, Pool()->freeTail) << "everything merged back into one block";
}

TEST_F(SpriteFrames, RectanglesFromBankImages) {
    SpriteRecord* s = Create(100, 100, image20x12);
    SetSpriteScale(frame, s, 0.5f, 0.5f, 0);
    // With the scale at 0.5, the 20 x 12 image becomes 10 x 6 and its hot spot (10, 6) becomes (5,
    // 3). From (100, 100) that gives left 95, top 97, right 105 and bottom 103. The displayed
    // rectangle still uses scale 1: 90, 94, 110, 106.
    EXPECT_TRUE(Pending(s) == (RECT{95, 97, 105, 103}));
    EXPECT_TRUE(Displayed(s) == (RECT{90, 94, 110, 106}));
    float sx = 0, sy = 0;
    GetPendingSpriteScale(nullptr, s, &sx, &sy, nullptr);
    EXPECT_EQ(sx, 0.5f);
    GetSpriteScale(nullptr, s, &sx, &sy, nullptr);
    EXPECT_EQ(sy, 1.0f) << "the displayed scale changes at the redraw";

    SpriteRecord* turned = Create(100, 100, image20x10);
    SetSpriteAngle(frame, turned, 90, 0);
    // A quarter turn makes the 20 x 10 image 10 wide and 20 tall, and it extends upward from its
    // (0, 0) hot spot: top 80, bottom 100.
    EXPECT_TRUE(Pending(turned) == (RECT{100, 80, 110, 100}));
    SpriteRecord* diagonal = Create(100, 100, image10x10);
    SetSpriteTransform(frame, diagonal, 100, 100, image10x10, 1, 1, 0, 45, 1);
    // A 10 x 10 square at 45 degrees has a bounding box of about 14.1, truncated to 14. Here it
    // spans x 100 to 114 and is centred vertically on y 100 (93 to 107).
    EXPECT_TRUE(Pending(diagonal) == (RECT{100, 93, 114, 107}));
    int32_t smooth = 0;
    EXPECT_EQ(GetPendingSpriteAngle(nullptr, diagonal, &smooth), 45.0f);
    EXPECT_EQ(smooth, 1);
    SetSpriteAngle(frame, turned, 450, 0);
    // Angles are normalised into [0, 360), so 450 reads back as 90.
    EXPECT_EQ(GetPendingSpriteAngle(nullptr, turned, nullptr), 90.0f);
    SetSpriteAngle(frame, turned, -1e-7f, 0);
    const float tiny = GetPendingSpriteAngle(nullptr, turned, nullptr);
    // A tiny negative angle must still land inside [0, 360) after normalising, which float
    // rounding could otherwise break.
    EXPECT_TRUE(tiny >= 0 && tiny < 360) << tiny;

    // Missing images are 1 x 1; the hot spot can be ignored.
    EXPECT_TRUE(Pending(Create(7, 8, 9999)) == (RECT{7, 8, 8, 9}));
    // Flag 0x400000 added to 0x8 drops the hot spot, so the 20 x 12 image starts at the position
    // itself.
    EXPECT_TRUE(Pending(Create(100, 100, image20x12, 1, 0, 0x400008)) == (RECT{100, 100, 120, 112}));

    // A colour-erased sprite's fill colour is in the display's encoding.
    const uint32_t red = RGB(255, 0, 0);
    SpriteRecord* erased = CreateSprite(frame, 0, 0, image10x10, 1, 0, red, 0x408, 0);
    const int32_t depth = app->displayMode & APP_MODE_DEPTH_MASK;
    const int32_t index = GetColorIndexForDepth(app, depth, red);
    // The expected value is the palette index when the display depth yields one (index >= 0).
    // Otherwise it is the RGB value unchanged.
    EXPECT_EQ(erased->fillColour, index >= 0 ? uint32_t(index) : red);
}

TEST_F(SpriteFrames, OrderEdgeCases) {
    // a and b share layer 2 and z 1. The 0x80000 sprite in layer 2 sorts ahead of them despite its
    // higher z. lower is in layer 1, so the display order is lower, background, a, b.
    SpriteRecord* a = Create(0, 0, image10x10, 2, 1);
    SpriteRecord* b = Create(0, 0, image10x10, 2, 1);
    SpriteRecord* background = Create(0, 0, image10x10, 2, 50, 0x80008);
    SpriteRecord* lower = Create(0, 0, image10x10, 1, 99);
    // Layer -1 asks for the first sprite of any layer.
    EXPECT_EQ(FirstSpriteInLayer(frame, -1, 0), lower);
    // With a third argument of 1 the walk includes the 0x80000 sprite. With 0 it skips straight to
    // a.
    EXPECT_EQ(NextSprite(nullptr, lower, 1), background);
    EXPECT_EQ(NextSprite(nullptr, lower, 0), a);
    EXPECT_EQ(NextSprite(nullptr, a, 0), b);
    EXPECT_EQ(LastSpriteInLayer(frame, 2, 0), b);
    EXPECT_EQ(PreviousSprite(nullptr, b, 2), a);
    EXPECT_EQ(GetSpriteLayer(nullptr, background), 2);

    struct Case {
        SpriteRecord *x, *y;
        int32_t behind, inFront;
    } cases[] = {
        {a, b, 1, 0}, {b, a, 0, 1}, {a, a, 0, 1}, {background, a, 1, 0}, {lower, background, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSpriteBehind(frame, c.x, c.y), c.behind);
        EXPECT_EQ(IsSpriteInFront(frame, c.x, c.y), c.inFront);
    }

    // Moves that must do nothing leave the order and the flags alone.
    for (SpriteRecord* s : {a, b, background, lower}) s->flags = 0x8;
    SpriteBehind(frame, a, b);  // already behind
    SpriteBehind(frame, a, a);
    SpriteInFront(frame, b, b);
    PlaceSpriteBehind(frame, a, a);
    PlaceSpriteInFront(frame, b, a);  // already there
    SwapSprites(frame, a, a);
    SpriteRangeToBack(frame, b, a);  // last before first
    SpriteRangeToFront(frame, b, a);
    // a and lower have different layer and z keys, so moving one relative to the other is refused.
    SpriteBehind(frame, a, lower);  // other key
    SpriteToBack(frame, a);         // already first of its key
    EXPECT_EQ(sprite_test::DisplayOrder(Pool()),
              (std::vector<SpriteRecord*>{lower, background, a, b}));
    for (SpriteRecord* s : {a, b, background, lower}) EXPECT_EQ(s->flags, 0x8u);

    // Moving b to the back of its key puts it before a and marks b for redraw with 0x40.
    SpriteToBack(frame, b);
    EXPECT_EQ(sprite_test::DisplayOrder(Pool()),
              (std::vector<SpriteRecord*>{lower, background, b, a}));
    EXPECT_TRUE(b->flags & 0x40) << "a moved sprite is redrawn";
    SwapSprites(frame, a, b);
    EXPECT_EQ(sprite_test::DisplayOrder(Pool()),
              (std::vector<SpriteRecord*>{lower, background, a, b}));
    // Layer 3 is the highest in use, so the moved sprite goes to the end of the display list.
    SetSpriteLayer(frame, lower, 3);
    EXPECT_EQ(Pool()->displayTail, lower);
}

TEST_F(SpriteFrames, QueriesFlagsAndNullHandles) {
    SpriteRecord* s = CreateSprite(frame, 1, 2, image10x10, 4, 0, 0, 0x8, 1234);
    EXPECT_EQ(GetSpriteUserValue(nullptr, s), 1234u);
    EXPECT_EQ(GetSpriteLayer(nullptr, s), 4);
    // SetSpriteDetectable returns the previous state: 0 before it is first set, then 1.
    EXPECT_EQ(SetSpriteDetectable(nullptr, s, 1), 0);
    EXPECT_EQ(SetSpriteDetectable(nullptr, s, 0), 1);
    const uint32_t flags = GetSpriteFlags(nullptr, s);
    // SetSpriteFlags returns the flags it replaces.
    EXPECT_EQ(SetSpriteFlags(nullptr, s, 0x108), flags);
    EXPECT_EQ(GetSpriteFlags(nullptr, s), 0x108u);
    EXPECT_EQ(SetSpriteEffect(frame, s, 0x10000002, 5), s);
    EXPECT_EQ(s->effect, 0x10000002u);

    float sx = 0, sy = 0;
    int32_t smooth = 7;
    // A null sprite reads back neutral values: scale 1, angle 0, user value 0, flags 0.
    GetSpriteScale(nullptr, nullptr, &sx, &sy, &smooth);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    EXPECT_EQ(GetSpriteAngle(nullptr, nullptr, nullptr), 0.0f);
    EXPECT_EQ(GetSpriteUserValue(nullptr, nullptr), 0u);
    EXPECT_EQ(GetSpriteFlags(nullptr, nullptr), 0u);
    EXPECT_EQ(MoveSprite(frame, nullptr, 1, 1, 1), nullptr);
    EXPECT_EQ(FirstSpriteInLayer(nullptr, -1, 0), nullptr);
    ShowSprite(nullptr, s, 0);
    // A null sprite with state 2 applies to every sprite in the frame, clearing 0x8 on s as well.
    SetSpriteState(frame, nullptr, 2);
    EXPECT_FALSE(s->flags & 0x8) << "the all-sprites form";
    SetSpriteState(frame, s, 0);
    EXPECT_TRUE(s->flags & 0x8);
    const RECT area{0, 0, 50, 50};
    s->flags = 0x8;
    // State 32 takes a rectangle in place of the sprite and marks every sprite under it with
    // 0x1000.
    SetSpriteState(frame, const_cast<RECT*>(&area), 32);
    EXPECT_TRUE(s->flags & 0x1000) << "a sprite under the rectangle is redrawn";
    // The reserved entries ignore their arguments and return 0.
    EXPECT_EQ(ReservedSpriteEntry5(1, 2, 3, 4, 5), 0);
    EXPECT_EQ(ReservedSpriteEntry10(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 0);
}

TEST_F(SpriteFrames, LayerTable) {
    EXPECT_EQ(GetLayerEntry(frame, 0), nullptr);
    SetLayerCount(frame, 3);
    ASSERT_EQ(frame->layerCount, 3);
    LayerEntry* entry = GetLayerEntry(frame, 2);
    ASSERT_NE(entry, nullptr);
    // New layer entries start with values[0] and values[2] at 1, value at 0 and no effect.
    EXPECT_EQ(entry->values[0], 1.0f);
    EXPECT_EQ(entry->values[2], 1.0f);
    EXPECT_EQ(entry->value, 0.0f);
    EXPECT_EQ(entry->effect, 0);
    // Valid indices run from 0 to layerCount - 1. Index 3 and negative indices give null.
    EXPECT_EQ(GetLayerEntry(frame, 3), nullptr);
    EXPECT_EQ(GetLayerEntry(frame, -1), nullptr);

    // SetLayerEffect stores the effect, its parameter and its flags in the entry.
    SetLayerEffect(frame, 1, 13, 200, 1);
    EXPECT_EQ(GetLayerEntry(frame, 1)->effect, 13);
    EXPECT_EQ(GetLayerEntry(frame, 1)->parameter, 200u);
    EXPECT_EQ(GetLayerEntry(frame, 1)->flags, 1u);
    SetLayerEffect(frame, 3, 5, 5, 5);   // out of range: ignored
    SetLayerEffect(frame, -1, 5, 5, 5);  // negative: ignored

    void* table = frame->layerTable;
    SetLayerCount(frame, INT32_MAX);  // cannot be allocated: the old table stays
    EXPECT_EQ(frame->layerTable, table);
    EXPECT_EQ(frame->layerCount, 3);
    // A count of 0 frees the table and leaves a null pointer.
    SetLayerCount(frame, 0);
    EXPECT_EQ(frame->layerTable, nullptr);
    EXPECT_EQ(frame->layerCount, 0);
}

TEST_F(SpriteFrames, FrameOptions) {
    // Option 2 writes the application flags and option 4 returns them. Likewise, option 10 writes
    // the frame's display options and option 9 returns them.
    EXPECT_EQ(SetFrameOption(frame, 2, 0x1234, 0), 1);
    EXPECT_EQ(SetFrameOption(frame, 4, 0, 0), 0x1234);
    EXPECT_EQ(app->appFlags, 0x1234);
    app->appFlags = 0;
    EXPECT_EQ(SetFrameOption(frame, 10, 0x11, 0), 1);
    EXPECT_EQ(SetFrameOption(frame, 9, 0, 0), 0x11);
    // Waiting for the vertical blank needs the interface; without it the
    // bit is dropped again.
    EXPECT_EQ(SetFrameOption(frame, 10, 0x8, 0), 1);
    // Bit 0x8 survives only when the application has a vertical-blank interface.
    EXPECT_EQ((frame->displayOptions & 0x8) != 0, app->verticalBlank != nullptr);
    // An unknown option number is accepted and returns 1. A null frame returns 0.
    EXPECT_EQ(SetFrameOption(frame, 77, 0, 0), 1);
    EXPECT_EQ(SetFrameOption(nullptr, 9, 0, 0), 0);
    // The display options are cleared again so later steps do not inherit bit 0x11 or 0x8.
    frame->displayOptions = 0;
}

TEST_F(SpriteFrames, DisplayDriversTrackNoNeighbours) {
    // The driver mode bit matters only while sprites are created: a and b get 0x20000000 and track
    // no neighbours, but a sprite made after the bit is cleared does not get the flag.
    app->displayMode |= APP_MODE_DRIVER;
    SpriteRecord* a = Create(0, 0, image10x10);
    SpriteRecord* b = Create(5, 5, image10x10);
    app->displayMode &= ~APP_MODE_DRIVER;
    EXPECT_TRUE(a->flags & 0x20000000);
    EXPECT_EQ(b->neighbourCount, 0);
    SpriteRecord* tracked = Create(5, 5, image10x10);
    EXPECT_FALSE(tracked->flags & 0x20000000);
}

TEST_F(SpriteFrames, DestroyingTheFrameDeletesEverySprite) {
    g_deleted = 0;
    for (int i = 0; i < 3; ++i) {
        // Three owner-drawn sprites with the counting callback, plus one bank sprite without a
        // callback that must not be counted.
        ASSERT_NE(CreateOwnerDrawnSprite(frame, i, i, i + 10, i + 10, 1, i, 0, 0x8, 0,
                                         CountDeletions),
                  nullptr);
    }
    Create(3, 3, image10x10);
    DestroyFrame(frame);
    // Cleared so TearDown does not destroy the frame a second time.
    frame = nullptr;
    // Messages are pumped before counting, so deletions handled through the window's messages are
    // included.
    frame_test::Pump();
    EXPECT_EQ(g_deleted, 3);
}

}  // namespace
