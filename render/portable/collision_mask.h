// One-bit collision masks: the stored record and its bit addressing, and the
// building of a mask from a locked pixel block (the generic body of the
// surfaces' CreateMask).
//
// Bit addressing, shared by image masks and the background mask: rows top
// to bottom, each a whole number of 16-pixel words; pixel x of a row is bit
// x & 7 of byte x / 8, least significant bit first (read as little-endian
// 16-bit words: bit x & 15 of word x / 16). A set bit is solid.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/portable/pixel_block.h"

// The record handed to callers: eleven signed 32-bit fields, the same on
// every architecture, followed by the rows at bitsOffset. Bits beyond the
// width in the last word of a row are zero.
struct CollisionMask {
    int32_t bitsOffset;  // always 44, from the start of the record
    int32_t width;
    int32_t height;
    int32_t rowBytes;  // ((width + 15) / 16) x 2
    int32_t hotSpotX;
    int32_t hotSpotY;
    int32_t reserved[5];
};
static_assert(sizeof(CollisionMask) == 44, "eleven 32-bit fields");
static_assert(offsetof(CollisionMask, rowBytes) == 12 && offsetof(CollisionMask, hotSpotY) == 20,
              "layout");

namespace quarls {

constexpr int32_t kMaskBitsOffset = 44;
// CreateMask's flags: the platform variant keeps only the first six solid
// pixels of each column, counted from the top.
constexpr uint32_t kMaskPlatformVariant = 0x1;
constexpr int32_t kPlatformDepth = 6;

// Bytes per row for a width: whole 16-pixel words; 0 for no width.
inline int32_t MaskRowBytes(int32_t width) {
    return width > 0 ? int32_t(((int64_t(width) + 15) / 16) * 2) : 0;
}

// The record with its rows: height x row bytes + 44; 0 when a size is
// negative or the total does not fit 31 bits.
inline uint32_t MaskRecordBytes(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return 0;
    const int64_t total = int64_t(MaskRowBytes(width)) * height + kMaskBitsOffset;
    return total <= INT32_MAX ? uint32_t(total) : 0;
}

inline uint8_t* MaskBits(CollisionMask* mask) {
    return reinterpret_cast<uint8_t*>(mask) + kMaskBitsOffset;
}
inline const uint8_t* MaskBits(const CollisionMask* mask) {
    return reinterpret_cast<const uint8_t*>(mask) + kMaskBitsOffset;
}

inline bool MaskBit(const uint8_t* row, int32_t x) { return (row[x >> 3] >> (x & 7)) & 1; }
inline void SetMaskBit(uint8_t* row, int32_t x) { row[x >> 3] |= uint8_t(1u << (x & 7)); }
inline void ClearMaskBit(uint8_t* row, int32_t x) { row[x >> 3] &= uint8_t(~(1u << (x & 7))); }

// Fills `mask` (header and rows, room for MaskRecordBytes) from the
// pixels of a locked block. Solid pixels: for a run-length block
// (`runLength`, already checked against its image) the stored runs; with an
// alpha plane, alpha not 0; otherwise a stored value other than the
// transparent one (whole values: the fourth byte counts at 32 bits). Flag
// kMaskPlatformVariant keeps the first six solid pixels of each column.
// Returns the record's size; 0, with nothing written, when the block has no
// pixels, an unknown depth or a size that does not fit, or the column
// counters cannot be allocated.
uint32_t BuildCollisionMask(const PixelBlock& pixels, bool runLength, uint32_t flags,
                            CollisionMask* mask);

}  // namespace quarls
