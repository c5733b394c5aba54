// The update list: merging, containment, the room of 513 rectangles, and
// the spill rules of the rectangles the redraw adds.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "sprites/portable/sprite_neighbours.h"
#include "sprites/portable/update_list.h"

namespace {

using namespace quarls;

// Compares the four edges one by one, so two rectangles match only when every edge is equal; the
// same corners given in another order do not match.
bool Same(const SpriteRect& a, const SpriteRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Keeps each test's list on the heap and lends it through * and ->, so a test reads it as l->count
// or passes *l. The list is freed when the holder leaves scope.
struct ListHolder {
    std::unique_ptr<UpdateList> list = std::make_unique<UpdateList>();
    UpdateList& operator*() { return *list; }
    UpdateList* operator->() { return list.get(); }
};

TEST(UpdateList, MergingMode) {
    ListHolder l;
    // Each test sets the count itself before its first add, because AddUpdate works from whatever
    // count it finds in the list.
    l->count = 0;
    AddUpdate(*l, {0, 0, 10, 10}, false);
    AddUpdate(*l, {20, 0, 30, 10}, false);
    // {5,5,25,8} overlaps both stored rectangles, so all three are joined into their bounding box:
    // left 0, top 0, right 30, bottom 10.
    AddUpdate(*l, {5, 5, 25, 8}, false);  // bridges both: one rectangle
    ASSERT_EQ(l->count, 1);
    EXPECT_TRUE(Same(l->rects[0], {0, 0, 30, 10}));

    AddUpdate(*l, {30, 0, 40, 10}, false);  // only touches: stays apart
    // {30,0,40,10} shares only the edge x = 30 with {0,0,30,10}. Right edges are not inside, so
    // nothing overlaps and a second rectangle is stored.
    EXPECT_EQ(l->count, 2);
    AddUpdate(*l, {70, 70, 50, 50}, false);  // corners in any order
    ASSERT_EQ(l->count, 3);
    // The corners are sorted into left < right and top < bottom, and the rectangle is appended
    // after the two kept ones, in slot 2.
    EXPECT_TRUE(Same(l->rects[2], {50, 50, 70, 70}));
}

TEST(UpdateList, ContainmentMode) {
    ListHolder l;
    l->count = 0;
    AddUpdate(*l, {10, 10, 30, 30}, true);
    AddUpdate(*l, {15, 15, 20, 20}, true);  // inside: nothing added
    EXPECT_EQ(l->count, 1);
    AddUpdate(*l, {25, 25, 40, 40}, true);  // overlaps without containing: appended
    EXPECT_EQ(l->count, 2);
    AddUpdate(*l, {20, 20, 50, 50}, true);  // holds the second: overwrites its slot
    ASSERT_EQ(l->count, 2);
    EXPECT_TRUE(Same(l->rects[1], {20, 20, 50, 50}));
}

TEST(UpdateList, RoomOf513AndForeignCounts) {
    ListHolder l;
    l->count = 0;
    // The rectangles sit 4 pixels apart and are 2 wide, so none overlap and the first 513 fill the
    // room. The 514th, {2052,0,2054,2}, finds no free slot and is merged into slot 0, which grows
    // to right 2054.
    for (int i = 0; i < 514; ++i) AddUpdate(*l, {4 * i, 0, 4 * i + 2, 2}, false);
    ASSERT_EQ(l->count, 513);
    EXPECT_TRUE(Same(l->rects[0], {0, 0, 2054, 2})) << "the 514th merges into the first";
    l->count = 100000;  // a caller's count beyond the room
    AddUpdate(*l, {-10, -10, -5, -5}, true);
    // A count above the room is brought back to 513 before the add.
    EXPECT_EQ(l->count, 513);
    l->count = -3;
    AddUpdate(*l, {1, 1, 2, 2}, false);
    // A negative count is treated as an empty list, so this add leaves exactly one rectangle.
    EXPECT_EQ(l->count, 1);
}

TEST(UpdateList, SpillRules) {
    struct Case {
        SpriteRect in;
        bool spill;
        int32_t extra;
        SpriteRect out;
    } cases[] = {
        {{5, 6, 10, 12}, false, 0, {5, 6, 10, 12}},  {{5, 6, 10, 12}, true, 0, {4, 5, 11, 13}},
        {{5, 6, 10, 12}, false, 1, {5, 6, 11, 13}},  {{5, 6, 10, 12}, true, 1, {4, 5, 12, 14}},
        {{0, 0, 3, 3}, true, 1, {0, 0, 5, 5}},       {{-4, -4, 3, 3}, true, 0, {0, 0, 4, 4}},
        {{0, 0, INT32_MAX, INT32_MAX}, true, 1, {0, 0, INT32_MAX, INT32_MAX}},
    };
    // Spill widens each edge by 1, and extra adds to right and bottom only. For example,
    // {5,6,10,12} with spill and extra 1 gives {4,5,12,14}. Edges are clamped at 0, so {-4,-4,3,3}
    // gives {0,0,4,4}. INT32_MAX edges stay at INT32_MAX instead of wrapping.
    for (const Case& c : cases) EXPECT_TRUE(Same(SpillRect(c.in, c.spill, c.extra), c.out));
}

// After random adds in merging mode no two stored rectangles overlap and
// every added pixel is covered.
TEST(UpdateList, RandomAddsLeaveDisjointCover) {
    // The fixed seed makes the same 400 rectangles on every run, so a failure repeats.
    std::mt19937 random(9);
    ListHolder l;
    l->count = 0;
    std::vector<SpriteRect> added;
    for (int i = 0; i < 400; ++i) {
        const int32_t x = random() % 500, y = random() % 500;
        // Each rectangle is between 1x1 and 30x30 and starts inside 0..499.
        const SpriteRect r{x, y, x + 1 + int32_t(random() % 30), y + 1 + int32_t(random() % 30)};
        AddUpdate(*l, r, false);
        added.push_back(r);
    }
    // Checks every pair of stored rectangles, each pair once.
    for (int32_t i = 0; i < l->count; ++i)
        for (int32_t j = i + 1; j < l->count; ++j)
            ASSERT_FALSE(RectsOverlap(l->rects[i], l->rects[j]));
    // Each added rectangle must lie wholly inside a single stored rectangle. Lying inside a union
    // of several does not count.
    for (const SpriteRect& r : added) {
        bool covered = false;
        for (int32_t i = 0; i < l->count && !covered; ++i) {
            const SpriteRect& s = l->rects[i];
            covered = s.left <= r.left && s.top <= r.top && s.right >= r.right && s.bottom >= r.bottom;
        }
        EXPECT_TRUE(covered);
    }
}

}  // namespace
