// What callers learn about bank images and get back from them: the
// information records (plain and transformed), the data sizes, the pixel
// data plain and in byte runs (from plain, run-length and alpha images), the
// packed DIBs that images go out as and come back from at every display
// depth, scaled copies in caller buffers, and caller DIBs that are filled or
// given the application palette without a byte written past them. Only the
// exported functions are called; images are made with AddImage.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "frame/app_bank.h"
#include "frame/application.h"
#include "images/bank_images.h"
#include "images/image_info.h"
#include "images/packed_dibs.h"
#include "render/portable/image_entry.h"
#include "surface/shared_palette.h"
#include "surface/surface_impl.h"
#include "tests/support/guard_page.h"

namespace {

using quarls::ImageEntryHeader;
using Bytes = std::vector<uint8_t>;

// The display codes that the per-depth loops switch through with Display. In the DIB tests, code 3
// is the one whose images export as 8-bit DIBs with the application palette, and codes 4, 6, 7 and
// 8 export as 24-bit DIBs.
constexpr int32_t kDisplayCodes[] = {3, 6, 7, 4, 8};
constexpr uint32_t kSource24 = 4;  // AddImage source code: 24-bit rows, blue, green, red
// AddImage flag asking that the image be stored run-length coded.
// RunLengthImagesExportTheDataOfTheirPlainForm checks that the entry then carries IMAGE_RUNLENGTH.
constexpr uint32_t kStoreRunLength = 0x80;
// AddImage and GetImageDataSize flag for an alpha plane after the pixels: one byte per pixel in
// rows padded to four bytes. For example, 5 x 3 at code 3 has 18 bytes of pixels and a 24-byte
// plane (rows of 8).
constexpr uint32_t kAlphaPlane = 0x1000;
// Colours are in RGB() order, with red in the low byte. Rows24 splits them that way, and the tests
// rebuild them with RGB(red, green, blue).
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kMagenta = 0xFF00FF;

// The top byte is widened to uint32_t before the shift by 24, so a byte of 0x80 or more does not
// shift into the sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// memcpy writes host order, which is the little-endian layout a DIB needs on Windows.
void PutLe32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void PutLe16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// A DIB info header (the remaining fields 0).
void PutDibHeader(uint8_t* out, int32_t w, int32_t h, int bits, uint32_t compression = 0,
                  uint32_t colorsUsed = 0, uint32_t headerSize = 40) {
    // The whole header is zeroed first, including the extra bytes when headerSize is 124. Fields
    // not set here (size of image, resolution, important colours) are therefore 0.
    std::memset(out, 0, headerSize);
    PutLe32(out, headerSize);
    PutLe32(out + 4, uint32_t(w));
    PutLe32(out + 8, uint32_t(h));
    // Offsets follow BITMAPINFOHEADER: 12 planes, 14 bits per pixel, 16 compression, 32 colours
    // used.
    PutLe16(out + 12, 1);
    PutLe16(out + 14, uint16_t(bits));
    PutLe32(out + 16, compression);
    PutLe32(out + 32, colorsUsed);
}

// DIB rows are padded to a multiple of four bytes. For 10 pixels at 24 bits: (240 + 31) / 32 * 4 =
// 32.
uint32_t DibRowBytes(int32_t w, int bits) { return uint32_t((w * bits + 31) / 32 * 4); }

// 24-bit source rows (blue, green, red; the image row size) from RGB values.
Bytes Rows24(int32_t w, int32_t h, const std::vector<uint32_t>& rgb) {
    // Source rows use the image row size, not the DIB one. The vector is zero-filled, so any
    // padding bytes past 3 * w stay 0.
    const uint32_t row = *quarls::ImageRowBytes(w, 24);
    Bytes rows(size_t(row) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // rgb is row-major, top row first. The bytes go out blue (bits 16 to 23), then green,
            // then red (low byte).
            const uint32_t c = rgb[size_t(y) * w + x];
            uint8_t* p = &rows[y * row + 3 * x];
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
        }
    return rows;
}

// Each test gets a fresh application made with this process's module handle, and TearDown destroys
// it. Images therefore never carry over between tests, and ids start again in each test.
class ImageInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = CreateApplication(GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override { DestroyApplication(app); }

    // Only the low four bits of the returned mode carry the depth code. The assertion checks that
    // the mode the application now reports is the one asked for.
    void Display(int32_t code) { ASSERT_EQ(SetAppDisplayMode(app, uint32_t(code)) & 0xF, code); }
    // Reads the current depth code back from the application and turns it into bits per pixel.
    int32_t DisplayBits() const { return quarls::ImageBitsOfDepthCode(app->displayMode & 0xF); }

    // Hot spot and action point are passed as 0. colour is the transparent colour, and the low
    // bits of flags pick the source or storage depth.
    int32_t Add(int32_t w, int32_t h, uint32_t flags, const Bytes& data, uint32_t colour = 0) {
        return AddImage(app, w, h, 0, 0, 0, 0, colour, flags, data.data(), nullptr);
    }
    // An image from RGB values through a 24-bit source, at the display depth.
    int32_t AddRgb(int32_t w, int32_t h, const std::vector<uint32_t>& rgb, uint32_t colour = 0,
                   uint32_t flags = 0) {
        // Source code 4 is ORed with the caller's flags, so the 24-bit rows are converted to the
        // display depth as the image is added.
        return Add(w, h, kSource24 | flags, Rows24(w, h, rgb), colour);
    }
    const ImageEntryHeader* Entry(int32_t id) {
        // Images live in bank 0, and the item there is the entry header, which the tests read
        // flags and checksum from.
        return static_cast<const ImageEntryHeader*>(GetBankItem(app, 0, id));
    }

    // ExportImageData with a buffer of the size it asks for (and guard
    // bytes behind it, which must stay as they were).
    Bytes Data(int32_t id, int32_t mode) {
        // First call with a null buffer asks for the size; the second call must write exactly that
        // many bytes. Eight 0xEE guard bytes follow, and if the size is 0 or less only the guards
        // remain.
        const int32_t size = ExportImageData(app, id, mode, nullptr);
        EXPECT_GT(size, 0);
        Bytes out(size_t(size > 0 ? size : 0) + 8, 0xEE);
        EXPECT_EQ(ExportImageData(app, id, mode, out.data()), size);
        for (size_t i = out.size() - 8; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
        out.resize(out.size() - 8);
        return out;
    }
    // The image as a packed DIB of the code (0: its own).
    Bytes Dib(int32_t id, int32_t code) {
        // A buffer is returned even when the size query fails: it is at least 40 bytes, so a full
        // header can always be read from it.
        const int32_t size = ExportImageToDIB(app, id, code, nullptr);
        EXPECT_GT(size, 40);
        Bytes out(size_t(size > 40 ? size : 40), 0);
        // The size query returns a byte count, but the filling call returns 1 on success.
        EXPECT_EQ(ExportImageToDIB(app, id, code, reinterpret_cast<BITMAPINFO*>(out.data())), 1);
        return out;
    }
    // The application palette as DIB colour-table entries.
    Bytes AppTable() const {
        Bytes table;
        // Each PALETTEENTRY becomes an RGBQUAD: blue, green, red, then a 0 reserved byte.
        for (const PALETTEENTRY& e : app->palette->entries)
            table.insert(table.end(), {e.peBlue, e.peGreen, e.peRed, 0});
        return table;
    }

    AppRecord* app = nullptr;
};

// ---- sizes ----

TEST(ImageDataSize, RowSizesAlphaPlanesAndSizesPastTheLimit) {
    // The low bits of flags are a depth code as in kDisplayCodes. 0 is expected when the size is
    // empty or would not fit in a positive int32_t.
    struct Case {
        int32_t w, h;
        uint32_t flags;
        int32_t size;
    } cases[] = {
        {3, 2, 4 | kAlphaPlane, 24 + 8},  // 24 bits: rows of 12; the plane rows of 4
        {3, 2, 4, 24},
        {3, 2, 3, 8},
        {3, 2, 3 | kAlphaPlane, 16},
        {3, 2, 6, 12},
        {3, 2, 7, 12},
        {3, 2, 8, 24},
        {1, 1, 4, 6},
        {5, 3, 3 | kAlphaPlane, 18 + 24},
        {0x10003, 2, 3, 8},  // sizes are 16-bit values
        {3, 0x10002, 3, 8},
        {0, 5, 8 | kAlphaPlane, 0},
        {65535, 32767, 3, 65536 * 32767},  // the largest that fits
        {65535, 32768, 3, 0},              // 2^31 bytes
        {65535, 32767, 3 | kAlphaPlane, 0},
        {65535, 65535, 8, 0},
        {65535, 65535, 4 | kAlphaPlane, 0},
    };
    // Worked limits: at code 3, 65535 wide gives rows of 65536, so 32767 rows give 2147418112
    // bytes. 32768 rows would be 2^31, and adding an equal-sized plane to the first case also
    // passes 2^31, so both give 0.
    for (const Case& c : cases)
        EXPECT_EQ(GetImageDataSize(c.w, c.h, c.flags), c.size)
            << c.w << " x " << c.h << " flags " << std::hex << c.flags;
}

// ---- packed DIB headers ----

TEST_F(ImageInfoTest, BuildDIBHeaderWritesHeaderAndColourTablePerCode) {
    // The size covers header, colour table and padded pixels. For code 3 at 10 x 10 that is 40 +
    // 256 * 4 + 12 * 10.
    struct Case {
        int32_t code;
        int bits;
        int32_t size;  // of a 10 x 10 image
        int tableEntries;
    } cases[] = {
        {1, 1, 40 + 8 + 4 * 10, 2},
        {2, 4, 40 + 64 + 8 * 10, 16},
        {3, 8, 40 + 1024 + 120, 256},
        {4, 24, 40 + 320, 0},
        {5, 4, 40 + 64 + 8 * 10, 16},
        {6, 24, 360, 0},
        {7, 24, 360, 0},
        {8, 24, 360, 0},
    };
    // Expected 16-entry table for codes 2 and 5, written 0xRRGGBB and turned into blue, green, red
    // below.
    const uint32_t standard16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                     0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};  // 0xRRGGBB
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(BuildDIBHeader(app, c.code, 10, 10, nullptr), c.size);
        // Eight bytes past the returned size are 0xAA as well. The check at the end shows the
        // pixel area is not written either.
        Bytes dib(size_t(c.size) + 8, 0xAA);
        ASSERT_EQ(BuildDIBHeader(app, c.code, 10, 10, reinterpret_cast<BITMAPINFO*>(dib.data())),
                  c.size);
        const uint8_t* h = dib.data();
        const uint32_t pixelBytes = DibRowBytes(10, c.bits) * 10;
        EXPECT_EQ(Le32(h), 40u);
        EXPECT_EQ(Le32(h + 4), 10u);
        EXPECT_EQ(Le32(h + 8), 10u);  // positive: bottom-up rows
        EXPECT_EQ(Le16(h + 12), 1);
        EXPECT_EQ(Le16(h + 14), c.bits);
        EXPECT_EQ(Le32(h + 16), 0u);
        // biSizeImage holds the padded pixel size, for example 32 * 10 = 320 at 24 bits.
        EXPECT_EQ(Le32(h + 20), pixelBytes);
        // Resolution, colours used and important colours are all written as 0.
        for (int i = 24; i < 40; ++i) EXPECT_EQ(h[i], 0) << i;
        Bytes table;  // blue, green, red, 0
        // Code 1 gets a two-entry black-and-white table.
        if (c.code == 1) table = {0, 0, 0, 0, 255, 255, 255, 0};
        if (c.code == 2 || c.code == 5)
            for (uint32_t rgb : standard16)
                table.insert(table.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0});
        // Code 3 copies the application palette.
        if (c.code == 3) table = AppTable();
        EXPECT_EQ(Bytes(h + 40, h + 40 + 4 * c.tableEntries), table);
        // The pixels and whatever follows are not written.
        for (size_t i = 40 + 4 * c.tableEntries; i < dib.size(); ++i) ASSERT_EQ(dib[i], 0xAA) << i;
    }
}

