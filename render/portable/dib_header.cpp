#include "render/portable/dib_header.h"

#include <cstring>

namespace quarls {

namespace {

uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

constexpr uint32_t kRgb = 0, kBitFields = 3;
constexpr uint64_t kSizeLimit = 0x7FFFFFFF;

}  // namespace

bool ParseDibHeader(const uint8_t* data, size_t available, DibLayout* out) {
    if (!data || !out || available < kDibHeaderSize) return false;
    const int32_t width = int32_t(ReadU32(data + 4));
    const int32_t height = int32_t(ReadU32(data + 8));
    const uint16_t bitCount = ReadU16(data + 14);
    const uint32_t compression = ReadU32(data + 16);
    const uint32_t colorsUsed = ReadU32(data + 32);

    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    if (compression != kRgb && compression != kBitFields) return false;
    if (colorsUsed > 256) return false;  // also within 2^bits at every accepted depth

    DibLayout l{};
    l.bitsPerPixel = bitCount == 16 ? 15 : bitCount;
    if (compression == kBitFields) {
        if (bitCount != 16 && bitCount != 32) return false;
        if (available < kDibHeaderSize + 12) return false;
        const uint32_t red = ReadU32(data + 40), green = ReadU32(data + 44), blue = ReadU32(data + 48);
        if (bitCount == 16) {
            if (blue != 0x1F) return false;
            if (green == 0x3E0 && red == 0x7C00)
                l.bitsPerPixel = 15;
            else if (green == 0x7E0 && red == 0xF800)
                l.bitsPerPixel = 16;
            else
                return false;
        } else if (red != 0xFF0000 || green != 0xFF00 || blue != 0xFF) {
            return false;
        }
        l.bitsOffset = kDibHeaderSize + 12;
    } else if (bitCount == 8) {
        l.paletteCount = colorsUsed ? int32_t(colorsUsed) : 256;
        l.bitsOffset = uint32_t(kDibHeaderSize + 4 * l.paletteCount);
        if (available < l.bitsOffset) return false;
    } else {
        l.bitsOffset = kDibHeaderSize;
    }

    l.width = width;
    l.height = height < 0 ? -height : height;
    l.bottomUp = height > 0;
    const uint64_t rowSize = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    const uint64_t imageBytes = rowSize * uint64_t(l.height);
    if (rowSize > kSizeLimit || imageBytes > kSizeLimit) return false;
    l.rowSize = int32_t(rowSize);
    l.imageBytes = uint32_t(imageBytes);
    *out = l;
    return true;
}

void ReadDibPalette(const uint8_t* data, const DibLayout& layout, PaletteColor* out256) {
    std::memset(out256, 0, 256 * sizeof(PaletteColor));
    const uint8_t* table = data + kDibHeaderSize;
    for (int32_t i = 0; i < layout.paletteCount && i < 256; ++i, table += 4)
        out256[i] = PaletteColor{table[2], table[1], table[0], 0};
}

bool ExtractAlphaBytes(const uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height,
                       uint8_t* alphaTop, intptr_t alphaPitch) {
    uint8_t all = 0xFF;
    for (int32_t y = 0; y < height; ++y, firstRow += pitch, alphaTop += alphaPitch) {
        const uint8_t* p = firstRow + 3;
        for (int32_t x = 0; x < width; ++x, p += 4) {
            alphaTop[x] = *p;
            all &= *p;
        }
    }
    return all == 0xFF;
}

}  // namespace quarls
