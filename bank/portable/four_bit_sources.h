// The two 4-bit source forms that images may be added from, turned into
// 8-bit palette indices on the way in:
// - packed: two pixels per byte, the left one in the high nibble, rows of
//   (width + 3) / 4 x 2 bytes; with marks, a second block of the same layout
//   follows whose nibbles mark a pixel transparent when their bit 3 is set.
// - planar: each row holds four bit planes, plane 0 first, each of the
//   width rounded up to 16 bits; plane k gives bit k of the pixel value and
//   the leftmost pixel is the most significant bit of a plane's first byte.
//   With marks, one-bit rows of the same length follow all the pixel rows,
//   a set bit marking the pixel transparent.
// A value v becomes index v below 8 and v + 240 from 8 on (the first and
// last eight entries of a 256-colour palette). With marks, a marked pixel
// becomes index 0 and an unmarked pixel of value 0 takes another index (the
// palette's colour count), so that only marked pixels are transparent.
// Destination rows are 8-bit image rows: the width rounded up to even, the
// padding byte written as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarls {

// Bytes of a source of w x h pixels, with the marks when asked; none for a
// negative size or one past 31 bits.
std::optional<uint64_t> Packed4SourceBytes(int32_t w, int32_t h, bool marks);
std::optional<uint64_t> Planar4SourceBytes(int32_t w, int32_t h, bool marks);

// Bytes of the 8-bit rows the converters write; none as above.
std::optional<uint64_t> Indexed8DestBytes(int32_t w, int32_t h);

// Convert w x h pixels from `source` into `dest`. False, with nothing
// written, for a negative size or when either block is shorter than the
// image needs (so callers pass the sizes they allocated or received).
bool ConvertPacked4To8(uint8_t* dest, size_t destBytes, const uint8_t* source, size_t sourceBytes,
                       int32_t w, int32_t h, bool marks, uint8_t colourCountLowByte);
bool ConvertPlanar4To8(uint8_t* dest, size_t destBytes, const uint8_t* source, size_t sourceBytes,
                       int32_t w, int32_t h, bool marks, uint8_t colourCountLowByte);

}  // namespace quarls
