#include "surface/portable/cpu_caps.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t MMX = 1u << 23, SSE = 1u << 25, SSE2 = 1u << 26, B30 = 1u << 30, B31 = 1u << 31;

TEST(CpuCaps, WordFollowsTheFeatureChain) {
    struct Case { bool leaf1; uint32_t edx, word; };
    const Case cases[] = {
        {false, MMX | SSE | SSE2, 0},
        {true, 0, 0},
        {true, MMX, 1},
        {true, MMX | SSE, 3},
        {true, MMX | SSE | SSE2, 7},
        {true, SSE | SSE2, 0},          // SSE only counts with MMX
        {true, MMX | SSE2, 1},          // SSE2 only counts with SSE
        {true, MMX | B31, 9},
        {true, MMX | SSE | SSE2 | B31 | B30, 7 | 24},
        {true, B30, 0},                 // bit 30 alone adds nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(quarls::CapabilityWordFromFeatures(c.leaf1, c.edx), c.word) << std::hex << c.edx;
}

TEST(CpuCaps, ComputedOnceAndStable) {
    uint32_t first = quarls::CpuCapabilityWord();
    EXPECT_EQ(first & 7u, 7u);  // every x86-64 processor has MMX, SSE and SSE2
    EXPECT_EQ(quarls::CpuCapabilityWord(), first);
}

}  // namespace
