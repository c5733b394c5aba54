// The streams' binary interface: each exported virtual table holds the
// exported bodies in slot order, live objects use those tables, and Delete
// on null does nothing.
#include <gtest/gtest.h>

#include "tests/support/abi_checks.h"
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "io/input_file.h"
#include "io/output_file.h"
#include "tests/support/io_abi.h"

namespace {

HMODULE Library() { return GetModuleHandleA("quarls.dll"); }

void* ByOrdinal(int ordinal) {
    return reinterpret_cast<void*>(GetProcAddress(Library(), MAKEINTRESOURCEA(ordinal)));
}

TEST(StreamExports, VirtualTablesHoldTheExportedBodies) {
    ASSERT_NE(Library(), nullptr);
    for (const io_abi::Table& t : io_abi::kTables) {
        EXPECT_EQ(abi_check::VtableMismatches(Library(), t.tableOrdinal, t.slots, t.count),
                  std::vector<std::string>{})
            << t.name;
    }
}

TEST(StreamExports, Layouts) {
    EXPECT_EQ(abi_check::LayoutMismatches(io_abi::kLayout, std::size(io_abi::kLayout)),
              std::vector<std::string>{});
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

TEST(StreamExports, DeleteOnNullDoesNothing) {
    using DeleteFn = void(ABI_THISCALL*)(void*);
    auto del = reinterpret_cast<DeleteFn>(ByOrdinal(398));
    ASSERT_NE(del, nullptr);
    del(nullptr);
    SUCCEED();
}

}  // namespace
