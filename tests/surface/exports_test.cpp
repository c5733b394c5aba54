// The binary interface: every listed ordinal resolves, no names are
// exported, and the exported virtual table holds the exported base bodies in
// slot order.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>

#include "surface/surface.h"
#include "tests/support/abi_checks.h"
#include "tests/support/surface_abi.h"

namespace {

const int kOrdinals[] = {
#include "export_ordinals.inc"
};

HMODULE Library() { return GetModuleHandleA("quarls.dll"); }

TEST(Exports, EveryListedOrdinalResolves) {
    ASSERT_NE(Library(), nullptr);
    ASSERT_GT(std::size(kOrdinals), 100u);
    EXPECT_EQ(abi_check::UnresolvedOrdinals(Library(), kOrdinals, std::size(kOrdinals)),
              std::vector<int>{});
}

TEST(Exports, NoNamesAreExported) {
    EXPECT_EQ(GetProcAddress(Library(), "DllMain"), nullptr);
    EXPECT_EQ(GetProcAddress(Library(), "_ZN8cSurfaceC1Ev"), nullptr);
}

TEST(Exports, ImplementationTableHoldsTheExportedBodies) {
    EXPECT_EQ(abi_check::VtableMismatches(Library(), surface_abi::kImplementationTable,
                                    surface_abi::kImplementationSlots,
                                    std::size(surface_abi::kImplementationSlots)),
              std::vector<std::string>{});
}

TEST(Exports, ErrorSurfaceKeepsTheBaseShape) {
    // Slots the error surface keeps point at the base bodies; the ones it
    // overrides do not.
    cSurface s;
    void* const* errorTable = *reinterpret_cast<void* const* const*>(s.impl);
    auto base = reinterpret_cast<void* const*>(abi_check::ByOrdinal(Library(), 842));
    EXPECT_EQ(errorTable[1], base[1]);    // Delete
    EXPECT_EQ(errorTable[34], base[34]);  // BlitFloat
    EXPECT_NE(errorTable[20], base[20]);  // Lock
}

TEST(Exports, DeleteOnNullDoesNothing) {
    using DeleteFn = void(ABI_THISCALL*)(void*);
    auto del = reinterpret_cast<DeleteFn>(abi_check::ByOrdinal(Library(), 864));
    ASSERT_NE(del, nullptr);
    del(nullptr);
}

TEST(Exports, Layouts) {
    EXPECT_EQ(abi_check::LayoutMismatches(surface_abi::kLayout, std::size(surface_abi::kLayout)),
              std::vector<std::string>{});
}

}  // namespace
