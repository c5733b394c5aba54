// The streams' binary interface: each exported virtual table holds the
// exported bodies in slot order, live objects use those tables, and Delete
// on null does nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "io/input_file.h"
#include "io/output_file.h"

namespace {

HMODULE Library() { return GetModuleHandleA("quarls.dll"); }

void* ByOrdinal(int ordinal) {
    return reinterpret_cast<void*>(GetProcAddress(Library(), MAKEINTRESOURCEA(ordinal)));
}

// Ordinals of the bodies in slots 1 onwards; 0 where the slot has no body
// of its own (pure in the abstract class).
struct Table {
    const char* name;
    int tableOrdinal;
    std::vector<int> slots;
};

const std::vector<int> kInputBase = {669, 665, 675, 671, 667, 673,
                                     670, 666, 668, 676, 672, 674};  // slots 5..16

std::vector<int> InputSlots(std::vector<int> first, std::vector<int> last) {
    std::vector<int> slots = {398};                           // 1: Delete
    slots.insert(slots.end(), first.begin(), first.end());    // 2..4
    slots.insert(slots.end(), kInputBase.begin(), kInputBase.end());
    slots.insert(slots.end(), last.begin(), last.end());      // 17..25
    return slots;
}

const Table kTables[] = {
    {"CInputFile", 320, InputSlots({0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0})},
    {"CInputBufFile", 319,
     InputSlots({658, 657, 662}, {558, 524, 713, 337, 403, 472, 458, 496, 1039})},
    {"CInputMemFile", 321,
     InputSlots({660, 659, 663}, {559, 525, 714, 338, 404, 473, 459, 497, 1040})},
    {"COutputFile", 323, {0, 0, 0, 0, 0, 0, 0}},
    {"COutputBufFile", 322, {773, 453, 526, 560, 715, 498, 1041}},
    {"COutputMemFile", 324, {774, 454, 527, 561, 716, 499, 1042}},
};

TEST(StreamExports, VirtualTablesHoldTheExportedBodies) {
    ASSERT_NE(Library(), nullptr);
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        auto table = static_cast<void* const*>(ByOrdinal(t.tableOrdinal));
        ASSERT_NE(table, nullptr);
        for (size_t i = 0; i < t.slots.size(); ++i) {
            if (t.slots[i] == 0) continue;
            ASSERT_NE(ByOrdinal(t.slots[i]), nullptr) << t.slots[i];
            EXPECT_EQ(table[i + 1], ByOrdinal(t.slots[i]))
                << "slot " << i + 1 << " ordinal " << t.slots[i];
        }
    }
}

TEST(StreamExports, LiveObjectsUseTheExportedTables) {
    CInputBufFile* a = NewInputBufFile();
    CInputMemFile* b = NewInputMemFile();
    COutputBufFile c;
    COutputMemFile d;
    const std::pair<void*, int> objects[] = {{a, 319}, {b, 321}, {&c, 322}, {&d, 324}};
    for (const auto& [object, ordinal] : objects)
        EXPECT_EQ(*static_cast<void**>(object), ByOrdinal(ordinal)) << ordinal;
    // Slot 0 is one scalar-deleting destructor: the base table's slot 0 is
    // its own body, the derived tables' slot 0 their own.
    auto baseTable = static_cast<void* const*>(ByOrdinal(320));
    auto bufTable = static_cast<void* const*>(ByOrdinal(319));
    EXPECT_NE(baseTable[0], nullptr);
    EXPECT_NE(bufTable[0], baseTable[0]);
    a->Delete();
    b->Delete();
}

#if defined(__i386__)
#define TEST_THISCALL __attribute__((thiscall))
#else
#define TEST_THISCALL
#endif

TEST(StreamExports, DeleteOnNullDoesNothing) {
    using DeleteFn = void(TEST_THISCALL*)(void*);
    auto del = reinterpret_cast<DeleteFn>(ByOrdinal(398));
    ASSERT_NE(del, nullptr);
    del(nullptr);
    SUCCEED();
}

}  // namespace
