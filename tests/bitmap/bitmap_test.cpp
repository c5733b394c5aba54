// Bitmap import and export through handles: exact files, round trips at
// every depth, packed bitmaps with and without file header, 1- and 4-bit
// images, hostile files, resources, icons.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/portable/file_errors.h"
#include "io/file_functions.h"
#include "surface/library_startup.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Puts red in the low byte and blue in bits 16 to 23, the COLORREF layout that the RGB pixel calls
// are compared against here.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Writes the word little-endian at any offset, as bitmap headers store it, whatever the host's
// byte order.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A 40-byte info header followed by `extra` zero bytes.
Bytes Info(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0, uint32_t used = 0,
           size_t extra = 0) {
    // Fills the BITMAPINFOHEADER fields at their offsets: size 40 at 0, width at 4, height at 8,
    // one plane at 12, bit count at 14, compression at 16 and colours used at 32. The extra bytes
    // hold the palette, masks or pixels.
    Bytes b(40 + extra, 0);
    Put32(b, 0, 40);
    Put32(b, 4, uint32_t(w));
    Put32(b, 8, uint32_t(h));
    b[12] = 1;
    b[14] = uint8_t(bits);
    Put32(b, 16, compression);
    Put32(b, 32, used);
    return b;
}

Bytes WithFileHeader(const Bytes& dib) {
    // Builds a 14-byte 'BM' file header whose size field at offset 2 counts the whole file; the
    // pixel-offset field at 10 is left 0.
    Bytes f(14 + dib.size(), 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, uint32_t(f.size()));
    std::copy(dib.begin(), dib.end(), f.begin() + 14);
    return f;
}

