/*
 * Maps a parsed bitmap layout onto the depth the memory view shows it at, turns its colour table
 * into palette entries, and copies the fourth byte of 32-bit pixels into an alpha plane.
 * MemoryViewDepth decides whether the view takes the layout at all; the other two read raw bytes
 * whose extent the caller has already checked.
 */
#include "render/portable/dib_header.h"

#include <cstring>

namespace quarls {

namespace {

// The bit fields the view knows, and the depth each one means.
struct ViewMasks {
    int32_t bitCount;
    uint32_t red, green, blue;
    int32_t depth;
};
constexpr ViewMasks kViewMasks[] = {
    {16, 0x7C00, 0x03E0, 0x001F, 15},
    {16, 0xF800, 0x07E0, 0x001F, 16},
    {32, 0xFF0000, 0x00FF00, 0x0000FF, 32},
};

}  // namespace

int32_t MemoryViewDepth(const BitmapLayout& layout) {
    if (layout.bitCount < 8 || !layout.tablePresent) return 0;
    // Without bit fields, 16-bit rows count as 15 bits, and any other bit count of 8 or more is
    // returned as it is.
    if (layout.compression != kBitmapBitFields) return layout.bitCount == 16 ? 15 : layout.bitCount;
    // With bit fields, only an exact match of the bit count and all three masks gives a depth: for
    // example, 16 bits with F800/07E0/001F gives 16.
    for (const ViewMasks& m : kViewMasks) {
        if (layout.bitCount == m.bitCount && layout.masks[0] == m.red &&
            layout.masks[1] == m.green && layout.masks[2] == m.blue)
            return m.depth;
    }
    return 0;
}

void ReadDibPalette(const uint8_t* data, const BitmapLayout& layout, PaletteColor* out256) {
    std::memset(out256, 0, 256 * sizeof(PaletteColor));
    // The table starts right after the info header, with four bytes per entry stored blue, green,
    // red, reserved, which are reordered here.
    const uint8_t* table = data + kBitmapInfoHeaderSize;
    for (uint32_t i = 0; i < layout.tableEntries && i < 256; ++i, table += 4)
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
    // The AND of every byte stays 0xFF only when each byte was 255, so a block with no rows or no
    // columns also reports opaque.
    return all == 0xFF;
}

}  // namespace quarls
