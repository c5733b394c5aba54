// Growth steps of the growable containers, checked against overflow so a
// huge count from a caller fails cleanly instead of wrapping. Their block
// sizes come from core/portable/sizes.h.
#pragma once

#include <cstdint>
#include <optional>

namespace quarls {

constexpr uint32_t kContainerStep = 16;  // pointer arrays and entry lists grow by 16

// count rounded up to a multiple of 16; nothing when that leaves 32 bits.
constexpr std::optional<uint32_t> RoundUpToStep(uint32_t count) {
    const uint64_t r = (uint64_t(count) + kContainerStep - 1) / kContainerStep * kContainerStep;
    if (r > UINT32_MAX) return std::nullopt;
    return uint32_t(r);
}

}  // namespace quarls
