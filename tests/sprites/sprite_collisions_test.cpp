// Collision questions about sprites on a frame: coarse and fine finds,
// collections and filters, picks, platform mode, height limits, turned
// sprites and the background mask.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "images/bank_images.h"
#include "images/image_masks.h"
#include "sprites/collision_masks.h"
#include "sprites/redraw.h"
#include "sprites/sprite_collisions.h"
#include "tests/frame/frame_fixture.h"

namespace {

// The colour that AddImage treats as transparent for every image in these tests.
constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kDetectable = 0x9;  // static and detectable

// A 200x150 frame at depth 8. Its images are built from opaque columns so that fine tests can tell
// single pixels apart.
class Collisions : public frame_test::Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        ASSERT_EQ(SetAppDisplayMode(app, 8) & 0xF, 8);
        FrameDescriptor d = frame_test::Descriptor(false, 1, 0, -200, -150, WS_POPUP);
        frame = CreateFrame(app, &d);
        ASSERT_TRUE(IsRecord(frame));
        // P: column 0 opaque; Q: column 7 opaque; both 8 x 8.
        P = AddColumns(8, 8, [](int x, int) { return x == 0; });
        Q = AddColumns(8, 8, [](int x, int) { return x == 7; });
        box = AddColumns(20, 10, [](int, int) { return true; });
        dot = AddColumns(1, 1, [](int, int) { return true; });
    }
    void TearDown() override {
        if (frame) DestroyFrame(frame);
        Frames::TearDown();
    }
    // Builds w x h pixels of four bytes each: opaque pixels get one colour and the rest get kKey.
    // The hot spot is (0,0), so a sprite's position is its top-left pixel.
    template <class Opaque>
    uint32_t AddColumns(int w, int h, Opaque opaque) {
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t rgb = opaque(x, y) ? 0x2080C0 : kKey;
                uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(rgb >> 16), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb);
            }
        return uint32_t(AddImage(app, w, h, 0, 0, 0, 0, kKey, 8, pixels.data(), nullptr));
    }
    // The defaults make a static, detectable sprite on layer 1.
    SpriteRecord* Sprite(int32_t x, int32_t y, uint32_t image, uint32_t flags = kDetectable,
                         int32_t layer = 1, uint32_t user = 0) {
        return CreateSprite(frame, x, y, image, layer, 0, 0, flags, user);
    }
    // The one scale is used for both axes.
    SpriteRecord* Find(SpriteRecord* s, uint32_t image, int32_t x, int32_t y, float angle = 0,
                       float scale = 1, int32_t limit = 0, uint32_t flags = 0) {
        return FindCollidingSprite(frame, s, image, x, y, angle, scale, scale, limit, flags);
    }

    FrameRecord* frame = nullptr;
    uint32_t P = 0, Q = 0, box = 0, dot = 0;
};

