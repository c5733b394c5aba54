// Packed DIBs as images leave and enter the bank: a 40-byte little-endian
// info header, its colour table (blue, green, red, 0 per entry), then the
// pixel rows padded to 4 bytes, in one block. Two directions:
// - writing the header of a DIB for an image of a depth code, whose size
//   the caller allocates;
// - finding the pixels and colour table of a DIB a caller hands in, from
//   the header's own size and the table's real length, and only when all
//   of it lies inside the block, so that filling or re-colouring it never
//   writes past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarls {

constexpr uint32_t kDibInfoHeaderBytes = 40;
constexpr uint32_t kDibCompressionNone = 0, kDibCompressionBitFields = 3;

// Bits per pixel of the DIB for an image depth code: 1 for code 1, 4 for
// the 4-bit codes 2 and 5, 8 for code 3, 24 for codes 4 and 6 to 8 (15-,
// 16- and 32-bit images go out as 24-bit DIBs); 0 for any other code.
int DibBitCountOfCode(int32_t code);

// Header, colour table (2^bits entries up to 8 bits) and bottom-up rows of
// the DIB for a w x h image of the code; none for an unknown code, a
// negative size or a total past 31 bits.
std::optional<uint32_t> DibSizeOfCode(int32_t code, int32_t w, int32_t h);

// The colour table of 4-bit DIBs unless the display provides its own: the
// sixteen standard colours as RGB values, red in the low byte.
extern const uint32_t kFourBitDibColours[16];

// Writes the header {40, w, h, 1, bits, 0, pixel bytes, 0...} and the
// colour table into `out` (which holds DibSizeOfCode bytes; the pixels are
// not written) and returns DibSizeOfCode, or 0 with nothing written when
// there is none. The table's first `tableEntries` entries come from
// `colourTable` (RGB values, red in the low byte); without a table, code 1
// has black and white, codes 2 and 5 kFourBitDibColours. Entries not given
// are black.
uint32_t WriteDibHeaderOfCode(uint8_t* out, int32_t code, int32_t w, int32_t h,
                              const uint32_t* colourTable, int tableEntries);

// Where the parts of an uncompressed DIB of 8, 16, 24 or 32 bits lie, as
// offsets from the header's start.
struct DibPixels {
    int32_t width;          // > 0
    int32_t height;         // rows, > 0
    bool bottomUp;          // a positive stored height
    int32_t bitCount;       // 8, 16, 24 or 32
    uint32_t compression;   // kDibCompressionNone, or kDibCompressionBitFields at 16 and 32 bits
    uint32_t tableOffset;   // the colour table: after the header and any masks behind it
    uint32_t tableEntries;  // the colours used, else 256 at 8 bits, else 0
    uint32_t pixelOffset;   // the first stored row
    uint32_t rowBytes;      // padded to 4
    uint32_t pixelBytes;    // rowBytes x height
};

// Reads the header at `dib`, of which `available` bytes belong to the DIB
// (SIZE_MAX when the caller cannot tell). None when the header is shorter
// than 40 bytes, the DIB is compressed, of another bit count, empty or has
// more colours than 8 bits can index, or when header, masks, colour table
// or pixels do not fit in 31 bits or end past `available`.
std::optional<DibPixels> LocateDibPixels(const uint8_t* dib, size_t available);

// An 8-bit DIB that LocateDibPixels accepts and whose colour table holds
// all 256 entries, so a full palette can be written into it.
bool DibHasFullPalette(const uint8_t* dib, size_t available);

}  // namespace quarls
