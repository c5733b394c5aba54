// Packed DIB layouts: the headers written for images of each depth code,
// and where the pixels of a DIB from outside lie, never past its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "bank/portable/dib_layout.h"
#include "core/portable/byte_order.h"

namespace {

using namespace quarls;

// Fill byte for output vectors, so any byte a call leaves alone still reads 0xEE afterwards.
constexpr uint8_t kUntouched = 0xEE;

TEST(DibLayout, BitCountAndSizeOfCodes) {
    // Codes 1 to 4 give 1, 4, 8 and 24 bits, code 5 gives 4 bits and codes 6 to 8 give 24; code 0
    // and codes 9 to 15 give 0.
    const int bits[16] = {0, 1, 4, 8, 24, 4, 24, 24, 24, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t code = 0; code < 16; ++code)
        EXPECT_EQ(DibBitCountOfCode(code), bits[code]) << code;
    // A negative code gives 0, as the unknown codes do.
    EXPECT_EQ(DibBitCountOfCode(-1), 0);

    struct Case {
        int32_t code, w, h;
        std::optional<uint32_t> size;
    };
    const Case cases[] = {
        {3, 10, 10, 1184},       // 40 + 1024 + 12 x 10
        {7, 10, 10, 360},        // 16-bit images go out as 24-bit DIBs: 40 + 32 x 10
        {4, 10, 10, 360},        // 24 bits
        {6, 10, 10, 360},        // 15 bits
        {8, 10, 10, 360},        // 32 bits
        {1, 10, 10, 88},         // 40 + 8 + 4 x 10
        {2, 10, 10, 184},        // 40 + 64 + 8 x 10
        {5, 9, 1, 112},          // 36 bits of a row padded to 8 bytes
        {3, 0, 0, 1064},         // header and table only
        {4, 1, 1, 44},           // 3 bytes padded to 4
        {0, 10, 10, {}},         // not a DIB code
        {9, 10, 10, {}},         // not a DIB code
        {3, -1, 1, {}},          // negative width
        {3, 1, -1, {}},          // negative height
        {4, 30000, 30000, {}},   // 2.7e9 bytes of pixels
        {3, 0x7FFFFFFF, 1, {}},  // a row past 31 bits
    };
    // An empty optional marks codes and sizes for which no DIB size can be given.
    for (const Case& c : cases)
        EXPECT_EQ(DibSizeOfCode(c.code, c.w, c.h), c.size) << c.code << ": " << c.w << " x " << c.h;
}

TEST(DibLayout, HeaderOfA24BitDib) {
    std::vector<uint8_t> out(400, kUntouched);
    // Code 7 writes a 24-bit DIB. A 30-byte row padded to 32, times 10 rows, is the 320 stored as
    // image size, and 40 bytes of header bring the total to 360.
    EXPECT_EQ(WriteDibHeaderOfCode(out.data(), 7, 10, 10, nullptr, 0), 360u);
    EXPECT_EQ(LoadLE32(&out[0]), 40u);
    EXPECT_EQ(LoadLE32(&out[4]), 10u);
    EXPECT_EQ(LoadLE32(&out[8]), 10u);
    EXPECT_EQ(LoadLE16(&out[12]), 1u);
    EXPECT_EQ(LoadLE16(&out[14]), 24u);
    EXPECT_EQ(LoadLE32(&out[16]), 0u);
    EXPECT_EQ(LoadLE32(&out[20]), 320u);
    // Bytes 24 to 39 after the image size are all zero.
    for (int at = 24; at < 40; at += 4) EXPECT_EQ(LoadLE32(&out[at]), 0u) << at;
    EXPECT_EQ(out[40], kUntouched) << "no colour table, and the pixels are the caller's";
}

TEST(DibLayout, ColourTables) {
    std::vector<uint8_t> out(1200, kUntouched);
    const uint32_t given[2] = {0x112233, 0x445566};
    // Code 3 takes a 256-entry table of 1024 bytes, filled from the two colours given.
    ASSERT_EQ(WriteDibHeaderOfCode(out.data(), 3, 10, 10, given, 2), 1184u);
    EXPECT_EQ(std::vector<uint8_t>(&out[40], &out[48]),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0}))
        << "blue, green, red, 0 from an RGB value with red low";
    EXPECT_EQ(std::vector<uint8_t>(&out[48], &out[1064]), std::vector<uint8_t>(1016, 0))
        << "entries not given are black";
    EXPECT_EQ(out[1064], kUntouched);

    std::fill(out.begin(), out.end(), kUntouched);
    // Code 2 with no colours given gets a 16-entry default table of 64 bytes, ending at byte 104.
    ASSERT_EQ(WriteDibHeaderOfCode(out.data(), 2, 10, 10, nullptr, 0), 184u);
    const uint8_t* table = &out[40];
    EXPECT_EQ(std::vector<uint8_t>(table + 4, table + 8), (std::vector<uint8_t>{0, 0, 0x80, 0}))
        << "entry 1 is dark red";
    EXPECT_EQ(std::vector<uint8_t>(table + 16, table + 20), (std::vector<uint8_t>{0x80, 0, 0, 0}))
        << "entry 4 is dark blue";
    EXPECT_EQ(std::vector<uint8_t>(table + 36, table + 40), (std::vector<uint8_t>{0, 0, 0xFF, 0}))
        << "entry 9 is red";
    EXPECT_EQ(std::vector<uint8_t>(table + 60, table + 64),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(out[104], kUntouched);
    EXPECT_EQ(LoadLE16(&out[14]), 4u);

    std::fill(out.begin(), out.end(), kUntouched);
    // Code 1 gets two entries, black then white, ending at byte 48.
    ASSERT_EQ(WriteDibHeaderOfCode(out.data(), 1, 10, 10, nullptr, 0), 88u);
    EXPECT_EQ(std::vector<uint8_t>(&out[40], &out[49]),
              (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, kUntouched}));

    std::fill(out.begin(), out.end(), kUntouched);
    // Code 9 and a negative width both give 0 and leave every byte as filled.
    EXPECT_EQ(WriteDibHeaderOfCode(out.data(), 9, 10, 10, nullptr, 0), 0u);
    EXPECT_EQ(WriteDibHeaderOfCode(out.data(), 3, -1, 10, nullptr, 0), 0u);
    EXPECT_EQ(out, std::vector<uint8_t>(1200, kUntouched)) << "nothing written without a size";
    // A null destination writes nothing but still returns the full size.
    EXPECT_EQ(WriteDibHeaderOfCode(nullptr, 3, 10, 10, nullptr, 0), 1184u) << "the size alone";
}

