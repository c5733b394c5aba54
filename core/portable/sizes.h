// Overflow-checked sizes of blocks whose dimensions come from outside
// (headers, files, callers). Every block, image and row the library
// allocates or trusts is at most kSizeLimit bytes, so a size is a valid
// int32_t as well as a uint32_t and a signed row step never wraps. The
// inputs are 64-bit and may hold anything: a negative input, a product that
// would overflow or a result past the limit gives no size.
#pragma once

#include <cstdint>
#include <optional>

namespace quarls {

constexpr uint32_t kSizeLimit = 0x7FFFFFFF;  // 2^31 - 1 bytes

// count x unit + extra bytes.
constexpr std::optional<uint32_t> BlockBytes(int64_t count, int64_t unit, int64_t extra = 0) {
    constexpr int64_t limit = kSizeLimit;
    if (count < 0 || unit < 0 || extra < 0 || extra > limit) return std::nullopt;
    if (unit != 0 && count > (limit - extra) / unit) return std::nullopt;
    return uint32_t(count * unit + extra);
}

// Bytes of a row of `width` pixels of `bitsPerPixel` bits, padded to a
// multiple of `alignment` bytes (4: bitmap and surface rows).
constexpr std::optional<uint32_t> RowBytes(int64_t width, int64_t bitsPerPixel,
                                           int32_t alignment = 4) {
    if (width < 0 || bitsPerPixel < 0 || alignment <= 0) return std::nullopt;
    const int64_t unitBits = 8 * int64_t(alignment);
    if (bitsPerPixel != 0 && width > (INT64_MAX - unitBits) / bitsPerPixel) return std::nullopt;
    return BlockBytes((width * bitsPerPixel + unitBits - 1) / unitBits, alignment);
}

}  // namespace quarls
