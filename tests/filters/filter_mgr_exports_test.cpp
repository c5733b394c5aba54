// The filter managers' binary interface: each exported virtual table holds
// the exported bodies in slot order, the exported constructors and
// factories give objects that use those tables, Delete on null does
// nothing, and the records have their sizes on both architectures.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "filters/filter_entry.h"
#include "filters/filter_mgr.h"
#include "tests/support/abi_checks.h"

namespace {

// The first test asserts this handle is not null, because GetModuleHandleA does not load the
// library.
HMODULE Library() { return GetModuleHandleA("quarls.dll"); }

void* ByOrdinal(int ordinal) {
    return reinterpret_cast<void*>(abi_check::ByOrdinal(Library(), ordinal));
}

// Slots 1, 2 and 4 to 20 are shared; slot 0 and Free are each class's own.
#define FILTER_MGR_SLOTS(destructor, free)                                                   \
    {destructor, 1052, 590, free, 796, 502, 511, 505, 506, 508, 504, 503, 346, 382, 381, 380, \
     689,        1046, 1045, 1044, 1043}

// The three classes differ only in slot 0 and slot 3.
constexpr int kFilterMgrSlots[] = FILTER_MGR_SLOTS(1176, 455);
constexpr int kImageFilterMgrSlots[] = FILTER_MGR_SLOTS(1177, 456);
constexpr int kSoundFilterMgrSlots[] = FILTER_MGR_SLOTS(1178, 457);
#undef FILTER_MGR_SLOTS

struct Table {
    const char* name;
    int tableOrdinal;
    const int* slots;
    int constructor, destructor, factory;
    size_t size32, size64;
};

// The constructor, destructor and factory are ordinals. size32 and size64 are the expected sizeof
// on each architecture.
const Table kTables[] = {
    {"CFilterMgr", 1140, kFilterMgrSlots, 240, 271, 793, 8, 16},
    {"CImageFilterMgr", 1141, kImageFilterMgrSlots, 243, 273, 794, 12, 24},
    {"CSoundFilterMgr", 1142, kSoundFilterMgrSlots, 261, 284, 795, 8, 16},
};

TEST(FilterMgrExports, VirtualTablesHoldTheExportedBodies) {
    ASSERT_NE(Library(), nullptr);
    for (const Table& t : kTables) {
        EXPECT_EQ(abi_check::VtableMismatches(Library(), t.tableOrdinal, t.slots, 21),
                  std::vector<std::string>{})
            << t.name;
    }
    const int members[] = {1053, 591, 1054, 592, 408, 407, 1127, 1128};
    EXPECT_EQ(abi_check::UnresolvedOrdinals(Library(), members, std::size(members)),
              std::vector<int>{});
}

TEST(FilterMgrExports, ConstructorsAndFactoriesUseTheExportedTables) {
    using Construct = void(ABI_THISCALL*)(void*);
    using Factory = CFilterMgr* (*)();
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        auto construct = reinterpret_cast<Construct>(ByOrdinal(t.constructor));
        auto destroy = reinterpret_cast<Construct>(ByOrdinal(t.destructor));
        auto factory = reinterpret_cast<Factory>(ByOrdinal(t.factory));
        ASSERT_TRUE(construct && destroy && factory);
        // Filled with a pattern first, to see every field set.
        alignas(CImageFilterMgr) unsigned char storage[sizeof(CImageFilterMgr)];
        // The 0xCD pattern reveals any field the constructor leaves unset. The constructor must
        // also store the exported table as the first pointer.
        memset(storage, 0xCD, sizeof storage);
        construct(storage);
        auto manager = reinterpret_cast<CImageFilterMgr*>(storage);
        EXPECT_EQ(*reinterpret_cast<void**>(storage), ByOrdinal(t.tableOrdinal));
        EXPECT_EQ(manager->entries, nullptr);
        EXPECT_EQ(manager->GetFilterCount(), 0);
        // Only the image manager has alphaOption.
        if (t.tableOrdinal == 1141) {
            EXPECT_EQ(manager->alphaOption, 0);
        }
        // The exported destructor runs on stack storage and frees no memory, whereas the factory's
        // object below is freed through Delete.
        destroy(storage);

        CFilterMgr* made = factory();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(*reinterpret_cast<void**>(made), ByOrdinal(t.tableOrdinal));
        made->Delete();
    }
}

TEST(FilterMgrExports, DeleteOnNullDoesNothing) {
    using DeleteFn = void(ABI_THISCALL*)(void*);
    // Ordinal 796 is the shared slot 4, which this test calls as Delete with a null this.
    auto del = reinterpret_cast<DeleteFn>(ByOrdinal(796));
    ASSERT_NE(del, nullptr);
    del(nullptr);
    SUCCEED();
}

TEST(FilterMgrExports, Layouts) {
    std::vector<abi_check::LayoutField> fields;
    // The actual size starts at 0 and is filled in with sizeof for each class below.
    for (const Table& t : kTables) fields.push_back({t.name, 0, t.size32, t.size64});
    fields[0].actual = sizeof(CFilterMgr);
    fields[1].actual = sizeof(CImageFilterMgr);
    fields[2].actual = sizeof(CSoundFilterMgr);
    fields.push_back({"sizeof(FilterEntry)", sizeof(FilterEntry), 60, 112});
    fields.push_back({"FilterEntry::userValue", offsetof(FilterEntry, userValue), 40, 80});
    fields.push_back({"FilterEntry::canReadFile", offsetof(FilterEntry, canReadFile), 56, 104});
    EXPECT_EQ(abi_check::LayoutMismatches(fields.data(), fields.size()),
              std::vector<std::string>{});
}

}  // namespace