Bytes Truncated(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

class Bitmaps : public ::testing::Test {
protected:
    // These are the surface depths the round-trip test covers; 15 and 16 both use 16-bit rows in
    // the file.
    static constexpr int kDepths[5] = {8, 15, 16, 24, 32};

    void SetUp() override {
        InitSurfaceLibrary();
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        path_ = std::string(dir) + "quarls_bitmap_test.bmp";
    }
    void TearDown() override {
        DeleteFileA(path_.c_str());
        // Surfaces are destroyed before FreeSurfaceLibrary, while the library they were created
        // under is still running.
        handles_.clear();
        FreeSurfaceLibrary();
    }

    // The surface is owned by handles_ until TearDown. The unique_ptr keeps its address stable as
    // the vector grows, so the returned reference stays valid.
    cSurface& Make(int bits, int w, int h, int type = SURFACE_TYPE_MEMORY) {
        cSurface* proto = nullptr;
        // The prototype fixes the depth and type, and Create takes both from it.
        cSurface::GetSurfacePrototype(&proto, bits, type, 0);
        handles_.push_back(std::make_unique<cSurface>());
        handles_.back()->Create(w, h, *proto);
        return *handles_.back();
    }

    // A pattern every depth keeps exactly (channels multiple of 8, and at
    // 8 bits the palette's own colours).
    static void Paint(cSurface& s) {
        cSurfaceImplementation* impl = s.impl;
        for (int y = 0; y < impl->height; ++y)
            for (int x = 0; x < impl->width; ++x) {
                // At 8 bits the index is written directly, so no colour match can move it.
                // Elsewhere each channel is masked with 0xF8, its top 5 bits, which 15- and 16-bit
                // surfaces hold without loss.
                if (impl->bitsPerPixel == 8)
                    impl->SetPixelNative(x, y, uint32_t(x * 7 + y * 31) & 0xFF);
                else
                    impl->SetPixelRGB(x, y, Rgb((x * 40) & 0xF8, (y * 56) & 0xF8, ((x + y) * 24) & 0xF8));
            }
    }

    static bool SamePixels(cSurface& a, cSurface& b) {
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x) {
                // p and q start out different, so if neither read writes them the pixels count as
                // different, not equal.
                uint32_t p = 1, q = 2;
                if (a.impl->bitsPerPixel == 8) {
                    a.impl->GetPixelNative(x, y, &p);
                    b.impl->GetPixelNative(x, y, &q);
                } else {
                    a.impl->GetPixelRGB(x, y, &p);
                    b.impl->GetPixelRGB(x, y, &q);
                }
                if (p != q) return false;
            }
        return true;
    }

    Bytes ReadFile() const {
        std::ifstream in(path_, std::ios::binary);
        // Reads the whole file as bytes; a missing file gives an empty vector.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const Bytes& b) const {
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

    std::string path_;
    std::vector<std::unique_ptr<cSurface>> handles_;
};

TEST_F(Bitmaps, ExactFileOfA24BitSurface) {
    cSurface& s = Make(24, 3, 2);
    s.impl->FillRectRGB(0, 0, 3, 2, Rgb(1, 2, 3));
    s.impl->SetPixelRGB(0, 0, Rgb(0x10, 0x20, 0x30));  // top-left: last row in the file
    s.impl->SetPixelRGB(2, 1, Rgb(0x40, 0x50, 0x60));
    ASSERT_TRUE(s.SaveBMPFile(path_.c_str(), 0));
    EXPECT_EQ(s.GetErrorCode(), 0u);

    // 3 pixels x 3 bytes = 9, padded to 12 per row, so 2 rows give 24 bytes and a 14 + 40 + 24 =
    // 78-byte file with pixels at 54. The 24 in the info header is biSizeImage; rows go bottom
    // first and colours blue, green, red.
    const Bytes want = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,              // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
        24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        3, 2, 1, 3, 2, 1, 0x60, 0x50, 0x40, 0, 0, 0,                 // bottom row
        0x30, 0x20, 0x10, 3, 2, 1, 3, 2, 1, 0, 0, 0,                 // top row
    };
    EXPECT_EQ(ReadFile(), want);

    cSurface& back = Make(24, 1, 1);
    ASSERT_TRUE(back.LoadBMPFile(path_.c_str(), 0));
    EXPECT_TRUE(SamePixels(s, back));
    // The wide-character load and save must give the same pixels and the same file as the narrow
    // ones.
    std::wstring wide(path_.begin(), path_.end());
    cSurface& backWide = Make(24, 1, 1);
    ASSERT_TRUE(backWide.LoadBMPFile(wide.c_str(), 0));
    EXPECT_TRUE(SamePixels(s, backWide));
    ASSERT_TRUE(s.SaveBMPFile(wide.c_str(), 0));
    EXPECT_EQ(ReadFile(), want);
}

TEST_F(Bitmaps, RoundTripsAtEveryDepth) {
    for (int type : {SURFACE_TYPE_MEMORY, SURFACE_TYPE_DIB_SECTION}) {
        for (int bits : kDepths) {
            cSurface& s = Make(bits, 7, 5, type);
            Paint(s);
            ASSERT_TRUE(s.SaveBMPFile(path_.c_str(), 0)) << bits;
            // A saved file is the 14-byte file header followed by exactly GetDIBSize bytes.
            EXPECT_EQ(ReadFile().size(), size_t(14 + s.GetDIBSize())) << bits;
            // The handle starts at 2 x 2; loading resizes it to 7 x 5 but keeps its depth and
            // type.
            cSurface& back = Make(bits, 2, 2, type);
            ASSERT_TRUE(back.LoadBMPFile(path_.c_str(), 0)) << bits;
            EXPECT_EQ(back.GetDepth(), bits);
            EXPECT_EQ(back.GetType(), type);
            EXPECT_TRUE(SamePixels(s, back)) << bits << " type " << type;

            // A packed bitmap without file header, through an open file.
            HANDLE f = CreateFileForWrite(path_.c_str());
            ASSERT_TRUE(s.SaveDIB(f, 0)) << bits;
            CloseFile(f);
            EXPECT_EQ(ReadFile().size(), size_t(s.GetDIBSize()));
            cSurface& packed = Make(bits, 7, 5, type);
            cSurfaceImplementation* before = packed.impl;
            ASSERT_TRUE(packed.LoadBMPFile(path_.c_str(), 0)) << bits;
            // Loading an image of the handle's own size reuses the same implementation object.
            EXPECT_EQ(packed.impl, before);  // same size: same implementation
            EXPECT_TRUE(SamePixels(s, packed)) << bits;
        }
    }
}

