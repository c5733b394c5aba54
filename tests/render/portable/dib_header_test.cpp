// Packed bitmap headers, good and hostile, as the memory-surface view takes
// them, and the alpha bytes of 32-bit bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "render/portable/dib_header.h"

namespace quarls {
namespace {

// Little-endian, lowest byte first.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Builds a 40-byte header: size at 0, width 4, height 8, one plane at 12, bit count 14,
// compression 16, colours used 32; any masks follow at 40. The 1024 spare zero bytes cover a full
// table of 256 four-byte entries.
std::vector<uint8_t> Header(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0,
                            uint32_t used = 0, std::vector<uint32_t> masks = {}) {
    std::vector<uint8_t> b(40 + 4 * masks.size() + 1024, 0);
    Put32(b, 0, 40);
    Put32(b, 4, uint32_t(w));
    Put32(b, 8, uint32_t(h));
    b[12] = 1;
    b[14] = uint8_t(bits);
    b[15] = uint8_t(bits >> 8);
    Put32(b, 16, compression);
    Put32(b, 32, used);
    for (size_t i = 0; i < masks.size(); ++i) Put32(b, 40 + 4 * i, masks[i]);
    return b;
}

// The depth the memory-surface view shows the bytes at; 0: refused.
int32_t ViewDepth(const uint8_t* data, size_t available, BitmapLayout* l) {
    // Depth 0 also covers a header that parses but that the view shows at depth 0.
    return ParseBitmapInfo(data, available, l) == BitmapCheck::Ok ? MemoryViewDepth(*l) : 0;
}

TEST(DibHeader, GoodAndHostileHeaders) {
    // Rows round up to four bytes: 3 pixels at 8 bits give 4, and 5 at 24 bits give 15, so 16. The
    // bits follow the header, the 12 mask bytes and the table: 256 entries when the count is 0, or
    // 16 entries, 64 bytes. A negative height reads as top-down with a positive height.
    struct Case {
        const char* name;
        std::vector<uint8_t> header;
        bool ok;
        int bits, rowSize, height;
        bool bottomUp;
        uint32_t bitsOffset;
    } cases[] = {
        {"8 bits full table", Header(3, 2, 8), true, 8, 4, 2, true, 40 + 1024},
        {"8 bits 16 colours top-down", Header(5, -4, 8, 0, 16), true, 8, 8, 4, false, 40 + 64},
        {"16 bits plain is 15", Header(3, 1, 16), true, 15, 8, 1, true, 40},
        {"16 bits 5-6-5", Header(3, 1, 16, 3, 0, {0xF800, 0x7E0, 0x1F}), true, 16, 8, 1, true, 52},
        {"16 bits 5-5-5 fields", Header(2, 1, 16, 3, 0, {0x7C00, 0x3E0, 0x1F}), true, 15, 4, 1, true, 52},
        {"16 bits wrong masks", Header(2, 1, 16, 3, 0, {0xF800, 0x7E0, 0x3F}), false},
        {"24 bits", Header(5, 3, 24), true, 24, 16, 3, true, 40},
        {"32 bits fields", Header(2, -2, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF}), true, 32, 8, 2, false, 52},
        {"32 bits swapped masks", Header(2, 2, 32, 3, 0, {0xFF, 0xFF00, 0xFF0000}), false},
        {"bit fields at 24", Header(2, 2, 24, 3, 0, {0xFF0000, 0xFF00, 0xFF}), false},
        {"bit fields at 8", Header(2, 2, 8, 3), false},
        {"run-length compressed", Header(2, 2, 8, 1), false},
        {"4 bits", Header(2, 2, 4), false},
        {"1 bit", Header(2, 2, 1), false},
        {"zero bits", Header(2, 2, 0), false},
        {"48 bits", Header(2, 2, 48), false},
        {"zero width", Header(0, 2, 24), false},
        {"negative width", Header(-3, 2, 24), false},
        {"zero height", Header(2, 0, 24), false},
        {"most negative height", Header(2, INT32_MIN, 24), false},
        {"257 colours", Header(2, 2, 8, 0, 257), false},
        {"huge colour count", Header(2, 2, 8, 0, 0x40000000), false},
        {"colours at 24 bits beyond 256", Header(2, 2, 24, 0, 300), false},
        {"row size overflow", Header(0x7FFFFFFF, 1, 32), false},
        {"image size overflow", Header(0x10000, 0x10000, 32), false},
        {"image just fits", Header(0x4000, 0x7FFF, 32), true, 32, 0x10000, 0x7FFF, true, 40},
        // The view maps rows and never holds the whole block.
        {"image fits, with the table it does not", Header(0x7FFFFF00, 1, 8), true, 8, 0x7FFFFF00, 1,
         true, 40 + 1024},
    };
    for (const Case& c : cases) {
        BitmapLayout l{};
        const int32_t depth = ViewDepth(c.header.data(), c.header.size(), &l);
        const bool ok = depth != 0;
        EXPECT_EQ(ok, c.ok) << c.name;
        // A verdict that differs is already reported, and a refusal has no layout to check.
        if (!ok || !c.ok) continue;
        EXPECT_EQ(depth, c.bits) << c.name;
        EXPECT_EQ(l.rowBytes, uint32_t(c.rowSize)) << c.name;
        EXPECT_EQ(l.height, c.height) << c.name;
        EXPECT_EQ(l.bottomUp, c.bottomUp) << c.name;
        EXPECT_EQ(l.bitsOffset, c.bitsOffset) << c.name;
        // Compared in 64 bits: "image just fits" needs 0x10000 × 0x7FFF bytes.
        EXPECT_EQ(uint64_t(l.imageBytes), uint64_t(l.rowBytes) * uint64_t(l.height)) << c.name;
    }
}

// The header needs 40 bytes, its three masks 12 more (52), and four table entries 16 more (56);
// each one byte short is refused, as is null data.
TEST(DibHeader, ShortDataIsRefused) {
    std::vector<uint8_t> h = Header(2, 2, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF});
    BitmapLayout l;
    EXPECT_FALSE(ViewDepth(h.data(), 39, &l));
    EXPECT_FALSE(ViewDepth(h.data(), 51, &l)) << "masks cut off";
    EXPECT_TRUE(ViewDepth(h.data(), 52, &l));
    std::vector<uint8_t> p = Header(2, 2, 8, 0, 4);
    EXPECT_FALSE(ViewDepth(p.data(), 55, &l)) << "colour table cut off";
    EXPECT_TRUE(ViewDepth(p.data(), 56, &l));
    EXPECT_FALSE(ViewDepth(nullptr, 100, &l));
}

