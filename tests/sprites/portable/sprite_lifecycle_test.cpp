// Creating and freeing sprites through a host: the fields a new sprite
// starts with, its place in the display list, its neighbours, and what
// freeing releases.
#include "sprite_host_fixture.h"
#include "sprites/portable/sprite_walk.h"

namespace {

using namespace sprite_test;

using SpriteCreation = SpriteHostTest;

// Image 1's shape in the fixture bank is 20 by 12 with hot spot (10, 6), so a sprite at (100, 100)
// covers {100 - 10, 100 - 6, 90 + 20, 94 + 12} = {90, 94, 110, 106}, as checked below.
TEST_F(SpriteCreation, ImageSpritesTakeTheirShapeFromTheBank) {
    // Every flag bit is passed except these three, so the next check shows which caller bits
    // creation drops and that it adds kSpriteChanged.
    const uint32_t given = 0xFFFFFFFF & ~kSpriteNoNeighbours & ~kSpriteHidden & ~kSpriteIgnoreHotSpot;
    // The fields run position, image, layer, z, fill colour, flags and user value, in the same
    // order as the fixture's Image helper, which passes zero for the fill colour and user value.
    SpriteRecord* s = CreateImageSprite(host, {100, 100, 1, 2, 7, 0x123, given, 99});
    ASSERT_NE(s, nullptr);
    const uint32_t cleared = kSpriteRebuildTransform | kSpriteDeletePending |
                             kSpriteNeighbourChanged | kSpriteOwnerDrawn |
                             kSpriteOwnerSavesBackground | kSpriteSmoothRotation;
    EXPECT_EQ(s->flags, (given & ~cleared & ~kSpriteTransientMark) | kSpriteChanged)
        << "the neighbour rebuild's own mark is never taken from the caller";
    // The key is twice the layer, plus one outside the background class: layer 2 here is in the
    // background class because every bit was given, which makes 4, while layer 1 in the normal
    // class makes 3 in the cases below.
    EXPECT_EQ(s->orderKey, 4) << "background class: layer x 2";
    EXPECT_EQ(s->z, 7);
    EXPECT_EQ(s->userValue, 99u);
    EXPECT_EQ(s->effect, 0x10000000u);
    EXPECT_EQ(s->fillColour, 0x123u) << "colour-erased sprites keep their fill colour";
    // A new sprite's saved rect starts at -1, unlike the displayed rect that Commit copies into it
    // once the sprite is drawn.
    EXPECT_EQ(s->saved.left, -1);
    EXPECT_EQ(s->saved.top, -1);
    EXPECT_EQ(s->image, 1u);
    EXPECT_EQ(s->pendingImage, 1u);
    EXPECT_EQ(s->displayed.scaleX, 1.0f);
    EXPECT_EQ(s->pending.scaleY, 1.0f);
    ExpectRect(s->displayed.rect, {90, 94, 110, 106});
    ExpectRect(s->pending.rect, {90, 94, 110, 106});

    // With kSpriteIgnoreHotSpot the rect starts at the position itself, and the fill colour is
    // kept only with kSpriteColourErased.
    struct Case {
        uint32_t image, flags;
        SpriteRect rect;
    } cases[] = {
        {1, kSpriteIgnoreHotSpot, {100, 100, 120, 112}},
        {42, 0, {100, 100, 101, 101}},  // missing: 1 x 1 at (0, 0)
        {42, kSpriteColourErased, {100, 100, 101, 101}},
    };
    // Each case creates a layer-1, normal-class sprite at (100, 100) with fill colour 5.
    for (const Case& c : cases) {
        SpriteRecord* t = CreateImageSprite(host, {100, 100, c.image, 1, 0, 5, c.flags, 0});
        ASSERT_NE(t, nullptr);
        ExpectRect(t->pending.rect, c.rect);
        EXPECT_EQ(t->orderKey, 3);
        EXPECT_EQ(t->fillColour, c.flags & kSpriteColourErased ? 5u : 0u);
    }
}

// For each of the first eight owner callbacks, records the sprite, the action and the sprite's
// image field as seen during the call; later calls are only counted.
uintptr_t g_calls[8][3];
int g_callCount = 0;
uintptr_t Owner(SpriteRecord* s, int32_t action, uintptr_t argument) {
    if (g_callCount < 8) {
        g_calls[g_callCount][0] = uintptr_t(s);
        g_calls[g_callCount][1] = uintptr_t(action);
        // For owner-drawn sprites image holds the callback's address, as checked after creation,
        // so reading zero here shows that deletion cleared it first.
        g_calls[g_callCount][2] = s->image;  // cleared before the call
    }
    ++g_callCount;
    return argument;
}

// The extra arguments 50 and 60 become the rect's right and bottom as given, not sizes added to
// (10, 20).
TEST_F(SpriteCreation, OwnerDrawnSpritesAndWhatFreeingReleases) {
    g_callCount = 0;
    SpriteRecord* s = CreateOwnerDrawnSprite(
        host, {10, 20, 0, 1, 0, 0, kSpriteVisible | kSpriteOwnerSavesBackground, 0}, 50, 60, Owner);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags, kSpriteVisible | kSpriteOwnerSavesBackground | kSpriteOwnerDrawn |
                            kSpriteChanged);
    EXPECT_EQ(s->image, reinterpret_cast<uintptr_t>(&Owner));
    ExpectRect(s->pending.rect, {10, 20, 50, 60});
    EXPECT_EQ(s->pending.hotX, 0);

