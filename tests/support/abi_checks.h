// Checks of the binary interface, shared by the test programs of both
// architectures: ordinals that must resolve, exported virtual tables whose
// slots must hold the exported base bodies, and record layouts. Each check
// returns what is wrong, so a test of the checker can show it catching a
// deliberately wrong table.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace abi_check {

inline FARPROC ByOrdinal(HMODULE module, int ordinal) {
    return GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
}

// Ordinals that do not resolve.
inline std::vector<int> UnresolvedOrdinals(HMODULE module, const int* ordinals, size_t count) {
    std::vector<int> missing;
    for (size_t i = 0; i < count; ++i)
        if (!ByOrdinal(module, ordinals[i])) missing.push_back(ordinals[i]);
    return missing;
}

// Slots of the virtual table exported at `tableOrdinal` that do not hold the
// body exported at the ordinal given for them (0: slot not checked).
inline std::vector<std::string> VtableMismatches(HMODULE module, int tableOrdinal,
                                                 const int* slotOrdinals, size_t slots) {
    std::vector<std::string> wrong;
    auto table = reinterpret_cast<void* const*>(ByOrdinal(module, tableOrdinal));
    if (!table) return {"virtual table ordinal " + std::to_string(tableOrdinal) + " missing"};
    for (size_t slot = 0; slot < slots; ++slot) {
        if (slotOrdinals[slot] == 0) continue;
        void* body = reinterpret_cast<void*>(ByOrdinal(module, slotOrdinals[slot]));
        if (table[slot] != body)
            wrong.push_back("slot " + std::to_string(slot) + " is not ordinal " +
                            std::to_string(slotOrdinals[slot]));
    }
    return wrong;
}

// One measured size or offset with its expected value on each architecture.
struct LayoutField {
    const char* what;
    size_t actual;
    size_t expected32;
    size_t expected64;
};

inline std::vector<std::string> LayoutMismatches(const LayoutField* fields, size_t count) {
    std::vector<std::string> wrong;
    for (size_t i = 0; i < count; ++i) {
        size_t want = sizeof(void*) == 4 ? fields[i].expected32 : fields[i].expected64;
        if (fields[i].actual != want)
            wrong.push_back(std::string(fields[i].what) + " is " +
                            std::to_string(fields[i].actual) + ", expected " +
                            std::to_string(want));
    }
    return wrong;
}

}  // namespace abi_check

// Member-function pointer casts for calling exported bodies directly.
#if defined(__i386__)
#define ABI_THISCALL __attribute__((thiscall))
#else
#define ABI_THISCALL
#endif
