// DIB-section surfaces: layout, GDI and direct pixel access meeting in the
// same memory, the on-demand device context, origins and palettes.
#include "tests/gdi/gdi_fixture.h"

namespace {

// For both DIB classes and all five depths, checks that the surface's own layout fields agree with
// what GDI reports about the same DIB section.
TEST_F(GdiSurfaces, LayoutAtEveryDepthAndBothClasses) {
    for (int type : {SURFACE_TYPE_DIB_SECTION, SURFACE_TYPE_DIB_DC}) {
        for (int bits : kDepths) {
            cSurface& s = Make(bits, 5, 3, type);
            cSurfaceImplementation* impl = s.impl;
            ASSERT_TRUE(s.IsValid()) << bits;
            // The plain DIB-section class answers kind 3 and the class with a kept context answers
            // kind 4; GetType on the handle gives back the type it was made with.
            EXPECT_EQ(impl->GetKind(), type == SURFACE_TYPE_DIB_SECTION ? 3 : 4);
            EXPECT_EQ(s.GetType(), type);
            EXPECT_EQ(impl->bitsPerPixel, bits);
            EXPECT_EQ(impl->bottomUp, -1);
            // Rows are stored bottom-up, so stepping from one visible row to the next moves
            // backwards through memory by pitchAbs bytes.
            EXPECT_EQ(impl->pitch, -impl->pitchAbs);  // bottom-up rows
            // DIB rows are padded to a multiple of 4 bytes: at 24 bits the 5 pixels take 15 bytes
            // and a row takes 16.
            EXPECT_EQ(impl->pitchAbs, cSurface::GetDIBPitch(5, bits));
            // With 3 rows, the top visible row is the last one in memory: pixelMemory + 2 *
            // pitchAbs.
            EXPECT_EQ(impl->firstRow, impl->pixelMemory + 2 * impl->pitchAbs);
            EXPECT_TRUE(impl->HasDCOrigin());
            EXPECT_FALSE(impl->IsDCOnly());

            DIBSECTION section{};
            // For a DIB section GetObjectA fills the whole DIBSECTION and returns its full size; a
            // plain bitmap would fill only the smaller BITMAP part.
            ASSERT_EQ(GetObjectA(Dib(s)->dib, sizeof section, &section), int(sizeof section));
            // GDI's bits pointer is the same memory the surface addresses, so GDI and direct
            // writes share one copy of the pixels.
            EXPECT_EQ(section.dsBm.bmBits, impl->pixelMemory);
            // GDI has no 15-bit count, so 15-bit surfaces are 16-bit DIBs.
            EXPECT_EQ(section.dsBmih.biBitCount, bits == 15 ? 16 : bits);
            if (bits == 16) {
                // 16 bits means 5-6-5, which a plain 16-bit DIB cannot express, so explicit
                // bit-field masks are required.
                EXPECT_EQ(section.dsBmih.biCompression, DWORD(BI_BITFIELDS));
                EXPECT_EQ(section.dsBitfields[0], 0xF800u);
                EXPECT_EQ(section.dsBitfields[1], 0x07E0u);
                EXPECT_EQ(section.dsBitfields[2], 0x001Fu);
            } else if (bits == 15 && section.dsBmih.biCompression == BI_BITFIELDS) {
                // Only checked when bit fields were used; with BI_RGB the 5-5-5 layout is implied.
                EXPECT_EQ(section.dsBitfields[0], 0x7C00u);  // a plain 16-bit DIB is 5-5-5
                EXPECT_EQ(section.dsBitfields[1], 0x03E0u);
            }
        }
    }
}

// Draws through GDI and reads the result directly, then writes directly and reads it through GDI,
// at every depth and in both classes.
TEST_F(GdiSurfaces, GdiDrawingAndDirectPixelsMeet) {
    const uint32_t red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
    for (int type : {SURFACE_TYPE_DIB_SECTION, SURFACE_TYPE_DIB_DC}) {
        for (int bits : kDepths) {
            cSurface& s = Make(bits, 8, 6, type);
            cSurfaceImplementation* impl = s.impl;
            // The surface is cleared to black first, so any pixel the test does not paint reads 0.
            ASSERT_TRUE(impl->FillRectRGB(0, 0, 8, 6, 0)) << bits;

            // GDI draws: the renderer sees it.
            HDC dc = impl->GetDC();
            ASSERT_NE(dc, nullptr);
            HBRUSH brush = CreateSolidBrush(red);
            // GDI rectangles exclude their right and bottom edges: {2, 1, 4, 3} paints x 2..3 and
            // y 1..2, so (3, 2) turns red and (4, 2) does not.
            RECT r{2, 1, 4, 3};
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            impl->ReleaseDC(dc);
            uint32_t got = 0;
            ASSERT_TRUE(impl->GetPixelRGB(3, 2, &got));
            // Near absorbs the rounding that the 8-, 15- and 16-bit formats apply to pure red.
            EXPECT_TRUE(Near(got, red)) << bits << " " << std::hex << got;
            ASSERT_TRUE(impl->GetPixelRGB(4, 2, &got));
            EXPECT_EQ(got, 0u) << bits;

            // The renderer draws: GDI sees it.
            impl->SetPixelRGB(6, 5, blue);
            // A context is taken again after the direct write, so GDI reads the memory the
            // renderer has just changed.
            dc = impl->GetDC();
            EXPECT_TRUE(Near(PixelOf(dc, 6, 5), blue)) << bits << " " << std::hex << PixelOf(dc, 6, 5);
            EXPECT_EQ(PixelOf(dc, 5, 5), 0u) << bits;
            impl->ReleaseDC(dc);
        }
    }
}

// The plain class makes its memory context on demand and counts its users; the context lives only
// while that count is above zero.
TEST_F(GdiSurfaces, NestedContextsLiveUntilTheLastRelease) {
    cSurface& s = Make(24, 4, 4);
    cDIBSectionSurface* impl = Dib(s);
    EXPECT_EQ(impl->memoryDC, nullptr);  // none between uses
    HDC first = impl->GetDC();
    HDC second = impl->GetDC();
    ASSERT_NE(first, nullptr);
    // A nested GetDC hands back the existing context and raises the count instead of making a
    // second one.
    EXPECT_EQ(first, second);
    EXPECT_EQ(impl->dcRefCount, 2);
    impl->ReleaseDC(second);
    // After one of two releases the context is still a live memory DC.
    EXPECT_EQ(GetObjectType(first), DWORD(OBJ_MEMDC));
    EXPECT_EQ(impl->memoryDC, first);
    impl->ReleaseDC(first);
    // The last release drops the context and brings the count back to zero.
    EXPECT_EQ(impl->memoryDC, nullptr);
    EXPECT_EQ(impl->dcRefCount, 0);
    // A release at a count of zero leaves the count at zero; it does not go negative.
    impl->ReleaseDC(nullptr);  // an extra release does nothing
    EXPECT_EQ(impl->dcRefCount, 0);

    // The kept context of the other class is the same one every time.
    cSurface& kept = Make(24, 4, 4, SURFACE_TYPE_DIB_DC);
    HDC k = kept.impl->GetDC();
    ASSERT_NE(k, nullptr);
    kept.impl->ReleaseDC(k);
    // Extra releases do not drop the kept context; the next GetDC still returns the same handle.
    kept.impl->ReleaseDC(k);
    EXPECT_EQ(kept.impl->GetDC(), k);
    EXPECT_EQ(GetObjectType(k), DWORD(OBJ_MEMDC));
}

TEST_F(GdiSurfaces, OriginStoredAndAppliedToTheContext) {
    cSurface& s = Make(32, 8, 8);
    cSurfaceImplementation* impl = s.impl;
    impl->SetDCOrigin(3, -2);  // no context yet: stored
    // The origin is packed with x in the low 16 bits and y in the high 16: y = -2 becomes 0xFFFE,
    // giving 0xFFFE0003.
    EXPECT_EQ(impl->GetDCOrigin(), 3u | (0xFFFEu << 16));
    HDC dc = impl->GetDC();
    POINT origin{};
    // An origin stored before any context existed is applied as the window origin when the context
    // is made.
    GetWindowOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 3);
    EXPECT_EQ(origin.y, -2);
    impl->SetDCOrigin(1, 1);  // a context exists: applied at once
    GetWindowOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 1);
    impl->ReleaseDC(dc);

    cSurface& kept = Make(32, 8, 8, SURFACE_TYPE_DIB_DC);
    // The kept-context class applies the origin to its context as well.
    kept.impl->SetDCOrigin(4, 5);
    GetWindowOrgEx(kept.impl->GetDC(), &origin);
    EXPECT_EQ(origin.x, 4);
    EXPECT_EQ(origin.y, 5);
}

