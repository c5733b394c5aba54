/*
 * Builds and reads packed DIB blocks. For output, DibBitCountOfCode turns an image depth code into
 * a bit count, DibSizeOfCode sizes header, colour table and rows with RowBytes and BlockBytes, and
 * WriteDibHeaderOfCode fills in the header and table. For input, LocateDibPixels parses a caller's
 * header and returns offsets only when every part ends inside the available bytes;
 * DibHasFullPalette builds on that check.
 */
#include "bank/portable/dib_layout.h"

#include <cstring>

#include "core/portable/byte_order.h"
#include "core/portable/sizes.h"

namespace quarls {

namespace {

// A header of 40 bytes keeps the three masks of a bit-field DIB behind it;
// the longer headers hold them inside.
constexpr uint32_t kMasksInHeaderFrom = 52;

// 2^bits entries up to 8 bits (4 bits give 16), none above, so 24-bit DIBs carry no table.
uint32_t ColourTableEntries(int bitCount) { return bitCount <= 8 ? 1u << bitCount : 0; }

void StoreTableEntry(uint8_t* out, uint32_t rgb) {
    // RGB values hold red in the low byte, so 0xFF0000 stores 0xFF as blue.
    out[0] = uint8_t(rgb >> 16);  // blue
    out[1] = uint8_t(rgb >> 8);   // green
    out[2] = uint8_t(rgb);        // red
    out[3] = 0;
}

constexpr uint32_t kBlackAndWhite[2] = {0x000000, 0xFFFFFF};

}  // namespace

const uint32_t kFourBitDibColours[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

int DibBitCountOfCode(int32_t code) {
    switch (code) {
        case 1: return 1;
        case 2:
        case 5: return 4;
        case 3: return 8;
        case 4:
        case 6:
        case 7:
        case 8: return 24;
        default: return 0;
    }
}

std::optional<uint32_t> DibSizeOfCode(int32_t code, int32_t w, int32_t h) {
    const int bits = DibBitCountOfCode(code);
    if (bits == 0) return std::nullopt;
    const auto row = RowBytes(w, bits);
    if (!row) return std::nullopt;
    // Header and table precede the rows: a 4-bit DIB starts its pixels at 40 + 64 = 104.
    return BlockBytes(*row, h, kDibInfoHeaderBytes + 4 * ColourTableEntries(bits));
}

uint32_t WriteDibHeaderOfCode(uint8_t* out, int32_t code, int32_t w, int32_t h,
                              const uint32_t* colourTable, int tableEntries) {
    const auto size = DibSizeOfCode(code, w, h);
    // A null `out` only reports the size, letting callers size the block first.
    if (!size || !out) return size.value_or(0);
    const int bits = DibBitCountOfCode(code);
    const uint32_t entries = ColourTableEntries(bits);
    const uint32_t headerAndTable = kDibInfoHeaderBytes + 4 * entries;

    // Zeroing leaves resolution, colours used and important colours at 0; colours used 0 means the
    // full table.
    std::memset(out, 0, kDibInfoHeaderBytes);
    StoreLE32(out, kDibInfoHeaderBytes);
    StoreLE32(out + 4, uint32_t(w));
    StoreLE32(out + 8, uint32_t(h));
    StoreLE16(out + 12, 1);
    StoreLE16(out + 14, uint16_t(bits));
    StoreLE32(out + 16, kDibCompressionNone);
    // The image size field is the pixel bytes alone: total minus header and table.
    StoreLE32(out + 20, *size - headerAndTable);

    // The caller's entry count is ignored without a table; 8-bit DIBs then get an all-black table.
    if (!colourTable) {
        tableEntries = 0;
        if (bits == 1) {
            colourTable = kBlackAndWhite;
            tableEntries = 2;
        } else if (bits == 4) {
            colourTable = kFourBitDibColours;
            tableEntries = 16;
        }
    }
    uint8_t* table = out + kDibInfoHeaderBytes;
    for (uint32_t i = 0; i < entries; ++i)
        StoreTableEntry(table + 4 * i, int64_t(i) < tableEntries ? colourTable[i] : 0);
    return *size;
}

std::optional<DibPixels> LocateDibPixels(const uint8_t* dib, size_t available) {
    if (!dib || available < kDibInfoHeaderBytes) return std::nullopt;
    const uint32_t headerBytes = LoadLE32(dib);
    const int32_t width = int32_t(LoadLE32(dib + 4));
    const int32_t height = int32_t(LoadLE32(dib + 8));
    const int bitCount = LoadLE16(dib + 14);
    const uint32_t compression = LoadLE32(dib + 16);
    const uint32_t coloursUsed = LoadLE32(dib + 32);

    if (headerBytes < kDibInfoHeaderBytes) return std::nullopt;
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return std::nullopt;
    const bool bitFields = compression == kDibCompressionBitFields;
    const bool masksFit = bitCount == 16 || bitCount == 32;
    if (compression != kDibCompressionNone && !(bitFields && masksFit)) return std::nullopt;
    // A negative height marks top-down rows; INT32_MIN is refused because its negation would
    // overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    if (bitCount == 8 && coloursUsed > 256) return std::nullopt;

    DibPixels p{};
    p.width = width;
    p.height = height < 0 ? -height : height;
    p.bottomUp = height > 0;
    p.bitCount = bitCount;
    p.compression = compression;
    // Colours used 0 means 256 at 8 bits, and 0 at 16 bits and above.
    p.tableEntries = coloursUsed ? coloursUsed : ColourTableEntries(bitCount);
    // Three 32-bit masks follow a header shorter than 52 bytes; longer headers already contain
    // them.
    const uint32_t masks = bitFields && headerBytes < kMasksInHeaderFrom ? 12 : 0;
    const auto row = RowBytes(width, bitCount);
    if (!row) return std::nullopt;
    // Offsets stay below 2^35 and the pixels below 2^62: no sum wraps in 64 bits.
    const uint64_t tableOffset = uint64_t(headerBytes) + masks;
    const uint64_t pixelOffset = tableOffset + 4 * uint64_t(p.tableEntries);
    const uint64_t pixelBytes = uint64_t(*row) * uint32_t(p.height);
    const uint64_t end = pixelOffset + pixelBytes;
    // Example: 8 bits, 40-byte header, width 10, height 2: rows of 12, pixels at 40 + 1024 = 1064,
    // end 1088.
    if (end > kSizeLimit || end > available) return std::nullopt;
    p.tableOffset = uint32_t(tableOffset);
    p.pixelOffset = uint32_t(pixelOffset);
    p.rowBytes = *row;
    p.pixelBytes = uint32_t(pixelBytes);
    return p;
}

bool DibHasFullPalette(const uint8_t* dib, size_t available) {
    const auto p = LocateDibPixels(dib, available);
    // 256 entries come either from colours used = 256 or from 0 at 8 bits.
    return p && p->bitCount == 8 && p->tableEntries == 256;
}

}  // namespace quarls
