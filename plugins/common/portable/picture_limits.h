// The largest pictures the project's plug-ins accept: checked against a
// file's header before anything is allocated for its pixels.
#pragma once

#include <cstdint>

namespace plugin_limits {

constexpr int32_t kMaxDimension = 32767;
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

inline bool PictureFits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           uint64_t(width) * uint64_t(height) <= kMaxPixels;
}

}  // namespace plugin_limits
