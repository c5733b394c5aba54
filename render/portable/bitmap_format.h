// Bitmap files and packed bitmaps as byte layouts: the sizes of headers,
// rows and whole blocks, the checks a loader makes before it trusts a
// header, the expansion of 1- and 4-bit images into 8-bit ones, and the
// headers and icon masks the exporters write. Plain C++ over raw bytes, so
// everything here is tested and fuzzed natively. All size arithmetic is
// 64-bit; a size that does not fit in 31 bits is refused.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/portable/palette_match.h"

namespace quarls {

constexpr size_t kBitmapFileHeaderSize = 14;
constexpr size_t kBitmapInfoHeaderSize = 40;
constexpr uint32_t kBitmapRgb = 0, kBitmapBitFields = 3;

// ---- sizes ----
// Header, masks and colour table of a packed bitmap written at this depth:
// 40 + 4 x 2^bits up to 8 bits, 52 at 16 (the 5-6-5 masks), 40 otherwise.
int32_t DibHeaderBytes(int32_t bitsPerPixel);
// Bytes per row, padded to 4; 15 counts as 16. 0 for a negative width or a
// row that does not fit in 31 bits.
int32_t DibRowBytes(int32_t width, int32_t bitsPerPixel);
// DibHeaderBytes + row bytes x |height|; 0 when it does not fit in 31 bits.
int32_t DibBlockBytes(int32_t width, int32_t height, int32_t bitsPerPixel);

// ---- reading ----
enum class BitmapCheck {
    Ok,
    Unsupported,  // a compression or bit count the loaders do not read
    Invalid,      // sizes, counts or masks that no sound bitmap has
};

struct BitmapLayout {
    int32_t bitCount;       // as stored: 1, 4, 8, 16, 24 or 32
    int32_t width;          // > 0
    int32_t height;         // rows, > 0
    bool bottomUp;          // positive stored height
    bool bitFields;         // three masks follow the header
    uint32_t tableEntries;  // colour table entries (8 bits or fewer), else 0
    uint32_t bitsOffset;    // header + masks + table
    uint32_t rowBytes;
    uint32_t imageBytes;    // rowBytes x height
    uint32_t totalBytes;    // bitsOffset + imageBytes: the whole packed bitmap
};

// Checks a 40-byte info header (the masks and table need not be present):
// compression 0 or 3 and a bit count of 1, 4, 8, 16, 24 or 32 (else
// Unsupported when the compression is unknown or the count is below 8);
// width > 0, height != 0, a colour count within 2^bits and 256, bit fields
// only at 16 and 32 bits, and a total size that fits in 31 bits.
BitmapCheck CheckBitmapInfo(const uint8_t* header, BitmapLayout* out);

// What the first 14 bytes of a bitmap stream are.
enum class BitmapStart { FileHeader, InfoHeader, Unknown };
BitmapStart ClassifyBitmapStart(const uint8_t* first14);

// ---- 1- and 4-bit images ----
// Size of the 8-bit packed bitmap that ExpandLowDepthDib writes: rows of
// the width rounded up to 4, plus 1064 bytes of header and table; 0 when the
// layout is not 1 or 4 bits or the size does not fit in 31 bits.
uint32_t ExpandedDibBytes(const BitmapLayout& layout);
// Writes the 8-bit form of a 1- or 4-bit packed bitmap into `out`
// (ExpandedDibBytes bytes). `dib` holds the header and colour table
// (layout.bitsOffset bytes) and `bits` the layout.imageBytes of pixel rows
// (null: they follow the table). The result has the header
// with bit count 8 and no image size or colour counts; colour table entries
// 0 to 9 from `first10`, the image's table from entry 10 on; pixels: a 4-bit
// value v becomes 0 when v is 0 and v + 10 otherwise, a 1-bit value b
// becomes 10 + b. Rows keep their order.
void ExpandLowDepthDib(const uint8_t* dib, const uint8_t* bits, const BitmapLayout& layout,
                       const PaletteColor* first10, uint8_t* out);

// ---- writing ----
// The header of a packed bitmap of a surface (bottom-up rows), its 5-6-5
// masks at 16 bits, and at 8 bits the colour table from `palette` (256
// entries; null writes black). Writes DibHeaderBytes(bitsPerPixel) bytes.
void WriteDibHeader(uint8_t* out, int32_t width, int32_t height, int32_t bitsPerPixel,
                    const PaletteColor* palette);
// The 14-byte file header in front of a packed bitmap of dibBytes bytes
// whose pixel bits start headerBytes into it.
void WriteBitmapFileHeader(uint8_t* out, uint32_t dibBytes, uint32_t headerBytes);
// Copies an alpha plane into the fourth byte of every 32-bit pixel.
void StoreAlphaBytes(uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height,
                     const uint8_t* alphaTop, intptr_t alphaPitch);

// ---- icons ----
// Bytes per row of a monochrome icon mask: the width rounded up to 16 bits.
inline uint32_t IconMaskRowBytes(int32_t width) { return ((uint32_t(width) + 15) / 16) * 2; }
// From 24-bit rows (blue, green, red): every pixel of colour `rgb` (red in
// the low byte) gets a 1 in the mask (rows from the top, most significant
// bit first, padding 0) and becomes black. `mask` holds
// IconMaskRowBytes(width) x height bytes.
void MakeIconMask(uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height, uint32_t rgb,
                  uint8_t* mask);

// Little-endian fields.
inline uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void WriteLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void WriteLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace quarls