TEST_F(ImageInfoTest, BuildDIBHeaderWithoutApplicationUsesTheDefaultPalette) {
    // 1184 = 40 + 1024 + 120, the code 3 size for 10 x 10.
    Bytes dib(1184);
    ASSERT_EQ(BuildDIBHeader(nullptr, 3, 10, 10, reinterpret_cast<BITMAPINFO*>(dib.data())), 1184);
    // Laid out like a LOGPALETTE with room for 256 entries, so GetDepthPalette can fill it in
    // place.
    struct {
        WORD version, count;
        PALETTEENTRY entries[256];
    } defaults;
    // The depth-2 palette with no application is the table a null application must produce.
    ASSERT_EQ(GetDepthPalette(reinterpret_cast<LOGPALETTE*>(&defaults), 2, nullptr), 256);
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = defaults.entries[i];
        EXPECT_EQ(Bytes(&dib[40 + 4 * i], &dib[44 + 4 * i]),
                  (Bytes{e.peBlue, e.peGreen, e.peRed, 0}))
            << i;
    }
}

// Refused are codes outside 1 to 8, negative width or height, and sizes whose pixel bytes would
// overflow, such as 65535 x 65535 at 24 bits. A refusal returns 0 and leaves the buffer byte for
// byte as it was.
TEST_F(ImageInfoTest, BuildDIBHeaderRefusesUnknownCodesAndSizes) {
    struct Case {
        int32_t code, w, h;
    } cases[] = {{0, 10, 10}, {9, 10, 10},  {15, 10, 10},      {-1, 10, 10},
                 {3, -1, 10}, {4, 10, -10}, {4, 65535, 65535}, {8, 0x7FFFFFFF, 1}};
    for (const Case& c : cases) {
        Bytes dib(64, 0xAA);
        EXPECT_EQ(BuildDIBHeader(app, c.code, c.w, c.h, reinterpret_cast<BITMAPINFO*>(dib.data())),
                  0)
            << c.code << " " << c.w << " x " << c.h;
        EXPECT_EQ(dib, Bytes(64, 0xAA));
    }
}

