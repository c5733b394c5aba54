#include "render/portable/bitmap_format.h"

#include <cstring>

namespace quarls {

namespace {

constexpr uint64_t kSizeLimit = 0x7FFFFFFF;

uint64_t RowBytes64(uint64_t width, uint64_t bits) { return ((width * bits + 31) / 32) * 4; }

}  // namespace

// ---- sizes ----

int32_t DibHeaderBytes(int32_t bitsPerPixel) {
    if (bitsPerPixel >= 1 && bitsPerPixel <= 8) return 40 + (4 << bitsPerPixel);
    return bitsPerPixel == 16 ? 52 : 40;
}

int32_t DibRowBytes(int32_t width, int32_t bitsPerPixel) {
    if (width < 0 || bitsPerPixel < 0) return 0;
    const uint64_t row = RowBytes64(uint64_t(width), bitsPerPixel == 15 ? 16 : uint64_t(bitsPerPixel));
    return row > kSizeLimit ? 0 : int32_t(row);
}

int32_t DibBlockBytes(int32_t width, int32_t height, int32_t bitsPerPixel) {
    const uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
    const uint64_t total = uint64_t(DibHeaderBytes(bitsPerPixel)) + uint64_t(DibRowBytes(width, bitsPerPixel)) * rows;
    return total > kSizeLimit ? 0 : int32_t(total);
}

// ---- reading ----

BitmapCheck CheckBitmapInfo(const uint8_t* header, BitmapLayout* out) {
    const int32_t width = int32_t(ReadLe32(header + 4));
    const int32_t height = int32_t(ReadLe32(header + 8));
    const uint16_t bitCount = ReadLe16(header + 14);
    const uint32_t compression = ReadLe32(header + 16);
    const uint32_t colorsUsed = ReadLe32(header + 32);

    if (compression != kBitmapRgb && compression != kBitmapBitFields) return BitmapCheck::Unsupported;
    if (bitCount < 8 && bitCount != 1 && bitCount != 4) return BitmapCheck::Unsupported;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return BitmapCheck::Invalid;
    if (width <= 0 || height == 0 || height == INT32_MIN) return BitmapCheck::Invalid;
    if (colorsUsed > 256 || (bitCount <= 8 && colorsUsed > (1u << bitCount))) return BitmapCheck::Invalid;

    BitmapLayout l{};
    l.bitCount = bitCount;
    l.width = width;
    l.height = height < 0 ? -height : height;
    l.bottomUp = height > 0;
    l.bitFields = compression == kBitmapBitFields;
    if (l.bitFields && bitCount != 16 && bitCount != 32) return BitmapCheck::Invalid;
    if (bitCount <= 8) l.tableEntries = colorsUsed ? colorsUsed : (1u << bitCount);

    const uint64_t offset = kBitmapInfoHeaderSize + (l.bitFields ? 12 : 0) + 4 * uint64_t(l.tableEntries);
    const uint64_t row = RowBytes64(uint64_t(width), bitCount);
    const uint64_t image = row * uint64_t(l.height);
    if (row > kSizeLimit || image > kSizeLimit || offset + image > kSizeLimit) return BitmapCheck::Invalid;
    l.bitsOffset = uint32_t(offset);
    l.rowBytes = uint32_t(row);
    l.imageBytes = uint32_t(image);
    l.totalBytes = uint32_t(offset + image);
    *out = l;
    return BitmapCheck::Ok;
}

BitmapStart ClassifyBitmapStart(const uint8_t* first14) {
    if (first14[0] == 0x42 && first14[1] == 0x4D) return BitmapStart::FileHeader;
    if (ReadLe32(first14) == kBitmapInfoHeaderSize) return BitmapStart::InfoHeader;
    return BitmapStart::Unknown;
}

// ---- 1- and 4-bit images ----

uint32_t ExpandedDibBytes(const BitmapLayout& layout) {
    if (layout.bitCount != 1 && layout.bitCount != 4) return 0;
    const uint64_t total = RowBytes64(uint64_t(layout.width), 8) * uint64_t(layout.height) + 1064;
    return total > kSizeLimit ? 0 : uint32_t(total);
}

void ExpandLowDepthDib(const uint8_t* dib, const uint8_t* bits, const BitmapLayout& layout,
                       const PaletteColor* first10, uint8_t* out) {
    std::memcpy(out, dib, kBitmapInfoHeaderSize);
    WriteLe16(out + 14, 8);
    WriteLe32(out + 20, 0);  // image size
    WriteLe32(out + 32, 0);  // colours used: the full table
    WriteLe32(out + 36, 0);  // colours important

    uint8_t* table = out + kBitmapInfoHeaderSize;
    std::memset(table, 0, 1024);
    for (int i = 0; i < 10; ++i) {
        table[4 * i] = first10[i].blue;
        table[4 * i + 1] = first10[i].green;
        table[4 * i + 2] = first10[i].red;
    }
    std::memcpy(table + 40, dib + kBitmapInfoHeaderSize, 4 * size_t(layout.tableEntries));

    const uint8_t* src = bits ? bits : dib + layout.bitsOffset;
    uint8_t* dst = table + 1024;
    const size_t dstRow = size_t(RowBytes64(uint64_t(layout.width), 8));
    for (int32_t y = 0; y < layout.height; ++y, src += layout.rowBytes, dst += dstRow) {
        std::memset(dst, 0, dstRow);
        if (layout.bitCount == 4) {
            for (int32_t x = 0; x < layout.width; ++x) {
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
    const int32_t stored = bitsPerPixel == 15 ? 16 : bitsPerPixel;
    std::memset(out, 0, kBitmapInfoHeaderSize);
    WriteLe32(out, kBitmapInfoHeaderSize);
    WriteLe32(out + 4, uint32_t(width));
    WriteLe32(out + 8, uint32_t(height));
    WriteLe16(out + 12, 1);
    WriteLe16(out + 14, uint16_t(stored));
    WriteLe32(out + 20, uint32_t(DibRowBytes(width, bitsPerPixel)) * uint32_t(height));
    if (bitsPerPixel == 16) {
        WriteLe32(out + 16, kBitmapBitFields);
        WriteLe32(out + 40, 0xF800);
        WriteLe32(out + 44, 0x07E0);
        WriteLe32(out + 48, 0x001F);
    } else if (bitsPerPixel >= 1 && bitsPerPixel <= 8) {
        uint8_t* table = out + kBitmapInfoHeaderSize;
        const int entries = 1 << bitsPerPixel;
        for (int i = 0; i < entries; ++i, table += 4) {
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
    WriteLe32(out + 2, dibBytes + uint32_t(kBitmapFileHeaderSize));
    WriteLe32(out + 6, 0);
    WriteLe32(out + 10, headerBytes + uint32_t(kBitmapFileHeaderSize));
}

void StoreAlphaBytes(uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height,
                     const uint8_t* alphaTop, intptr_t alphaPitch) {
    for (int32_t y = 0; y < height; ++y, firstRow += pitch, alphaTop += alphaPitch) {
        uint8_t* p = firstRow + 3;
        for (int32_t x = 0; x < width; ++x, p += 4) *p = alphaTop[x];
    }
}

// ---- icons ----

void MakeIconMask(uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height, uint32_t rgb,
                  uint8_t* mask) {
    const uint8_t red = uint8_t(rgb), green = uint8_t(rgb >> 8), blue = uint8_t(rgb >> 16);
    const uint32_t maskRow = IconMaskRowBytes(width);
    for (int32_t y = 0; y < height; ++y, firstRow += pitch, mask += maskRow) {
        std::memset(mask, 0, maskRow);
        uint8_t* p = firstRow;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            if (p[0] != blue || p[1] != green || p[2] != red) continue;
            mask[x >> 3] |= uint8_t(0x80 >> (x & 7));
            p[0] = p[1] = p[2] = 0;
        }
    }
}

}  // namespace quarls
