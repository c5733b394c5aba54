// The display list's order: insertion, key changes, moves and comparisons,
// as a table of edge cases and over seeded random operations, with the list
// kept sorted by (key, z) throughout.
#include <random>

#include "sprite_test_support.h"
#include "sprites/portable/sprite_order.h"

namespace {

using namespace sprite_test;

// Create places each sprite with SettleTowardsHead from its key and z. It returns null once the
// 200-record pool is full.
class SpriteOrderTest : public ::testing::Test {
protected:
    SpriteRecord* Create(uint16_t key, int32_t z) {
        SpriteRecord* s = AllocateSpriteRecord(p.pool);
        if (!s) return nullptr;
        s->orderKey = key;
        s->z = z;
        SettleTowardsHead(p.pool, s);
        return s;
    }
    // Sorted means (key, z) never decreases along the list, so equal pairs may sit in any order;
    // the pool's own links are checked too.
    void ExpectSorted() {
        const SpriteRecord* before = nullptr;
        for (const SpriteRecord* s : DisplayOrder(p.pool)) {
            if (before) {
                ASSERT_TRUE(before->orderKey < s->orderKey ||
                            (before->orderKey == s->orderKey && before->z <= s->z))
                    << before->orderKey << "/" << before->z << " then " << s->orderKey << "/" << s->z;
            }
            before = s;
        }
        ExpectConsistentPool(p.pool, p.records);
    }
    std::vector<SpriteRecord*> Order() { return DisplayOrder(p.pool); }
    PoolHolder p{200};
};

// Keys 5 and 4 are layer 2 in the normal and background class, and key 3 is layer 1, so the order
// goes by key before z: lower's z of 50 does not lift it.
TEST_F(SpriteOrderTest, InsertionAndComparisons) {
    SpriteRecord* a = Create(5, 1);  // layer 2
    SpriteRecord* b = Create(5, 1);  // same layer and z: in front of a
    SpriteRecord* background = Create(4, 9);  // layer 2, background class
    SpriteRecord* lower = Create(3, 50);      // layer 1
    EXPECT_EQ(Order(), (std::vector<SpriteRecord*>{lower, background, a, b}));
    ExpectSorted();

    // IsSpriteInFront is the negation of IsSpriteBehind, so a sprite compared with itself counts
    // as in front and not behind.
    struct Case {
        SpriteRecord* a;
        SpriteRecord* b;
        bool behind, inFront;
    } cases[] = {
        {a, b, true, false},     {b, a, false, true},          {a, a, false, true},
        {background, a, true, false}, {lower, background, true, false},
        {background, lower, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSpriteBehind(c.a, c.b), c.behind);
        EXPECT_EQ(IsSpriteInFront(c.a, c.b), c.inFront);
    }
}

// Each move here either finds the sprite already in place, targets the sprite itself, or crosses
// keys. Each must return false and leave order and z untouched.
TEST_F(SpriteOrderTest, MovesThatDoNothing) {
    SpriteRecord* a = Create(1, 1);
    SpriteRecord* b = Create(1, 2);
    SpriteRecord* c = Create(1, 3);
    SpriteRecord* other = Create(3, 1);
    struct Case {
        const char* what;
        bool moved;
    } cases[] = {
        {"behind when already behind", SpriteBehind(p.pool, a, b)},
        {"in front when already in front", SpriteInFront(p.pool, c, b)},
        {"behind itself", SpriteBehind(p.pool, b, b)},
        {"in front of itself", SpriteInFront(p.pool, b, b)},
        {"place behind itself", PlaceSpriteBehind(p.pool, b, b)},
        {"place in front of itself", PlaceSpriteInFront(p.pool, b, b)},
        {"place behind where it is", PlaceSpriteBehind(p.pool, a, b)},
        {"place in front where it is", PlaceSpriteInFront(p.pool, c, b)},
        {"swap with itself", SwapSprites(p.pool, b, b)},
        {"other key", SpriteBehind(p.pool, other, a)},
        {"swap across keys", SwapSprites(p.pool, a, other)},
        {"to back when first", SpriteToBack(p.pool, a)},
        {"to front when last", SpriteToFront(p.pool, c)},
        {"range reversed", SpriteRangeToBack(p.pool, c, b)},
        {"range across keys", SpriteRangeToFront(p.pool, a, other)},
        {"range already at the back", SpriteRangeToBack(p.pool, a, b)},
        {"range already at the front", SpriteRangeToFront(p.pool, b, c)},
        {"same key", ChangeOrderKey(p.pool, a, 1)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.moved) << c.what;
    EXPECT_EQ(Order(), (std::vector<SpriteRecord*>{a, b, c, other}));
    // The three z values are packed into one number: 1 + 2 × 10 + 3 × 100 = 321 means a, b and c
    // still hold 1, 2 and 3.
    EXPECT_EQ(a->z + b->z * 10 + c->z * 100, 321);
}

// z starts at 0, 10, 20, 30 and 40 for s[0] to s[4], all in key 7.
TEST_F(SpriteOrderTest, MovesHandZValuesDown) {
    SpriteRecord* s[5];
    for (int i = 0; i < 5; ++i) s[i] = Create(7, 10 * i);
    // The z values stay with the first four places: s[3] takes 0, s[0] moves up to 10 and s[2] to
    // 30.
    EXPECT_TRUE(SpriteToBack(p.pool, s[3]));
    EXPECT_EQ(Order(), (std::vector<SpriteRecord*>{s[3], s[0], s[1], s[2], s[4]}));
    EXPECT_EQ(s[3]->z, 0);
    EXPECT_EQ(s[0]->z, 10);
    EXPECT_EQ(s[2]->z, 30);
    EXPECT_TRUE(PlaceSpriteInFront(p.pool, s[3], s[1]));
    EXPECT_EQ(Order(), (std::vector<SpriteRecord*>{s[0], s[1], s[3], s[2], s[4]}));
    // The range from s[0] to s[1] moves as a block to the end of the key and keeps its inner
    // order; s[3] keeps 0 and s[1] ends at 4.
    EXPECT_TRUE(SpriteRangeToFront(p.pool, s[0], s[1]));
    EXPECT_EQ(Order(), (std::vector<SpriteRecord*>{s[3], s[2], s[4], s[0], s[1]}));
    EXPECT_EQ(s[3]->z, 0);
    EXPECT_EQ(s[1]->z, 4);
    // Swapping exchanges the two places and leaves the other sprites where they were.
    EXPECT_TRUE(SwapSprites(p.pool, s[3], s[1]));
    EXPECT_EQ(Order(), (std::vector<SpriteRecord*>{s[1], s[2], s[4], s[0], s[3]}));
    ExpectSorted();
}

// Keys 3, 5 and 7 put a, b and c in that order.
TEST_F(SpriteOrderTest, KeyChangesWalkAndRenumber) {
    SpriteRecord* a = Create(3, 5);
    SpriteRecord* b = Create(5, 8);
    SpriteRecord* c = Create(7, 1);
    // Joining key 5 puts a in front of b, with z one above b's: 8 + 1 = 9.
    EXPECT_TRUE(ChangeOrderKey(p.pool, a, 5));
    EXPECT_EQ(Order(), (std::vector<SpriteRecord*>{b, a, c}));
    EXPECT_EQ(a->z, 9);
    // Key 2 has no sprites, so c goes to the head and keeps its z of 1.
    EXPECT_TRUE(ChangeOrderKey(p.pool, c, 2));
    EXPECT_EQ(Order(), (std::vector<SpriteRecord*>{c, b, a}));
    EXPECT_EQ(c->z, 1);
    SpriteRecord* top = Create(5, INT32_MAX);
    // One above INT32_MAX cannot be held, so z stays at INT32_MAX. c still lands after top, whose
    // z is equal.
    EXPECT_TRUE(ChangeOrderKey(p.pool, c, 5));
    EXPECT_EQ(c->z, INT32_MAX) << "saturates";
    EXPECT_EQ(Order().back(), c);
    (void)top;
    ExpectSorted();
}

// Keys 0 to 5 and z from -4 to 4 give many ties. a and b are drawn independently, so they are
// often the same sprite. The list must stay sorted after every step.
TEST_F(SpriteOrderTest, RandomOperationsKeepTheListSorted) {
    std::mt19937 random(20);
    std::vector<SpriteRecord*> live;
    auto any = [&] { return live[random() % live.size()]; };
    for (int step = 0; step < 3000; ++step) {
        // Only creation runs until two sprites are live.
        const int op = live.size() < 2 ? 0 : int(random() % 13);
        bool moved = false;
        SpriteRecord* a = live.empty() ? nullptr : any();
        SpriteRecord* b = live.empty() ? nullptr : any();
        switch (op) {
            case 0:
                if (SpriteRecord* s = Create(uint16_t(random() % 6), int32_t(random() % 9) - 4)) {
                    live.push_back(s);
                }
                break;
            case 1: moved = SpriteToBack(p.pool, a); break;
            case 2: moved = SpriteToFront(p.pool, a); break;
            case 3: moved = SpriteBehind(p.pool, a, b); break;
            case 4: moved = SpriteInFront(p.pool, a, b); break;
            case 5: moved = PlaceSpriteBehind(p.pool, a, b); break;
            case 6: moved = PlaceSpriteInFront(p.pool, a, b); break;
            case 7: moved = SpriteRangeToBack(p.pool, a, b); break;
            case 8: moved = SpriteRangeToFront(p.pool, a, b); break;
            case 9: moved = SwapSprites(p.pool, a, b); break;
            case 10: moved = ChangeOrderKey(p.pool, a, uint16_t(random() % 6)); break;
            case 11: {
                // Frees the record straight from the pool; the list must still be sorted and
                // consistent afterwards.
                ASSERT_TRUE(FreeSpriteRecord(p.pool, a));
                live.erase(std::find(live.begin(), live.end(), a));
                break;
            }
            case 12:
                // For two distinct sprites, exactly one is behind the other.
                if (a != b) EXPECT_NE(IsSpriteBehind(a, b), IsSpriteBehind(b, a));
                EXPECT_NE(IsSpriteBehind(a, b), IsSpriteInFront(a, b));
                break;
        }
        // A successful SpriteBehind or PlaceSpriteBehind leaves a directly before b; SpriteInFront
        // and PlaceSpriteInFront leave it directly after b.
        if (moved && op == 3) EXPECT_EQ(a->next, b);
        if (moved && (op == 4 || op == 6)) EXPECT_EQ(a->previous, b);
        if (moved && op == 5) EXPECT_EQ(a->next, b);
        ExpectSorted();
        // Stops at the first fatal failure, so later steps do not run on a broken list.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