// ---- filling and re-colouring caller DIBs ----

TEST_F(ImageInfoTest, FillDIBFillsExactlyThePixels) {
    // The 24-bit DIB of code 7: 10 pixels of 00 00 FF in rows of 32 bytes.
    Bytes dib(360, 0xAA);
    // Code 7 gives a 24-bit header, so the pixels start right after the 40-byte header with no
    // colour table.
    ASSERT_EQ(BuildDIBHeader(app, 7, 10, 10, reinterpret_cast<BITMAPINFO*>(dib.data())), 360);
    const Bytes header(dib.begin(), dib.begin() + 40);
    // kRed must come out as the bytes 00 00 FF, because DIB pixels are blue, green, red.
    FillDIB(reinterpret_cast<BITMAPINFO*>(dib.data()), kRed);
    EXPECT_EQ(Bytes(dib.begin(), dib.begin() + 40), header);
    for (int y = 0; y < 10; ++y) {
        const uint8_t* row = &dib[40 + 32 * y];
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(Bytes(row + 3 * x, row + 3 * x + 3), (Bytes{0x00, 0x00, 0xFF}))
                << x << "," << y;
        EXPECT_EQ(row[30], 0xAA);  // row padding is no pixel
        EXPECT_EQ(row[31], 0xAA);
    }

    // 32 bits: four bytes per pixel, starting 40 bytes after the header's start.
    GuardedBlock dib32(40 + 3 * 4 * 2, 0xAA);
    ASSERT_TRUE(dib32);
    PutDibHeader(dib32.data(), 3, 2, 32);
    FillDIB(reinterpret_cast<BITMAPINFO*>(dib32.data()), kRed);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Bytes(dib32.data() + 40 + 4 * i, dib32.data() + 44 + 4 * i),
                  (Bytes{0, 0, 0xFF, 0}));

    // 16 bits without masks are 5-5-5 pixels.
    GuardedBlock dib16(40 + 4 * 2, 0xAA);
    ASSERT_TRUE(dib16);
    PutDibHeader(dib16.data(), 2, 2, 16);
    FillDIB(reinterpret_cast<BITMAPINFO*>(dib16.data()), kRed);
    // Red in 5-5-5 is 0x1F << 10 = 0x7C00.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Le16(dib16.data() + 40 + 2 * i), 0x7C00);
}