// a covers x 0..7 and b covers x 1..8, so their boxes overlap. In fine mode, though, P's column at
// x 0 never meets Q's column at x 8.
TEST_F(Collisions, CoarseAndFineFinds) {
    SpriteRecord* a = Sprite(0, 0, P);
    SpriteRecord* b = Sprite(1, 0, Q, kDetectable, 1, 77);
    CommitSprites(frame);
    EXPECT_EQ(Find(a, P, 0, 0), b) << "switch off: the rectangles overlap";
    EXPECT_EQ(SetFineCollisions(frame, 1), 0);
    EXPECT_EQ(Find(a, P, 0, 0), nullptr) << "no opaque pixel in common";
    EXPECT_EQ(Find(a, P, 8, 0), b) << "column 0 at x 8 meets column 7";
    EXPECT_EQ(Find(a, P, 8, 0, 0, 0), nullptr) << "a zero scale collides with nothing";
    EXPECT_EQ(Find(a, P, 8, 0, 0, NAN), nullptr);
    // Bit 0x1 is what makes a detectable.
    a->flags &= ~0x1u;
    EXPECT_EQ(Find(a, P, 8, 0), nullptr) << "an undetectable sprite finds nothing";
    a->flags |= 0x1;
    b->flags |= 0x100;  // tested by its rectangle only
    // b is now tested by its whole box, x 1..8. a's column at x 0 misses it and at x 5 falls
    // inside it.
    EXPECT_EQ(Find(a, P, 0, 0), nullptr) << "a's own mask still decides against b's box";
    EXPECT_EQ(Find(a, P, 5, 0), b);
    b->flags &= ~0x100u;

    CollisionPair list[4];
    // The list is prefilled with {a,5}, so it shows which pairs a call writes.
    std::fill(std::begin(list), std::end(list), CollisionPair{a, 5});
    // With no hit, only the terminating pair {nullptr,0} is written, into list[0].
    EXPECT_EQ(CollectCollidingSprites(frame, a, list, P, 0, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(list[0].sprite, nullptr);
    EXPECT_EQ(list[0].userValue, 0u);
    EXPECT_EQ(list[1].sprite, a) << "only the end pair is written";
    // One hit, b with its user value 77, then the terminator.
    EXPECT_EQ(CollectCollidingSprites(frame, a, list, P, 8, 0, 0, 1, 1, 0), 1);
    EXPECT_EQ(list[0].sprite, b);
    EXPECT_EQ(list[0].userValue, 77u);
    EXPECT_EQ(list[1].sprite, nullptr);
    EXPECT_EQ(CollectCollidingSprites(frame, a, nullptr, P, 8, 0, 0, 1, 1, 0), 1);

    // Filters read the caller's candidates; a null result list only counts.
    const CollisionPair candidates[] = {{b, 1}, {a, 2}, {nullptr, 0}};
    // Only candidates before the null pair are tested. At x 8 only b collides.
    EXPECT_EQ(FilterCollidingSprites(frame, a, nullptr, candidates, P, 8, 0, 0, 1, 1, 0), 1);
    EXPECT_EQ(FilterCollidingSprites(frame, a, list, candidates, P, 0, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(list[0].sprite, nullptr);
    CollisionPair own[] = {{b, 1}, {nullptr, 0}};
    // With 0x20 the call reads its candidates from the list it is given and writes the results
    // over it, so b's user value 1 becomes the record's 77.
    EXPECT_EQ(CollectCollidingSprites(frame, a, own, P, 8, 0, 0, 1, 1, 0x20), 1);
    EXPECT_EQ(own[0].sprite, b);
    EXPECT_EQ(own[0].userValue, 77u) << "the result overwrites the caller's list";
}

// The 20x10 box at (100,100), turned by 90 degrees about its hot spot, covers (105,90). Unturned,
// it covers (115,105) instead.
TEST_F(Collisions, TurnedSpritesCollideAlongTheirOutline) {
    SetFineCollisions(frame, 1);
    SpriteRecord* s = Sprite(0, 0, box);
    SpriteRecord* inside = Sprite(105, 90, dot);
    SpriteRecord* outside = Sprite(115, 105, dot);
    CommitSprites(frame);
    EXPECT_EQ(Find(s, box, 100, 100, 90), inside);
    // Inside only the unturned box: no collision.
    inside->flags &= ~0x1u;
    EXPECT_EQ(Find(s, box, 100, 100, 90), nullptr);
    // At angle 0, (115,105) lies inside x 100..119 and y 100..109, so the outside dot is found.
    EXPECT_EQ(Find(s, box, 100, 100, 0), outside);
}

// Scaled by 2 from (1,0), b spans x 1..16, and Q's column 7 covers x 15 and 16.
TEST_F(Collisions, BothTransformedMeetInTheCandidatesGrid) {
    SetFineCollisions(frame, 1);
    SpriteRecord* a = Sprite(0, 0, P);
    SpriteRecord* b = Sprite(1, 0, Q);
    SetSpriteScale(frame, b, 2, 2, 0);  // Q's column 7 covers x 15 and 16
    CommitSprites(frame);
    // P scaled by 2 at x 15 puts its column on x 15 and 16, which meets b. At x 17 it is past b's
    // last column.
    EXPECT_EQ(Find(a, P, 15, 0, 0, 2), b);
    EXPECT_EQ(Find(a, P, 17, 0, 0, 2), nullptr);
    EXPECT_EQ(Find(a, P, 15, 0, 0, 1), b) << "plain S: the frame's pixels";
    EXPECT_EQ(Find(a, P, 17, 0, 0, 1), nullptr);
    SetSpriteAngle(frame, b, 180, 0);  // turned about (1, 0): column 7 at x -13 and -14
    CommitSprites(frame);
    EXPECT_EQ(Find(a, P, -14, -4, 180, 2), b);
    EXPECT_EQ(Find(a, P, -4, -4, 180, 2), nullptr);
}

// Coarse mode: a turned sprite's box is tested as the turned box, not as the rectangle around it.
TEST_F(Collisions, CoarseTurnedSpritesUseTheirTurnedBoxes) {
    SpriteRecord* s = Sprite(0, 0, box);  // 20 x 10, hot spot (0, 0)
    SpriteRecord* corner = Sprite(101, 90, dot);
    CommitSprites(frame);
    // Turned by 45 degrees the box leaves the corner of its covered
    // rectangle empty: the switch off, boxes decide.
    EXPECT_EQ(Find(s, box, 100, 100, 45), nullptr);
    // The same call with the defaults written out.
    EXPECT_EQ(Find(s, box, 100, 100, 45, 1, 0, 0), nullptr);
    // corner is taken out of the search, and along is placed at (110,92), on the turned box.
    corner->flags &= ~0x1u;
    SpriteRecord* along = Sprite(110, 92, dot);
    CommitSprites(frame);
    EXPECT_EQ(Find(s, box, 100, 100, 45), along);
    // No sprite is picked from the 1x1 rectangle at (101,90).
    EXPECT_EQ(PickSpriteInRect(frame, nullptr, -1, 101, 90, 1, 1, 0), nullptr);
}

// box at (0,100) covers rows 100..109, and the dot sits on row 100.
TEST_F(Collisions, HeightLimitsKeepTheBottomRows) {
    SetFineCollisions(frame, 1);
    SpriteRecord* s = Sprite(0, 0, box);
    SpriteRecord* top = Sprite(10, 100, dot);
    CommitSprites(frame);
    EXPECT_EQ(Find(s, box, 0, 100), top);
    // With limit 1 only row 109 is tested. At y 91 that row becomes 100, which is the dot's.
    EXPECT_EQ(Find(s, box, 0, 100, 0, 1, 1), nullptr) << "only the last row counts";
    EXPECT_EQ(Find(s, box, 0, 91, 0, 1, 1), top);
    // With 0x10 only the bottom six rows count. At y 96 these are rows 100..105, which hold the
    // dot; at y 97 they are rows 101..106, which miss it.
    EXPECT_EQ(Find(s, box, 0, 96, 0, 1, 0, 0x10), top) << "the bottom six rows";
    EXPECT_EQ(Find(s, box, 0, 97, 0, 1, 0, 0x10), nullptr);
}

TEST_F(Collisions, PlatformModeAndPicks) {
    SetFineCollisions(frame, 1);
    SpriteRecord* s = Sprite(0, 0, box);
    // 0x80000 marks ground and ledge for the searches that pass 0x8. 0x20000 also makes the ledge
    // a platform.
    SpriteRecord* ground = Sprite(0, 50, box, kDetectable | 0x80000);            // background class
    SpriteRecord* ledge = Sprite(50, 50, box, kDetectable | 0x80000 | 0x20000);  // a platform
    CommitSprites(frame);
    // At y 45, box rows 45..54 meet ground's rows 50..59, but only when 0x8 lets sprites of that
    // class in.
    EXPECT_EQ(Find(s, box, 0, 45, 0, 1, 0, 0x8), ground);
    EXPECT_EQ(Find(s, box, 0, 45, 0, 1, 0, 0), nullptr) << "ordinary sprites only";
    EXPECT_EQ(Find(s, box, 50, 45, 0, 1, 0, 0x8), ledge) << "its top edge";
    EXPECT_EQ(Find(s, box, 50, 45, 0, 1, 0, 0x9), nullptr) << "platforms ignored";
    // With limit 3 only rows 60..62 are tested, below the six rows of the ledge that are tested.
    EXPECT_EQ(Find(s, box, 50, 53, 0, 1, 3, 0x8), nullptr) << "below the platform mask's six rows";

    // PickSpriteAt returns the sprite as a number, 0 meaning none. Layer -1 searches every layer.
    EXPECT_EQ(PickSpriteAt(frame, nullptr, -1, 5, 5, 0), uintptr_t(s));
    EXPECT_EQ(PickSpriteAt(frame, nullptr, -1, 5, 55, 0), 0u) << "odd keys only";
    EXPECT_EQ(PickSpriteAt(frame, nullptr, -1, 5, 55, 0x8), uintptr_t(ground));
    EXPECT_EQ(PickSpriteAt(frame, nullptr, 1, 5, 5, 0), uintptr_t(s));
    // The search starts after s, so s itself is not returned.
    EXPECT_EQ(PickSpriteAt(frame, s, -1, 5, 5, 0), 0u) << "after the start sprite";
    // With 0x40 and start s, the answer is 1 at (5,5), inside s, and 0 at (50,5), right of s's 20
    // columns.
    EXPECT_EQ(PickSpriteAt(frame, s, -1, 5, 5, 0x40), 1u);
    EXPECT_EQ(PickSpriteAt(frame, s, -1, 50, 5, 0x40), 0u);
    // A 10x10 rectangle from x 15 overlaps s's columns 0..19; one from x 25 does not.
    EXPECT_EQ(PickSpriteInRect(frame, nullptr, -1, 15, 5, 10, 10, 0), s);
    EXPECT_EQ(PickSpriteInRect(frame, nullptr, -1, 25, 5, 10, 10, 0), nullptr);

    // hollow uses P, so only its column at x 100 is opaque.
    SpriteRecord* hollow = Sprite(100, 100, P);
    CommitSprites(frame);
    EXPECT_EQ(PickSpriteAt(frame, nullptr, -1, 103, 103, 0), 0u) << "a transparent pixel";
    EXPECT_EQ(PickSpriteAt(frame, nullptr, -1, 100, 103, 0), uintptr_t(hollow));
    SetFineCollisions(frame, 0);
    // With the fine switch off, the box decides and the transparent pixel is picked.
    EXPECT_EQ(PickSpriteAt(frame, nullptr, -1, 103, 103, 0), uintptr_t(hollow));
}

TEST_F(Collisions, MasksOfSprites) {
    SpriteRecord* a = Sprite(0, 0, P);
    // An image of 0 asks for the sprite's own image, so the mask is P's, 8 wide.
    CollisionMask* mask = GetSpriteMask(frame, a, 0, 0);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width, 8);
    EXPECT_EQ(GetSpriteMask(frame, a, Q, 0), GetImageMask(app, int32_t(Q), 0));
    EXPECT_EQ(GetSpriteMask(frame, nullptr, 0, 0), nullptr);
    MoveSprite(frame, a, 0, 0, box);
    // After MoveSprite with box, the pending mask is box's, 20 wide.
    EXPECT_EQ(GetSpritePendingMask(frame, a, 0, 0)->width, 20);
    SpriteRecord* owner =
        CreateOwnerDrawnSprite(frame, 0, 0, 4, 4, 1, 0, 0, 0x9, 0,
                               [](SpriteRecord*, int32_t action, uintptr_t variant) -> uintptr_t {
                                   // For action 4 the owner's answer is returned as the mask,
                                   // 0x1000 plus the variant. The test only compares the pointer
                                   // and never reads through it.
                                   return action == 4 ? 0x1000 + variant : 0;
                               });
    EXPECT_EQ(uintptr_t(GetSpriteMask(frame, owner, 0, 1)), 0x1001u);
}

TEST_F(Collisions, Background) {
    SetFineCollisions(frame, 1);
    SpriteRecord* s = Sprite(0, 0, P);
    CommitSprites(frame);
    // Before CreateBackgroundMask is called, the test reports no collision.
    EXPECT_EQ(TestSpriteBackground(frame, s, P, 20, 20, 0, 1, 1, 0, 0), 0) << "no mask yet";
    ASSERT_EQ(CreateBackgroundMask(frame, 0, 0, 1), 1);
    // With one plane the second shares its storage and is written last.
    ASSERT_EQ(FillBackgroundMaskRect(frame, 24, 20, 30, 30, 3), 1);
    // The filled area spans x 24..30. P's opaque column at x 20 misses it, and at x 24 hits it.
    EXPECT_EQ(TestSpriteBackground(frame, s, P, 20, 20, 0, 1, 1, 0, 0), 0)
        << "P's opaque column at x 20 misses the solid area";
    EXPECT_EQ(TestSpriteBackground(frame, s, P, 24, 20, 0, 1, 1, 0, 0), 1);
    SetFineCollisions(frame, 0);
    // Coarse mode tests P's box, x 20..27, which overlaps the area.
    EXPECT_EQ(TestSpriteBackground(frame, s, P, 20, 20, 0, 1, 1, 0, 0), 1) << "coarse: the box";
    // With limit 1 only P's last row, y 19, is tested, and it lies just above y 20.
    EXPECT_EQ(TestSpriteBackground(frame, s, P, 20, 12, 0, 1, 1, 1, 0), 0)
        << "the bottom row only, above the solid area";
}

TEST(MaskGeometry, TurnedMasksAndBoxes) {
    // A 20 x 10 solid mask turned by 90 degrees about its corner at
    // (100, 100) against single pixels.
    std::vector<uint8_t> solid(4 * 10, 0);
    // Rows are four bytes apart, and only the first three bytes of each row are set.
    for (int y = 0; y < 10; ++y)
        solid[size_t(y) * 4] = solid[size_t(y) * 4 + 1] = 0xFF, solid[size_t(y) * 4 + 2] = 0x0F;
    const uint8_t dot[2] = {1, 0};
    struct Case {
        int32_t x, y;
        int32_t hit;
    } cases[] = {{105, 90, 1}, {115, 105, 0}, {109, 81, 1}, {99, 90, 0}};
    // The same four points are asked of three routines, and each must give the same answers.
    for (const Case& c : cases) {
        EXPECT_EQ(TestMaskOverlapRotated(dot, solid.data(), c.x, c.y, 1, 1, 100, 100, 0, 0, 20, 10,
                                         90, 0),
                  c.hit)
            << c.x << "," << c.y;
        EXPECT_EQ(TestMaskOverlapTransformed(dot, solid.data(), c.x, c.y, 1, 1, 100, 100, 0, 0, 20,
                                             10, 1, 1, 90, 0),
                  c.hit);
        const RECT r{c.x, c.y, c.x + 1, c.y + 1};
        EXPECT_EQ(TestRotatedMaskRect(solid.data(), 20, 10, 0, 0, 100, 100, &r, 1, 1, 90, 0),
                  c.hit);
    }
    // The bottom row of the turned box only.
    EXPECT_EQ(
        TestMaskOverlapRotated(dot, solid.data(), 105, 90, 1, 1, 100, 100, 0, 0, 20, 10, 90, 1), 0);
    // Scaled: each mask pixel of B covers 2 x 2 frame pixels.
    EXPECT_EQ(TestMaskOverlapScaled(dot, dot, 1, 1, 1, 1, 0, 0, 1, 1, 2, 2), 1);
    // B scaled by 2 covers x 0..1, so A at x 2 lies outside it.
    EXPECT_EQ(TestMaskOverlapScaled(dot, dot, 2, 0, 1, 1, 0, 0, 1, 1, 2, 2), 0);
    // A zero scale makes the test report no overlap.
    EXPECT_EQ(TestMaskOverlapScaled(dot, dot, 0, 0, 1, 1, 0, 0, 1, 1, 0, 2), 0) << "zero scale";

    const double a[7] = {0, 0, 0, 0, 10, 10, 0};
    const double inside[7] = {2, 3, 0, 0, 4, 4, 0};
    RECT box{};
    POINT points[8];
    // The box is inside's own area: left 2 and top 3, with right and bottom one past, 2+4+1 = 7
    // and 3+4+1 = 8. The call returns 4.
    EXPECT_EQ(OverlapBoxRotated(&box, points, a, inside), 4);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.right, 7) << "right + 1";
    EXPECT_EQ(box.bottom, 8);
    const double apart[7] = {30, 30, 0, 0, 4, 4, 45};
    // No overlap gives 0, and a null point array is accepted.
    EXPECT_EQ(OverlapBoxesRotated(&box, nullptr, a, apart), 0);
}

}  // namespace
