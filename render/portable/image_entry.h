// Bank image entries: the 56-byte header callers see, the image row sizes,
// and what a surface over an entry needs to know before it trusts the data.
// Entries come from callers and files, so nothing here reads outside the
// bytes an entry claims and holds.
//
// The data behind the header takes one of three forms:
//   plain       rows of the image row size, top-down; with IMAGE_ALPHA the
//               alpha plane forms the last bytes of the data
//   run-length  a run-length block read in place; with IMAGE_ALPHA the alpha
//               plane again forms the last bytes
//   LZ4         a 32-bit unpacked size U, then one LZ4 block that unpacks to
//               the plain form; with IMAGE_RGBA or IMAGE_ALPHA_IN_PIXELS on a
//               32-bit entry, U covers the pixels only and their fourth bytes
//               become the alpha plane (SplitFourthByteAlpha)
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/portable/sizes.h"

namespace quarls {

struct ImageEntryHeader {
    int32_t headerSize;      // 56
    int32_t dataSize;        // bytes after the header
    int32_t referenceCount;  // bank references
    uint32_t checksum;       // bank checksum, 0 for entries made without data
    int32_t width;
    int32_t height;
    int32_t depthCode;  // low 4 bits: the display depth code the entry was made at
    uint32_t flags;     // IMAGE_*
    int32_t hotSpotX;
    int32_t hotSpotY;
    int32_t actionPointX;
    int32_t actionPointY;
    uint32_t transparentColor;  // RGB value, red in the low byte
    uint32_t reserved;
};
static_assert(sizeof(ImageEntryHeader) == 56, "the data starts at byte 56");
static_assert(offsetof(ImageEntryHeader, dataSize) == 4);
static_assert(offsetof(ImageEntryHeader, width) == 16);
static_assert(offsetof(ImageEntryHeader, depthCode) == 24);
static_assert(offsetof(ImageEntryHeader, flags) == 28);
static_assert(offsetof(ImageEntryHeader, hotSpotX) == 32);
static_assert(offsetof(ImageEntryHeader, actionPointY) == 44);
static_assert(offsetof(ImageEntryHeader, transparentColor) == 48);

constexpr int32_t kImageEntryHeaderSize = sizeof(ImageEntryHeader);

enum : uint32_t {
    IMAGE_LZ4 = 0x08,              // U, then one LZ4 block
    IMAGE_ALPHA = 0x10,            // an alpha plane follows the pixels
    IMAGE_RGBA = 0x20,             // LZ4, 32 bits: pixels stored red, green, blue, alpha
    IMAGE_RUNLENGTH = 0x40,        // the run-length form (not with IMAGE_LZ4)
    IMAGE_ALPHA_IN_PIXELS = 0x80,  // LZ4, 32 bits: pixels stored blue, green, red, alpha
};

// Bits per pixel of the depths a surface can show, by depth code (low 4
// bits): 3 -> 8, 6 -> 15, 7 -> 16, 4 -> 24, 8 -> 32; 0 for any other code.
constexpr int32_t ImageBitsOfDepthCode(int32_t depthCode) {
    switch (depthCode & 15) {
        case 3: return 8;
        case 6: return 15;
        case 7: return 16;
        case 4: return 24;
        case 8: return 32;
        default: return 0;
    }
}

// Image row size: 8 bits, the width rounded up to even; 15 and 16 bits,
// 2 x width; 24 bits, 3 x (width rounded up to even); 32 bits, 4 x width.
// No size for other bit counts, negative widths or rows past kSizeLimit.
constexpr std::optional<uint32_t> ImageRowBytes(int64_t width, int32_t bits) {
    if (width < 0 || width > kSizeLimit) return std::nullopt;
    const int64_t even = (width + 1) & ~int64_t(1);
    switch (bits) {
        case 8: return BlockBytes(even, 1);
        case 15:
        case 16: return BlockBytes(width, 2);
        case 24: return BlockBytes(even, 3);
        case 32: return BlockBytes(width, 4);
        default: return std::nullopt;
    }
}

// Row size x height; bits x height for bit counts without an image row size.
constexpr std::optional<uint32_t> ImageDataSize(int64_t width, int64_t height, int32_t bits) {
    if (bits < 0) return std::nullopt;
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return BlockBytes(height, bits);
    const std::optional<uint32_t> row = ImageRowBytes(width, bits);
    if (!row) return std::nullopt;
    return BlockBytes(height, *row);
}

// Alpha plane rows: one byte per pixel, the width rounded up to 4.
constexpr std::optional<uint32_t> AlphaPlaneRowBytes(int64_t width) { return RowBytes(width, 8); }

constexpr std::optional<uint32_t> AlphaPlaneSize(int64_t width, int64_t height) {
    const std::optional<uint32_t> row = AlphaPlaneRowBytes(width);
    if (!row) return std::nullopt;
    return BlockBytes(height, *row);
}

// Turns 32-bit pixels whose fourth byte carries alpha into the plain form.
// The pixels are width x height words without padding at `pixels`, inside a
// block of blockBytes bytes.
//   alphaPlane: the fourth bytes move into an alpha plane written right
//     behind the pixels (rows of width bytes, each row's padding up to a
//     multiple of 4 left as it was) and become 0; with redFirst, the first
//     and third bytes of each pixel are exchanged.
//   no alphaPlane: a pixel whose fourth byte is 0 becomes the key (the
//     transparent colour with red and blue exchanged); any other keeps its
//     colour (red and blue exchanged with redFirst) with a fourth byte of 0.
// False, nothing written, when the size is not positive or the pixels (and
// plane) do not fit the block.
bool SplitFourthByteAlpha(uint8_t* pixels, size_t blockBytes, int32_t width, int32_t height,
                          bool alphaPlane, bool redFirst, uint32_t transparentRgb);

enum class ImageDataForm : uint8_t { kPlain, kRunLength, kLz4 };

// What a surface over an entry needs, from DescribeImageEntry.
struct ImageEntryLayout {
    const uint8_t* data;  // the entry's data, right behind the header
    ImageDataForm form;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;  // of the entry's own depth code
    uint32_t rowBytes;     // image row size
    uint32_t pixelBytes;   // rowBytes x height
    bool hasAlpha;
    uint32_t alphaPitch;      // width rounded up to 4; 0 without a plane
    uint32_t alphaBytes;      // alphaPitch x height
    uint32_t alphaOffset;     // plane start: in the data, or for LZ4 in the unpacked block
    uint32_t runLengthBytes;  // run-length: the most the block may take
    uint32_t unpackedSize;    // LZ4: U
    uint32_t packedBytes;     // LZ4: bytes of the LZ4 block behind U
    uint32_t unpackCapacity;  // LZ4: block to allocate (U, plus the plane when split)
    bool splitFourthByte;     // LZ4, 32 bits, IMAGE_RGBA or IMAGE_ALPHA_IN_PIXELS
    bool redFirst;            // IMAGE_RGBA with splitFourthByte
    uint32_t transparentRgb;
};

// Describes the entry at `entry`, whose header is followed by `dataBytes`
// readable bytes. Reads the entry at its own depth code and refuses it when
// the header's data size is negative or past dataBytes, the size is not
// positive, the depth code names no surface depth, a size overflows, or the
// data cannot hold what the header claims: plain rows and alpha plane; the
// alpha plane of the run-length form; for LZ4 the size word, and a U that
// covers the rows (and the plane unless it is split out of the pixels). The
// fourth-byte flags count only on 32-bit LZ4 entries; IMAGE_RUNLENGTH only
// without IMAGE_LZ4. The run-length block itself is checked by its own
// validator, within runLengthBytes.
bool DescribeImageEntry(const ImageEntryHeader* entry, size_t dataBytes, ImageEntryLayout* out);

// Unpacks the LZ4 body of a described entry into `block` of `capacity`
// bytes (at least unpackCapacity): the body must unpack to exactly U bytes.
// Then splits the fourth bytes when the layout says so. False on any failure;
// the block's contents are then undefined.
bool UnpackImageBody(const ImageEntryLayout& layout, uint8_t* block, size_t capacity);

}  // namespace quarls
