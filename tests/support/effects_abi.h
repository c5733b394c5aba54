// The binary interface of CEffectEx as callers and drivers see it: the
// ordinal of each virtual slot's body, the other exported members, and the
// record layout (pointer fields widen on x86-64).
#pragma once

#include <cstddef>
#include <iterator>

#include "effects/effect.h"
#include "tests/support/abi_checks.h"

namespace effects_abi {

constexpr int kEffectTable = 841;

// Slot 0 (the scalar-deleting destructor) has no exported body.
constexpr int kEffectSlots[] = {
    0,   913, 859, 878, 929, 994, 896, 894, 974, 882,  // 0
    985, 895, 893, 986, 975, 948, 954, 953, 1007, 1006,  // 10
    976, 991, 1101,                                      // 20
};
static_assert(std::size(kEffectSlots) == 23, "slot 0 and the 22 operations");

constexpr int kDefaultConstructor = 834;
constexpr int kCopyConstructor = 833;
constexpr int kAssignment = 839;
constexpr int kDestructor = 837;
constexpr int kNewEffect = 927;
constexpr int kDeleteEffect = 866;

#define EFFECTS_ABI_FIELD(field, off32, off64) \
    abi_check::LayoutField { "CEffectEx::" #field, offsetof(CEffectEx, field), off32, off64 }

inline const abi_check::LayoutField kLayout[] = {
    {"sizeof(CEffectEx)", sizeof(CEffectEx), 64, 88},
    {"sizeof(EffectParameter)", sizeof(quarls::EffectParameter), 8, 16},
    {"EffectParameter::value", offsetof(quarls::EffectParameter, value), 4, 8},
    EFFECTS_ABI_FIELD(colorWord, 4, 8),
    EFFECTS_ABI_FIELD(flags, 8, 12),
    EFFECTS_ABI_FIELD(source, 12, 16),
    EFFECTS_ABI_FIELD(driverHandle, 16, 24),
    EFFECTS_ABI_FIELD(slot, 20, 28),
    EFFECTS_ABI_FIELD(paramCount, 22, 30),
    EFFECTS_ABI_FIELD(paramNames, 24, 32),
    EFFECTS_ABI_FIELD(paramTable, 28, 40),
    EFFECTS_ABI_FIELD(surface, 32, 48),
    EFFECTS_ABI_FIELD(value, 36, 56),
    EFFECTS_ABI_FIELD(extraValue, 40, 60),
    EFFECTS_ABI_FIELD(sourceLength, 44, 64),
    EFFECTS_ABI_FIELD(reserved, 48, 68),
    EFFECTS_ABI_FIELD(recordCount, 56, 76),
    EFFECTS_ABI_FIELD(records, 60, 80),
};
#undef EFFECTS_ABI_FIELD

}  // namespace effects_abi