TEST_F(GdiSurfaces, PaletteBecomesTheColourTable) {
    for (int type : {SURFACE_TYPE_DIB_SECTION, SURFACE_TYPE_DIB_DC}) {
        cSurface& s = Make(8, 4, 4, type);
        cSurfaceImplementation* impl = s.impl;
        HDC dc = impl->GetDC();
        ASSERT_NE(dc, nullptr);
        // LOGPALETTE declares only one entry, so a structure with room for 256 is built in place;
        // version 0x300 is the one GDI expects.
        struct { WORD version, count; PALETTEENTRY e[256]; } logical{0x300, 256, {}};
        // Every entry is distinct: entry 100 is red 155, green 100, blue 7, so a colour match can
        // land only on that index.
        for (int i = 0; i < 256; ++i) logical.e[i] = PALETTEENTRY{BYTE(255 - i), BYTE(i), 7, 0};
        ASSERT_TRUE(impl->SetPaletteFromLogPalette(reinterpret_cast<LOGPALETTE*>(&logical), 0));
        RGBQUAD table[256];
        ASSERT_EQ(GetDIBColorTable(dc, 0, 256, table), 256u);
        // The check uses the surface's stored palette rather than the input entries.
        const PALETTEENTRY& e = impl->palette->entries[100];
        EXPECT_EQ(table[100].rgbRed, e.peRed);
        EXPECT_EQ(table[100].rgbGreen, e.peGreen);
        EXPECT_EQ(table[100].rgbBlue, e.peBlue);

        // GDI drawing in a palette colour writes that index.
        impl->SetPixelNative(1, 1, 0);
        // GDI writes the colour-table index whose colour matches exactly, so reading the pixel
        // natively gives 100.
        SetPixel(dc, 1, 1, RGB(e.peRed, e.peGreen, e.peBlue));
        impl->ReleaseDC(dc);
        uint32_t index = 0;
        ASSERT_TRUE(impl->GetPixelNative(1, 1, &index));
        EXPECT_EQ(index, 100u);

        // A compatible surface made from it carries the same colour table.
        cSurfaceImplementation* made = impl->CreateCompatible(2, 2);
        ASSERT_NE(made, nullptr);
        HDC dc2 = made->GetDC();
        // Reading one entry from start 100 puts it in table[0].
        ASSERT_EQ(GetDIBColorTable(dc2, 100, 1, table), 1u);
        EXPECT_EQ(table[0].rgbRed, e.peRed);
        made->ReleaseDC(dc2);
        // The compatible surface has no handle owning it, so it is deleted here.
        made->Delete();
    }
}

TEST_F(GdiSurfaces, RefusedSizesAndPrototypes) {
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, 24, SURFACE_TYPE_DIB_SECTION, 0);
    // A prototype carries a format but no pixels, so it has no context to give.
    EXPECT_EQ(proto->impl->GetDC(), nullptr);  // a prototype has no pixels
    EXPECT_EQ(proto->impl->CreateCompatible(0x7FFFFFF0, 4), nullptr);
    // 0x10000 x 0x10000 is 2^32 pixels, more than a 32-bit count can hold, so the surface is
    // refused.
    EXPECT_EQ(proto->impl->CreateCompatible(0x10000, 0x10000), nullptr);
    cSurface& s = Handle();
    EXPECT_EQ(s.Create(0x7FFFFFF0, 0x7FFFFFF0, *proto), nullptr);
    // A failed Create leaves FILE_ERR_NOMEM as the handle's error code.
    EXPECT_EQ(s.GetErrorCode(), FILE_ERR_NOMEM);
}

}  // namespace
