// Bitmap files and packed bitmaps as byte layouts: the sizes of headers,
// rows and whole blocks, the one parser of info headers that the loaders
// and the memory-surface view both stand on, the expansion of 1- and 4-bit
// images into 8-bit ones, and the headers and icon masks the exporters
// write. Plain C++ over raw bytes, so everything here is tested and fuzzed
// natively. Every size comes from core/portable/sizes.h: overflow-checked,
// and refused past 31 bits.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/portable/sizes.h"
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
// DibHeaderBytes + row bytes x |height|; 0 when a row or the whole does not
// fit in 31 bits (a negative width has rows of 0 bytes).
int32_t DibBlockBytes(int32_t width, int32_t height, int32_t bitsPerPixel);

// ---- reading ----
enum class BitmapCheck {
    Ok,
    Unsupported,  // a compression or bit count the loaders do not read
    Invalid,      // sizes, counts or masks that no sound bitmap has
};

// A packed bitmap's info header as read, and the layout it implies.
struct BitmapLayout {
    int32_t width;          // > 0
    int32_t height;         // rows, > 0
    bool bottomUp;          // positive stored height
    int32_t bitCount;       // as stored: 1, 4, 8, 16, 24 or 32
    uint32_t compression;   // kBitmapRgb or kBitmapBitFields
    uint32_t colorsUsed;    // as stored; 0: the full table
    uint32_t tableEntries;  // colour table entries (8 bits or fewer), else 0
    uint32_t bitsOffset;    // header + masks + table
    bool tablePresent;      // masks and colour table lie within the bytes given
    uint32_t masks[3];      // red, green, blue bit fields when they are present, else 0
    uint32_t rowBytes;      // padded to 4
    uint32_t imageBytes;    // rowBytes x height
    uint32_t totalBytes;    // bitsOffset + imageBytes: the whole packed bitmap; 0 when
                            // that does not fit in 31 bits (the loaders refuse it)
};

// Reads the 40-byte info header at `data`, of which `available` bytes are
// readable (SIZE_MAX when the caller vouches for the masks and table). Ok:
// compression 0 or 3, a bit count of 1, 4, 8, 16, 24 or 32, width > 0,
// height != 0, a colour count within 2^bits and 256, bit fields only at 16
// and 32 bits, rows and image that fit in 31 bits. Unsupported: an unknown
// compression, or a bit count below 8 other than 1 and 4. Invalid: anything
// else, a null or short header too.
BitmapCheck ParseBitmapInfo(const uint8_t* data, size_t available, BitmapLayout* out);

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
inline uint32_t IconMaskRowBytes(int32_t width) { return RowBytes(width, 1, 2).value_or(0); }
// From 24-bit rows (blue, green, red): every pixel of colour `rgb` (red in
// the low byte) gets a 1 in the mask (rows from the top, most significant
// bit first, padding 0) and becomes black. `mask` holds
// IconMaskRowBytes(width) x height bytes.
void MakeIconMask(uint8_t* firstRow, intptr_t pitch, int32_t width, int32_t height, uint32_t rgb,
                  uint8_t* mask);

}  // namespace quarls
