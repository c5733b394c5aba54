// Size arithmetic of the growable containers, checked against overflow so a
// huge count from a caller fails cleanly instead of wrapping.
#pragma once

#include <cstdint>

namespace quarls {

constexpr uint32_t kContainerStep = 16;  // pointer arrays and entry lists grow by 16

// count rounded up to a multiple of 16; false when that leaves 32 bits.
inline bool RoundUpToStep(uint32_t count, uint32_t* rounded) {
    uint64_t r = (uint64_t(count) + kContainerStep - 1) / kContainerStep * kContainerStep;
    if (r > UINT32_MAX) return false;
    *rounded = uint32_t(r);
    return true;
}

// Bytes for `count` elements of `size` bytes plus a header of `header`
// bytes; false when that does not fit the 32-bit (and signed) size range of
// the memory-block functions.
inline bool BlockBytes(uint32_t count, uint32_t size, uint32_t header, uint32_t* bytes) {
    uint64_t total = uint64_t(count) * size + header;
    if (total > 0x7FFFFFFFu) return false;
    *bytes = uint32_t(total);
    return true;
}

}  // namespace quarls
