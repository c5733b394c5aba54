// The fill objects on real surfaces: flat colours kept away from black, the
// tiled image at the right phase and nowhere else, the gradient's bands on a
// device context at 24 and 32 bits, the driver path, and the handle's
// FillWith / FillRectWith with an origin.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/fill_objects.h"
#include "surface/library_startup.h"
#include "surface/surface.h"
#include "tests/support/recording_surface.h"
#include "tests/support/library_fixture.h"

namespace {

// Packs red into the low byte, green into the next and blue into the third, the order GetPixelRGB
// reports; for example Rgb(8, 0, 0) is 8 and Rgb(0, 0, 40) is 0x280000.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

class Fills : public LibraryTest {
protected:

    // Clearing to 0 after creation matters because every test checks unpainted pixels against 0;
    // false from either step fails the caller's ASSERT.
    static bool Make(cSurface& s, int bits, int w, int h) {
        return CreateMemorySurface(s, bits, w, h) && s.Fill(0);
    }
    // The 0xDEADBEEF seed makes a failed read show up as that pattern instead of passing as black
    // or as a real colour.
    static uint32_t At(cSurface& s, int x, int y) {
        uint32_t rgb = 0xDEADBEEF;
        s.GetPixelRGB(x, y, &rgb);
        return rgb;
    }
    // A 10 x 10 tile whose every pixel differs.
    static bool MakeTile(cSurface& tile, int bits) {
        if (!Make(tile, bits, 10, 10)) return false;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) tile.SetPixelRGB(x, y, Rgb(8 + 24 * x, 8 + 24 * y, 200));
        return true;
    }
};

TEST_F(Fills, FlatNeverPaintsBlack) {
    // A colour of 0 is stored as Rgb(8, 0, 0), so a flat fill built from black never paints pure
    // black; the copy constructor keeps the adjusted value.
    CFillFlat black(0);
    EXPECT_EQ(black.color, Rgb(8, 0, 0));
    CFillFlat copy(black);
    EXPECT_EQ(copy.color, Rgb(8, 0, 0));
    cSurface s;
    ASSERT_TRUE(Make(s, 24, 6, 6));
    // PaintRect takes left, top, right and bottom, with right and bottom exclusive, so (1, 1, 3,
    // 3) covers columns and rows 1 and 2 only.
    EXPECT_TRUE(black.PaintRect(&s, 1, 1, 3, 3, 0));
    EXPECT_EQ(At(s, 1, 1), Rgb(8, 0, 0));
    EXPECT_EQ(At(s, 3, 3), 0u) << "right and bottom excluded";
    // A colour field of 0 written later is kept from black only with the flag.
    black.color = 0;
    s.Fill(Rgb(50, 50, 50));
    // The last argument is the flag: with 1 a colour field of 0 is lifted to Rgb(8, 0, 0) when
    // painting, and with 0 it is written as it stands.
    EXPECT_TRUE(black.PaintRect(&s, 0, 0, 2, 2, 1));
    EXPECT_EQ(At(s, 0, 0), Rgb(8, 0, 0));
    EXPECT_TRUE(black.PaintRect(&s, 0, 0, 2, 2, 0));
    EXPECT_EQ(At(s, 0, 0), 0u);
    // The extended form goes through the modulated fill: colour x coefficient / 255.
    CFillFlat grey(Rgb(200, 100, 50));
    // In the coefficient, byte 2 scales red, byte 1 green and byte 0 blue. Here red becomes 200 *
    // 128 / 255 = 100 after integer division, green keeps 100 under 0xFF, and blue goes to 0 under
    // 0x00.
    EXPECT_TRUE(grey.PaintRectEx(&s, 0, 0, 6, 6, 0, 0xFF80FF00u, 0));
    EXPECT_EQ(At(s, 5, 5), Rgb(200 * 128 / 255, 100, 0));
    // FILL_WHOLE_EXTENT for both sizes covers all 6 x 6 pixels, and FILL_NO_COEFFICIENT paints the
    // unscaled colour over the earlier result.
    EXPECT_TRUE(grey.PaintSurfaceEx(&s, FILL_WHOLE_EXTENT, FILL_WHOLE_EXTENT, 0, FILL_NO_COEFFICIENT, 0));
    EXPECT_EQ(At(s, 5, 5), Rgb(200, 100, 50));
    EXPECT_FALSE(grey.PaintRect(nullptr, 0, 0, 1, 1, 0));
}