// Entries are stored blue, green, red: {3, 2, 1} becomes 0x030201 with red in the low byte. Entry
// 2 lies past the count of two and reads as 0.
TEST(DibHeader, PaletteEntriesBecomeRedGreenBlue) {
    std::vector<uint8_t> h = Header(1, 1, 8, 0, 2);
    const uint8_t table[8] = {3, 2, 1, 0, 30, 20, 10, 0};  // blue, green, red, reserved
    std::memcpy(&h[40], table, 8);
    BitmapLayout l;
    ASSERT_EQ(ViewDepth(h.data(), h.size(), &l), 8);
    PaletteColor pal[256];
    ReadDibPalette(h.data(), l, pal);
    EXPECT_EQ(RgbOf(pal[0]), 0x030201u);
    EXPECT_EQ(RgbOf(pal[1]), 0x1E140Au);
    EXPECT_EQ(RgbOf(pal[2]), 0u);
}

TEST(DibHeader, AlphaBytesFromBottomUpRows) {
    // Two rows of two pixels, stored bottom row first.
    const uint8_t bits[16] = {0, 0, 0, 30, 0, 0, 0, 40,   // bottom row
                              0, 0, 0, 10, 0, 0, 0, 20};  // top row
    uint8_t alpha[8] = {};
    // Starting at the top row with pitch -8 walks up through the stored rows; each fourth byte
    // goes to an output row 4 bytes apart. Alphas below 255 give false here.
    EXPECT_FALSE(ExtractAlphaBytes(bits + 8, -8, 2, 2, alpha, 4));
    EXPECT_EQ(alpha[0], 10);
    EXPECT_EQ(alpha[1], 20);
    EXPECT_EQ(alpha[4], 30);
    EXPECT_EQ(alpha[5], 40);
    const uint8_t opaque[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    // Every alpha byte 255 gives true.
    EXPECT_TRUE(ExtractAlphaBytes(opaque, 8, 2, 1, alpha, 4));
}

}  // namespace
}  // namespace quarls
