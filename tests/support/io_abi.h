// The streams' binary interface as callers see it: each exported virtual
// table with the ordinal of the body in every slot (0: no exported body —
// slot 0, and pure slots of the abstract classes), and the 32-bit layouts.
#pragma once

#include "io/input_file.h"
#include "io/output_file.h"
#include "tests/support/abi_checks.h"

namespace io_abi {

#define IO_ABI_INPUT_BASE 669, 665, 675, 671, 667, 673, 670, 666, 668, 676, 672, 674  // 5..16

constexpr int kInputFileSlots[] = {0, 398, 0, 0, 0, IO_ABI_INPUT_BASE, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kInputBufFileSlots[] = {0,   398, 658, 657, 662, IO_ABI_INPUT_BASE, 558, 524,
                                      713, 337, 403, 472, 458, 496,               1039};
constexpr int kInputMemFileSlots[] = {0,   398, 660, 659, 663, IO_ABI_INPUT_BASE, 559, 525,
                                      714, 338, 404, 473, 459, 497,               1040};
constexpr int kOutputFileSlots[] = {0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kOutputBufFileSlots[] = {0, 773, 453, 526, 560, 715, 498, 1041};
constexpr int kOutputMemFileSlots[] = {0, 774, 454, 527, 561, 716, 499, 1042};
#undef IO_ABI_INPUT_BASE

struct Table {
    const char* name;
    int tableOrdinal;
    const int* slots;
    size_t count;
};

#define IO_ABI_TABLE(name, ordinal, slots) Table{name, ordinal, slots, sizeof(slots) / sizeof(int)}
inline const Table kTables[] = {
    IO_ABI_TABLE("CInputFile", 320, kInputFileSlots),
    IO_ABI_TABLE("CInputBufFile", 319, kInputBufFileSlots),
    IO_ABI_TABLE("CInputMemFile", 321, kInputMemFileSlots),
    IO_ABI_TABLE("COutputFile", 323, kOutputFileSlots),
    IO_ABI_TABLE("COutputBufFile", 322, kOutputBufFileSlots),
    IO_ABI_TABLE("COutputMemFile", 324, kOutputMemFileSlots),
};
#undef IO_ABI_TABLE

inline const abi_check::LayoutField kLayout[] = {
    {"sizeof(CInputBufFile)", sizeof(CInputBufFile), 40, 72},
    {"sizeof(CInputMemFile)", sizeof(CInputMemFile), 24, 40},
    {"sizeof(COutputBufFile)", sizeof(COutputBufFile), 36, 64},
    {"sizeof(COutputMemFile)", sizeof(COutputMemFile), 28, 40},
};

}  // namespace io_abi
