// Changes to the pending state: what each operation writes, which flags it
// sets, when it does nothing, and which neighbours it marks; then seeded
// random operations against a brute-force model of order and neighbours.
#include <cmath>
#include <random>
#include <set>

#include "sprite_host_fixture.h"
#include "sprites/portable/sprite_changes.h"
#include "sprites/portable/sprite_neighbours.h"
#include "sprites/portable/sprite_order.h"

namespace {

using namespace sprite_test;

using SpriteChanges = SpriteHostTest;

// Image 1 appears as a 20 x 12 rectangle centred on (100, 100). Halving the scale gives 10 x 6
// about the same point, but in pending only; displayed keeps the committed rectangle.
TEST_F(SpriteChanges, PendingRectanglesAndTheDisplayedOnesStay) {
    SpriteRecord* s = Image(100, 100, 1);
    Commit(s);
    SetSpriteScale(host, s, 0.5f, 0.5f, false);
    ExpectRect(s->pending.rect, {95, 97, 105, 103});
    ExpectRect(s->displayed.rect, {90, 94, 110, 106});
    EXPECT_EQ(s->flags & (kSpriteChanged | kSpriteRebuildTransform),
              kSpriteChanged | kSpriteRebuildTransform);

    // A quarter turn swaps the extents of image 2. Its 20 x 10 box, with the hot spot at the
    // top-left corner, becomes 10 wide and 20 tall, reaching up from y = 100.
    SpriteRecord* turned = Image(100, 100, 2);
    SetSpriteAngle(host, turned, 90, false);
    ExpectRect(turned->pending.rect, {100, 80, 110, 100});
    SpriteRecord* diagonal = Image(100, 100, 3);
    // Asking for smoothing with a non-zero angle sets the smooth-rotation bit.
    SetSpriteAngle(host, diagonal, 45, true);
    ExpectRect(diagonal->pending.rect, {100, 93, 114, 107});
    EXPECT_TRUE(diagonal->flags & kSpriteSmoothRotation);

    // Angles wrap into [0, 360), so 450 becomes 90. -1e-7 must not end at 360, which is what
    // adding 360 in float arithmetic gives.
    SetSpriteAngle(host, turned, 450, false);
    EXPECT_EQ(turned->pending.angle, 90);
    SetSpriteAngle(host, turned, -1e-7f, false);
    EXPECT_GE(turned->pending.angle, 0);
    EXPECT_LT(turned->pending.angle, 360);
    // A negative or NaN scale is stored as 0.
    SetSpriteScale(host, s, -3, NAN, false);
    EXPECT_EQ(s->pending.scaleX, 0);
    EXPECT_EQ(s->pending.scaleY, 0);
    // With an X scale of 1e30 and an infinite angle, the angle falls back to 0.
    SetSpriteTransform(host, s, {100, 100, 1, 1e30f, 1, false, INFINITY, false});
    EXPECT_EQ(s->pending.angle, 0);
    // The scaled hot spot and width saturate instead of wrapping.
    EXPECT_EQ(s->pending.rect.left, int32_t(100 - int64_t(INT32_MAX)));
    EXPECT_EQ(s->pending.rect.right, 100);
}

TEST_F(SpriteChanges, ChangesThatChangeNothingSetNothing) {
    SpriteRecord* s = Image(10, 10, 1);
    SetSpriteScale(host, s, 2, 2, true);
    Commit(s);
    // The rebuild bit left by the earlier scale change is cleared, so the comparison below sees
    // only what the repeated calls set.
    s->flags &= ~kSpriteRebuildTransform;
    const uint32_t flags = s->flags;
    MoveSprite(host, s, 10, 10, 1);
    SetSpriteScale(host, s, 2, 2, true);
    SetSpriteAngle(host, s, 0, true);  // no angle: the smoothing bit stays clear
    // An angle of 360 wraps to the 0 already held, so this is no change either.
    SetSpriteTransform(host, s, {10, 10, 1, 2, 2, true, 360, false});
    EXPECT_EQ(s->flags, flags);
    EXPECT_EQ(g_releasedSurfaces, 0);

    // A new image keeps the transform but the transformed image is stale.
    s->transformedImage = reinterpret_cast<void*>(1);
    MoveSprite(host, s, 10, 10, 2);
    EXPECT_EQ(s->flags & (kSpriteChanged | kSpriteRebuildTransform),
              kSpriteChanged | kSpriteRebuildTransform);
    EXPECT_EQ(g_releasedSurfaces, 1);
    EXPECT_EQ(s->transformedImage, nullptr);
    EXPECT_EQ(s->pendingImage, 2u);
    EXPECT_EQ(s->image, 1u) << "the displayed image changes at the redraw";
    // Image 2 at the kept scale of 2 covers 40 x 20 from (10, 10).
    ExpectRect(s->pending.rect, {10, 10, 50, 30});

    // Moving an untransformed sprite to a missing image: 1 x 1, no rebuild.
    SpriteRecord* plain = Image(10, 10, 1);
    Commit(plain);
    // Image 77 does not exist, so the pending rectangle is 1 x 1 at the new place.
    MoveSprite(host, plain, 20, 20, 77);
    ExpectRect(plain->pending.rect, {20, 20, 21, 21});
    EXPECT_FALSE(plain->flags & kSpriteRebuildTransform);
}

TEST_F(SpriteChanges, ShowHideAndDeleteLater) {
    // The sprite was never committed, so hiding needs no redraw and sets kSpriteHidden directly.
    SpriteRecord* fresh = Image(0, 0, 3);
    ShowSprite(host, fresh, false);
    EXPECT_TRUE(fresh->flags & kSpriteHidden) << "never drawn: hidden at once";
    EXPECT_FALSE(fresh->flags & kSpriteHidePending);

    SpriteRecord* drawn = Image(50, 50, 3);
    SpriteRecord* near = Image(55, 55, 3);
    Commit(drawn);
    Commit(near);
    // A drawn sprite is only marked to hide at the next redraw, and the overlapping near is marked
    // as a neighbour that changed.
    ShowSprite(host, drawn, false);
    EXPECT_EQ(drawn->flags & (kSpriteHidden | kSpriteHidePending | kSpriteChanged),
              kSpriteHidePending | kSpriteChanged);
    EXPECT_TRUE(near->flags & kSpriteNeighbourChanged);
    // Showing before that redraw cancels the pending hide.
    ShowSprite(host, drawn, true);
    EXPECT_FALSE(drawn->flags & (kSpriteHidden | kSpriteHidePending));

    // Committing near clears its neighbour mark, so the assertion after the delete sees a fresh
    // one.
    Commit(near);
    DeleteSpriteLater(host, drawn);
    EXPECT_EQ(drawn->flags & (kSpriteDetectable | kSpriteVisible | kSpriteDeletePending |
                              kSpriteChanged),
              kSpriteDeletePending | kSpriteChanged);
    EXPECT_TRUE(near->flags & kSpriteNeighbourChanged);
}

TEST_F(SpriteChanges, EffectsAndStates) {
    SpriteRecord* s = Image(0, 0, 3);
    SpriteRecord* n = Image(5, 5, 3);
    Commit(s);
    Commit(n);
    // The effect and its parameter are stored as given, and the overlapping n is marked.
    SetSpriteEffect(host, s, 0x10000003, 77);
    EXPECT_EQ(s->effect, 0x10000003u);
    EXPECT_EQ(s->effectParameter, 77u);
    EXPECT_TRUE(n->flags & kSpriteNeighbourChanged);
    Commit(n);
    // Commit(n) above cleared its mark, and a frozen sprite's change must not set it again.
    s->flags |= kSpriteFrozen;
    SetSpriteEffect(host, s, 0, 0);
    EXPECT_FALSE(n->flags & kSpriteNeighbourChanged) << "frozen sprites mark nobody";

    // Each case sets s's flags to before, applies the action, and expects after together with
    // whether n is marked. Commit clears n's mark each round. An unknown action such as 17 changes
    // nothing.
    struct Case {
        int32_t action;
        uint32_t before, after;
        bool marks;
    } cases[] = {
        {kStateShow, 0, kSpriteVisible | kSpriteChanged, true},
        {kStateRedraw, kSpriteVisible, kSpriteVisible | kSpriteChanged, true},
        {kStateHide, kSpriteVisible, 0, false},
        {kStateThaw, kSpriteVisible | kSpriteFrozen, kSpriteVisible, false},
        {kStateFreeze, kSpriteVisible, kSpriteVisible | kSpriteFrozen, false},
        {17, kSpriteVisible, kSpriteVisible, false},
    };
    for (const Case& c : cases) {
        Commit(n);
        s->flags = c.before;
        SetSpriteState(host, s, c.action);
        EXPECT_EQ(s->flags, c.after) << c.action;
        EXPECT_EQ(bool(n->flags & kSpriteNeighbourChanged), c.marks) << c.action;
    }
}

TEST_F(SpriteChanges, StatesOfAllSprites) {
    SpriteRecord* shown = Image(0, 0, 3);
    SpriteRecord* hidden = Image(0, 0, 3, 1, 0, kSpriteVisible | kSpriteHidden);
    SpriteRecord* back = Image(0, 0, 3, 1, 0, kSpriteVisible | kSpriteBackgroundClass);
    // Each column holds the expected flags without the sprite's own class bit, which the checks
    // add back. Hidden sprites become visible without being marked changed, and
    // kStateRedrawForeground skips background sprites. Any action not listed, kStateRedrawRect
    // included, clears every flag but the class bit.
    struct Case {
        int32_t action;
        uint32_t before, shown, hidden, back;  // flags after, before adding the class bits
    } cases[] = {
        {kStateShow, 0, kSpriteVisible | kSpriteChanged, kSpriteVisible,
         kSpriteVisible | kSpriteChanged},
        {kStateRedraw, 0, kSpriteChanged, 0, kSpriteChanged},
        {kStateHide, kSpriteVisible, 0, 0, 0},
        {kStateThaw, kSpriteFrozen, 0, 0, 0},
        {kStateFreeze, 0, kSpriteFrozen, kSpriteFrozen, kSpriteFrozen},
        {kStateRedrawForeground, 0, kSpriteChanged, 0, 0},
        {kStateRedrawRect, kSpriteVisible, 0, 0, 0},  // anything else hides
        {99, kSpriteVisible, 0, 0, 0},
    };
    for (const Case& c : cases) {
        shown->flags = c.before;
        hidden->flags = c.before | kSpriteHidden;
        back->flags = c.before | kSpriteBackgroundClass;
        SetAllSpritesState(host, c.action);
        EXPECT_EQ(shown->flags, c.shown) << c.action;
        EXPECT_EQ(hidden->flags, c.hidden | kSpriteHidden) << c.action;
        EXPECT_EQ(back->flags, c.back | kSpriteBackgroundClass) << c.action;
    }
}

TEST_F(SpriteChanges, RedrawingARectangleMarksWhatTouchesIt) {
    SpriteRecord* inside = Image(10, 10, 3);    // (10, 10, 20, 20)
    SpriteRecord* touching = Image(18, 18, 3);  // linked to inside
    SpriteRecord* outside = Image(100, 100, 3);
    SpriteRecord* frozen = Image(12, 12, 3, 1, 0, kSpriteVisible | kSpriteFrozen);
    for (SpriteRecord* s : {inside, touching, outside, frozen}) Commit(s);
    // The corners (15, 15) and (5, 5) are given in reverse order. touching lies outside the area
    // yet is marked through inside, and frozen overlaps the area but stays unmarked.
    RedrawSpritesIn(host, {15, 15, 5, 5});  // corners in any order
    EXPECT_TRUE(inside->flags & kSpriteNeighbourChanged);
    EXPECT_TRUE(touching->flags & kSpriteNeighbourChanged);
    EXPECT_FALSE(outside->flags & kSpriteNeighbourChanged);
    EXPECT_FALSE(frozen->flags & kSpriteNeighbourChanged);
}

TEST_F(SpriteChanges, LayersAndOwnerRectangles) {
    SpriteRecord* a = Image(0, 0, 3, 1, 4);
    SpriteRecord* b = Image(0, 0, 3, 2, 9);
    SpriteRecord* c = Image(0, 0, 3, 2, 11);
    // Moving a from layer 1 to layer 2 places it after b and c, and its z becomes one more than
    // c's 11.
    SetSpriteLayer(host, a, 2);
    EXPECT_EQ(DisplayOrder(p.pool), (std::vector<SpriteRecord*>{b, c, a}));
    EXPECT_EQ(a->orderKey, 5);
    EXPECT_EQ(a->z, 12) << "after its new predecessor";
    const uint32_t flags = a->flags;
    // Setting the same layer again changes no flags.
    SetSpriteLayer(host, a, 2);
    EXPECT_EQ(a->flags, flags);

    SpriteRecord* owner = CreateOwnerDrawnSprite(host, {0, 0, 0, 1, 0, 0, kSpriteVisible, 0}, 4,
                                                 4, nullptr);
    // The corners give the position and a size of 5 x 7.
    SetSpriteRect(host, owner, {30, 40, 35, 47});
    EXPECT_EQ(owner->pending.x, 30);
    EXPECT_EQ(owner->pending.width, 5);
    EXPECT_EQ(owner->pending.height, 7);
    ExpectRect(owner->pending.rect, {30, 40, 35, 47});
    // Moving an owner-drawn sprite ignores the image number and keeps its size.
    MoveSprite(host, owner, 31, 40, 5);
    EXPECT_EQ(owner->pendingImage, 0u) << "owner-drawn sprites keep their callback";
    EXPECT_EQ(owner->pending.width, 5);
}

// The display list stays sorted and every neighbour list equals the
// brute-force overlaps, symmetric, over seeded random operations.
TEST_F(SpriteChanges, RandomOperationsKeepOrderAndNeighbours) {
    std::mt19937 random(11);
    std::vector<SpriteRecord*> live;
    auto coordinate = [&] { return int32_t(random() % 300); };
    for (int step = 0; step < 3000; ++step) {
        // The operations are: 0 to 2 create (and so does any step with no live sprite), 3 deletes,
        // 4 moves, 5 transforms, 6 changes the layer, 7 brings to front, 8 places behind a random
        // live sprite (possibly itself), and 9 commits and rebuilds the neighbours.
        const int op = int(random() % 10);
        SpriteRecord* s = live.empty() ? nullptr : live[random() % live.size()];
        if (op < 3 || !s) {
            SpriteRecord* t = Image(coordinate(), coordinate(), 1 + random() % 3, random() % 4,
                                    random() % 5, kSpriteVisible);
            // Image can return null, and only sprites actually created join live.
            if (t) live.push_back(t);
        } else if (op == 3) {
            DeleteSprite(host, s);
            live.erase(std::find(live.begin(), live.end(), s));
        } else if (op == 4) {
            MoveSprite(host, s, coordinate(), coordinate(), 1 + random() % 4);
        } else if (op == 5) {
            // The scale is 0, 0.5, 1 or 1.5, the angle runs from -360 to 359, and the current
            // image is kept.
            SetSpriteTransform(host, s,
                               {coordinate(), coordinate(), s->pendingImage,
                                float(random() % 4) / 2, 1, true, float(random() % 720) - 360, true});
        } else if (op == 6) {
            SetSpriteLayer(host, s, random() % 4);
        } else if (op == 7) {
            SpriteToFront(p.pool, s);
        } else if (op == 8) {
            SpriteBehind(p.pool, s, live[random() % live.size()]);
        } else {
            Commit(s);  // drawn: displayed = pending
            RebuildNeighbours(p.pool, kHeap, s);
        }

        // The display order must sort by orderKey, then by z within one key.
        const std::vector<SpriteRecord*> order = DisplayOrder(p.pool);
        for (size_t i = 1; i < order.size(); ++i) {
            const SpriteRecord *x = order[i - 1], *y = order[i];
            ASSERT_TRUE(x->orderKey < y->orderKey || (x->orderKey == y->orderKey && x->z <= y->z))
                << "step " << step;
        }
        // Each neighbour list has no duplicates, and each link appears in both sprites' lists.
        for (SpriteRecord* x : order) {
            const std::set<SpriteRecord*> list(x->neighbours, x->neighbours + x->neighbourCount);
            ASSERT_EQ(list.size(), size_t(x->neighbourCount)) << "no duplicates";
            for (SpriteRecord* y : list) {
                ASSERT_NE(std::find(y->neighbours, y->neighbours + y->neighbourCount, x),
                          y->neighbours + y->neighbourCount)
                    << "symmetric";
            }
        }
    }
    // After every sprite is drawn and rebuilt once more, the lists are
    // exactly the overlaps of the drawn rectangles.
    for (SpriteRecord* s : live) Commit(s);
    // Rebuilding starts only after every sprite is committed, so each list is built against the
    // final displayed rectangles.
    for (SpriteRecord* s : live) RebuildNeighbours(p.pool, kHeap, s);
    for (SpriteRecord* x : live) {
        std::set<SpriteRecord*> expected;
        for (SpriteRecord* y : live) {
            if (y != x && RectsOverlap(x->displayed.rect, y->displayed.rect)) expected.insert(y);
        }
        EXPECT_EQ(std::set<SpriteRecord*>(x->neighbours, x->neighbours + x->neighbourCount),
                  expected);
    }
    ExpectConsistentPool(p.pool, p.records);
}

}  // namespace
