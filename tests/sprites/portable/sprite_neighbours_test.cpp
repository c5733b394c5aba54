// Neighbour lists against a model of links over seeded random rectangle
// changes, and marking against a recursive reference, on long chains too.
#include <cmath>
#include <random>
#include <set>

#include "sprite_test_support.h"
#include "sprites/portable/sprite_geometry.h"
#include "sprites/portable/sprite_neighbours.h"

namespace {

using namespace sprite_test;

// Returns a set, so list order does not matter in comparisons.
std::set<SpriteRecord*> ListOf(const SpriteRecord* s) {
    return std::set<SpriteRecord*>(s->neighbours, s->neighbours + s->neighbourCount);
}

using Links = std::set<std::pair<SpriteRecord*, SpriteRecord*>>;
// Removes every pair that names s on either side; erase returns the following iterator, so the
// loop does not advance twice.
void DropLinks(Links& links, const SpriteRecord* s) {
    for (auto it = links.begin(); it != links.end();) {
        it = it->first == s || it->second == s ? links.erase(it) : std::next(it);
    }
}

// The model keeps both directions of each link. After RebuildNeighbours on one sprite, only that
// sprite's pairs are recomputed, and every live sprite's list must then equal its pairs in the
// model.
TEST(SpriteNeighbours, RandomChangesMatchTheModelAndStaySymmetric) {
    std::mt19937 random(7);
    PoolHolder p(60);
    std::vector<SpriteRecord*> live;
    std::set<std::pair<SpriteRecord*, SpriteRecord*>> links;
    // Sizes run from 0 to 39, so rects of zero width or height occur.
    auto randomRect = [&] {
        const int32_t x = random() % 200, y = random() % 200;
        return SpriteRect{x, y, x + int32_t(random() % 40), y + int32_t(random() % 40)};
    };
    for (int step = 0; step < 1500; ++step) {
        SpriteRecord* s;
        // Creation happens only while fewer than 40 are live, which stays within the 60-record
        // pool.
        if (live.size() < 40 && random() % 3 == 0) {
            s = AllocateSpriteRecord(p.pool);
            s->displayed.rect = s->pending.rect = randomRect();
            live.push_back(s);
        } else if (!live.empty() && random() % 5 == 0) {
            s = live[random() % live.size()];
            // Unlinking first removes s from the other sprites' lists, matching what DropLinks
            // does to the model below.
            UnlinkNeighbours(kHeap, s);
            ASSERT_TRUE(FreeSpriteRecord(p.pool, s));
            live.erase(std::find(live.begin(), live.end(), s));
            DropLinks(links, s);
            continue;
        } else if (!live.empty()) {
            s = live[random() % live.size()];
            // Half the time the old pending rect is taken as drawn, so displayed and pending
            // differ when the reach is computed below.
            if (random() % 2) s->displayed.rect = s->pending.rect;  // drawn
            s->pending.rect = randomRect();
        } else {
            continue;
        }
        ASSERT_TRUE(RebuildNeighbours(p.pool, kHeap, s));
        DropLinks(links, s);
        const SpriteRect& d = s->displayed.rect;
        const SpriteRect& q = s->pending.rect;
        // The reach is the box around both rects: displayed {0, 0, 10, 10} and pending {50, 50,
        // 60, 60} give {0, 0, 60, 60}, so a sprite lying only in the gap between them still counts
        // as a neighbour.
        const SpriteRect reach{std::min(d.left, q.left), std::min(d.top, q.top),
                               std::max(d.right, q.right), std::max(d.bottom, q.bottom)};
        for (SpriteRecord* t : live) {
            if (t != s && (RectsOverlap(reach, t->displayed.rect) ||
                           RectsOverlap(reach, t->pending.rect))) {
                links.insert({s, t});
                links.insert({t, s});
            }
        }
        // Every live sprite is checked, not only s, because the rebuild edits the lists of the
        // sprites it links to or drops.
        for (SpriteRecord* t : live) {
            std::set<SpriteRecord*> expected;
            for (auto& [from, to] : links) {
                if (from == t) expected.insert(to);
            }
            ASSERT_EQ(ListOf(t), expected);
            ASSERT_EQ(t->flags & kSpriteTransientMark, 0u);
            // Slots after the count, up to the next multiple of 16, must be null: a count of 17
            // checks slots 17 to 31, and a count of 0 checks none.
            for (int32_t i = t->neighbourCount; i < (t->neighbourCount + 15) / 16 * 16; ++i) {
                ASSERT_EQ(t->neighbours[i], nullptr) << "unused slots stay zero";
            }
        }
    }
    // Unlinking the survivors must release every neighbour array taken from kHeap.
    for (SpriteRecord* s : live) UnlinkNeighbours(kHeap, s);
    EXPECT_EQ(CountingHeap::live, 1) << "only the pool is left";
}

// This is the reference: it goes depth first over the neighbour lists, marking and descending into
// each neighbour that NeedsNeighbourRedraw accepts. The start sprite itself is not marked.
void MarkRecursively(SpriteRecord* s) {
    for (int32_t i = 0; i < s->neighbourCount; ++i) {
        SpriteRecord* n = s->neighbours[i];
        if (!NeedsNeighbourRedraw(n->flags)) continue;
        n->flags |= kSpriteNeighbourChanged;
        MarkRecursively(n);
    }
}

// An allocator that always fails, so MarkNeighbours must reach the same sprites without extra
// memory.
void* Refuse(size_t, bool) { return nullptr; }

TEST(SpriteNeighbours, MarkingReachesWhatRecursionReaches) {
    const SpriteAllocator noMemory{Refuse, CountingHeap::Release};
    for (const SpriteAllocator* memory : {&kHeap, &noMemory}) {
        std::mt19937 random(3);
        PoolHolder p(400);
        std::vector<SpriteRecord*> sprites;
        // Visible, frozen, hidden, invisible and already-changed sprites are mixed, so
        // NeedsNeighbourRedraw decides which ones get marked.
        const uint32_t states[] = {kSpriteVisible, kSpriteVisible, kSpriteVisible | kSpriteFrozen,
                                   kSpriteVisible | kSpriteHidden, 0, kSpriteVisible | kSpriteChanged};
        for (int i = 0; i < 300; ++i) {
            SpriteRecord* s = AllocateSpriteRecord(p.pool);
            const int32_t x = random() % 400, y = random() % 400;
            s->displayed.rect = s->pending.rect = {x, y, x + 30, y + 30};
            s->flags = states[random() % 6];
            // Lists are always built with kHeap; only the marking pass uses the allocator under
            // test.
            ASSERT_TRUE(RebuildNeighbours(p.pool, kHeap, s));
            sprites.push_back(s);
        }
        // The reference runs first and its result is kept. The original flags are then put back,
        // so both passes start from the same state.
        std::vector<uint32_t> before;
        for (SpriteRecord* s : sprites) before.push_back(s->flags);
        MarkRecursively(sprites[0]);
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < sprites.size(); ++i) {
            expected.push_back(sprites[i]->flags);
            sprites[i]->flags = before[i];
        }
        MarkNeighbours(p.pool, *memory, sprites[0]);
        for (size_t i = 0; i < sprites.size(); ++i) EXPECT_EQ(sprites[i]->flags, expected[i]) << i;
        for (SpriteRecord* s : sprites) UnlinkNeighbours(kHeap, s);
    }
}