TEST_F(Fills, SetFillOrigin) {
    // The arguments are the two colours, the vertical flag and the pattern origin. A second colour
    // of 0 is lifted to Rgb(8, 0, 0) just as a flat colour is.
    CFillDir dir(Rgb(1, 2, 3), 0, TRUE, 0, 0);
    EXPECT_EQ(dir.color2, Rgb(8, 0, 0));
    // The result packs y into the high 16 bits and x into the low 16 bits, so (3, 5) gives
    // 0x00050003 and (-1, 2) gives 0x0002FFFF.
    EXPECT_EQ(dir.SetFillOrigin(3, 5), 0x00050003u);
    EXPECT_EQ(dir.originX, 3);
    EXPECT_EQ(dir.originY, 5);
    CFillFlat flat(Rgb(9, 9, 9));
    // A flat fill has no pattern, so it returns 0 and its colour is left unchanged.
    EXPECT_EQ(flat.SetFillOrigin(3, 5), 0u);
    EXPECT_EQ(flat.color, Rgb(9, 9, 9));
    CFillMosaic mosaic(nullptr, 0, 0);
    EXPECT_EQ(mosaic.SetFillOrigin(-1, 2), 0x0002FFFFu);
    // The copy carries the origin along with the rest of the fill.
    CFillMosaic copy(mosaic);
    EXPECT_EQ(copy.originX, -1);
    EXPECT_EQ(copy.originY, 2);
}

