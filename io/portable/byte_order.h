// In-place byte swapping of word arrays, for the streams' big-endian array
// reads. Single values: core/portable/byte_order.h.
#pragma once

#include <cstdint>

namespace quarls {

// Reverses the bytes of each of `count` 16-bit (32-bit) elements in place.
// The data need not be aligned.
void SwapEach16(void* data, uint32_t count);
void SwapEach32(void* data, uint32_t count);

}  // namespace quarls