// Each rect is 11 wide at a step of 10, so neighbours share one column: sprite 0 is {0, 0, 11, 10}
// and sprite 1 is {10, 0, 21, 10}, while sprite 2 starts at 20. The result is one chain of 20000
// links, which the recursive reference would walk 20000 calls deep.
TEST(SpriteNeighbours, LongChainsAreMarkedWithoutRecursion) {
    constexpr int kLength = 20000;
    // The pool has one record more than the sprites, since a pool of n records holds n - 1.
    PoolHolder p(kLength + 1);
    SpriteRecord* first = nullptr;
    for (int i = 0; i < kLength; ++i) {
        SpriteRecord* s = AllocateSpriteRecord(p.pool);
        s->displayed.rect = s->pending.rect = {i * 10, 0, i * 10 + 11, 10};
        s->flags = kSpriteVisible;
        ASSERT_TRUE(RebuildNeighbours(p.pool, kHeap, s));
        if (!first) first = s;
    }
    first->flags |= kSpriteChanged;
    MarkNeighbours(p.pool, kHeap, first);
    int marked = 0;
    for (SpriteRecord* s : DisplayOrder(p.pool)) marked += (s->flags & kSpriteNeighbourChanged) != 0;
    // Every sprite but the first is marked; the first carries kSpriteChanged rather than the
    // neighbour mark.
    EXPECT_EQ(marked, kLength - 1);
    for (SpriteRecord* s : DisplayOrder(p.pool)) UnlinkNeighbours(kHeap, s);
}

