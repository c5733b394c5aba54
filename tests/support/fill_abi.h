// The binary interface of the fill objects: each exported virtual table with
// the ordinal of the body in each slot, and the layouts (the mosaic's image
// pointer widens on x86-64).
#pragma once

#include <cstddef>
#include <iterator>

#include "render/fill_objects.h"
#include "tests/support/abi_checks.h"

namespace fill_abi {

struct Table {
    const char* name;
    int tableOrdinal;
    int slots[6];  // 0: not checked (slot 0, and the abstract slots of the base)
};

inline const Table kTables[] = {
    {"CFillData", 315, {0, 287, 288, 0, 289, 0}},
    {"CFillDir", 316, {0, 290, 291, 292, 293, 294}},
    {"CFillFlat", 317, {0, 287, 288, 295, 289, 296}},
    {"CFillMosaic", 318, {0, 297, 288, 298, 289, 299}},
};

#define FILL_ABI_FIELD(Type, field, off32, off64) \
    abi_check::LayoutField { #Type "::" #field, offsetof(Type, field), off32, off64 }

inline const abi_check::LayoutField kLayout[] = {
    {"sizeof(CFillData)", sizeof(CFillData), 4, 8},
    {"sizeof(CFillFlat)", sizeof(CFillFlat), 8, 16},
    FILL_ABI_FIELD(CFillFlat, color, 4, 8),
    {"sizeof(CFillDir)", sizeof(CFillDir), 24, 32},
    FILL_ABI_FIELD(CFillDir, originX, 4, 8),
    FILL_ABI_FIELD(CFillDir, originY, 8, 12),
    FILL_ABI_FIELD(CFillDir, color1, 12, 16),
    FILL_ABI_FIELD(CFillDir, color2, 16, 20),
    FILL_ABI_FIELD(CFillDir, vertical, 20, 24),
    {"sizeof(CFillMosaic)", sizeof(CFillMosaic), 16, 24},
    FILL_ABI_FIELD(CFillMosaic, image, 4, 8),
    FILL_ABI_FIELD(CFillMosaic, originX, 8, 16),
    FILL_ABI_FIELD(CFillMosaic, originY, 12, 20),
};
#undef FILL_ABI_FIELD

}  // namespace fill_abi
