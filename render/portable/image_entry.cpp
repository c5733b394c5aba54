/*
 * Validates a bank image entry's header against the bytes behind it and records where its pixel
 * rows and alpha plane lie, then unpacks LZ4 bodies into a caller's block. DescribeImageEntry must
 * run first: the layout it fills is what UnpackImageBody checks the block against and reads the
 * packed body through. For 32-bit LZ4 entries whose fourth byte carries alpha, the unpacked pixels
 * are then turned into the plain form by SplitFourthByteAlpha, either into a separate plane or
 * into a colour key.
 */
#include "render/portable/image_entry.h"

#include <cstring>

#include "core/portable/byte_order.h"
#include "core/portable/file_errors.h"
#include "io/portable/lz4_blocks.h"

namespace quarls {
namespace {

// Swaps the first and third bytes and keeps the other two, e.g. 0xAABBCCDD becomes 0xAADDCCBB.
uint32_t ExchangeRedBlue(uint32_t v) {
    return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}

// Pixel rows have no padding (4 x width bytes), so pixels advance per pixel while the plane
// advances by its own padded pitch.
template <bool kRedFirst>
void MoveFourthBytesToPlane(uint8_t* pixels, int32_t width, int32_t height, uint8_t* plane,
                            size_t planePitch) {
    for (int32_t y = 0; y < height; ++y, plane += planePitch) {
        for (int32_t x = 0; x < width; ++x, pixels += 4) {
            const uint32_t v = LoadLE32(pixels);
            plane[x] = uint8_t(v >> 24);
            StoreLE32(pixels, (kRedFirst ? ExchangeRedBlue(v) : v) & 0xFFFFFFu);
        }
    }
}

// The ternary binds looser than the mask, so the key is stored as given and only kept colours get
// their fourth byte cleared.
template <bool kRedFirst>
void KeyByFourthByte(uint8_t* pixels, size_t count, uint32_t key) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const uint32_t v = LoadLE32(pixels);
        StoreLE32(pixels, (v >> 24) == 0 ? key : (kRedFirst ? ExchangeRedBlue(v) : v) & 0xFFFFFFu);
    }
}

}  // namespace

// The plane is written right behind the pixel rows, so the block must hold both sizes before
// anything is touched.
bool SplitFourthByteAlpha(uint8_t* pixels, size_t blockBytes, int32_t width, int32_t height,
                          bool alphaPlane, bool redFirst, uint32_t transparentRgb) {
    if (width <= 0 || height <= 0) return false;
    const std::optional<uint32_t> pixelBytes = ImageDataSize(width, height, 32);
    const std::optional<uint32_t> planeBytes = AlphaPlaneSize(width, height);
    if (!pixelBytes || !planeBytes) return false;
    const size_t needed = size_t(*pixelBytes) + (alphaPlane ? *planeBytes : 0);
    if (needed > blockBytes) return false;
    if (alphaPlane) {
        uint8_t* plane = pixels + *pixelBytes;
        // Cannot be empty here: AlphaPlaneSize for the same width already succeeded.
        const size_t planePitch = *AlphaPlaneRowBytes(width);
        if (redFirst) {
            MoveFourthBytesToPlane<true>(pixels, width, height, plane, planePitch);
        } else {
            MoveFourthBytesToPlane<false>(pixels, width, height, plane, planePitch);
        }
        return true;
    }
    // The header colour has red in the low byte; swapping puts it in the blue, green, red order
    // the stored pixels end up in.
    const uint32_t key = ExchangeRedBlue(transparentRgb) & 0xFFFFFFu;
    const size_t count = size_t(width) * size_t(height);
    if (redFirst) {
        KeyByFourthByte<true>(pixels, count, key);
    } else {
        KeyByFourthByte<false>(pixels, count, key);
    }
    return true;
}