TEST_F(ImageInfoTest, FillDIBFindsThePixelsFromTheHeaderSizeAndTheColoursUsed) {
    // 8 bits with a 16-entry colour table, in a block of exactly its size:
    // the pixels start at 40 + 64, and nothing is written behind the block.
    const uint32_t rowBytes = DibRowBytes(10, 8), size = 40 + 64 + rowBytes * 3;
    // 140 bytes: 40 for the header, 64 for the table and 3 rows of 12.
    GuardedBlock dib(size, 0xAA);
    ASSERT_TRUE(dib);
    PutDibHeader(dib.data(), 10, 3, 8, 0, 16);
    // Entry i stored as a dword i * 0x0F0B07 is blue 7i, green 11i, red 15i.
    for (int i = 0; i < 16; ++i) PutLe32(dib.data() + 40 + 4 * i, uint32_t(i * 0x0F0B07));
    const Bytes before(dib.data(), dib.data() + 104);
    // 5 * 0x070B0F is red 0x4B, green 0x37, blue 0x23, exactly entry 5's colour. So FillDIB writes
    // the index of the matching table entry.
    FillDIB(reinterpret_cast<BITMAPINFO*>(dib.data()), 5 * 0x070B0F);  // entry 5 as an RGB value
    EXPECT_EQ(Bytes(dib.data(), dib.data() + 104), before);
    for (int y = 0; y < 3; ++y) {
        const uint8_t* row = dib.data() + 104 + rowBytes * y;
        EXPECT_EQ(Bytes(row, row + 10), Bytes(10, 5)) << y;
        // The two padding bytes of each 12-byte row are not written.
        EXPECT_EQ(Bytes(row + 10, row + rowBytes), Bytes(rowBytes - 10, 0xAA)) << y;
    }

    // A 124-byte header: the pixels of a 24-bit DIB follow it.
    GuardedBlock large(124 + 12 * 2, 0xAA);
    ASSERT_TRUE(large);
    // biSize is 124, so the pixels start at offset 124. The 4-pixel rows at 24 bits are 12 bytes
    // with no padding.
    PutDibHeader(large.data(), 4, 2, 24, 0, 0, 124);
    FillDIB(reinterpret_cast<BITMAPINFO*>(large.data()), kBlue);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Bytes(large.data() + 124 + 3 * i, large.data() + 127 + 3 * i),
                  (Bytes{0xFF, 0, 0}))
            << i;
}

// 4-bit, 1-bit, run-length coded (compression 1) and DIBs whose colours-used count passes 256 are
// all left unchanged.
TEST_F(ImageInfoTest, FillDIBLeavesOtherDIBsAlone) {
    struct Case {
        const char* what;
        int bits;
        uint32_t compression, colorsUsed;
    } cases[] = {{"4 bits", 4, 0, 0},
                 {"run-length coded", 8, 1, 0},
                 {"more colours than 8 bits index", 8, 0, 300},
                 {"1 bit", 1, 0, 0}};
    for (const Case& c : cases) {
        GuardedBlock dib(40 + 1024 + 64, 0xAA);
        ASSERT_TRUE(dib);
        PutDibHeader(dib.data(), 8, 8, c.bits, c.compression, c.colorsUsed);
        const Bytes before(dib.data(), dib.data() + 40 + 1024 + 64);
        FillDIB(reinterpret_cast<BITMAPINFO*>(dib.data()), kRed);
        EXPECT_EQ(Bytes(dib.data(), dib.data() + 40 + 1024 + 64), before) << c.what;
    }
    // A null DIB must just return.
    FillDIB(nullptr, kRed);
}

TEST_F(ImageInfoTest, SetDIBPaletteGivesA256ColourDIBTheApplicationPalette) {
    // A grey table; pixels black, white and mid grey.
    auto makeDib = [](GuardedBlock& dib) {
        // 3 x 2 at 8 bits: 1064 = 40 + 1024 to the pixels, then two 4-byte rows (three indices and
        // one 0xAA padding byte).
        PutDibHeader(dib.data(), 3, 2, 8);
        for (int i = 0; i < 256; ++i) PutLe32(dib.data() + 40 + 4 * i, uint32_t(i * 0x010101));
        const uint8_t pixels[8] = {0, 255, 128, 0xAA, 255, 0, 255, 0xAA};
        std::memcpy(dib.data() + 1064, pixels, sizeof pixels);
    };
    GuardedBlock dib(1064 + 8);
    ASSERT_TRUE(dib);
    makeDib(dib);
    // With no remap table, the table is replaced by the application palette and each index is
    // moved to an application entry of the same colour.
    SetDIBPalette(reinterpret_cast<BITMAPINFO*>(dib.data()), app, nullptr);
    EXPECT_EQ(Bytes(dib.data() + 40, dib.data() + 1064), AppTable());
    // Black and white keep their colours (the application palette has both).
    const uint8_t* p = dib.data() + 1064;
    auto colourOf = [&](uint8_t index) {
        const PALETTEENTRY& e = app->palette->entries[index];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    };
    // Indices 0 and 5 were black; indices 1, 4 and 6 were white.
    for (int i : {0, 5}) EXPECT_EQ(colourOf(p[i]), 0x000000u) << i;
    for (int i : {1, 4, 6}) EXPECT_EQ(colourOf(p[i]), 0xFFFFFFu) << i;

    // With a remap table the indices go through it.
    makeDib(dib);
    uint8_t reverse[256];
    for (int i = 0; i < 256; ++i) reverse[i] = uint8_t(255 - i);
    SetDIBPalette(reinterpret_cast<BITMAPINFO*>(dib.data()), app, reverse);
    EXPECT_EQ(Bytes(dib.data() + 40, dib.data() + 1064), AppTable());
    // With a table, each old index i becomes reverse[i]: 0, 255, 128 become 255, 0, 127, without
    // any colour lookup.
    EXPECT_EQ(Bytes(p, p + 3), (Bytes{255, 0, 127}));
    EXPECT_EQ(Bytes(p + 4, p + 7), (Bytes{0, 255, 0}));
}