// A DIB header in a block of `bytes` bytes (the rest left untouched).
std::vector<uint8_t> MakeDib(size_t bytes, uint32_t headerSize, int32_t w, int32_t h, uint16_t bits,
                             uint32_t compression, uint32_t coloursUsed) {
    // The vector is at least 40 bytes while the header fields are written, then cut to `bytes`, so
    // a short block holds a cut-off header.
    std::vector<uint8_t> dib(std::max<size_t>(bytes, 40), kUntouched);
    std::memset(dib.data(), 0, 40);
    StoreLE32(&dib[0], headerSize);
    StoreLE32(&dib[4], uint32_t(w));
    StoreLE32(&dib[8], uint32_t(h));
    StoreLE16(&dib[12], 1);
    StoreLE16(&dib[14], bits);
    StoreLE32(&dib[16], compression);
    // Offset 32 holds the count of colours used; at 8 bits, LocateDibPixels reads a 0 there as 256
    // entries.
    StoreLE32(&dib[32], coloursUsed);
    dib.resize(bytes);
    return dib;
}

TEST(DibLayout, LocatePixels) {
    struct Case {
        const char* name;
        uint32_t headerSize;
        int32_t w, h;
        uint16_t bits;
        uint32_t compression, coloursUsed;
        // With masks (compression 3) behind a 40-byte header, three 4-byte masks move the pixels
        // to 52. A 108-byte header already holds the masks, so pixels start at 108.
        uint32_t tableOffset, tableEntries, pixelOffset, pixelBytes;
    };
    // In the first case, a 16-entry table after the 40-byte header puts pixels at 40 + 64 = 104,
    // and 10 rows of 10 bytes padded to 12 make 120.
    const Case cases[] = {
        {"8 bits, 16 colours used", 40, 10, 10, 8, 0, 16, 40, 16, 104, 120},
        {"8 bits, the full table", 40, 10, 10, 8, 0, 0, 40, 256, 1064, 120},
        {"32 bits", 40, 10, 10, 32, 0, 0, 40, 0, 40, 400},
        {"24 bits with a table of colours used", 40, 3, 2, 24, 0, 2, 40, 2, 48, 24},
        {"16-bit masks behind a 40-byte header", 40, 3, 2, 16, 3, 0, 52, 0, 52, 16},
        {"32-bit masks inside a longer header", 108, 3, 2, 32, 3, 0, 108, 0, 108, 24},
        {"8 bits behind a longer header", 124, 4, 1, 8, 0, 0, 124, 256, 1148, 4},
        {"top-down rows", 40, 4, -3, 32, 0, 0, 40, 0, 40, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each DIB is built in a block exactly as long as its pixels reach.
        const size_t exact = size_t(c.pixelOffset) + c.pixelBytes;
        const auto dib =
            MakeDib(exact, c.headerSize, c.w, c.h, c.bits, c.compression, c.coloursUsed);
        const auto p = LocateDibPixels(dib.data(), dib.size());
        ASSERT_TRUE(p.has_value()) << "a block of exactly its size";
        EXPECT_EQ(p->tableOffset, c.tableOffset);
        EXPECT_EQ(p->tableEntries, c.tableEntries);
        EXPECT_EQ(p->pixelOffset, c.pixelOffset);
        EXPECT_EQ(p->pixelBytes, c.pixelBytes);
        // rowBytes times the absolute height must equal pixelBytes, and a negative height means
        // the rows run top-down.
        EXPECT_EQ(p->rowBytes * uint32_t(c.h < 0 ? -c.h : c.h), c.pixelBytes);
        EXPECT_EQ(p->bottomUp, c.h > 0);
        EXPECT_EQ(p->height, c.h < 0 ? -c.h : c.h);
        // A block size of SIZE_MAX sets no limit, so only the header fields decide.
        EXPECT_TRUE(LocateDibPixels(dib.data(), SIZE_MAX).has_value());
        // A block one byte short of the last pixel byte must be refused.
        EXPECT_FALSE(LocateDibPixels(dib.data(), exact - 1).has_value())
            << "the last pixel byte past the block";
    }
}

TEST(DibLayout, RefuseDibsItCannotPlace) {
    struct Case {
        const char* name;
        uint32_t headerSize;
        int32_t w, h;
        uint16_t bits;
        uint32_t compression, coloursUsed;
    };
    const Case cases[] = {
        {"run-length compressed", 40, 4, 4, 8, 1, 0},
        {"4 bits", 40, 4, 4, 4, 0, 0},
        {"1 bit", 40, 4, 4, 1, 0, 0},
        {"masks at 8 bits", 40, 4, 4, 8, 3, 0},
        {"masks at 24 bits", 40, 4, 4, 24, 3, 0},
        {"a core header", 12, 4, 4, 8, 0, 0},
        {"a header shorter than 40 bytes", 39, 4, 4, 8, 0, 0},
        {"no width", 40, 0, 4, 32, 0, 0},
        {"a negative width", 40, -4, 4, 32, 0, 0},
        {"no height", 40, 4, 0, 32, 0, 0},
        {"the lowest height", 40, 4, INT32_MIN, 32, 0, 0},
        {"more colours than 8 bits index", 40, 4, 4, 8, 0, 257},
        {"a colour table past 31 bits", 40, 4, 4, 32, 0, 0x40000000},
        {"a header past 31 bits", 0xFFFFFFF0u, 4, 4, 32, 0, 0},
        {"pixels past 31 bits", 40, 0x7FFFFFFF, 0x7FFFFFFF, 32, 0, 0},
        {"a header and pixels past 31 bits together", 0x7FFFFF00u, 64, 1, 32, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case claims an unlimited block, so the header's own fields must cause the refusal.
        const auto dib = MakeDib(40, c.headerSize, c.w, c.h, c.bits, c.compression, c.coloursUsed);
        EXPECT_FALSE(LocateDibPixels(dib.data(), SIZE_MAX).has_value()) << c.name;
    }
    const auto dib = MakeDib(40, 40, 1, 1, 32, 0, 0);
    // A 40-byte header counted as a 39-byte block ends past it.
    EXPECT_FALSE(LocateDibPixels(dib.data(), 39).has_value()) << "a header past the block";
    EXPECT_FALSE(LocateDibPixels(nullptr, SIZE_MAX).has_value());
}

TEST(DibLayout, WrittenHeadersAreLocatedAsWritten) {
    // Codes 1, 2 and 5 are left out because LocateDibPixels refuses 1-bit and 4-bit DIBs.
    for (int32_t code : {3, 4, 6, 7, 8}) {
        const uint32_t size = *DibSizeOfCode(code, 7, 5);
        std::vector<uint8_t> dib(size, kUntouched);
        ASSERT_EQ(WriteDibHeaderOfCode(dib.data(), code, 7, 5, nullptr, 0), size);
        const auto p = LocateDibPixels(dib.data(), dib.size());
        ASSERT_TRUE(p.has_value()) << code;
        // Pixels located in a written header must end exactly where the size from DibSizeOfCode
        // ends.
        EXPECT_EQ(p->pixelOffset + p->pixelBytes, size) << code;
        EXPECT_EQ(p->bitCount, DibBitCountOfCode(code));
    }
}

TEST(DibLayout, FullPalette) {
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint16_t bits;
        uint32_t coloursUsed;
        int shortBy;
        bool full;
    };
    const Case cases[] = {
        {"no colour count: 256 entries", 40, 8, 0, 0, true},
        {"256 colours used", 40, 8, 256, 0, true},
        {"behind a longer header", 124, 8, 0, 0, true},
        {"16 colours used", 40, 8, 16, 0, false},
        {"a pixel byte past the block", 40, 8, 0, 1, false},
        {"24 bits", 40, 24, 0, 0, false},
        {"24 bits with 256 colours used", 40, 24, 256, 0, false},
    };
    for (const Case& c : cases) {
        // An 8-bit DIB with no colour count has 256 table entries; otherwise the entry count is
        // the number stated.
        const uint32_t entries = c.coloursUsed ? c.coloursUsed : c.bits == 8 ? 256 : 0;
        // Pixels are 8 by 2: rows of 8 bytes at 8 bits or 24 bytes at 24 bits, so 16 or 48 bytes
        // in all.
        const size_t exact = c.headerSize + 4 * entries + (c.bits == 8 ? 16 : 48);  // 8 x 2 pixels
        // shortBy takes bytes off the end, so the last pixel byte lies outside the block.
        const auto dib = MakeDib(exact - c.shortBy, c.headerSize, 8, 2, c.bits, 0, c.coloursUsed);
        // Here a full palette needs 8 bits, all 256 entries, and every pixel byte inside the
        // block.
        EXPECT_EQ(DibHasFullPalette(dib.data(), dib.size()), c.full) << c.name;
    }
}

}  // namespace