bool DescribeImageEntry(const ImageEntryHeader* entry, size_t dataBytes, ImageEntryLayout* out) {
    if (!entry || !out) return false;
    const ImageEntryHeader& h = *entry;
    // A non-negative dataSize is checked first, so the cast to uint32_t at size stays exact.
    if (h.dataSize < 0 || size_t(h.dataSize) > dataBytes) return false;
    if (h.width <= 0 || h.height <= 0) return false;
    const int32_t bits = ImageBitsOfDepthCode(h.depthCode);
    if (bits == 0) return false;
    const std::optional<uint32_t> rowBytes = ImageRowBytes(h.width, bits);
    const std::optional<uint32_t> pixelBytes = ImageDataSize(h.width, h.height, bits);
    const std::optional<uint32_t> alphaPitch = AlphaPlaneRowBytes(h.width);
    const std::optional<uint32_t> planeBytes = AlphaPlaneSize(h.width, h.height);
    if (!rowBytes || !pixelBytes || !alphaPitch || !planeBytes) return false;

    ImageEntryLayout d{};
    d.data = reinterpret_cast<const uint8_t*>(entry) + kImageEntryHeaderSize;
    d.width = h.width;
    d.height = h.height;
    d.bitsPerPixel = bits;
    d.rowBytes = *rowBytes;
    d.pixelBytes = *pixelBytes;
    d.hasAlpha = (h.flags & IMAGE_ALPHA) != 0;
    d.alphaPitch = d.hasAlpha ? *alphaPitch : 0;
    d.alphaBytes = d.hasAlpha ? *planeBytes : 0;
    d.transparentRgb = h.transparentColor;
    const uint32_t size = uint32_t(h.dataSize);

    // LZ4 is tested before run-length, so an entry with both flags is read as LZ4.
    if (h.flags & IMAGE_LZ4) {
        d.form = ImageDataForm::kLz4;
        if (size < 4) return false;
        d.unpackedSize = LoadLE32(d.data);
        d.packedBytes = size - 4;
        // Without IMAGE_ALPHA the alpha bytes are 0 and no room is added, so the later split keys
        // the pixels by the transparent colour instead of building a plane.
        d.splitFourthByte = bits == 32 && (h.flags & (IMAGE_RGBA | IMAGE_ALPHA_IN_PIXELS)) != 0;
        d.redFirst = d.splitFourthByte && (h.flags & IMAGE_RGBA) != 0;
        // Rows, then the plane: unpacked with them, or split out of the pixels
        // into room behind U.
        const uint32_t packedPlane = d.splitFourthByte ? 0 : d.alphaBytes;
        const std::optional<uint32_t> covered = BlockBytes(1, d.pixelBytes, packedPlane);
        const std::optional<uint32_t> capacity =
            BlockBytes(1, d.unpackedSize, d.alphaBytes - packedPlane);
        // U must reach at least the pixel rows plus any plane packed in the body; a larger U is
        // accepted.
        if (!covered || !capacity || d.unpackedSize < *covered) return false;
        d.unpackCapacity = *capacity;
        // In the unpacked block the plane follows the rows whether it was packed there or split
        // out.
        d.alphaOffset = d.hasAlpha ? d.pixelBytes : 0;
    } else if (h.flags & IMAGE_RUNLENGTH) {
        d.form = ImageDataForm::kRunLength;
        if (d.alphaBytes > size) return false;
        d.runLengthBytes = size - d.alphaBytes;
        // The run-length block gets everything before the plane.
        d.alphaOffset = d.hasAlpha ? d.runLengthBytes : 0;
    } else {
        d.form = ImageDataForm::kPlain;
        // Widened to 64 bits so the sum cannot wrap; bytes between the rows and the plane are
        // allowed, e.g. size 100, rows 60 and plane 20 put the plane at 80.
        if (uint64_t(d.pixelBytes) + d.alphaBytes > size) return false;
        d.alphaOffset = d.hasAlpha ? size - d.alphaBytes : 0;
    }
    *out = d;
    return true;
}

bool UnpackImageBody(const ImageEntryLayout& layout, uint8_t* block, size_t capacity) {
    if (layout.form != ImageDataForm::kLz4 || !block || capacity < layout.unpackCapacity)
        return false;
    // Decoding to exactly U bytes: a body that comes out shorter or longer is
    // damaged, and nothing lands in the room kept for a split plane.
    if (Lz4DecodeBlock(block, layout.data + 4, int32_t(layout.unpackedSize),
                       int32_t(layout.packedBytes)) != FILE_OK)
        return false;
    // Entries that are not split are already in the plain form once decoded.
    if (!layout.splitFourthByte) return true;
    // The whole capacity is passed, which is at least unpackCapacity and so holds the rows plus a
    // split plane.
    return SplitFourthByteAlpha(block, capacity, layout.width, layout.height, layout.hasAlpha,
                                layout.redFirst, layout.transparentRgb);
}

}  // namespace quarls
