/*
 * Builds the capability word from CPUID leaf 1 once and caches it for the process.
 */
#include "surface/portable/cpu_caps.h"

#include <cpuid.h>

namespace quarls {

uint32_t CapabilityWordFromFeatures(bool hasLeaf1, uint32_t edx) {
    if (!hasLeaf1) return 0;
    uint32_t word = 0;
    // SSE counts only with MMX, and SSE2 only with both. An EDX with bits 23 and 26 gives 1, and
    // with bits 23, 25 and 26 gives 7.
    const bool mmx = edx & (1u << 23), sse = edx & (1u << 25), sse2 = edx & (1u << 26);
    if (mmx) {
        word |= 1;
        if (sse) {
            word |= 2;
            if (sse2) word |= 4;
        }
    }
    // Bit 30 matters only together with bit 31: bit 31 alone adds 8, and both together add 24.
    if (edx & (1u << 31)) word |= (edx & (1u << 30)) ? 24 : 8;
    return word;
}

namespace {
uint32_t ComputeCapabilityWord() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // A highest basic leaf below 1 means there is no feature word, so the word is 0.
    if (__get_cpuid_max(0, nullptr) < 1) return CapabilityWordFromFeatures(false, 0);
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    return CapabilityWordFromFeatures(true, edx);
}
}  // namespace

uint32_t CpuCapabilityWord() {
    // A function-local static is initialised once, thread-safely.
    static const uint32_t word = ComputeCapabilityWord();
    return word;
}

}  // namespace quarls
