// Seek origins of every stream and the clamping they share.
#pragma once

#include <cstdint>

enum : int32_t {
    FILE_SEEK_FROM_START = 0,
    FILE_SEEK_FROM_CURRENT = 1,
    FILE_SEEK_FROM_END = 2,
};

namespace quarls {

// Clamps a 64-bit target (computed without overflow from 32-bit parts) to
// [lo, hi].
inline uint32_t ClampSeek(int64_t target, uint32_t lo, uint32_t hi) {
    if (target < int64_t(lo)) return lo;
    if (target > int64_t(hi)) return hi;
    return static_cast<uint32_t>(target);
}

}  // namespace quarls
