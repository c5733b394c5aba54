// Translation between handle and implementation coordinates. Wrapping
// arithmetic: out-of-range caller values cannot overflow into undefined
// behaviour; the implementation clips whatever arrives.
#pragma once

#include <cstdint>

namespace quarls {

inline int32_t Shifted(int32_t value, int32_t by) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(by));
}

inline int32_t Unshifted(int32_t value, int32_t origin) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(origin));
}

}  // namespace quarls
