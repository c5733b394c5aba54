// cDIBSurface over packed bitmaps built here: depths, orientation, palettes,
// the alpha channel of 32-bit bitmaps, and headers it must refuse. The view
// class is internal to the library, so its sources are compiled into this
// program; the base class comes from the library.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "render/dib_surface.cpp"
#include "render/portable/bitmap_format.cpp"
#include "render/portable/dib_header.cpp"
#include "surface/library_startup.h"

namespace {

// The library is set up and freed around every test because cDIBSurface's base class comes from
// it.
class DibSurfaces : public ::testing::Test {
protected:
    void SetUp() override { InitSurfaceLibrary(); }
    void TearDown() override { FreeSurfaceLibrary(); }
};

// header() views the buffer's start as a BITMAPINFOHEADER; the pointer stays good only until bytes
// is reallocated.
struct Packed {
    std::vector<uint8_t> bytes;
    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
};

// A packed bitmap whose pixel bytes count up from 1 (fourth bytes of 32-bit
// pixels set to `fourth` when given).
Packed Make(int32_t w, int32_t h, uint16_t bits, uint32_t compression = BI_RGB,
            std::vector<uint32_t> masks = {}, uint32_t colours = 0, int fourth = -1) {
    // A negative height marks a top-down bitmap; the row count is its magnitude.
    const int32_t rows = h < 0 ? -h : h;
    // Rows are padded to 4 bytes: w = 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    const uint32_t row = ((uint32_t(w) * bits + 31) / 32) * 4;
    // Only 8-bit bitmaps get a colour table: colours entries, or 256 when colours is 0, each 4
    // bytes.
    const uint32_t table = bits == 8 ? 4 * (colours ? colours : 256) : 0;
    Packed p;
    // Header, masks, table and pixel rows in one zeroed buffer, so every header field not set
    // below stays 0.
    p.bytes.assign(40 + 4 * masks.size() + table + size_t(row) * rows, 0);
    BITMAPINFOHEADER* bi = p.header();
    bi->biSize = 40;
    bi->biWidth = w;
    bi->biHeight = h;
    bi->biPlanes = 1;
    bi->biBitCount = bits;
    bi->biCompression = compression;
    bi->biClrUsed = colours;
    std::memcpy(&p.bytes[40], masks.data(), 4 * masks.size());
    for (uint32_t i = 0; i < table / 4; ++i) {
        uint8_t* e = &p.bytes[40 + 4 * i];
        // Entry i holds blue i, green i / 2 and red 255 - i; entry 5 is blue 5, green 2, red 250.
        e[0] = uint8_t(i), e[1] = uint8_t(i / 2), e[2] = uint8_t(255 - i);  // blue, green, red
    }
    uint8_t* pixels = &p.bytes[40 + 4 * masks.size() + table];
    // Pixel byte i is 1 + i, wrapping past 255, padding included.
    for (size_t i = 0; i < size_t(row) * rows; ++i) pixels[i] = uint8_t(1 + i);
    // 32-bit rows carry no padding, so every fourth byte from index 3 is a pixel's fourth byte.
    if (bits == 32 && fourth >= 0)
        for (size_t i = 3; i < size_t(row) * rows; i += 4) pixels[i] = uint8_t(fourth);
    return p;
}

TEST_F(DibSurfaces, AcceptedDepthsAndOrientation) {
    struct Case {
        const char* name;
        Packed bitmap;
        int bits;
        bool bottomUp;
    } cases[] = {
        {"8 bits", Make(3, 2, 8), 8, true},
        {"16 bits plain", Make(3, 2, 16), 15, true},
        {"16 bits 5-6-5", Make(3, 2, 16, BI_BITFIELDS, {0xF800, 0x7E0, 0x1F}), 16, true},
        {"24 bits top-down", Make(3, -2, 24), 24, false},
        {"32 bits", Make(3, 2, 32, BI_RGB, {}, 0, 255), 32, true},
        {"32 bits fields", Make(3, -2, 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, 0, 255), 32, false},
    };
    for (Case& c : cases) {
        cDIBSurface dib(c.bitmap.header(), nullptr);
        // Plain 16-bit bitmaps are expected as 15 bits per pixel; only the 5-6-5 masks give 16.
        ASSERT_EQ(dib.bitsPerPixel, c.bits) << c.name;
        EXPECT_TRUE(dib.Lock()) << c.name;
        EXPECT_EQ(dib.width, 3);
        EXPECT_EQ(dib.height, 2);
        // bottomUp is -1 for a bottom-up bitmap and 0 for a top-down one.
        EXPECT_EQ(dib.bottomUp, c.bottomUp ? -1 : 0) << c.name;
        EXPECT_EQ(dib.clipRight, 3);
        const int32_t row = dib.pitchAbs;
        EXPECT_EQ(dib.pitch, c.bottomUp ? -row : row) << c.name;
        // Pixel (0, 0) is the first of the last row in memory when bottom-up.
        const uint8_t* lastRowInMemory = dib.pixelMemory + row;
        EXPECT_EQ(dib.firstRow, c.bottomUp ? lastRowInMemory : dib.pixelMemory) << c.name;
        EXPECT_FALSE(dib.HasAlpha()) << c.name;
        // The view expects no new surfaces: CreateCompatible gives nullptr and InitPrototype 0.
        EXPECT_EQ(dib.CreateCompatible(2, 2), nullptr);
        EXPECT_EQ(dib.InitPrototype(8), 0);
    }
}

TEST_F(DibSurfaces, PixelsAndPalette) {
    // Rows of two 8-bit pixels pad to 4 bytes; the second row in memory starts at byte index 4,
    // value 5, and is the top row.
    Packed p = Make(2, 2, 8, BI_RGB, {}, 16);
    cDIBSurface dib(p.header(), nullptr);
    ASSERT_EQ(dib.bitsPerPixel, 8);
    ASSERT_NE(dib.palette, nullptr);
    // Bottom-up: the top row's first byte is the fifth pixel byte (value 5).
    uint32_t index = 0, rgb = 0;
    EXPECT_TRUE(dib.GetPixelNative(0, 0, &index));
    EXPECT_EQ(index, 5u);
    EXPECT_TRUE(dib.GetPixelRGB(0, 0, &rgb));
    // Palette entry 5 is red 250, green 2, blue 5, packed with red in the low byte.
    EXPECT_EQ(rgb, uint32_t((255 - 5) | (2 << 8) | (5 << 16)));

    Packed q = Make(2, 1, 24);
    // Two 24-bit pixels take 6 bytes, padded to 8; pixel 1 is stored blue 0x40, green 0x50, red
    // 0x60, which reads as 0x405060.
    uint8_t outside[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0};
    // The view reads from outside, so that array must outlive wrapped.
    cDIBSurface wrapped(q.header(), outside);  // bits given by the caller
    EXPECT_EQ(wrapped.pixelMemory, outside);
    EXPECT_TRUE(wrapped.GetPixelRGB(1, 0, &rgb));
    EXPECT_EQ(rgb, 0x405060u);
}

TEST_F(DibSurfaces, FourthBytesBecomeTheAlphaChannel) {
    {
        Packed opaque = Make(3, 2, 32, BI_RGB, {}, 0, 255);
        cDIBSurface dib(opaque.header(), nullptr);
        // Fourth bytes that are all 255 count as no alpha, while all 0 count as an alpha channel.
        EXPECT_FALSE(dib.HasAlpha()) << "all 255: no alpha channel";
    }
    {
        Packed clear = Make(3, 2, 32, BI_RGB, {}, 0, 0);
        cDIBSurface dib(clear.header(), nullptr);
        ASSERT_TRUE(dib.HasAlpha()) << "all 0: a fully transparent image";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(dib.alphaFirstRow[y * dib.alphaPitch + x], 0);
    }
    {
        // Rows are 8 bytes holding values 1 to 16; the first memory row (the bottom) has fourth
        // bytes 4 and 8, the second (the top) 12 and 16, and the alpha plane starts at the top
        // row.
        Packed mixed = Make(2, 2, 32);  // fourth bytes 4, 8 (bottom row), 12, 16 (top row)
        cDIBSurface dib(mixed.header(), nullptr);
        ASSERT_TRUE(dib.HasAlpha());
        EXPECT_EQ(dib.alphaFirstRow[0], 12);
        EXPECT_EQ(dib.alphaFirstRow[1], 16);
        EXPECT_EQ(dib.alphaFirstRow[dib.alphaPitch], 4);
    }
}

// Each refused header must leave an empty surface: no depth, no lock, no palette, failing reads,
// ignored writes.
TEST_F(DibSurfaces, HostileHeadersGiveAnEmptySurface) {
    struct Case {
        const char* name;
        Packed bitmap;
    } cases[] = {
        {"16-bit masks wrong", Make(2, 2, 16, BI_BITFIELDS, {0xF800, 0x7E0, 0x3E})},
        {"32-bit masks wrong", Make(2, 2, 32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000})},
        {"bit fields at 24", Make(2, 2, 24, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF})},
        {"run-length", Make(2, 2, 8, BI_RLE8)},
        {"4 bits", Make(2, 2, 4)},
        {"zero width", Make(0, 2, 24)},
        {"zero height", Make(2, 0, 24)},
        {"colour count 257", Make(2, 2, 8, BI_RGB, {}, 256)},
        {"oversized", Make(1, 1, 32)},
    };
    // Set after Make, so the buffer keeps a 256-entry table while the header claims 257.
    cases[7].bitmap.header()->biClrUsed = 257;
    // The header claims 65536 x 65536 pixels while only one 4-byte pixel follows it.
    cases[8].bitmap.header()->biWidth = 0x10000;
    cases[8].bitmap.header()->biHeight = 0x10000;
    for (Case& c : cases) {
        cDIBSurface dib(c.bitmap.header(), nullptr);
        EXPECT_EQ(dib.bitsPerPixel, 0) << c.name;
        EXPECT_FALSE(dib.Lock()) << c.name;
        EXPECT_EQ(dib.palette, nullptr) << c.name;
        uint32_t rgb = 0;
        EXPECT_FALSE(dib.GetPixelRGB(0, 0, &rgb)) << c.name;
        dib.SetPixelRGB(0, 0, 1);  // nothing happens
    }
}

}  // namespace
