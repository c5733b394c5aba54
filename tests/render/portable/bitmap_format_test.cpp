// Bitmap byte layouts: size helpers, header checks (good and hostile),
// 1- and 4-bit expansion, written headers and icon masks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/portable/byte_order.h"
#include "render/portable/bitmap_format.h"
#include "render/portable/dib_header.h"

namespace quarls {
namespace {

// Returns a copy cut to size bytes, so a header can be fed in short.
std::vector<uint8_t> Truncated(std::vector<uint8_t> b, size_t size) {
    b.resize(size);
    return b;
}

// Builds a 40-byte little-endian info header. It fills the header size, width, height, one plane,
// the bit count, the compression and the colours used at offset 32. Every other field is 0.
std::vector<uint8_t> Info(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0,
                          uint32_t used = 0) {
    std::vector<uint8_t> b(40, 0);
    StoreLE32(&b[0], 40);
    StoreLE32(&b[4], uint32_t(w));
    StoreLE32(&b[8], uint32_t(h));
    StoreLE16(&b[12], 1);
    StoreLE16(&b[14], bits);
    StoreLE32(&b[16], compression);
    StoreLE32(&b[32], used);
    return b;
}

TEST(BitmapSizes, HeaderRowAndBlock) {
    // The header is 40 bytes plus four bytes per table entry: 256 entries at 8 bits, 2 at 1 bit,
    // 16 at 4 bits, and three masks at 16 bits. A row is width * bits rounded up to 4 bytes, so 3
    // * 24 = 72 bits gives 12. The block is the header plus row * |height|: 40 + 12 * 2 = 64.
    struct Case { int32_t w, h, bits, header, row, block; } cases[] = {
        {3, 2, 24, 40, 12, 64},
        {3, -2, 24, 40, 12, 64},          // top-down: the absolute height
        {5, 1, 8, 1064, 8, 1072},
        {1, 1, 1, 48, 4, 52},
        {9, 1, 4, 104, 8, 112},
        {3, 1, 15, 40, 8, 48},            // 15-bit rows count as 16-bit
        {3, 1, 16, 52, 8, 60},            // the 5-6-5 masks
        {2, 2, 32, 40, 8, 56},
        {-1, 1, 24, 40, 0, 40},
        {0x7FFFFFFF, 1, 32, 40, 0, 0},    // a row that does not fit: no block either
        {0x10000, 0x10000, 32, 40, 0x40000, 0},  // a block that does not fit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DibHeaderBytes(c.bits), c.header) << c.w << "x" << c.h << "@" << c.bits;
        EXPECT_EQ(DibRowBytes(c.w, c.bits), c.row) << c.w << "x" << c.h << "@" << c.bits;
        EXPECT_EQ(DibBlockBytes(c.w, c.h, c.bits), c.block) << c.w << "x" << c.h << "@" << c.bits;
    }
}

// With colours used at 0, the table takes the depth's full count. The bits start after the table,
// and the total is that offset plus row * |height|. For 1 bit at 9 x 2: 40 + 8 = 48, plus 2 rows
// of 4 bytes, gives 56. For 32-bit masks at 1 x 3: 52 + 3 * 4 = 64.
TEST(BitmapInfo, GoodAndHostileHeaders) {
    struct Case {
        const char* name;
        std::vector<uint8_t> header;
        BitmapCheck check;
        uint32_t tableEntries, bitsOffset, totalBytes;
    } cases[] = {
        {"1 bit", Info(9, 2, 1), BitmapCheck::Ok, 2, 48, 56},
        {"4 bits, 3 colours, top-down", Info(3, -2, 4, 0, 3), BitmapCheck::Ok, 3, 52, 60},
        {"8 bits, 16 colours", Info(2, 1, 8, 0, 16), BitmapCheck::Ok, 16, 104, 108},
        {"16 bits plain", Info(3, 1, 16), BitmapCheck::Ok, 0, 40, 48},
        {"16 bits masks", Info(3, 1, 16, 3), BitmapCheck::Ok, 0, 52, 60},
        {"32 bits masks counted", Info(1, -3, 32, 3), BitmapCheck::Ok, 0, 52, 64},
        {"run-length", Info(2, 2, 8, 1), BitmapCheck::Unsupported},
        {"jpeg compression", Info(2, 2, 24, 4), BitmapCheck::Unsupported},
        {"2 bits", Info(2, 2, 2), BitmapCheck::Unsupported},
        {"0 bits", Info(2, 2, 0), BitmapCheck::Unsupported},
        {"12 bits", Info(2, 2, 12), BitmapCheck::Invalid},
        {"masks at 24 bits", Info(2, 2, 24, 3), BitmapCheck::Invalid},
        {"masks at 4 bits", Info(2, 2, 4, 3), BitmapCheck::Invalid},
        {"zero width", Info(0, 2, 24), BitmapCheck::Invalid},
        {"negative width", Info(-2, 2, 24), BitmapCheck::Invalid},
        {"zero height", Info(2, 0, 24), BitmapCheck::Invalid},
        {"most negative height", Info(2, INT32_MIN, 24), BitmapCheck::Invalid},
        {"3 colours at 1 bit", Info(2, 2, 1, 0, 3), BitmapCheck::Invalid},
        {"17 colours at 4 bits", Info(2, 2, 4, 0, 17), BitmapCheck::Invalid},
        {"257 colours", Info(2, 2, 8, 0, 257), BitmapCheck::Invalid},
        {"300 colours at 24 bits", Info(2, 2, 24, 0, 300), BitmapCheck::Invalid},
        {"row overflow", Info(0x7FFFFFFF, 1, 32), BitmapCheck::Invalid},
        {"image overflow", Info(0x10000, -0x10000, 32), BitmapCheck::Invalid},
        // Rows and image fit, the whole block does not: totalBytes 0, which
        // the loaders refuse.
        {"header pushes past 31 bits", Info(0x7FFFFF00, 1, 8), BitmapCheck::Ok, 256, 1064, 0},
        {"header cut short", Truncated(Info(2, 2, 24), 39), BitmapCheck::Invalid},
    };
    for (const Case& c : cases) {
        BitmapLayout l{};
        // The layout is compared only when the header is accepted.
        EXPECT_EQ(ParseBitmapInfo(c.header.data(), c.header.size(), &l), c.check) << c.name;
        if (c.check != BitmapCheck::Ok) continue;
        EXPECT_EQ(l.tableEntries, c.tableEntries) << c.name;
        EXPECT_EQ(l.bitsOffset, c.bitsOffset) << c.name;
        EXPECT_EQ(l.totalBytes, c.totalBytes) << c.name;
    }
}

TEST(BitmapInfo, StartOfStream) {
    // "BM" marks a file header, while a leading 40 is the size of an info header. A leading 41 is
    // neither.
    uint8_t file[14] = {0x42, 0x4D};
    uint8_t info[14] = {40};
    uint8_t other[14] = {41};
    EXPECT_EQ(ClassifyBitmapStart(file), BitmapStart::FileHeader);
    EXPECT_EQ(ClassifyBitmapStart(info), BitmapStart::InfoHeader);
    EXPECT_EQ(ClassifyBitmapStart(other), BitmapStart::Unknown);
}

TEST(BitmapExpand, FourAndOneBitImages) {
    PaletteColor statics[10];
    // Entry 3 is (3, 103, 203). In the output it appears as the bytes 203, 103, 3, 0.
    for (int i = 0; i < 10; ++i) statics[i] = PaletteColor{uint8_t(i), uint8_t(i + 100), uint8_t(i + 200), 7};

    // 4 bits, 3 x 2, top-down, two colours; value 0 is white in the image.
    std::vector<uint8_t> four = Info(3, -2, 4, 0, 2);
    const uint8_t table4[8] = {255, 255, 255, 0, 1, 2, 3, 0};
    const uint8_t rows4[8] = {0x01, 0xF0, 0, 0, 0x10, 0x00, 0, 0};
    four.insert(four.end(), table4, table4 + 8);
    four.insert(four.end(), rows4, rows4 + 8);
    BitmapLayout l{};
    ASSERT_EQ(ParseBitmapInfo(four.data(), four.size(), &l), BitmapCheck::Ok);
    // Each 3-pixel row takes 4 bytes at 8 bits. Two rows follow 1064 bytes of header and 256-entry
    // table.
    ASSERT_EQ(ExpandedDibBytes(l), 4u * 2 + 1064);
    std::vector<uint8_t> out(ExpandedDibBytes(l), 0xEE);
    ExpandLowDepthDib(four.data(), nullptr, l, statics, out.data());

    BitmapLayout parsed{};
    ASSERT_EQ(ParseBitmapInfo(out.data(), out.size(), &parsed), BitmapCheck::Ok);
    EXPECT_EQ(MemoryViewDepth(parsed), 8);
    EXPECT_FALSE(parsed.bottomUp);  // row order kept
    EXPECT_EQ(parsed.tableEntries, 256u);
    // The size field of the image, at offset 20, is written as 0.
    EXPECT_EQ(LoadLE32(&out[20]), 0u);
    // Static colours as colour table entries (blue, green, red, 0), then the image's.
    EXPECT_EQ(std::vector<uint8_t>(&out[40 + 4 * 3], &out[40 + 4 * 4]), (std::vector<uint8_t>{203, 103, 3, 0}));
    // The image's own table starts after the 10 static entries, at byte 40 + 40.
    EXPECT_EQ(std::vector<uint8_t>(&out[40 + 40], &out[40 + 48]), std::vector<uint8_t>(table4, table4 + 8));
    const uint8_t* px = &out[1064];
    // Row 0 holds nibbles 0, 1 and F, which become 0, 11 and 25. Row 1 holds 1, 0, 0, which become
    // 11, 0, 0. The fourth byte of each row is padding, cleared from 0xEE to 0.
    EXPECT_EQ(std::vector<uint8_t>(px, px + 8), (std::vector<uint8_t>{0, 11, 25, 0, 11, 0, 0, 0}));

    // 1 bit, 10 x 1: b becomes 10 + b.
    std::vector<uint8_t> one = Info(10, 1, 1);
    const uint8_t table1[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    const uint8_t rows1[4] = {0xA0, 0x40, 0, 0};
    one.insert(one.end(), table1, table1 + 8);
    one.insert(one.end(), rows1, rows1 + 4);
    ASSERT_EQ(ParseBitmapInfo(one.data(), one.size(), &l), BitmapCheck::Ok);
    out.assign(ExpandedDibBytes(l), 0xEE);
    ExpandLowDepthDib(one.data(), one.data() + l.bitsOffset, l, statics, out.data());
    EXPECT_EQ(std::vector<uint8_t>(&out[1064], &out[1064 + 12]),
              (std::vector<uint8_t>{11, 10, 11, 10, 10, 10, 10, 10, 10, 11, 0, 0}));
}

TEST(BitmapWrite, HeadersAndFileHeader) {
    uint8_t h[1064];
    WriteDibHeader(h, 3, 2, 15, nullptr);
    EXPECT_EQ(LoadLE16(h + 14), 16);
    EXPECT_EQ(LoadLE32(h + 16), kBitmapRgb);
    // At 15 bits the header says 16 bits, plain RGB. Its image size is 3 * 2 bytes rounded up to
    // 8, times 2 rows, which is 16.
    EXPECT_EQ(LoadLE32(h + 20), 16u);

    WriteDibHeader(h, 3, 2, 16, nullptr);
    EXPECT_EQ(LoadLE32(h + 16), kBitmapBitFields);
    EXPECT_EQ(LoadLE32(h + 40), 0xF800u);
    EXPECT_EQ(LoadLE32(h + 44), 0x07E0u);
    EXPECT_EQ(LoadLE32(h + 48), 0x001Fu);

    PaletteColor palette[256] = {};
    palette[1] = PaletteColor{10, 20, 30, 0xFF};
    WriteDibHeader(h, 1, 1, 8, palette);
    // The table starts at byte 40, so entry 1 is at 44. It is stored blue, green, red, 0.
    EXPECT_EQ(LoadLE32(h + 40 + 4), 0x000A141Eu);  // red and blue exchanged, fourth byte 0

    uint8_t f[14];
    WriteBitmapFileHeader(f, 64, 40);
    // The file size is 64 + 14 = 78 and the pixel offset is 40 + 14 = 54.
    const uint8_t want[14] = {0x42, 0x4D, 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(std::memcmp(f, want, 14), 0);
}

TEST(BitmapWrite, AlphaBytesAndIconMask) {
    uint8_t px[2 * 4] = {1, 2, 3, 0, 4, 5, 6, 0};
    const uint8_t alpha[2] = {0x80, 0xFF};
    // The alpha bytes go into the fourth byte of each 32-bit pixel: pitch 8, width 2, one row,
    // alpha rows 2 bytes apart.
    StoreAlphaBytes(px, 8, 2, 1, alpha, 2);
    EXPECT_EQ(px[3], 0x80);
    EXPECT_EQ(px[7], 0xFF);

    // 17 x 2 at 24 bits, rows top first; colour 0x030201 (red 1) is transparent.
    const int w = 17, pitch = 52;
    // The pitch is 51 bytes rounded up to 52. The key is given red-low, so red 1, green 2, blue 3
    // are set as the bytes 3, 2, 1.
    std::vector<uint8_t> rows(pitch * 2, 0x55);
    auto set = [&](int x, int y) { rows[y * pitch + 3 * x] = 3, rows[y * pitch + 3 * x + 1] = 2, rows[y * pitch + 3 * x + 2] = 1; };
    set(0, 0);
    set(16, 0);
    set(9, 1);
    std::vector<uint8_t> mask(IconMaskRowBytes(w) * 2, 0xEE);
    ASSERT_EQ(IconMaskRowBytes(w), 4u);
    MakeIconMask(rows.data(), pitch, w, 2, 0x030201, mask.data());
    // A mask row is 17 bits padded to 4 bytes, with the first pixel in the top bit. Pixel 0 gives
    // 0x80 in byte 0 and pixel 16 gives 0x80 in byte 2. Pixel 9 of row 1 gives 0x40 in that row's
    // byte 1.
    EXPECT_EQ(mask, (std::vector<uint8_t>{0x80, 0x00, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00}));
    EXPECT_EQ(rows[0], 0);  // transparent pixels become black
    EXPECT_EQ(rows[3], 0x55);
}

}  // namespace
}  // namespace quarls