// At half scale the 20 by 12 image with hot spot (10, 6) becomes 10 by 6 with hot spot (5, 3),
// giving {95, 97, 105, 103}. The 45 degree case spreads a 10 by 10 image over 14 by 14, and
// non-finite scales and angle give {0, 0, 0, 0}.
TEST(SpriteGeometry, Rectangles) {
    struct Case {
        int32_t x, y, hotX, hotY, width, height;
        float scaleX, scaleY, angle;
        SpriteRect rect;
    } cases[] = {
        {100, 100, 10, 6, 20, 12, 1, 1, 0, {90, 94, 110, 106}},
        {100, 100, 10, 6, 20, 12, 0.5f, 0.5f, 0, {95, 97, 105, 103}},
        {100, 100, 0, 0, 20, 10, 1, 1, 90, {100, 80, 110, 100}},
        {100, 100, 0, 0, 20, 10, 1, 1, 180, {80, 90, 100, 100}},
        {100, 100, 0, 0, 20, 10, 1, 1, 270, {90, 100, 100, 120}},
        {100, 100, 0, 0, 10, 10, 1, 1, 45, {100, 93, 114, 107}},
        {0, 0, 0, 0, 10, 10, NAN, INFINITY, NAN, {0, 0, 0, 0}},
        {INT32_MAX, INT32_MIN, 0, 0, 10, 10, 3e9f, 3e9f, 0, {INT32_MAX, INT32_MIN, INT32_MAX, -1}},
    };
    for (const Case& c : cases) {
        SpriteGeometry g{c.x, c.y, c.hotX, c.hotY, c.width, c.height, c.scaleX, c.scaleY, c.angle, {}};
        const SpriteRect r = CoveredRect(g);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
}

// A tiny negative angle plus 360 rounds to 360 in float, yet the reduced angle must stay below
// 360. Non-finite angles become 0, and negative or NaN scales become 0.
TEST(SpriteGeometry, StoredAnglesAndScales) {
    EXPECT_EQ(ReducedAngle(450), 90);
    EXPECT_EQ(ReducedAngle(-90), 270);
    EXPECT_EQ(ReducedAngle(720), 0);
    const float tiny = ReducedAngle(-1e-7f);
    EXPECT_GE(tiny, 0);
    EXPECT_LT(tiny, 360);
    EXPECT_EQ(ReducedAngle(NAN), 0);
    EXPECT_EQ(ReducedAngle(-INFINITY), 0);
    EXPECT_EQ(StoredScale(-2), 0);
    EXPECT_EQ(StoredScale(NAN), 0);
    EXPECT_EQ(StoredScale(0.25f), 0.25f);
}

}  // namespace
