/*
 * Sizes, reads and writes packed bitmaps (the Windows info-header layout), plus the 8-bit
 * expansion of 1- and 4-bit images and helpers for alpha bytes and icon masks. ParseBitmapInfo
 * checks a header against the bytes available and fills a BitmapLayout. ExpandedDibBytes and
 * ExpandLowDepthDib then work from that layout, so the header must be parsed first. The writers
 * build an info header and the file header placed in front of it. Every multi-byte field goes
 * through the little-endian load and store helpers, so the results do not depend on the host's
 * byte order.
 */
#include "render/portable/bitmap_format.h"

#include <cstring>

#include "core/portable/byte_order.h"

namespace quarls {

namespace {

// Header and full colour table of the 8-bit bitmap that 1- and 4-bit images expand to.
constexpr uint32_t kExpandedHeaderBytes = kBitmapInfoHeaderSize + 4 * 256;

// A row of a packed bitmap, 15 bits stored as 16; none for a negative width
// or depth, or a row past 31 bits.
std::optional<uint32_t> DibRow(int32_t width, int32_t bitsPerPixel) {
    return RowBytes(width, bitsPerPixel == 15 ? 16 : bitsPerPixel);
}

}  // namespace

// ---- sizes ----

int32_t DibHeaderBytes(int32_t bitsPerPixel) {
    // A colour table of 1 << bits four-byte entries follows the 40 bytes: 8 bits gives 1064 and 4
    // bits gives 104. At 16 bits, 12 bytes of masks give 52.
    if (bitsPerPixel >= 1 && bitsPerPixel <= 8) return 40 + (4 << bitsPerPixel);
    return bitsPerPixel == 16 ? 52 : 40;
}

int32_t DibRowBytes(int32_t width, int32_t bitsPerPixel) {
    // Returns 0 when the row cannot be sized.
    return int32_t(DibRow(width, bitsPerPixel).value_or(0));
}

int32_t DibBlockBytes(int32_t width, int32_t height, int32_t bitsPerPixel) {
    // Widened to 64 bits so that a height of INT32_MIN can be negated.
    const int64_t rows = height < 0 ? -int64_t(height) : height;
    // A negative width or depth has rows of no bytes, which leaves the header
    // alone; a row too long for 31 bits leaves the block without a size.
    const auto row =
        width < 0 || bitsPerPixel < 0 ? std::optional<uint32_t>(0) : DibRow(width, bitsPerPixel);
    if (!row) return 0;
    // With rows of 0 bytes, only the header is counted: DibBlockBytes(-5, 10, 8) gives 1064. A
    // block past 31 bits gives 0.
    return int32_t(BlockBytes(*row, rows, DibHeaderBytes(bitsPerPixel)).value_or(0));
}

// ---- reading ----

BitmapCheck ParseBitmapInfo(const uint8_t* data, size_t available, BitmapLayout* out) {
    if (!data || available < kBitmapInfoHeaderSize) return BitmapCheck::Invalid;
    BitmapLayout l{};
    l.width = int32_t(LoadLE32(data + 4));
    const int32_t height = int32_t(LoadLE32(data + 8));
    l.bitCount = LoadLE16(data + 14);
    l.compression = LoadLE32(data + 16);
    l.colorsUsed = LoadLE32(data + 32);

    const int32_t bits = l.bitCount;
    const bool bitFields = l.compression == kBitmapBitFields;
    // Compressions other than plain and bit-field masks, and depths below 8 other than 1 and 4
    // (such as 2 or 0), are reported as Unsupported rather than Invalid.
    if (l.compression != kBitmapRgb && !bitFields) return BitmapCheck::Unsupported;
    if (bits < 8 && bits != 1 && bits != 4) return BitmapCheck::Unsupported;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return BitmapCheck::Invalid;
    // INT32_MIN is rejected because its negation below would overflow.
    if (l.width <= 0 || height == 0 || height == INT32_MIN) return BitmapCheck::Invalid;
    if (l.colorsUsed > 256 || (bits <= 8 && l.colorsUsed > (1u << bits)))
        return BitmapCheck::Invalid;
    if (bitFields && bits != 16 && bits != 32) return BitmapCheck::Invalid;

    l.height = height < 0 ? -height : height;
    l.bottomUp = height > 0;
    // With colorsUsed 0, the table has the full 1 << bits entries; above 8 bits it has none.
    if (bits <= 8) l.tableEntries = l.colorsUsed ? l.colorsUsed : (1u << bits);
    // Bit-field images have 12 bytes of masks and no table; a 4-bit image with a full table starts
    // its bits 64 bytes after the header.
    l.bitsOffset = uint32_t(kBitmapInfoHeaderSize) + (bitFields ? 12 : 0) + 4 * l.tableEntries;
    // Only says whether the bytes up to the pixel data are present. The masks are read only then
    // and otherwise stay 0.
    l.tablePresent = available >= l.bitsOffset;
    if (bitFields && l.tablePresent)
        for (int i = 0; i < 3; ++i) l.masks[i] = LoadLE32(data + kBitmapInfoHeaderSize + 4 * i);

    const auto row = RowBytes(l.width, bits);
    const auto image = row ? BlockBytes(*row, l.height) : std::nullopt;
    // An image size past 31 bits makes the header Invalid, while totalBytes below merely falls to
    // 0.
    if (!image) return BitmapCheck::Invalid;
    l.rowBytes = *row;
    l.imageBytes = *image;
    l.totalBytes = BlockBytes(*row, l.height, l.bitsOffset).value_or(0);
    *out = l;
    return BitmapCheck::Ok;
}

BitmapStart ClassifyBitmapStart(const uint8_t* first14) {
    // The two signature bytes that start a bitmap file header.
    if (first14[0] == 0x42 && first14[1] == 0x4D) return BitmapStart::FileHeader;
    // Reads 4 bytes: an info header starts with its own size.
    if (LoadLE32(first14) == kBitmapInfoHeaderSize) return BitmapStart::InfoHeader;
    return BitmapStart::Unknown;
}

// ---- 1- and 4-bit images ----

uint32_t ExpandedDibBytes(const BitmapLayout& layout) {
    // Only 1- and 4-bit images have an expanded size; any other depth gives 0.
    if (layout.bitCount != 1 && layout.bitCount != 4) return 0;
    const auto row = RowBytes(layout.width, 8);
    return row ? BlockBytes(*row, layout.height, kExpandedHeaderBytes).value_or(0) : 0;
}

void ExpandLowDepthDib(const uint8_t* dib, const uint8_t* bits, const BitmapLayout& layout,
                       const PaletteColor* first10, uint8_t* out) {
    // The copied header keeps width, height sign and compression; the following fields change it
    // to an 8-bit image with a full table.
    std::memcpy(out, dib, kBitmapInfoHeaderSize);
    StoreLE16(out + 14, 8);
    StoreLE32(out + 20, 0);  // image size
    StoreLE32(out + 32, 0);  // colours used: the full table
    StoreLE32(out + 36, 0);  // colours important

    uint8_t* table = out + kBitmapInfoHeaderSize;
    std::memset(table, 0, 1024);
    // Entries 0 to 9 come from first10 and the image's own table starts at entry 10; the remaining
    // entries stay black.
    for (int i = 0; i < 10; ++i) {
        table[4 * i] = first10[i].blue;
        table[4 * i + 1] = first10[i].green;
        table[4 * i + 2] = first10[i].red;
    }
    std::memcpy(table + 40, dib + kBitmapInfoHeaderSize, 4 * size_t(layout.tableEntries));

    // Without separate bits, the pixels follow the header and table inside the same buffer.
    const uint8_t* src = bits ? bits : dib + layout.bitsOffset;
    uint8_t* dst = out + kExpandedHeaderBytes;
    const size_t dstRow = RowBytes(layout.width, 8).value_or(0);
    for (int32_t y = 0; y < layout.height; ++y, src += layout.rowBytes, dst += dstRow) {
        // Zeroing each row first leaves its padding bytes at 0.
        std::memset(dst, 0, dstRow);
        if (layout.bitCount == 4) {
            for (int32_t x = 0; x < layout.width; ++x) {
                // The high nibble holds the even pixel. Byte 0x3A gives 3 + 10 = 13, then 10 + 10
                // = 20; a nibble of 0 maps to entry 0, not to 10.
                const uint8_t v = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
                dst[x] = v ? uint8_t(v + 10) : 0;
            }
        } else {
            for (int32_t x = 0; x < layout.width; ++x)
                dst[x] = uint8_t(10 + ((src[x >> 3] >> (7 - (x & 7))) & 1));
        }
    }
}

// ---- writing ----

void WriteDibHeader(uint8_t* out, int32_t width, int32_t height, int32_t bitsPerPixel,
                    const PaletteColor* palette) {
    // A 15-bit depth is written as 16 bits with plain compression and no masks.
    const int32_t stored = bitsPerPixel == 15 ? 16 : bitsPerPixel;
    std::memset(out, 0, kBitmapInfoHeaderSize);
    StoreLE32(out, kBitmapInfoHeaderSize);
    StoreLE32(out + 4, uint32_t(width));
    StoreLE32(out + 8, uint32_t(height));
    StoreLE16(out + 12, 1);
    StoreLE16(out + 14, uint16_t(stored));
    // The image size uses the row size of the requested depth times the height as given.
    StoreLE32(out + 20, uint32_t(DibRowBytes(width, bitsPerPixel)) * uint32_t(height));
    if (bitsPerPixel == 16) {
        StoreLE32(out + 16, kBitmapBitFields);
        // The masks for 16 bits fill bytes 40 to 51, which is why DibHeaderBytes(16) is 52; out
        // must hold DibHeaderBytes bytes.
        StoreLE32(out + 40, 0xF800);
        StoreLE32(out + 44, 0x07E0);
        StoreLE32(out + 48, 0x001F);
    } else if (bitsPerPixel >= 1 && bitsPerPixel <= 8) {
        uint8_t* table = out + kBitmapInfoHeaderSize;
        const int entries = 1 << bitsPerPixel;
        for (int i = 0; i < entries; ++i, table += 4) {
            // Without a palette, every table entry is written black.
            const PaletteColor c = palette ? palette[i] : PaletteColor{};
            table[0] = c.blue;
            table[1] = c.green;
            table[2] = c.red;
            table[3] = 0;
        }
    }
}

void WriteBitmapFileHeader(uint8_t* out, uint32_t dibBytes, uint32_t headerBytes) {
    out[0] = 0x42;
    out[1] = 0x4D;
    // The file size and pixel offset both add the file header's size; headerBytes covers the info
    // header plus its table or masks.
    StoreLE32(out + 2, dibBytes + uint32_t(kBitmapFileHeaderSize));
    StoreLE32(out + 6, 0);
    StoreLE32(out + 10, headerBytes + uint32_t(kBitmapFileHeaderSize));
}

void StoreAlphaBytes(uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height,
                     const uint8_t* alphaTop, intptr_t alphaPitch) {
    // Writes the alpha value into byte 3 of each 4-byte pixel; signed pitches let either image run
    // bottom-up.
    for (int32_t y = 0; y < height; ++y, firstRow += pitch, alphaTop += alphaPitch) {
        uint8_t* p = firstRow + 3;
        for (int32_t x = 0; x < width; ++x, p += 4) *p = alphaTop[x];
    }
}

// ---- icons ----

void MakeIconMask(uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height, uint32_t rgb,
                  uint8_t* mask) {
    // The low byte of rgb is red, compared against pixels stored blue, green, red in 3-byte steps.
    const uint8_t red = uint8_t(rgb), green = uint8_t(rgb >> 8), blue = uint8_t(rgb >> 16);
    const uint32_t maskRow = IconMaskRowBytes(width);
    for (int32_t y = 0; y < height; ++y, firstRow += pitch, mask += maskRow) {
        std::memset(mask, 0, maskRow);
        uint8_t* p = firstRow;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            if (p[0] != blue || p[1] != green || p[2] != red) continue;
            // The most significant bit is the first pixel: x = 10 sets 0x20 in mask byte 1. A
            // matching pixel is blacked out under its set mask bit, the usual icon pairing for a
            // transparent pixel.
            mask[x >> 3] |= uint8_t(0x80 >> (x & 7));
            p[0] = p[1] = p[2] = 0;
        }
    }
}

}  // namespace quarls
