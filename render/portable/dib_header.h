// Validation of a packed device-independent bitmap header (the 40-byte
// BITMAPINFOHEADER, its optional colour masks or colour table, then the
// pixel bits) before a surface wraps it. Plain C++ over raw bytes, so the
// parser is fuzzed natively.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/portable/palette_match.h"

namespace quarls {

constexpr size_t kDibHeaderSize = 40;

struct DibLayout {
    int32_t bitsPerPixel;  // 8, 15, 16, 24 or 32
    int32_t width;
    int32_t height;        // rows, positive
    int32_t rowSize;       // bytes per row, padded to 4
    bool bottomUp;         // rows stored from the bottom (positive biHeight)
    int32_t paletteCount;  // colour table entries (8 bits only)
    uint32_t bitsOffset;   // where the pixel bits start by default, from the header
    uint32_t imageBytes;   // rowSize * height
};

// Checks the header (and the masks or colour table that follow it) in the
// first `available` bytes of data. Accepted: no compression at 8, 16, 24 and
// 32 bits (16 meaning 15-bit pixels); bit fields at 16 bits (5-5-5 or 5-6-5)
// and 32 bits (8-8-8) with exactly those masks; width > 0; height != 0; a
// colour count not above 2^bits nor 256; an image size that fits in 31 bits.
bool ParseDibHeader(const uint8_t* data, size_t available, DibLayout* out);

// The colour table of an 8-bit bitmap as palette entries (red, green,
// blue, 0); entries past the table are black. `data` is the header start.
void ReadDibPalette(const uint8_t* data, const DibLayout& layout, PaletteColor* out256);

// Copies the fourth byte of every 32-bit pixel into an alpha plane, rows
// from the top. Returns true when every byte copied was 255 (opaque).
bool ExtractAlphaBytes(const uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height,
                       uint8_t* alphaTop, intptr_t alphaPitch);

}  // namespace quarls
