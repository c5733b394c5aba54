// The binary interface: every listed ordinal resolves, and the exported
// virtual table holds the exported base bodies in slot order.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>

#include "surface/surface.h"

namespace {

const int kOrdinals[] = {
#include "export_ordinals.inc"
};

// Ordinal of the base body in each slot of cSurfaceImplementation; 0 where
// the slot has no exported body (slot 0, the pure CreateCompatible).
const int kSlotOrdinals[] = {
    0,    864,  0,    862,  919,  871,  960,  936,  857,  971,   // 0
    904,  903,  935,  912,  925,  908,  881,  949,  889,  863,   // 10
    845,  869,  918,  879,  930,  877,  946,  854,  955,  956,   // 20
    898,  899,  847,  848,  850,  943,  874,  926,  963,  964,   // 30
    937,  938,  886,  973,  872,  873,  940,  939,  1095, 966,   // 40
    1090, 868,  920,  917,  934,  933,  932,  950,  951,  952,   // 50
    892,  891,  890,  887,  902,  888,  844,  915,  922,  941,   // 60
    962,  906,  907,  977,  861,  947,  846,  870,  969,  987,   // 70
    1002, 928,  1005, 1001, 1015, 1013, 1018, 853,  921,  992,   // 80
    852,  993,  965,  851,  1138, 961,  860,  931,  995,  978,   // 90
    983,  1004, 1107, 1109, 1137, 1100, 1103, 1102, 1112, 1111,  // 100
    1110, 1136,                                                  // 110
};
static_assert(std::size(kSlotOrdinals) == 112, "one entry per slot");

HMODULE Library() {
    HMODULE h = GetModuleHandleA("quarls.dll");
    EXPECT_NE(h, nullptr);
    return h;
}

FARPROC ByOrdinal(int ordinal) {
    return GetProcAddress(Library(), MAKEINTRESOURCEA(ordinal));
}

TEST(Exports, EveryListedOrdinalResolves) {
    ASSERT_GT(std::size(kOrdinals), 100u);
    for (int ordinal : kOrdinals) EXPECT_NE(ByOrdinal(ordinal), nullptr) << ordinal;
}

TEST(Exports, NoNamesAreExported) {
    EXPECT_EQ(GetProcAddress(Library(), "DllMain"), nullptr);
    EXPECT_EQ(GetProcAddress(Library(), "_ZN8cSurfaceC1Ev"), nullptr);
}

TEST(Exports, VirtualTableSlotsHoldTheExportedBodies) {
    auto table = reinterpret_cast<void* const*>(ByOrdinal(842));
    ASSERT_NE(table, nullptr);
    for (int slot = 0; slot < 112; ++slot) {
        if (kSlotOrdinals[slot] == 0) continue;
        EXPECT_EQ(table[slot], reinterpret_cast<void*>(ByOrdinal(kSlotOrdinals[slot])))
            << "slot " << slot << " ordinal " << kSlotOrdinals[slot];
    }
}

TEST(Exports, LiveObjectsUseTheExportedTableLayout) {
    // The error surface derives from the base: slots it keeps point at the
    // same bodies, and its own table has the base's shape.
    cSurface s;
    void* const* errorTable = *reinterpret_cast<void* const* const*>(s.impl);
    auto base = reinterpret_cast<void* const*>(ByOrdinal(842));
    EXPECT_EQ(errorTable[1], base[1]);      // Delete: base body
    EXPECT_EQ(errorTable[34], base[34]);    // BlitFloat: base body
    EXPECT_NE(errorTable[20], base[20]);    // Lock: overridden
}

#if defined(__i386__)
#define TEST_THISCALL __attribute__((thiscall))
#else
#define TEST_THISCALL
#endif

TEST(Exports, DeleteOnNullDoesNothing) {
    using DeleteFn = void(TEST_THISCALL*)(void*);
    auto del = reinterpret_cast<DeleteFn>(ByOrdinal(864));
    ASSERT_NE(del, nullptr);
    del(nullptr);
    SUCCEED();
}

TEST(Exports, HandleLayout) {
    EXPECT_EQ(sizeof(cSurface), 8u + 3 * sizeof(int32_t) + (sizeof(void*) - 4));
    EXPECT_EQ(offsetof(cSurface, originX), sizeof(void*));
    EXPECT_EQ(offsetof(cSurface, lastError), sizeof(void*) + 8);
}

}  // namespace
