// The processor capability word copied into every surface's flags:
// bit 0 MMX, bit 1 SSE, bit 2 SSE2, plus 8 or 24 for bits 31 and 30 of the
// feature word.
#pragma once
#include <cstdint>

namespace quarls {

// Computed once, on first use; later calls return the same value.
uint32_t CpuCapabilityWord();

// The word for a given leaf-1 feature word (exposed for tests).
uint32_t CapabilityWordFromFeatures(bool hasLeaf1, uint32_t edxFeatures);

}  // namespace quarls
