// A DIB-section surface drawn through GDI and read back, saved as a packed
// bitmap and loaded again: the thiscall members across the library
// boundary, and the class layouts callers read.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <vector>

#include "gdi/gdi_surfaces.h"
#include "surface/library_startup.h"
#include "surface/surface.h"

namespace {

TEST(Product, GdiScenario) {
#if defined(__i386__)
    // On 32-bit builds only, the offsets callers were compiled against are pinned.
    EXPECT_EQ(offsetof(cDIBSectionSurface, header), 116u);
    EXPECT_EQ(sizeof(cDIBSectionSurface), 344u);
    EXPECT_EQ(sizeof(cDCSurface), 116u);
#endif
    InitSurfaceLibrary();
    {
        cSurface* proto = nullptr;
        ASSERT_TRUE(cSurface::GetSurfacePrototype(&proto, 24, SURFACE_TYPE_DIB_SECTION, 0));
        cSurface s;
        cSurfaceImplementation* impl = s.Create(6, 4, *proto);
        ASSERT_NE(impl, nullptr);
        EXPECT_EQ(s.GetType(), SURFACE_TYPE_DIB_SECTION);
        // A negative pitch means the DIB section is stored bottom-up, rows stepping backwards in
        // memory.
        EXPECT_LT(impl->pitch, 0);
        // Cleared to black first, so pixels GDI does not touch read back as 0.
        impl->FillRectRGB(0, 0, 6, 4, 0);

        HDC dc = impl->GetDC();
        ASSERT_NE(dc, nullptr);
        // A second GetDC hands back the same DC, and the two ReleaseDC calls balance the two GetDC
        // calls.
        EXPECT_EQ(impl->GetDC(), dc);
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        // RECT right and bottom are exclusive: columns 3 to 5 and rows 1 to 3 are painted, so (5,
        // 3) turns blue and (2, 3) stays black.
        RECT r{3, 1, 6, 4};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        impl->ReleaseDC(dc);
        impl->ReleaseDC(dc);
        uint32_t c = 0;
        ASSERT_TRUE(impl->GetPixelRGB(5, 3, &c));
        // GDI's blue RGB(0, 0, 255) reads back as 0xFF0000, blue in bits 16 to 23.
        EXPECT_EQ(c, 0xFF0000u);

        std::vector<uint8_t> dib(size_t(s.GetDIBSize()));
        ASSERT_TRUE(s.ToDIB(reinterpret_cast<BITMAPINFO*>(dib.data()), nullptr, 0));
        // 40-byte header plus 4 rows of 20 bytes: 6 pixels of 3 bytes make 18, padded to a
        // multiple of 4.
        EXPECT_EQ(dib.size(), 40u + 4 * 20);
        cSurface back;
        // back starts as 1 x 1; LoadDIB takes the size and pixels from the packed bitmap.
        ASSERT_TRUE(back.Create(1, 1, *proto));
        ASSERT_TRUE(back.LoadDIB(reinterpret_cast<BITMAPINFO*>(dib.data()), nullptr, 0));
        ASSERT_TRUE(back.impl->GetPixelRGB(5, 3, &c));
        EXPECT_EQ(c, 0xFF0000u);
        ASSERT_TRUE(back.impl->GetPixelRGB(2, 3, &c));
        EXPECT_EQ(c, 0u);
    }
    FreeSurfaceLibrary();
}

}  // namespace
