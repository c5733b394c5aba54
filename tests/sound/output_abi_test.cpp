// The sound output's binary interface: the exported virtual tables hold the
// base bodies at their slots (the sound's destructor in slot 9), and every
// member resolves at its ordinal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/abi_checks.h"

namespace {

TEST(SoundOutputAbi, VirtualTablesHoldTheBaseBodies) {
    HMODULE library = GetModuleHandleA("quarls.dll");
    const struct {
        const char* name;
        int table;
        std::vector<int> slots;  // 0: a slot the table's class fills itself
    } tables[] = {
        {"CSoundAPI", 1200, {1206, 0, 1207, 0, 0, 1208}},
        {"CDSSoundAPI", 1201, {0, 0, 0, 0, 0, 1208}},
        {"CSoundManager", 1202, {1209, 593, 760, 400, 0, 690}},
        {"CDSSoundManager", 1203, {0, 0, 760, 400, 0, 690}},
        {"CSound", 1204, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1210, 371, 595, 0, 0, 0}},
        {"CDSSound", 1205, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 371}},
    };
    for (const auto& t : tables)
        EXPECT_EQ(abi_check::VtableMismatches(library, t.table, t.slots.data(), t.slots.size()),
                  std::vector<std::string>{})
            << t.name;
}

TEST(SoundOutputAbi, MembersResolveAtTheirOrdinals) {
    HMODULE library = GetModuleHandleA("quarls.dll");
    const int ordinals[] = {389, 227, 263, 285, 593, 760,  400, 690, 388, 513, 537, 567,
                            602, 603, 643, 647, 648, 696,  755, 768, 510, 256, 282, 371,
                            595, 399, 495, 557, 748, 516,  582, 735, 606, 530, 605, 607,
                            581, 548, 475, 576, 754, 1054, 592, 457, 1211};
    EXPECT_EQ(abi_check::UnresolvedOrdinals(library, ordinals, std::size(ordinals)),
              std::vector<int>{});
}

// The manager's Delete and the sound's Release do nothing on null.
TEST(SoundOutputAbi, DeleteAndReleaseOnNullDoNothing) {
    using MemberFn = void(ABI_THISCALL*)(void*);
    HMODULE library = GetModuleHandleA("quarls.dll");
    for (int ordinal : {400, 399}) {
        auto call = reinterpret_cast<MemberFn>(
            reinterpret_cast<void*>(abi_check::ByOrdinal(library, ordinal)));
        ASSERT_NE(call, nullptr) << ordinal;
        call(nullptr);
    }
}

}  // namespace