// A 256-entry table must fit, so 8-bit DIBs with 16 or 255 colours used, and 24-bit DIBs, are left
// as they were. The blocks are exactly the DIB size, with no room past them.
TEST_F(ImageInfoTest, SetDIBPaletteLeavesDIBsWithoutRoomForThePaletteAlone) {
    struct Case {
        const char* what;
        int bits;
        uint32_t colorsUsed, size;
    } cases[] = {{"16 colours", 8, 16, 40 + 64 + 4 * 2},
                 {"255 colours", 8, 255, 40 + 1020 + 4 * 2},
                 {"24 bits", 24, 0, 40 + 12 * 2}};
    for (const Case& c : cases) {
        GuardedBlock dib(c.size, 0x33);
        ASSERT_TRUE(dib);
        PutDibHeader(dib.data(), 3, 2, c.bits, 0, c.colorsUsed);
        const Bytes before(dib.data(), dib.data() + c.size);
        SetDIBPalette(reinterpret_cast<BITMAPINFO*>(dib.data()), app, nullptr);
        EXPECT_EQ(Bytes(dib.data(), dib.data() + c.size), before) << c.what;
    }
    GuardedBlock full(1064 + 8, 0x33);
    PutDibHeader(full.data(), 3, 2, 8);
    const Bytes before(full.data(), full.data() + 1072);
    // A null application, and below a null DIB, leave everything as it was.
    SetDIBPalette(reinterpret_cast<BITMAPINFO*>(full.data()), nullptr, nullptr);
    EXPECT_EQ(Bytes(full.data(), full.data() + 1072), before);
    SetDIBPalette(nullptr, app, nullptr);
}

// ---- information records ----

TEST_F(ImageInfoTest, GetImageInfoCopiesTheEntryAndLeavesBytes18And19) {
    // Arguments after the size are hot spot (-3, 4), action point (5, -2) and transparent colour.
    // With flags 0 the image takes the fresh application's depth, code 3: 6-byte rows, 24 bytes.
    const int32_t id = AddImage(app, 6, 4, -3, 4, 5, -2, 0x123456, 0, Bytes(24, 9).data(), nullptr);
    ASSERT_NE(id, 0);
    // 24 bytes of pixels, then the plane: rows of 8.
    const int32_t withAlpha =
        AddImage(app, 6, 4, 0, 0, 0, 0, 0, kAlphaPlane, Bytes(24 + 32, 1).data(), nullptr);
    ASSERT_NE(withAlpha, 0);
    const ImageEntryHeader* e = Entry(id);
    ASSERT_NE(e, nullptr);

    ImageInfo info;
    std::memset(&info, 0xCD, sizeof info);
    ASSERT_EQ(GetImageInfo(app, id, &info), 1);
    // The record holds only the low 16 bits of the entry's checksum.
    EXPECT_EQ(info.checksum, e->checksum & 0xFFFF);
    EXPECT_EQ(info.referenceCount, 1);
    EXPECT_EQ(info.dataSize, 24);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.depthCode, 3);
    EXPECT_EQ(info.imageFlags, 0);
    // Bytes 18 and 19 of the record are never written, so the 0xCD fill stays.
    EXPECT_EQ(info.unused[0], 0xCD);
    EXPECT_EQ(info.unused[1], 0xCD);
    EXPECT_EQ(info.hotSpotX, -3);
    EXPECT_EQ(info.hotSpotY, 4);
    EXPECT_EQ(info.actionPointX, 5);
    EXPECT_EQ(info.actionPointY, -2);
    // Compared with the entry and not with 0x123456, since the stored value comes from AddImage.
    EXPECT_EQ(info.transparentColor, e->transparentColor);

    ASSERT_EQ(GetImageInfo(app, withAlpha, &info), 1);
    EXPECT_EQ(info.imageFlags, quarls::IMAGE_ALPHA);
    EXPECT_EQ(info.dataSize, 24 + 32);

    // A missing image: 0, and the record as it was.
    ImageInfo kept;
    std::memset(&kept, 0x5A, sizeof kept);
    const ImageInfo copy = kept;
    // id 0, a negative id and an id past both added images are all missing.
    for (int32_t missing : {0, -1, id + withAlpha + 10}) {
        EXPECT_EQ(GetImageInfo(app, missing, &kept), 0) << missing;
        EXPECT_EQ(std::memcmp(&kept, &copy, sizeof kept), 0) << missing;
    }
    EXPECT_EQ(GetImageInfo(nullptr, id, &kept), 0);
    EXPECT_EQ(std::memcmp(&kept, &copy, sizeof kept), 0);
    EXPECT_EQ(GetImageInfo(app, id, nullptr), 0);
}