TEST_F(Bitmaps, ToDIBHeadersMasksAndAlpha) {
    cSurface& s16 = Make(16, 3, 2);
    // The 0xEE fill marks bytes that the call must leave alone.
    Bytes block(size_t(s16.GetDIBSize()), 0xEE);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    // 3 pixels x 2 bytes = 6, padded to 8 per row, so 2 rows give a biSizeImage of 16.
    ASSERT_TRUE(s16.ToDIB(info, nullptr, cSurface::BITMAP_HEADER_ONLY));
    EXPECT_EQ(info->bmiHeader.biCompression, DWORD(BI_BITFIELDS));
    EXPECT_EQ(info->bmiHeader.biSizeImage, 16u);
    // The three 16-bit masks follow the header at 40, 44 and 48: 5 bits of red, 6 of green and 5
    // of blue.
    const uint32_t* masks = reinterpret_cast<uint32_t*>(block.data() + 40);
    EXPECT_EQ(masks[0], 0xF800u);
    EXPECT_EQ(masks[1], 0x07E0u);
    EXPECT_EQ(masks[2], 0x001Fu);
    EXPECT_EQ(block[52], 0xEE);  // header only: the bits are untouched
    // GetDIBBits skips the header and the 12 mask bytes.
    EXPECT_EQ(cSurface::GetDIBBits(info), block.data() + 52);

    cSurface& s15 = Make(15, 3, 2);
    ASSERT_TRUE(s15.ToDIB(info, nullptr, cSurface::BITMAP_HEADER_ONLY));
    // 15-bit surfaces are written as 16-bit pixels with BI_RGB and no masks, so the block is 40 +
    // 16 bytes.
    EXPECT_EQ(info->bmiHeader.biBitCount, 16);
    EXPECT_EQ(info->bmiHeader.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(s15.GetDIBSize(), 40 + 16);

    // The alpha channel into the fourth bytes, only when asked.
    cSurface& s32 = Make(32, 2, 1);
    s32.impl->FillRectRGB(0, 0, 2, 1, Rgb(1, 2, 3));
    ASSERT_NE(s32.impl->CreateAlpha(), nullptr);
    s32.impl->alphaFirstRow[1] = 0x77;
    block.assign(size_t(s32.GetDIBSize()), 0);
    info = reinterpret_cast<BITMAPINFO*>(block.data());
    ASSERT_TRUE(s32.ToDIB(info, nullptr, cSurface::BITMAP_SAVE_ALPHA));
    // Pixel 1's fourth byte lies at 40 + 4 + 3 = 47.
    EXPECT_EQ(block[40 + 7], 0x77);
    EXPECT_EQ(block[40 + 3], 0x00);
    // Loaded back, the fourth bytes become the alpha channel.
    cSurface& back = Make(32, 1, 1);
    ASSERT_TRUE(back.LoadDIB(info, nullptr, 0));
    ASSERT_TRUE(back.impl->HasAlpha());
    EXPECT_EQ(back.impl->alphaFirstRow[1], 0x77);
    // Without BITMAP_SAVE_ALPHA the same block is rewritten with its fourth bytes 0.
    ASSERT_TRUE(s32.ToDIB(info, nullptr, 0));
    EXPECT_EQ(block[40 + 7], 0x00);

    // A default-constructed handle has no surface attached.
    cSurface none;
    EXPECT_FALSE(s32.ToDIB(nullptr, nullptr, 0));
    EXPECT_EQ(s32.GetErrorCode(), SURFACE_ERR_FAILED);
    EXPECT_FALSE(none.ToDIB(info, nullptr, 0));  // nothing attached
}

TEST_F(Bitmaps, LowDepthImagesAndPaletteFlags) {
    // 4 bits, 2 x 1, value 0 white and value 1 pure green in the image.
    Bytes dib = Info(2, 1, 4, 0, 2, 8 + 4);
    // Entries are blue, green, red, reserved: entry 0 is 255, 255, 255 and entry 1 is 0, 255, 0.
    const uint8_t table[8] = {255, 255, 255, 0, 0, 255, 0, 0};
    std::memcpy(&dib[40], table, 8);
    // The high nibble is the first pixel, so 0x01 gives pixel 0 value 0 and pixel 1 value 1.
    dib[48] = 0x01;  // pixels 0, 1
    // At 8 bits the image's palette is taken as it is (no index moves), or
    // arranged around the static colours with the pixels remapped to it.
    const struct { int bits; uint32_t flags; } loads[] = {
        {8, cSurface::BITMAP_PALETTE_AS_IS}, {8, 0}, {24, 0}};
    for (const auto& load : loads) {
        const int bits = load.bits;
        // The handle starts 1 x 1, and each load resizes it to the image's 2 x 1 at the handle's
        // depth.
        cSurface& s = Make(bits, 1, 1);
        ASSERT_TRUE(s.LoadDIB(reinterpret_cast<BITMAPINFO*>(dib.data()), nullptr, load.flags)) << bits;
        ASSERT_EQ(s.GetWidth(), 2);
        EXPECT_EQ(s.GetDepth(), bits);
        uint32_t c = 1;
        s.impl->GetPixelRGB(0, 0, &c);
        EXPECT_EQ(c, 0u) << bits;  // value 0 is the first static colour, black
        s.impl->GetPixelRGB(1, 0, &c);
        EXPECT_EQ(c, Rgb(0, 255, 0)) << bits;
    }

    // 1 bit, separate bits, into a 16-bit handle.
    Bytes one = Info(3, -1, 1, 0, 0, 8);
    one[44] = 255, one[45] = 0, one[46] = 0;  // entry 1 blue
    // The pixels come from a separate buffer: 0x40 is binary 0100 0000, so pixel 1 is set and
    // pixels 0 and 2 are not.
    const uint8_t bits1[4] = {0x40, 0, 0, 0};
    cSurface& s16 = Make(16, 1, 1);
    ASSERT_TRUE(s16.LoadDIB(reinterpret_cast<BITMAPINFO*>(one.data()), bits1, 0));
    uint32_t c = 0;
    s16.impl->GetPixelRGB(1, 0, &c);
    // Blue 255 keeps only its top 5 bits in a 16-bit surface, giving 0xF8.
    EXPECT_EQ(c, Rgb(0, 0, 0xF8));
    s16.impl->GetPixelRGB(0, 0, &c);
    EXPECT_LE(c, 8u);  // black (a shared palette keeps pure black at entry 0 only)

    // 8 bits into 16: converted, the handle stays 16-bit.
    Bytes eight = Info(1, 1, 8, 0, 1, 4 + 4);
    eight[40] = 0, eight[41] = 0, eight[42] = 255;  // red
    ASSERT_TRUE(s16.LoadDIB(reinterpret_cast<BITMAPINFO*>(eight.data()), nullptr, 0));
    EXPECT_EQ(s16.GetDepth(), 16);
    s16.impl->GetPixelRGB(0, 0, &c);
    EXPECT_EQ(c, Rgb(0xF8, 0, 0));

    // Palette flags at 8 bits: kept palette, or the image's as it is.
    cSurface& s8 = Make(8, 1, 1);
    SharedPalette* original = s8.impl->palette;
    // BITMAP_KEEP_PALETTE leaves the handle's palette object in place, while BITMAP_PALETTE_AS_IS
    // takes the image's palette, so entry 0 becomes red.
    ASSERT_TRUE(s8.LoadDIB(reinterpret_cast<BITMAPINFO*>(eight.data()), nullptr, cSurface::BITMAP_KEEP_PALETTE));
    EXPECT_EQ(s8.impl->palette, original);
    ASSERT_TRUE(s8.LoadDIB(reinterpret_cast<BITMAPINFO*>(eight.data()), nullptr, cSurface::BITMAP_PALETTE_AS_IS));
    EXPECT_EQ(s8.impl->palette->entries[0].peRed, 255);
}

TEST_F(Bitmaps, HostileFilesAreRefused) {
    // 2 x 2 at 24 bits: 6-byte rows padded to 8 give 16 bytes of pixels.
    Bytes goodPixels = Info(2, 2, 24, 0, 0, 16);
    Bytes topDown = Info(2, -2, 24, 0, 0, 16);
    // Compression 3 at 32 bits: 12 bytes of masks, then one 4-byte pixel.
    Bytes masks32 = Info(1, 1, 32, 3, 0, 12 + 4);
    Put32(masks32, 40, 0xFF0000), Put32(masks32, 44, 0xFF00), Put32(masks32, 48, 0xFF);
    // One byte short of the 16 pixel bytes.
    Bytes short16 = Info(2, 2, 24, 0, 0, 15);
    Bytes wrongMasks = Info(1, 1, 16, 3, 0, 12 + 4);
    Put32(wrongMasks, 40, 0xF00), Put32(wrongMasks, 44, 0xF0), Put32(wrongMasks, 48, 0xF);
    Bytes badSize = Info(2, 2, 24, 0, 0, 16);
    // Sets a header size of 12 in place of 40.
    Put32(badSize, 0, 12);
    // name describes each file and code is the error LoadBMPFile must leave. 0x10000 x 0x10000 x 4
    // is 2^34 bytes. 4000 x 4000 at 24 bits needs 48,000,000 bytes, but only 16 are given.
    // 0x7FFFFF00 bytes of 8-bit row fit in 31 bits, but adding the 40-byte header and 1024-byte
    // palette gives 0x80000328.
    struct Case {
        const char* name;
        Bytes file;
        uint32_t code;  // 0: loads
    } cases[] = {
        {"good", WithFileHeader(goodPixels), 0},
        {"good without file header", goodPixels, 0},
        {"top-down sized by the absolute height", WithFileHeader(topDown), 0},
        {"32-bit masks counted", WithFileHeader(masks32), 0},
        {"pixels past the end", WithFileHeader(short16), SURFACE_ERR_FAILED},
        {"header cut short", Truncated(WithFileHeader(goodPixels), 30), SURFACE_ERR_FAILED},
        {"shorter than a file header", Bytes{'B', 'M', 1}, FILE_ERR_EOF},
        {"empty", Bytes{}, FILE_ERR_EOF},
        {"neither magic nor header", Bytes(60, 7), SURFACE_ERR_FAILED},
        {"core header size", WithFileHeader(badSize), SURFACE_ERR_FAILED},
        {"run-length compressed", WithFileHeader(Info(2, 2, 8, 1, 0, 1030)), SURFACE_ERR_FAILED},
        {"2 bits", WithFileHeader(Info(2, 2, 2, 0, 0, 64)), SURFACE_ERR_UNSUPPORTED},
        {"12 bits", WithFileHeader(Info(2, 2, 12, 0, 0, 64)), SURFACE_ERR_FAILED},
        {"wrong 16-bit masks", WithFileHeader(wrongMasks), SURFACE_ERR_FAILED},
        {"zero width", WithFileHeader(Info(0, 2, 24, 0, 0, 16)), SURFACE_ERR_FAILED},
        {"negative width", WithFileHeader(Info(-2, 2, 24, 0, 0, 16)), SURFACE_ERR_FAILED},
        {"zero height", WithFileHeader(Info(2, 0, 24, 0, 0, 16)), SURFACE_ERR_FAILED},
        {"most negative height", WithFileHeader(Info(2, INT32_MIN, 24, 0, 0, 16)), SURFACE_ERR_FAILED},
        {"3 colours at 1 bit", WithFileHeader(Info(2, 2, 1, 0, 3, 20)), SURFACE_ERR_FAILED},
        {"257 colours", WithFileHeader(Info(1, 1, 8, 0, 257, 1100)), SURFACE_ERR_FAILED},
        {"absurd size", WithFileHeader(Info(0x10000, 0x10000, 32, 0, 0, 16)), SURFACE_ERR_FAILED},
        {"size past 32 bits", WithFileHeader(Info(0x7FFFFFFF, -0x7FFFFFFF, 32, 0, 0, 16)), SURFACE_ERR_FAILED},
        {"large but missing pixels", WithFileHeader(Info(4000, 4000, 24, 0, 0, 16)), SURFACE_ERR_FAILED},
        {"rows fit, the whole bitmap does not", WithFileHeader(Info(0x7FFFFF00, 1, 8, 0, 0, 16)),
         SURFACE_ERR_FAILED},
    };
    for (const Case& c : cases) {
        WriteFile(c.file);
        // Each file is loaded into a 5 x 5 handle filled with 9, 9, 9. A refused load must leave
        // the handle's surface object and its pixels as they were, checked at the corner pixel.
        cSurface& s = Make(24, 5, 5);
        s.impl->FillRectRGB(0, 0, 5, 5, Rgb(9, 9, 9));
        cSurfaceImplementation* before = s.impl;
        const BOOL ok = s.LoadBMPFile(path_.c_str(), 0);
        EXPECT_EQ(ok, c.code == 0) << c.name;
        EXPECT_EQ(s.GetErrorCode(), c.code) << c.name;
        if (c.code == 0) continue;
        EXPECT_EQ(s.impl, before) << c.name;  // the handle keeps its surface
        uint32_t px = 0;
        s.impl->GetPixelRGB(4, 4, &px);
        EXPECT_EQ(px, Rgb(9, 9, 9)) << c.name;
    }

    // The same headers through LoadDIB: unsupported formats are named as such.
    cSurface& s = Make(24, 1, 1);
    Bytes rle = Info(2, 2, 8, 1, 0, 1030);
    // Through LoadDIB, run-length compression reports SURFACE_ERR_UNSUPPORTED, where the file path
    // above reports SURFACE_ERR_FAILED.
    EXPECT_FALSE(s.LoadDIB(reinterpret_cast<BITMAPINFO*>(rle.data()), nullptr, 0));
    EXPECT_EQ(s.GetErrorCode(), SURFACE_ERR_UNSUPPORTED);
    Bytes zero = Info(2, 0, 24, 0, 0, 16);
    EXPECT_FALSE(s.LoadDIB(reinterpret_cast<BITMAPINFO*>(zero.data()), nullptr, 0));
    EXPECT_EQ(s.GetErrorCode(), SURFACE_ERR_FAILED);
    EXPECT_FALSE(s.LoadDIB(nullptr, nullptr, 0));
    EXPECT_EQ(s.GetErrorCode(), SURFACE_ERR_FAILED);
    // Rows that fit in 31 bits, a whole bitmap that does not: refused before
    // any pixel is read.
    Bytes huge = Info(0x7FFFFF00, 1, 8, 0, 0, 1024);
    EXPECT_FALSE(s.LoadDIB(reinterpret_cast<BITMAPINFO*>(huge.data()), nullptr, 0));
    EXPECT_EQ(s.GetErrorCode(), SURFACE_ERR_FAILED);
}

TEST_F(Bitmaps, FileAndSurfaceFailures) {
    cSurface& s = Make(24, 3, 3);
    // A path that cannot be opened reports FILE_ERR_OPEN, and one whose directory is missing
    // reports FILE_ERR_CREATE.
    EXPECT_FALSE(s.LoadBMPFile("Z:\\no\\such\\file.bmp", 0));
    EXPECT_EQ(s.GetErrorCode(), FILE_ERR_OPEN);
    EXPECT_FALSE(s.SaveBMPFile("Z:\\no\\such\\dir\\file.bmp", 0));
    EXPECT_EQ(s.GetErrorCode(), FILE_ERR_CREATE);
    // Writes through this handle are expected to fail for lack of space, and SaveDIB must then
    // report FILE_ERR_DISKFULL.
    HANDLE full = OpenExistingFile(L"Z:\\dev\\full", OPEN_MODE_READWRITE);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(s.SaveDIB(full, 0));
    EXPECT_EQ(s.GetErrorCode(), FILE_ERR_DISKFULL);
    CloseFile(full);

    // Context-only surfaces have no pixels to load or save.
    cSurface dc;
    // CreateOnDC(nullptr) gives a surface with a context but no pixels.
    ASSERT_NE(dc.CreateOnDC(nullptr), nullptr);
    Bytes dib = Info(1, 1, 24, 0, 0, 4);
    EXPECT_FALSE(dc.LoadDIB(reinterpret_cast<BITMAPINFO*>(dib.data()), nullptr, 0));
    EXPECT_EQ(dc.GetErrorCode(), SURFACE_ERR_UNSUPPORTED);
    EXPECT_FALSE(dc.ToDIB(reinterpret_cast<BITMAPINFO*>(dib.data()), nullptr, 0));
    EXPECT_EQ(dc.GetErrorCode(), SURFACE_ERR_UNSUPPORTED);
    EXPECT_FALSE(dc.SaveBMPFile(path_.c_str(), 0));
    // A refused save must not create the file.
    EXPECT_EQ(GetFileAttributesA(path_.c_str()), INVALID_FILE_ATTRIBUTES);  // no empty file left
}

TEST_F(Bitmaps, SizeHelpers) {
    // At 8 bits the header is 40 + 256 x 4 = 1064, at 16 bits 40 + 12 bytes of masks, and at 32
    // bits the header alone.
    EXPECT_EQ(cSurface::GetDIBHeaderSize(8), 1064);
    EXPECT_EQ(cSurface::GetDIBHeaderSize(16), 52);
    EXPECT_EQ(cSurface::GetDIBHeaderSize(32), 40);
    // 3 pixels at 15 bits take 6 bytes, rounded up to 8.
    EXPECT_EQ(cSurface::GetDIBPitch(3, 15), 8);
    EXPECT_EQ(cSurface::GetDIBSize(3, 2, 15), 40 + 16);  // 15-bit rows as 16-bit rows
    // The height's sign is ignored: 40 + 2 rows x 12 = 64.
    EXPECT_EQ(cSurface::GetDIBSize(3, -2, 24), 64);
    // 2^34 bytes of pixels do not fit, so the size is 0.
    EXPECT_EQ(cSurface::GetDIBSize(0x10000, 0x10000, 32), 0);
    Bytes eight = Info(1, 1, 8, 0, 16, 64 + 4);
    // With 16 colours used, the bits start after 40 + 16 x 4 = 104 bytes.
    EXPECT_EQ(cSurface::GetDIBBits(reinterpret_cast<BITMAPINFO*>(eight.data())), eight.data() + 104);
    cSurface none;
    // With no surface attached, the size is the header alone.
    EXPECT_EQ(none.GetDIBSize(), 40);
}

// GetDIBSize is the whole block or 0: a row or a block that does not fit in
// 31 bits has no size, never the header's alone.
TEST_F(Bitmaps, DibSizesThatDoNotFitAreZero) {
    struct Case {
        // size is the expected GetDIBSize. 0x1FFFFFF5 x 4 = 0x7FFFFFD4, plus the 40-byte header
        // gives 0x7FFFFFFC; one more pixel gives 0x80000000. At 1 bit, 0x7FFFFFFF bits round up to
        // 0x10000000 bytes, plus 40 + 8 bytes of palette gives 0x10000030.
        int32_t width, height, bits, size;
    } cases[] = {
        {0x20000000, 1, 32, 0},           // a 2 GiB row
        {0x40000000, 1, 24, 0},           // a 3 GiB row
        {0x7FFFFFFF, 1, 32, 0},           // an 8 GiB row
        {0x7FFFFFFF, -1, 16, 0},          // a 4 GiB row
        {0x1FFFFFF6, 1, 32, 0},           // the row fits, the header does not
        {0x1FFFFFF5, 1, 32, 0x7FFFFFFC},  // the largest 32-bit row that fits
        {0x7FFFFFFF, 1, 1, 0x10000030},   // a long row of one bit per pixel
        {0x4000, 0x8000, 32, 0},          // the block does not fit
        {-1, 1, 24, 40},                  // no row at all: the header alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(cSurface::GetDIBSize(c.width, c.height, c.bits), c.size)
            << std::hex << c.width << " x " << c.height << " at " << std::dec << c.bits;
}

TEST_F(Bitmaps, FromAModuleResource) {
    // A copy of an empty module with two bitmap resources added to it.
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    const std::string module = std::string(dir) + "quarls_bitmap_resources.dll";
    // bitmap_resources.dll is read from the working directory and copied to the temp folder before
    // the resources are added.
    ASSERT_TRUE(CopyFileA("bitmap_resources.dll", module.c_str(), FALSE));
    Bytes dib = Info(2, 1, 24, 0, 0, 8);
    dib[40] = 0x30, dib[41] = 0x20, dib[42] = 0x10;
    // 200 x 200 at 24 bits, with only 8 bytes of pixels.
    Bytes truncated = Info(200, 200, 24, 0, 0, 8);
    HANDLE update = BeginUpdateResourceA(module.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    // Type 2 is RT_BITMAP; the resources get ids 7 and 8 with language 0.
    ASSERT_TRUE(UpdateResourceA(update, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(7), 0, dib.data(), DWORD(dib.size())));
    ASSERT_TRUE(UpdateResourceA(update, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(8), 0, truncated.data(), DWORD(truncated.size())));
    ASSERT_TRUE(EndUpdateResourceA(update, FALSE));
    // The module is loaded as a data file, so its resources are read without running it.
    HMODULE h = LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(h, nullptr);

    cSurface& s = Make(24, 1, 1);
    ASSERT_TRUE(s.LoadBMPResource(h, 7, 0));
    uint32_t c = 0;
    s.impl->GetPixelRGB(0, 0, &c);
    // The first pixel's bytes 0x30, 0x20, 0x10 are blue, green, red.
    EXPECT_EQ(c, Rgb(0x10, 0x20, 0x30));
    // Presetting lastError shows that a missing resource leaves the code unchanged.
    s.lastError = 12345;
    EXPECT_FALSE(s.LoadBMPResource(h, 99, 0));  // missing: the code stays
    EXPECT_EQ(s.GetErrorCode(), 12345u);
    EXPECT_FALSE(s.LoadBMPResource(h, 8, 0));  // rows past the resource's end
    EXPECT_EQ(s.GetErrorCode(), SURFACE_ERR_FAILED);
    FreeLibrary(h);
    DeleteFileA(module.c_str());
}

TEST_F(Bitmaps, Icons) {
    cSurface& s = Make(24, 48, 48);
    // The surface is magenta, the key passed below, except for a green rectangle starting at (12,
    // 12).
    s.impl->FillRectRGB(0, 0, 48, 48, Rgb(255, 0, 255));
    s.impl->FillRectRGB(12, 12, 24, 24, Rgb(0, 128, 0));

    // Without a hotspot the result is an icon (fIcon true) of the size asked for.
    HICON icon = s.CreateIcon(32, 32, Rgb(255, 0, 255), nullptr);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // GetIconInfo creates copies of the colour and mask bitmaps, which the caller deletes below.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    BITMAP bm{};
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 32);
    // Mask: the border is transparent, the middle is not.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, info.hbmMask);
    // In the mask, white marks a transparent pixel (the key) and black an opaque one.
    EXPECT_EQ(GetPixel(dc, 1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 16, 16) & 0xFFFFFF, 0u);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);

    POINT hot{3, 4};
    // Size 0 takes the system icon size, and a hotspot makes the result a cursor with that
    // hotspot.
    HICON cursor = s.CreateIcon(0, 0, Rgb(255, 0, 255), &hot);
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 3u);
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, GetSystemMetrics(SM_CXICON));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyCursor(cursor);

    // Negative sizes are refused with a null handle.
    EXPECT_EQ(s.CreateIcon(-1, 32, 0, nullptr), nullptr);
    EXPECT_EQ(s.CreateIcon(32, -5, 0, nullptr), nullptr);
}

}  // namespace