// (5, 5)-(25, 25) on a 40 x 40 surface: inside, the tile at the phase the
// origin gives; outside, nothing.
TEST_F(Fills, MosaicPhaseEveryDepth) {
    // The tile and the target share each depth, so both sides of the comparison go through the
    // same colour reduction.
    for (int bits : {15, 16, 24, 32}) {
        cSurface tile;
        ASSERT_TRUE(MakeTile(tile, bits));
        for (int originX : {0, -3, 13}) {
            cSurface s;
            ASSERT_TRUE(Make(s, bits, 40, 40));
            CFillMosaic mosaic(&tile, originX, 0);
            // A mosaic PaintRect returns 1 when it paints.
            EXPECT_EQ(mosaic.PaintRect(&s, 5, 5, 25, 25, 0), 1);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    const bool inside = x >= 5 && x < 25 && y >= 5 && y < 25;
                    // The origin is added to x before wrapping, and the second modulo keeps a
                    // negative sum within 0 to 9. For example, x = 5 with origin 13 gives tile
                    // column 8. Rows wrap on y alone because the y origin is 0.
                    const int tx = ((x + originX) % 10 + 10) % 10, ty = y % 10;
                    ASSERT_EQ(At(s, x, y), inside ? At(tile, tx, ty) : 0u)
                        << bits << " bits, origin " << originX << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(Fills, MosaicWithoutImage) {
    cSurface s, empty;
    ASSERT_TRUE(Make(s, 32, 8, 8));
    CFillMosaic none(nullptr, 0, 0), blank(&empty, 0, 0);
    // A null image and an image of no size both return 0, and the loop below confirms all 64
    // pixels are still 0.
    EXPECT_EQ(none.PaintRect(&s, 0, 0, 8, 8, 0), 0);
    EXPECT_EQ(blank.PaintRect(&s, 0, 0, 8, 8, 0), 0) << "an image of no size paints nothing";
    EXPECT_EQ(blank.PaintSurface(&s, FILL_WHOLE_EXTENT, FILL_WHOLE_EXTENT, 0), 0);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(At(s, i % 8, i / 8), 0u);
}

TEST_F(Fills, MosaicExtendedDrawsWithTheCoefficientsAlpha) {
    cSurface tile, s;
    ASSERT_TRUE(MakeTile(tile, 32));
    ASSERT_TRUE(Make(s, 32, 20, 20));
    CFillMosaic mosaic(&tile, 0, 0);
    // The top byte 0x80 of the coefficient acts as alpha of about one half. Pixel (14, 14) falls
    // on tile pixel (4, 4) because the tile repeats every 10 pixels. Each channel must lie
    // strictly between 0 and the full value and within 2 of half, which allows for rounding.
    EXPECT_EQ(mosaic.PaintRectEx(&s, 0, 0, 20, 20, BLIT_OPAQUE, 0x80FFFFFFu, 0), 1);
    const uint32_t full = At(tile, 4, 4), half = At(s, 14, 14);
    for (int shift : {0, 8, 16}) {
        const uint32_t f = (full >> shift) & 0xFF, h = (half >> shift) & 0xFF;
        EXPECT_GT(h, 0u);
        EXPECT_LT(h, f);
        EXPECT_NEAR(double(h), f / 2.0, 2.0);
    }
}

// A surface whose device context is a DIB section the test reads back.
struct DibCanvas {
    // Receives the calls the recording surface logs, such as taking and releasing the device
    // context.
    std::vector<std::string> log;
    cSurface handle;
    RecordingSurface* rec;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint8_t* bits = nullptr;
    int w, h, bpp;

    DibCanvas(int width, int height, int bitsPerPixel) : w(width), h(height), bpp(bitsPerPixel) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so row 0 of the bits is the top row that At
        // reads first.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = WORD(bpp);
        dc = CreateCompatibleDC(nullptr);
        // CreateDIBSection writes the address of the pixel memory into bits, and At reads from
        // that address.
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        // The recording surface hands out this memory device context, so fills that need a DC draw
        // straight into the DIB. SetImplementation attaches it to handle.
        rec = new RecordingSurface(&log, SURFACE_KIND_MEMORY, w, h);
        rec->dc = dc;
        cSurface::SetImplementation(handle, rec);
    }
    ~DibCanvas() {
        // The original bitmap is selected back first, because GDI must not delete a bitmap that is
        // still selected into a device context.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    uint32_t At(int x, int y) {
        // GdiFlush makes sure any batched GDI drawing has reached the bits before they are read.
        GdiFlush();
        // Rows are padded to 4 bytes: 7 pixels at 24 bits take (168 + 31) / 32 * 4 = 24 bytes, and
        // at 32 bits 28 bytes.
        const int stride = ((w * bpp + 31) / 32) * 4;
        const uint8_t* p = bits + y * stride + x * (bpp / 8);
        // The DIB stores each pixel as blue, green, red, so the bytes are read in reverse into
        // Rgb.
        return Rgb(p[2], p[1], p[0]);
    }
};

TEST_F(Fills, GradientBandsOnADeviceContext) {
    for (int bpp : {24, 32}) {
        // Ten steps of red over 100 rows: ten bands of ten rows, red 10 to 19.
        DibCanvas canvas(7, 100, bpp);
        CFillDir reds(Rgb(10, 0, 0), Rgb(20, 0, 0), TRUE, 0, 0);
        // The gradient takes the device context once and releases it once, as the log below
        // records.
        EXPECT_EQ(reds.PaintRect(&canvas.handle, 0, 0, 7, 100, 0), 1);
        // There are ten steps over 100 rows, so each band is ten rows tall and the red value is 10
        // + y / 10; for example row 57 reads 15. The band of red 20 itself never appears.
        for (int y = 0; y < 100; ++y) ASSERT_EQ(canvas.At(3, y), Rgb(10 + y / 10, 0, 0)) << bpp << " row " << y;
        EXPECT_EQ(canvas.log, (std::vector<std::string>{"GetDC", "ReleaseDC 1"}));

        // Near black: with the flag the bands become (8, i, i).
        DibCanvas dark(8, 2, bpp);
        // This is a horizontal gradient from 1 to 5 over 8 columns, giving four bands of two
        // columns. With the flag set, each band's red becomes 8 while green and blue keep the band
        // value.
        CFillDir grey(Rgb(1, 1, 1), Rgb(5, 5, 5), FALSE, 0, 0);
        EXPECT_EQ(grey.PaintRect(&dark.handle, 0, 0, 8, 2, 1), 1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(dark.At(2 * i + 1, 1), Rgb(8, 1 + i, 1 + i)) << i;
        EXPECT_EQ(grey.PaintRect(&dark.handle, 0, 0, 8, 2, 0), 1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(dark.At(2 * i, 0), Rgb(1 + i, 1 + i, 1 + i)) << i;

        // The whole surface follows the pattern origin: 25 rows down, bands
        // of ten start with 5 rows of index 2.
        DibCanvas tied(3, 100, bpp);
        // With origin y 25, surface row 0 is pattern row 25, which is band 2 (red 12). Row 5
        // starts band 3. Row 99 is pattern row 124, band 12, so the red value 22 goes past the
        // second colour.
        CFillDir shifted(Rgb(10, 0, 0), Rgb(20, 0, 0), TRUE, 0, 25);
        EXPECT_EQ(shifted.PaintSurface(&tied.handle, FILL_WHOLE_EXTENT, FILL_WHOLE_EXTENT, 0), 1);
        EXPECT_EQ(tied.At(1, 0), Rgb(12, 0, 0));
        EXPECT_EQ(tied.At(1, 4), Rgb(12, 0, 0));
        EXPECT_EQ(tied.At(1, 5), Rgb(13, 0, 0));
        EXPECT_EQ(tied.At(1, 99), Rgb(22, 0, 0));
    }
}

TEST_F(Fills, GradientWithoutDeviceContext) {
    cSurface s;
    ASSERT_TRUE(Make(s, 32, 10, 10));
    CFillDir dir(Rgb(10, 0, 0), Rgb(20, 0, 0), TRUE, 0, 0);
    // A memory surface has no device context, so gradients return 0 there and leave the pixels
    // untouched.
    EXPECT_EQ(dir.PaintRect(&s, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(dir.PaintSurface(&s, FILL_WHOLE_EXTENT, FILL_WHOLE_EXTENT, 0), 0);
    EXPECT_EQ(At(s, 5, 5), 0u);
    // An empty rectangle paints nothing even with a device context.
    DibCanvas canvas(4, 4, 32);
    // Left equals right, so the rectangle is empty. The call still returns 1 and paints nothing,
    // and a surface extent of 0 by 0 behaves the same way.
    EXPECT_EQ(dir.PaintRect(&canvas.handle, 2, 2, 2, 4, 0), 1);
    EXPECT_EQ(dir.PaintSurface(&canvas.handle, 0, 0, 0), 1);
    EXPECT_EQ(canvas.At(2, 2), 0u);
}

// The library's own DIB sections paint gradients through their device
// context; at 24 and 32 bits GDI's colours are exact.
TEST_F(Fills, GradientOnDibSectionSurfaces) {
    for (int bits : {24, 32}) {
        cSurface* proto = nullptr;
        // This looks up the library's DIB-section prototype at the requested depth, and Create
        // makes a 5 x 100 surface of that type.
        ASSERT_TRUE(cSurface::GetSurfacePrototype(&proto, bits, SURFACE_TYPE_DIB_SECTION, 0));
        cSurface s;
        ASSERT_TRUE(s.Create(5, 100, *proto)) << bits;
        CFillDir reds(Rgb(10, 0, 0), Rgb(20, 0, 0), TRUE, 0, 0);
        // FillRectWith takes x, y, width and height, unlike PaintRect's right and bottom edges.
        EXPECT_EQ(s.FillRectWith(0, 0, 5, 100, &reds), 1) << bits;
        for (int y = 0; y < 100; ++y) ASSERT_EQ(At(s, 2, y), Rgb(10 + y / 10, 0, 0)) << bits << " row " << y;
        CFillDir across(Rgb(0, 0, 40), Rgb(0, 0, 45), FALSE, 0, 0);
        EXPECT_EQ(s.FillRectWith(0, 0, 5, 1, &across), 1);
        // Five columns from blue 40 to 45 give one step per column, so blue is 40 + x.
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(s, x, 0), Rgb(0, 0, 40 + x)) << bits;
    }
}

// Display driver surfaces draw the gradient themselves from its corners.
TEST_F(Fills, GradientDriverPath) {
    // Only kind 21 logs the full FillRectEx for the extended call; kinds 13 and 9 log the short
    // form for both calls.
    const struct { int32_t kind; bool vertical; const char* plain; const char* extended; } cases[] = {
        {21, true, "FillRectExShort 1,2,3,4,17,0", "FillRectEx 1,2,3,4,17,0,6,2155905152"},
        {13, false, "FillRectExShort 1,2,3,4,17,0", "FillRectExShort 1,2,3,4,17,0"},
        {9, true, "FillRectExShort 1,2,3,4,17,0", "FillRectExShort 1,2,3,4,17,0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        cSurface s;
        auto* rec = new RecordingSurface(&log, c.kind);
        cSurface::SetImplementation(s, rec);
        CFillDir dir(17, 34, c.vertical, 0, 0);
        // On this path, PaintRect(1, 2, 4, 6) reaches the driver as x 1, y 2, width 3, height 4,
        // and the fill returns 7.
        EXPECT_EQ(dir.PaintRect(&s, 1, 2, 4, 6, 0), 7);
        // A vertical gradient gives the first colour to the first two corners and the second
        // colour to the last two. A horizontal one orders them 17, 34, 34, 17.
        const uint32_t v[4] = {17, 17, 34, 34}, h[4] = {17, 34, 34, 17};
        EXPECT_EQ(std::memcmp(rec->lastCorners, c.vertical ? v : h, sizeof v), 0) << c.kind;
        // The full form records blit mode 6 and the coefficient 0x80808080 written in decimal as
        // 2155905152.
        EXPECT_EQ(dir.PaintRectEx(&s, 1, 2, 4, 6, 6, 0x80808080u, 0), 7);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], c.plain);
        EXPECT_EQ(log[1], c.extended) << c.kind;
        log.clear();
        // FILL_WHOLE_EXTENT in width resolves to 40 columns at origin 0, 0, while the explicit
        // height of 9 is passed through unchanged.
        EXPECT_EQ(dir.PaintSurface(&s, FILL_WHOLE_EXTENT, 9, 0), 7);
        EXPECT_EQ(log[0], "FillRectExShort 0,0,40,9,17,0");
    }
}

TEST_F(Fills, HandleFillMembersSetTheOriginAside) {
    cSurface s, tile;
    ASSERT_TRUE(Make(s, 24, 30, 30));
    ASSERT_TRUE(MakeTile(tile, 24));
    // FillRectWith subtracts the origin, so (12, 23) lands on surface pixel (2, 3). The impl reads
    // below take raw coordinates, and GetOrigin then shows the origin back at (10, 20).
    s.SetOrigin(10, 20);
    CFillFlat red(Rgb(200, 0, 0));
    EXPECT_TRUE(s.FillRectWith(12, 23, 2, 2, &red));
    EXPECT_EQ(s.impl->width, 30);
    uint32_t rgb = 0;
    EXPECT_TRUE(s.impl->GetPixelRGB(2, 3, &rgb));
    EXPECT_EQ(rgb, Rgb(200, 0, 0));
    EXPECT_TRUE(s.impl->GetPixelRGB(4, 5, &rgb));
    EXPECT_EQ(rgb, 0u);
    int32_t x = 0, y = 0;
    s.GetOrigin(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);

    // The whole surface, whatever the origin; the tiles are anchored in the
    // surface's own pixels.
    CFillMosaic mosaic(&tile, 0, 0);
    // FillWith covers the whole surface, and the tile phase follows raw pixel positions, so (px %
    // 10, py % 10) is not shifted by the origin.
    EXPECT_TRUE(s.FillWith(&mosaic));
    for (int py = 0; py < 30; py += 7)
        for (int px = 0; px < 30; px += 3) {
            ASSERT_TRUE(s.impl->GetPixelRGB(px, py, &rgb));
            ASSERT_EQ(rgb, At(tile, px % 10, py % 10)) << px << "," << py;
        }
    // A null fill object makes both members return false.
    EXPECT_FALSE(s.FillWith(nullptr));
    EXPECT_FALSE(s.FillRectWith(0, 0, 1, 1, nullptr));
}

TEST_F(Fills, HeapObjectsDeleteThroughSlotZero) {
    // Each object is on the heap, so flag 1 frees it, and the call returns the same pointer it was
    // given.
    CFillData* objects[] = {new CFillFlat(1), new CFillDir(1, 2, 0, 0, 0), new CFillMosaic(nullptr, 0, 0)};
    for (CFillData* f : objects) EXPECT_EQ(f->ScalarDeletingDestructor(1), f);
}

}  // namespace

namespace {

// Rectangles from anywhere in the 32-bit range paint exactly their visible
// part, with every kind of fill, on memory surfaces and DIB sections: edges
// and origins never wrap, and an empty or negative size paints nothing.
TEST_F(Fills, HostileRectanglesPaintOnlyTheirVisiblePart) {
    struct Case {
        int32_t originX, x, y, w, h;
        // These bounds are in raw pixels of the 9 x 6 surface. The first eight cases are empty,
        // because their edges lie off the surface or their sizes are negative.
        int visibleLeft, visibleRight, visibleTop, visibleBottom;  // empty when left == right
    };
    // As examples: (-3, 1, 5, 2) clips to columns 0 to 1 and rows 1 to 2. With origin 3, x 5 lands
    // on column 2 and the width INT32_MAX clips at 9. With origin -10, x INT32_MAX - 5 lies past
    // the int32 range, so a wrapped sum must not reach the surface.
    const Case cases[] = {
        {0, INT32_MIN, 1, -8, 3, 0, 0, 0, 0},
        {0, 2147483646, 1, 4, 3, 0, 0, 0, 0},
        {0, 1, 1, -8, 3, 0, 0, 0, 0},
        {0, 1, 1, 3, -2, 0, 0, 0, 0},
        {0, INT32_MAX, 1, INT32_MAX, 3, 0, 0, 0, 0},
        {0, INT32_MIN, 0, INT32_MAX, 6, 0, 0, 0, 0},
        {-10, INT32_MAX - 5, 1, INT32_MAX, 2, 0, 0, 0, 0},
        {10, INT32_MIN + 5, 1, INT32_MAX, 2, 0, 0, 0, 0},
        {0, -3, 1, 5, 2, 0, 2, 1, 3},
        {3, 5, 2, INT32_MAX, 1, 2, 9, 2, 3},
    };
    cSurface tile;
    ASSERT_TRUE(MakeTile(tile, 32));
    CFillFlat flat(Rgb(200, 100, 50));
    CFillMosaic mosaic(&tile, 0, 0);
    CFillDir down(Rgb(10, 0, 0), Rgb(20, 0, 0), TRUE, 0, 0), across(Rgb(0, 0, 40), Rgb(0, 0, 45), FALSE, 0, 0);
    const std::pair<const char*, CFillData*> fills[] = {
        {"flat", &flat}, {"mosaic", &mosaic}, {"vertical gradient", &down}, {"horizontal gradient", &across}};
    for (int type : {SURFACE_TYPE_MEMORY, SURFACE_TYPE_DIB_SECTION}) {
        cSurface* proto = nullptr;
        ASSERT_TRUE(cSurface::GetSurfacePrototype(&proto, 32, type, 0));
        for (const auto& [name, fill] : fills) {
            // Gradients need a device context: memory surfaces get nothing.
            const bool paints = type == SURFACE_TYPE_DIB_SECTION || fill == &flat || fill == &mosaic;
            for (const Case& c : cases) {
                cSurface s;
                ASSERT_TRUE(s.Create(9, 6, *proto));
                s.Fill(0);
                // The origin applies only to the fill call. Resetting it to 0, 0 afterwards lets
                // At read raw pixels.
                s.SetOrigin(c.originX, 0);
                s.FillRectWith(c.x, c.y, c.w, c.h, fill);
                s.SetOrigin(0, 0);
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 9; ++x) {
                        const bool inside = paints && x >= c.visibleLeft && x < c.visibleRight &&
                                            y >= c.visibleTop && y < c.visibleBottom;
                        // Only painted versus unpainted is checked, which works because every fill
                        // used here yields colours other than black.
                        ASSERT_EQ(At(s, x, y) != 0, inside)
                            << name << " on type " << type << ", rectangle (" << c.x << ", " << c.y
                            << ", " << c.w << ", " << c.h << ") with origin " << c.originX
                            << ", pixel (" << x << ", " << y << ")";
                    }
            }
        }
    }
}

}  // namespace