TEST_F(ImageInfoTest, TransformedInfoScalesTruncatedThenTurns) {
    const int32_t id = AddImage(app, 10, 6, 3, 2, 7, 5, 0x123456, 0, Bytes(60, 1).data(), nullptr);
    ASSERT_NE(id, 0);
    ImageInfo plain;
    ASSERT_EQ(GetImageInfo(app, id, &plain), 1);

    // Angle 0, scales 2 and 1: width, hot-spot x and action-point x double.
    ImageInfo info;
    std::memset(&info, 0xCD, sizeof info);
    // A transformed record has checksum and data size 0. Reference count, depth, flags and
    // transparent colour are copied from the plain record.
    ASSERT_EQ(GetTransformedImageInfo(app, id, 0.0f, 2.0f, 1.0f, &info), 1);
    EXPECT_EQ(info.checksum, 0u);
    EXPECT_EQ(info.dataSize, 0);
    EXPECT_EQ(info.referenceCount, plain.referenceCount);
    EXPECT_EQ(info.depthCode, plain.depthCode);
    EXPECT_EQ(info.imageFlags, plain.imageFlags);
    EXPECT_EQ(info.transparentColor, plain.transparentColor);
    EXPECT_EQ(info.unused[0], 0xCD);
    EXPECT_EQ(info.unused[1], 0xCD);
    EXPECT_EQ(info.width, 20);
    EXPECT_EQ(info.height, 6);
    EXPECT_EQ(info.hotSpotX, 6);
    EXPECT_EQ(info.hotSpotY, 2);
    EXPECT_EQ(info.actionPointX, 14);
    EXPECT_EQ(info.actionPointY, 5);

    // A quarter turn about the hot spot.
    ASSERT_EQ(GetTransformedImageInfo(app, id, 90.0f, 1.0f, 1.0f, &info), 1);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 10);
    EXPECT_EQ(info.hotSpotX, 2);
    EXPECT_EQ(info.hotSpotY, 7);
    EXPECT_EQ(info.actionPointX, 5);
    EXPECT_EQ(info.actionPointY, 3);

    // Any angle and scales: the scaled box, hot spot and action point
    // (truncated), turned as RotatedBounds turns them.
    struct Case {
        float degrees, sx, sy;
    } cases[] = {{0, 1, 1},   {0, 1, 0.5f}, {0, 1.5f, 2.5f},        {30, 1, 1},       {45, 2, 0.5f},
                 {180, 1, 1}, {270, 3, 1},  {-17.5f, 0.75f, 1.25f}, {123.4f, 0.3f, 7}};
    // A scale of 1 keeps the value. Any other scale truncates toward zero, for example 7 * 0.75 =
    // 5.25 gives 5.
    auto truncated = [](int32_t v, float s) { return s == 1.0f ? v : int32_t(float(v) * s); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " " << c.sx << " " << c.sy);
        RotationBox box{0, 0, truncated(10, c.sx), truncated(6, c.sy)};
        POINT hot{truncated(3, c.sx), truncated(2, c.sy)};
        POINT action{truncated(7, c.sx), truncated(5, c.sy)};
        // RotatedBounds is called only for non-zero angles, so angle 0 expects just the scaled
        // values.
        if (c.degrees != 0) cSurfaceImplementation::RotatedBounds(&box, &hot, &action, c.degrees);
        ASSERT_EQ(GetTransformedImageInfo(app, id, c.degrees, c.sx, c.sy, &info), 1);
        EXPECT_EQ(info.width, box.width);
        EXPECT_EQ(info.height, box.height);
        EXPECT_EQ(info.hotSpotX, hot.x);
        EXPECT_EQ(info.hotSpotY, hot.y);
        EXPECT_EQ(info.actionPointX, action.x);
        EXPECT_EQ(info.actionPointY, action.y);
    }

    ImageInfo kept;
    std::memset(&kept, 0x5A, sizeof kept);
    // Only one image exists, so id + 1 is missing. Neither failing call may touch the record.
    EXPECT_EQ(GetTransformedImageInfo(app, id + 1, 0, 2, 2, &kept), 0);
    EXPECT_EQ(GetTransformedImageInfo(nullptr, id, 0, 2, 2, &kept), 0);
    for (uint8_t b :
         Bytes(reinterpret_cast<uint8_t*>(&kept), reinterpret_cast<uint8_t*>(&kept + 1)))
        EXPECT_EQ(b, 0x5A);
}

// ---- image data ----

TEST_F(ImageInfoTest, ExportImageDataPlainAndInByteRuns) {
    // Byte runs in: 5, 5, 5, 1, 2 and the row's padding byte.
    const int32_t runs = Add(5, 1, 0x100, Bytes{3, 5, 130, 1, 2, 0});
    ASSERT_NE(runs, 0);
    EXPECT_EQ(Data(runs, 0), (Bytes{5, 5, 5, 1, 2, 0}));
    EXPECT_EQ(ExportImageData(app, runs, 1, nullptr), 7);
    // Mode 1 writes the row the same way but ends with a 0. The padding byte joins the literal
    // run, hence 131 for three bytes.
    EXPECT_EQ(Data(runs, 1), (Bytes{3, 5, 131, 1, 2, 0, 0}));
    // Mode 8 has none of the low three bits set, so the plain data comes back.
    EXPECT_EQ(Data(runs, 8), (Bytes{5, 5, 5, 1, 2, 0}));  // only the low three bits count

    // Repeats are at most 127 pixels long.
    const int32_t sevens = Add(254, 1, 0, Bytes(254, 7));
    ASSERT_NE(sevens, 0);
    EXPECT_EQ(ExportImageData(app, sevens, 1, nullptr), 5);
    // 254 sevens are split into two repeats of 127, then the closing 0.
    EXPECT_EQ(Data(sevens, 1), (Bytes{127, 7, 127, 7, 0}));

    // Two- and three-byte pixels; the widest mode bit wins.
    Display(7);
    const int32_t words = Add(3, 1, 0, Bytes{0x34, 0x12, 0x34, 0x12, 0x34, 0x12});
    ASSERT_NE(words, 0);
    // At code 7 pixels are 2 bytes. Mode 2 repeats whole 2-byte pixels, and mode 3 (bits 1 and 2)
    // takes the wider unit.
    EXPECT_EQ(Data(words, 2), (Bytes{3, 0x34, 0x12, 0}));
    EXPECT_EQ(Data(words, 3), (Bytes{3, 0x34, 0x12, 0}));
    Display(4);
    const int32_t triples = Add(2, 1, 0, Bytes{1, 2, 3, 1, 2, 3});
    ASSERT_NE(triples, 0);
    EXPECT_EQ(Data(triples, 4), (Bytes{2, 1, 2, 3, 0}));
    EXPECT_EQ(Data(triples, 7), (Bytes{2, 1, 2, 3, 0}));
    // Mode 1 still works bytewise on 3-byte pixels. 1, 2, 3, 1, 2, 3 has no repeated byte, so it
    // becomes one literal of 6 (134).
    EXPECT_EQ(Data(triples, 1), (Bytes{134, 1, 2, 3, 1, 2, 3, 0}));

    EXPECT_EQ(ExportImageData(app, triples + 10, 0, nullptr), 0);
    EXPECT_EQ(ExportImageData(nullptr, triples, 1, nullptr), 0);
}

