// Stretch and rotation across the library boundary: a nearest-pixel
// stretch, a quarter turn, a turn by 90 degrees and turned box geometry on
// memory surfaces, with their pixels checked.
#include <gtest/gtest.h>
#include <windows.h>

#include "surface/library_startup.h"
#include "surface/surface.h"

namespace {

cSurfaceImplementation* Make(cSurface& s, int w, int h) {
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, 24, SURFACE_TYPE_MEMORY, 0);
    return proto ? s.Create(w, h, *proto) : nullptr;
}

TEST(ProductStretch, StretchAndRotationScenario) {
    InitSurfaceLibrary();
    {
        cSurface source, wide, turned, angled;
        cSurfaceImplementation* s = Make(source, 3, 2);
        cSurfaceImplementation* w = Make(wide, 4, 2);
        cSurfaceImplementation* t = Make(turned, 2, 3);
        cSurfaceImplementation* a = Make(angled, 2, 3);
        ASSERT_TRUE(s && w && t && a);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) s->SetPixelRGB(x, y, uint32_t(0x10 * (x + 1) + 0x1000 * y));

        // 3 -> 4 columns: 0, 1, 2 and the last once more.
        ASSERT_EQ(s->Stretch(w, 0, 0, 4, 2, 0, 0, 3, 2, BLIT_OPAQUE, 0, 0, 0), 1);
        const int columns[4] = {0, 1, 2, 2};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(w->GetPixelFast(x, y), s->GetPixelFast(columns[x], y));

        // Clockwise quarter turn: source (x, y) at (1 - y, x).
        ASSERT_EQ(s->Rotate90(t, 1), 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(t->GetPixelFast(1 - y, x), s->GetPixelFast(x, y));

        // By 90 degrees, nearest: row y shows source column 3 - y, row 0 the fill.
        ASSERT_EQ(s->RotateAngle(a, 90, 0, 0x0000FF, 0), 1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(a->GetPixelFast(x, y), y == 0 ? 0x0000FFu : s->GetPixelFast(3 - y, x));

        RotationBox box{0, 0, 20, 10};
        POINT hot{0, 0};
        cSurfaceImplementation::RotatedBounds(&box, &hot, nullptr, 90);
        EXPECT_EQ(box.width, 10);
        EXPECT_EQ(box.height, 20);
        EXPECT_EQ(hot.y, 20);
    }
    FreeSurfaceLibrary();
}

}  // namespace