    // Image 3 is 10 by 10 with no hot spot, so this sprite covers {30, 30, 40, 40}, inside the
    // owner-drawn rect, and becomes its only neighbour.
    SpriteRecord* touching = Image(30, 30, 3);
    ASSERT_EQ(s->neighbourCount, 1);
    // Any non-null values here make deletion hand both surfaces to CountRelease, which gives the
    // count of 2 below.
    s->saveSurface = reinterpret_cast<void*>(1);
    s->transformedImage = reinterpret_cast<void*>(2);
    DeleteSprite(host, s);
    EXPECT_EQ(g_releasedSurfaces, 2);
    ASSERT_EQ(g_callCount, 1);
    EXPECT_EQ(g_calls[0][0], uintptr_t(s));
    EXPECT_EQ(g_calls[0][1], uintptr_t(kOwnerDeleted));
    EXPECT_EQ(g_calls[0][2], 0u) << "the callback field is cleared before the call";
    EXPECT_EQ(touching->neighbourCount, 0);
    EXPECT_EQ(touching->neighbours, nullptr);

    // Freed, foreign and misaligned handles are ignored.
    DeleteSprite(host, s);
    // A zeroed record on the stack lies outside the pool, and the next call points four bytes into
    // a live record; neither may reach the owner callback or change the list.
    SpriteRecord foreign{};
    DeleteSprite(host, &foreign);
    DeleteSprite(host, reinterpret_cast<SpriteRecord*>(reinterpret_cast<char*>(touching) + 4));
    EXPECT_EQ(g_callCount, 1);
    ExpectConsistentPool(p.pool, p.records);
    EXPECT_EQ(DisplayOrder(p.pool), std::vector<SpriteRecord*>{touching});
}

// The keys are lower 3, back 4, a and b 5, and upperBack 6, so the key decides first and z only
// breaks ties: lower comes first despite its z of 1000.
TEST_F(SpriteCreation, InsertionOrderAndEnumeration) {
    SpriteRecord* a = Image(0, 0, 1, 2, 5);
    SpriteRecord* b = Image(0, 0, 1, 2, 5);  // same layer and z: in front of a
    SpriteRecord* back = Image(0, 0, 1, 2, 99, kSpriteVisible | kSpriteBackgroundClass);
    SpriteRecord* lower = Image(0, 0, 1, 1, 1000);
    SpriteRecord* upperBack = Image(0, 0, 1, 3, 0, kSpriteBackgroundClass);
    EXPECT_EQ(DisplayOrder(p.pool), (std::vector<SpriteRecord*>{lower, back, a, b, upperBack}));

    // The flag picks the class searched. A layer of -1 matches any layer here, and a layer with no
    // sprite of that class gives null.
    EXPECT_EQ(FirstSpriteInLayer(p.pool, -1, false), lower);
    EXPECT_EQ(LastSpriteInLayer(p.pool, -1, true), upperBack);
    EXPECT_EQ(FirstSpriteInLayer(p.pool, 2, false), a);
    EXPECT_EQ(LastSpriteInLayer(p.pool, 2, false), b);
    EXPECT_EQ(FirstSpriteInLayer(p.pool, 2, true), back);
    EXPECT_EQ(FirstSpriteInLayer(p.pool, 1, true), nullptr);
    EXPECT_EQ(LastSpriteInLayer(p.pool, 4, false), nullptr);

    // A walk visits only sprites of the class the filter names, whatever the class of the start
    // sprite. kWalkAdjacentOnly looks only at the direct list neighbour and yields null unless
    // that neighbour has the same key and class.
    struct Case {
        SpriteRecord* from;
        uint32_t filter;
        SpriteRecord *next, *previous;
    } cases[] = {
        {lower, 0, a, nullptr},
        {lower, kWalkBackgroundClass, back, nullptr},
        {a, 0, b, lower},
        {a, kWalkBackgroundClass, upperBack, back},
        {a, kWalkAdjacentOnly, b, nullptr},  // back is of the other class
        {b, kWalkAdjacentOnly, nullptr, a},  // upperBack: other key and class
        {b, kWalkAdjacentOnly | kWalkBackgroundClass, nullptr, nullptr},
        {back, kWalkAdjacentOnly | kWalkBackgroundClass, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextSprite(c.from, c.filter), c.next);
        EXPECT_EQ(PreviousSprite(c.from, c.filter), c.previous);
    }
    EXPECT_EQ(NextSprite(nullptr, 0), nullptr);
}