TEST_F(ImageInfoTest, ExportImageDataOfAnImageWithAlphaIsAlwaysPlain) {
    // 3 x 2 at code 3: 8 bytes of pixels in rows of 4, then 8 bytes of plane.
    Bytes data(8 + 8, 0);  // 3 x 2 at 8 bits: rows of 4; the plane: rows of 4
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 3 + 1);
    const int32_t id = Add(3, 2, kAlphaPlane, data);
    ASSERT_NE(id, 0);
    for (int32_t mode : {0, 1, 2, 4}) {
        EXPECT_EQ(ExportImageData(app, id, mode, nullptr), GetImageDataSize(3, 2, 3 | kAlphaPlane));
        // Every mode, run modes included, returns the pixels and plane unchanged.
        EXPECT_EQ(Data(id, mode), data) << mode;
    }
}

TEST_F(ImageInfoTest, RunLengthImagesExportTheDataOfTheirPlainForm) {
    // Fixed seeds keep the random images the same on every run.
    std::mt19937 random(19);
    for (int32_t code : kDisplayCodes) {
        Display(code);
        SCOPED_TRACE(code);
        for (int32_t w : {1, 5, 8}) {
            const int32_t h = 3;
            std::vector<uint32_t> rgb(size_t(w) * h);
            // About half the pixels are the transparent colour, so both repeats and literals
            // appear. Widths 1, 5 and 8 include rows that need padding.
            for (uint32_t& c : rgb) c = random() % 2 ? kMagenta : random() & 0xFFFFFF;
            const int32_t plain = AddRgb(w, h, rgb, kMagenta);
            const int32_t runLength = AddRgb(w, h, rgb, kMagenta, kStoreRunLength);
            ASSERT_NE(plain, 0);
            ASSERT_NE(runLength, 0);
            ASSERT_TRUE(Entry(runLength)->flags & quarls::IMAGE_RUNLENGTH);
            EXPECT_EQ(Data(runLength, 0), Data(plain, 0)) << w;
            EXPECT_EQ(Data(runLength, 1), Data(plain, 1)) << w;
        }
    }
}

// ---- images as packed DIBs ----

TEST_F(ImageInfoTest, ExportImageToDIBSizesAndCodes) {
    const int32_t id8 = Add(7, 5, 0, Bytes(8 * 5, 1));
    ASSERT_NE(id8, 0);
    // The 7-wide code 3 image has 8-byte rows, so code 0 (its own form) and code 3 give 40 + 1024
    // + 40. The 24-bit codes give rows of 24 (21 padded) and 40 + 120.
    EXPECT_EQ(ExportImageToDIB(app, id8, 0, nullptr), 40 + 1024 + 8 * 5);
    EXPECT_EQ(ExportImageToDIB(app, id8, 3, nullptr), 40 + 1024 + 8 * 5);
    for (int32_t code : {4, 6, 7, 8})
        EXPECT_EQ(ExportImageToDIB(app, id8, code, nullptr), 40 + 24 * 5);
    // Codes 1, 2 and 5, which BuildDIBHeader accepts, are refused here along with unknown codes,
    // and the buffer stays untouched.
    for (int32_t code : {1, 2, 5, 9, 15, -1}) {
        Bytes dib(2000, 0xAA);
        EXPECT_EQ(ExportImageToDIB(app, id8, code, reinterpret_cast<BITMAPINFO*>(dib.data())), 0)
            << code;
        EXPECT_EQ(dib, Bytes(2000, 0xAA)) << code;
    }
    EXPECT_EQ(ExportImageToDIB(app, id8 + 1, 0, nullptr), 0);
    EXPECT_EQ(ExportImageToDIB(nullptr, id8, 0, nullptr), 0);

    for (int32_t code : {6, 7, 4, 8}) {
        Display(code);
        const int32_t id = AddRgb(7, 5, std::vector<uint32_t>(35, kRed));
        ASSERT_NE(id, 0);
        // At display codes 4, 6, 7 and 8 the image's own form is a 24-bit DIB, and code 3 still
        // gives the 8-bit form with a palette.
        EXPECT_EQ(ExportImageToDIB(app, id, 0, nullptr), 40 + 24 * 5) << code;
        EXPECT_EQ(ExportImageToDIB(app, id, 3, nullptr), 40 + 1024 + 8 * 5) << code;
    }
}

