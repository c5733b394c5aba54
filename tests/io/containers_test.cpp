// The handle list and the pointer array: handles, reuse order, growth,
// refused operations, bounds, and arrays sharing one item block.
#include <gtest/gtest.h>

#include <vector>

#include "io/handle_list.h"
#include "core/memory_blocks.h"
#include "io/pointer_array.h"

namespace {

using Values = std::vector<uintptr_t>;

Values Contents(CHandleList& list) {
    Values v;
    for (uint32_t h = list.head; h;) v.push_back(list.GetNext(&h));
    return v;
}

Values Contents(const CPtrArray& a) {
    Values v;
    for (int32_t i = 0; i < a.count; ++i) v.push_back(a.Get(i));
    return v;
}

TEST(HandleList, HandlesReuseAndGrowth) {
    CHandleList list;
    EXPECT_EQ(list.growStep, 32u);
    for (uint32_t i = 1; i <= 31; ++i) ASSERT_EQ(list.AddTail(100 + i), i);
    EXPECT_EQ(list.capacity, 32u);
    EXPECT_NE(list.Remove(3), 0u);
    EXPECT_NE(list.Remove(5), 0u);
    EXPECT_EQ(list.AddTail(1003), 3u);  // oldest freed first
    EXPECT_EQ(list.AddTail(1005), 5u);
    EXPECT_EQ(list.AddTail(132), 32u);
    EXPECT_EQ(list.capacity, 64u);
    EXPECT_EQ(list.freeCount, 64u - 31u - 1u);
    EXPECT_EQ(list.GetData(32), 132u);
    EXPECT_EQ(list.Find(1005), 5u);
    Values v = Contents(list);
    ASSERT_EQ(v.size(), 32u);
    EXPECT_EQ(v[29], 1003u);
    EXPECT_EQ(v.back(), 132u);
    list.FreeAll();
    EXPECT_EQ(list.nodes, nullptr);
    EXPECT_EQ(list.capacity, 0u);
    EXPECT_EQ(list.growStep, 32u);
}

TEST(HandleList, OperationsGiveTheirHandlesAndOrder) {
    CHandleList list;
    list.SetGrowStep(4);  // several growths on the way
    uint32_t h;
    EXPECT_EQ(list.AddTail(10), 1u);
    EXPECT_EQ(list.AddHead(20), 2u);
    EXPECT_EQ(list.InsertAfter(2, 30), 3u);
    EXPECT_EQ(list.InsertBefore(1, 40), 4u);  // grows: 4 → 8 nodes
    EXPECT_EQ(list.capacity, 8u);
    EXPECT_EQ(list.InsertAfter(0, 50), 5u);
    EXPECT_EQ(list.InsertAfter(999, 60), 6u);
    EXPECT_EQ(Contents(list), (Values{50, 20, 30, 40, 10, 60}));
    EXPECT_EQ(list.InsertBefore(0, 70), 0u);
    EXPECT_EQ(list.InsertBefore(999, 70), 0u);
    EXPECT_NE(list.Remove(3), 0u);
    EXPECT_EQ(list.Remove(3), 0u);
    EXPECT_EQ(list.Remove(0), 0u);
    EXPECT_EQ(list.Remove(1000), 0u);
    EXPECT_EQ(list.InsertAfter(3, 80), 0u);
    EXPECT_EQ(list.InsertBefore(3, 80), 0u);
    EXPECT_EQ(list.GetData(3), 0u);
    list.SetData(3, 77);  // refused on a free node
    EXPECT_EQ(list.nodes[3].data, 0u);
    EXPECT_EQ(Contents(list), (Values{50, 20, 40, 10, 60}));
    list.Move(6, 0);
    EXPECT_EQ(Contents(list), (Values{60, 50, 20, 40, 10}));
    list.Move(5, 1);
    EXPECT_EQ(Contents(list), (Values{60, 20, 40, 10, 50}));
    list.Move(3, 1);
    list.Move(5, 1);  // already there
    list.Move(5, 5);
    EXPECT_EQ(Contents(list), (Values{60, 20, 40, 10, 50}));
    EXPECT_EQ(list.tail, 5u);
    EXPECT_EQ(list.AddTail(90), 7u);  // 7 was free before 3 was freed
    EXPECT_EQ(list.AddTail(91), 3u);
    // Walking backwards, and invalid walks.
    h = list.tail;
    Values back;
    while (h) back.push_back(list.GetPrev(&h));
    EXPECT_EQ(back, (Values{91, 90, 50, 10, 40, 20, 60}));
    h = 0;
    EXPECT_EQ(list.GetNext(&h), 0u);
    h = 12345;
    EXPECT_EQ(list.GetNext(&h), 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(list.SetGrowStep(1), 3u);
    EXPECT_EQ(list.SetGrowStep(0), 3u);
    EXPECT_EQ(list.SetGrowStep(50), 50u);
}

TEST(PointerArray, SizesAndEditing) {
    CPtrArray a;
    EXPECT_EQ(a.Find(1), -1);
    EXPECT_EQ(a.Get(0), 0u);
    ASSERT_EQ(a.SetSize(17), 1);
    EXPECT_EQ(Contents(a), Values(17, 0));
    EXPECT_EQ(a.SetSize(0), 1);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.SetSize(-1), 0);
    for (uintptr_t v : {1, 2, 3, 4}) a.Add(v);  // a b c d
    ASSERT_EQ(a.InsertAt(2, 9, 3), 1);
    EXPECT_EQ(Contents(a), (Values{1, 2, 9, 9, 9, 3, 4}));
    EXPECT_EQ(a.InsertAt(8, 5, 1), 0);
    EXPECT_EQ(a.InsertAt(-1, 5, 1), 0);
    EXPECT_EQ(a.InsertAt(7, 5, 1), 1);  // at the end
    EXPECT_EQ(a.RemoveAt(2, 3), 5);
    EXPECT_EQ(Contents(a), (Values{1, 2, 3, 4, 5}));
    EXPECT_EQ(a.items[5], 0u);  // freed slots are zeroed
    EXPECT_EQ(a.RemoveAt(5, 1), 5);
    EXPECT_EQ(a.RemoveAt(-1, 1), 5);
    EXPECT_EQ(a.RemoveAt(3, 100), 3);
    a.ClearAt(1);
    a.ClearAt(3);
    a.ClearAt(-1);
    a.Set(3, 7);
    EXPECT_EQ(Contents(a), (Values{1, 0, 3}));
    EXPECT_EQ(a.SetGrow(-1, 5), 0);
    EXPECT_EQ(a.SetGrow(40, 5), 1);
    EXPECT_EQ(a.count, 41);
    EXPECT_EQ(a.Find(5), 40);
    EXPECT_EQ(a.GetUnchecked(40), 5u);
    EXPECT_EQ(a.Get(41), 0u);
    a.Clear();
    EXPECT_EQ(a.count, 0);
}

TEST(PointerArray, SharedBlocksAreFreedOnceAndNeverLeftDangling) {
    auto* a = new CPtrArray;
    for (uintptr_t v = 1; v <= 16; ++v) a->Add(v);
    CPtrArray b;
    b = *a;
    EXPECT_EQ(b.items, a->items);  // shared
    b.Set(0, 100);
    EXPECT_EQ(a->Get(0), 100u);  // the sharing is kept
    // a grows past its block: it moves to a copy, b keeps the old block.
    a->Add(17);
    EXPECT_NE(a->items, b.items);
    EXPECT_EQ(b.count, 16);
    EXPECT_EQ(b.Get(15), 16u);
    EXPECT_EQ(a->Get(16), 17u);
    CPtrArray c;
    c.Assign(b);
    delete a;  // frees only its own block
    c.Clear();  // b still holds the shared block
    EXPECT_EQ(b.Get(0), 100u);
    b.SetSize(40);
    EXPECT_EQ(b.Get(0), 100u);
    b = b;  // self-assignment keeps the block
    EXPECT_EQ(b.Get(15), 16u);
}

TEST(EntryList, ReserveShrinkRemove) {
    CEntryList list{nullptr, 0, 0};
    ASSERT_EQ(ReserveEntries(&list, 1), 1);
    EXPECT_EQ(list.capacity, 16);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(ReserveEntries(&list, list.count + 1), 1);
        list.items[list.count++] = uintptr_t(i);
    }
    EXPECT_EQ(list.capacity, 32);
    EXPECT_EQ(RemoveEntry(&list, 0), 19);
    EXPECT_EQ(list.items[0], 1u);
    EXPECT_EQ(RemoveEntry(&list, 99), 19);
    while (list.count > 0) RemoveEntry(&list, list.count - 1);
    EXPECT_EQ(list.capacity, 16);  // shrinks only while more than 16 slots are unused
    list.capacity = 64;            // a capacity recorded above the count...
    ShrinkEntries(&list);
    EXPECT_EQ(list.capacity, 0);   // ...becomes the count rounded up to 16
    MemFree(&list.items);
}

}  // namespace
