// Fill objects across the library boundary: their virtual tables and
// layouts, and a flat fill, a tiled image and a gradient's driver path
// painted through member calls (thiscall on the 32-bit product).
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "render/fill_objects.h"
#include "surface/library_startup.h"
#include "surface/surface.h"
#include "tests/support/fill_abi.h"
#include "tests/support/recording_surface.h"

namespace {

// Packs red into the low byte, green into bits 8 to 15 and blue into bits 16 to 23, the order
// GetPixelRGB reports; Rgb(8, 0, 0) is simply 8.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

TEST(Product, FillInterface) {
    HMODULE library = GetModuleHandleA("quarls.dll");
    // Each table in fill_abi::kTables is compared slot by slot with the library's virtual table
    // found at its ordinal; an empty mismatch list passes, and a failure is tagged with the
    // table's name.
    for (const fill_abi::Table& t : fill_abi::kTables)
        EXPECT_EQ(abi_check::VtableMismatches(library, t.tableOrdinal, t.slots, std::size(t.slots)),
                  std::vector<std::string>{})
            << t.name;
    EXPECT_EQ(abi_check::LayoutMismatches(fill_abi::kLayout, std::size(fill_abi::kLayout)),
              std::vector<std::string>{});
}

TEST(Product, FillScenario) {
    // The library is set up before any prototype is asked for, and the inner scope closes before
    // FreeSurfaceLibrary so every surface here is destroyed while the library is still live.
    InitSurfaceLibrary();
    {
        cSurface* proto = nullptr;
        ASSERT_TRUE(cSurface::GetSurfacePrototype(&proto, 32, SURFACE_TYPE_MEMORY, 0));
        cSurface canvas, tile;
        ASSERT_NE(canvas.Create(12, 12, *proto), nullptr);
        ASSERT_NE(tile.Create(4, 4, *proto), nullptr);
        // Pixel i sits at column i % 4, row i / 4 with red 10 * i + 5, so all sixteen tile pixels
        // differ.
        for (int i = 0; i < 16; ++i) tile.SetPixelRGB(i % 4, i / 4, Rgb(10 * i + 5, 99, 1));

        CFillFlat black(0);
        EXPECT_TRUE(canvas.FillWith(&black));
        uint32_t rgb = 0;
        ASSERT_TRUE(canvas.GetPixelRGB(11, 11, &rgb));
        EXPECT_EQ(rgb, Rgb(8, 0, 0));

        CFillMosaic mosaic(&tile, -1, 0);
        EXPECT_TRUE(canvas.FillRectWith(2, 2, 8, 8, &mosaic));
        ASSERT_TRUE(canvas.GetPixelRGB(2, 2, &rgb));
        // Worked case: column 1, row 2 is tile pixel 4 * 2 + 1 = 9, whose red is 10 * 9 + 5 = 95.
        EXPECT_EQ(rgb, Rgb(10 * (4 * 2 + 1) + 5, 99, 1)) << "column (2 - 1) mod 4, row 2";
        ASSERT_TRUE(canvas.GetPixelRGB(10, 10, &rgb));
        // (10, 10) lies outside the mosaic rectangle, so it keeps the flat fill's value.
        EXPECT_EQ(rgb, Rgb(8, 0, 0));

        std::vector<std::string> log;
        cSurface driver;
        cSurface::SetImplementation(driver, new RecordingSurface(&log, 22));
        CFillDir gradient(Rgb(1, 2, 3), Rgb(4, 5, 6), TRUE, 0, 0);
        // The returned word carries y = 5 in its high half and x = 3 in its low half.
        EXPECT_EQ(gradient.SetFillOrigin(3, 5), 0x00050003u);
        EXPECT_EQ(gradient.PaintRectEx(&driver, 1, 2, 5, 6, 0, FILL_NO_COEFFICIENT, 0), 7);
        // The gradient reaches the driver as a single FillRectEx: corners (1, 2) and (5, 6) become
        // x 1, y 2, width 4, height 4, and 197121 is 0x030201, the first colour Rgb(1, 2, 3).
        EXPECT_EQ(log, std::vector<std::string>{"FillRectEx 1,2,4,4,197121,0,0,4294967295"});
    }
    FreeSurfaceLibrary();
}

}  // namespace