TEST_F(ImageInfoTest, ImagesComeBackFromTheirDIBsWithTheSameColours) {
    std::mt19937 random(7);
    for (int32_t code : kDisplayCodes) {
        Display(code);
        SCOPED_TRACE(code);
        const int32_t w = 7, h = 5;
        std::vector<uint32_t> rgb(size_t(w) * h);
        for (uint32_t& c : rgb) c = random() & 0xFFFFFF;
        const int32_t id = AddRgb(w, h, rgb);
        ASSERT_NE(id, 0);

        const Bytes dib = Dib(id, 0);
        // Code 0 exports in the image's own form: 8 bits at display code 3, otherwise 24.
        EXPECT_EQ(Le16(&dib[14]), code == 3 ? 8 : 24);
        ImageInfo info{};
        // The hot spot and action point for the new image come from this record, not from the DIB.
        info.hotSpotX = 2, info.hotSpotY = -1, info.actionPointX = 6, info.actionPointY = 4;
        const int32_t back =
            AddImageFromDIB(app, &info, reinterpret_cast<const BITMAPINFO*>(dib.data()), 0, 0);
        ASSERT_NE(back, 0);
        ImageInfo backInfo;
        ASSERT_EQ(GetImageInfo(app, back, &backInfo), 1);
        EXPECT_EQ(backInfo.width, w);
        EXPECT_EQ(backInfo.height, h);
        EXPECT_EQ(backInfo.hotSpotX, 2);
        EXPECT_EQ(backInfo.actionPointY, 4);

        // The same colours: both as 24-bit DIBs, and the same pixels.
        EXPECT_EQ(Dib(back, 4), Dib(id, 4));
        if (code != 3) {
            EXPECT_EQ(Data(back, 0), Data(id, 0));
        }
    }
}

TEST_F(ImageInfoTest, ExportedDIBsHoldTheRowsBottomUp) {
    Display(4);
    const int32_t w = 3, h = 4;
    std::vector<uint32_t> rgb(size_t(w) * h);
    // Each pixel gets a different colour, masked to 24 bits, so a swapped row or byte shows up.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint32_t(0x102030 * (i + 1)) & 0xFFFFFF;
    const int32_t id = AddRgb(w, h, rgb);
    ASSERT_NE(id, 0);
    const Bytes dib = Dib(id, 0);
    const uint32_t rowBytes = DibRowBytes(w, 24);
    // 3 pixels at 24 bits pad to 12-byte rows: 40 + 48.
    ASSERT_EQ(dib.size(), 40 + rowBytes * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Image row y is DIB row h - 1 - y.
            const uint8_t* p = &dib[40 + rowBytes * (h - 1 - y) + 3 * x];
            EXPECT_EQ(RGB(p[2], p[1], p[0]), rgb[size_t(y) * w + x]) << x << "," << y;
        }
}

// ---- emptiness ----

TEST_F(ImageInfoTest, IsImageEmptyOnTransparentPartlyTransparentAndRunLengthImages) {
    for (int32_t code : {3, 7, 8}) {
        Display(code);
        SCOPED_TRACE(code);
        std::vector<uint32_t> clear(12, kMagenta), partly(12, kMagenta);
        partly[7] = kBlue;
        for (uint32_t flags : {0u, kStoreRunLength}) {
            // With the transparent colour magenta, an all-magenta image is empty and one blue
            // pixel makes it not empty, whether stored plain or run-length.
            EXPECT_EQ(IsImageEmpty(app, AddRgb(4, 3, clear, kMagenta, flags)), 1) << flags;
            EXPECT_EQ(IsImageEmpty(app, AddRgb(4, 3, partly, kMagenta, flags)), 0) << flags;
        }
        // No transparent colour: black pixels are the transparent ones.
        EXPECT_EQ(IsImageEmpty(app, AddRgb(4, 3, std::vector<uint32_t>(12, 0))), 1);
    }
    // With an alpha plane the alpha bytes decide.
    Display(3);
    // Pixel bytes are all 9, and the plane (bytes 8 to 15) is zeroed. Byte 8 + 5 is plane row 1,
    // column 1.
    Bytes data(4 * 2 + 4 * 2, 9);  // opaque-looking pixels
    std::memset(&data[8], 0, 8);
    EXPECT_EQ(IsImageEmpty(app, Add(3, 2, kAlphaPlane, data)), 1);
    data[8 + 5] = 1;
    EXPECT_EQ(IsImageEmpty(app, Add(3, 2, kAlphaPlane, data)), 0);
    // A missing id and a null application both give 0, the same as "not empty".
    EXPECT_EQ(IsImageEmpty(app, 999), 0);
    EXPECT_EQ(IsImageEmpty(nullptr, 1), 0);
}

// ---- scaled copies ----

TEST_F(ImageInfoTest, StretchImageToBufferFillsRowsOfTheDisplayFormat) {
    for (int32_t code : kDisplayCodes) {
        Display(code);
        SCOPED_TRACE(code);
        const int32_t id = AddRgb(2, 1, {kRed, kBlue});
        ASSERT_NE(id, 0);
        // At display code 7 the buffer is described with 5-5-5 pixels.
        const int32_t bits = code == 7 ? 15 : DisplayBits();
        const int32_t bytes = (bits + 7) / 8;
        const uint32_t row = *quarls::ImageRowBytes(4, bits);
        Bytes red, blue;
        if (code == 7) {
            red = {0x00, 0x7C};
            blue = {0x1F, 0x00};
        } else {
            // At the other codes the expected pixel bytes are the image's own first and second
            // pixels from its plain data.
            const Bytes image = Data(id, 0);
            red.assign(image.begin(), image.begin() + bytes);
            blue.assign(image.begin() + bytes, image.begin() + 2 * bytes);
        }
        GuardedBlock buffer(row * 2, 0xAA);
        ASSERT_TRUE(buffer);
        // Stretching 2 x 1 to 4 x 2 doubles each pixel across and down: columns 0 and 1 are red
        // and columns 2 and 3 are blue, in both rows.
        StretchImageToBuffer(app, id, 4, 2, buffer.data());
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const uint8_t* p = buffer.data() + row * y + bytes * x;
                EXPECT_EQ(Bytes(p, p + bytes), x < 2 ? red : blue) << x << "," << y;
            }
        // The buffer is not checked again after these two calls.
        StretchImageToBuffer(app, id + 1, 4, 2, buffer.data());  // no such image: nothing
        StretchImageToBuffer(nullptr, id, 4, 2, buffer.data());
    }
}

}  // namespace