// Image 3 at (100, 100) and at (105, 105) gives {100, 100, 110, 110} and {105, 105, 115, 115},
// which overlap.
TEST_F(SpriteCreation, NeighboursAtCreationAndUntrackedHosts) {
    SpriteRecord* a = Image(100, 100, 3);
    // Commit clears kSpriteNeighbourChanged, so the flag seen afterwards comes from creating b.
    Commit(a);
    SpriteRecord* b = Image(105, 105, 3);  // overlaps a: a must be redrawn
    ASSERT_EQ(a->neighbourCount, 1);
    EXPECT_EQ(a->neighbours[0], b);
    EXPECT_TRUE(a->flags & kSpriteNeighbourChanged);

    // A copy of the host that shares the same pool but has neighbour tracking turned off.
    SpriteHost untracked = host;
    untracked.tracksNeighbours = false;
    Commit(a);
    SpriteRecord* c = CreateImageSprite(untracked, {102, 102, 3, 1, 0, 0, kSpriteVisible, 0});
    EXPECT_TRUE(c->flags & kSpriteNoNeighbours);
    EXPECT_EQ(c->neighbourCount, 0);
    EXPECT_FALSE(a->flags & kSpriteNeighbourChanged);
    EXPECT_EQ(a->neighbourCount, 1);

    // Hidden sprites mark nothing when they appear.
    Commit(a);
    // The hidden sprite is still linked, which raises a's count to 2, but a is not marked for
    // redraw.
    Image(101, 101, 3, 1, 0, kSpriteVisible | kSpriteHidden);
    EXPECT_FALSE(a->flags & kSpriteNeighbourChanged);
    EXPECT_EQ(a->neighbourCount, 2);
}

// A pool of three records holds two sprites, laid out one record apart. The third create fails
// until one sprite is deleted, and after that the freed slot is handed out again.
TEST_F(SpriteCreation, PoolsWithoutRoomAndNoPool) {
    PoolHolder three(3);
    SpriteHost small = host;
    small.pool = three.pool;
    SpriteRecord* a = CreateImageSprite(small, {0, 0, 1, 1, 0, 0, 0, 0});
    SpriteRecord* b = CreateImageSprite(small, {0, 0, 1, 1, 0, 0, 0, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<char*>(b) - reinterpret_cast<char*>(a), int(kSpriteRecordSize));
    EXPECT_EQ(CreateImageSprite(small, {0, 0, 1, 1, 0, 0, 0, 0}), nullptr);
    DeleteSprite(small, a);
    EXPECT_EQ(CreateImageSprite(small, {0, 0, 1, 1, 0, 0, 0, 0}), a);
    DeleteAllSprites(small);
    EXPECT_EQ(small.pool->displayHead, nullptr);
    ExpectConsistentPool(three.pool, 3);

    // With no pool, creation returns null, and DeleteAllSprites is still called on the host.
    small.pool = nullptr;
    EXPECT_EQ(CreateImageSprite(small, {0, 0, 1, 1, 0, 0, 0, 0}), nullptr);
    DeleteAllSprites(small);
}

}  // namespace
