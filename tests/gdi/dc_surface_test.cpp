// Device-context surfaces and the transfers between them and DIB sections:
// plain GDI copies onto context-only destinations, the software path
// between surfaces with pixels, windows read back, scaled context copies.
#include "gdi/copy_dc_scaled.h"
#include "tests/gdi/gdi_fixture.h"

namespace {

// Left half red, right half blue, top-left pixel green.
void Paint(cSurfaceImplementation* s) {
    s->FillRectRGB(0, 0, s->width / 2, s->height, Rgb(255, 0, 0));
    s->FillRectRGB(s->width / 2, 0, s->width - s->width / 2, s->height, Rgb(0, 0, 255));
    s->SetPixelRGB(0, 0, Rgb(0, 255, 0));
}

TEST_F(GdiSurfaces, ContextSurfaceHasNoPixels) {
    cSurface& s = Handle();
    ASSERT_NE(s.CreateOnDC(nullptr), nullptr);  // the screen, owned
    cDCSurface* impl = static_cast<cDCSurface*>(s.impl);
    EXPECT_EQ(impl->GetKind(), 2);
    EXPECT_EQ(s.GetType(), 0);
    EXPECT_TRUE(impl->ownsDC);
    EXPECT_TRUE(impl->IsDCOnly());
    EXPECT_EQ(impl->width, 0);
    EXPECT_EQ(impl->bitsPerPixel, 0);
    EXPECT_FALSE(impl->FillRectRGB(0, 0, 4, 4, 0));
    uint32_t v = 0;
    EXPECT_FALSE(impl->GetPixelRGB(0, 0, &v));
    EXPECT_EQ(impl->CreateCompatible(4, 4), nullptr);
    EXPECT_EQ(impl->GetDC(), impl->dc);
    EXPECT_EQ(impl->Reserved112(1, 2, 3, 4), 0);

    // A caller's context stays the caller's.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), 10, 6);
    SelectObject(memory, bitmap);
    ASSERT_NE(s.CreateOnDC(memory), nullptr);
    impl = static_cast<cDCSurface*>(s.impl);
    EXPECT_FALSE(impl->ownsDC);
    int x, y, w, h;
    impl->GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 6);
    impl->SetClipRect(2, 1, 3, 3);
    impl->GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(w, 3);
    impl->SetPixelRGB(2, 2, Rgb(0, 0, 255));
    EXPECT_EQ(PixelOf(memory, 2, 2), COLORREF(Rgb(0, 0, 255)));
    // An empty clip box reads as the largest one.
    impl->SetClipRect(0, 0, 0, 0);
    impl->GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 32767);
    EXPECT_EQ(h, 32767);
    s.Delete();
    EXPECT_EQ(GetObjectType(memory), DWORD(OBJ_MEMDC));
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST_F(GdiSurfaces, BlitOntoAWindowAndReadItBack) {
    HWND window = Window(40, 30);
    cSurface& screen = Handle();
    ASSERT_NE(screen.CreateOnWindow(window, 0), nullptr);
    EXPECT_EQ(static_cast<cDCSurface*>(screen.impl)->ownerWindow, window);
    for (int bits : kDepths) {
        cSurface& picture = Make(bits, 8, 6);
        Paint(picture.impl);
        // Mode and effect do not apply to a context copy.
        ASSERT_TRUE(picture.impl->Blit(screen.impl, 5, 4, 0, 0, 8, 6, BLIT_TRANSPARENT, 3, 0, 0)) << bits;

        cSurface& back = Make(32, 8, 6);
        back.impl->FillRectRGB(0, 0, 8, 6, 0);
        ASSERT_TRUE(screen.impl->Blit(back.impl, 0, 0, 5, 4, 8, 6, 0, 0, 0, 0)) << bits;
        uint32_t c = 0;
        back.impl->GetPixelRGB(0, 0, &c);
        EXPECT_TRUE(Near(c, Rgb(0, 255, 0))) << bits << " " << std::hex << c;
        back.impl->GetPixelRGB(2, 3, &c);
        EXPECT_TRUE(Near(c, Rgb(255, 0, 0))) << bits << " " << std::hex << c;
        back.impl->GetPixelRGB(7, 5, &c);
        EXPECT_TRUE(Near(c, Rgb(0, 0, 255))) << bits << " " << std::hex << c;
    }
    // A memory surface cannot receive from a context.
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, 32, SURFACE_TYPE_MEMORY, 0);
    cSurface& memory = Handle();
    memory.Create(4, 4, *proto);
    EXPECT_FALSE(screen.impl->Blit(memory.impl, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0));
}

TEST_F(GdiSurfaces, DestinationOriginsAreAdded) {
    cSurface& target = Make(32, 10, 10, SURFACE_TYPE_DIB_DC);
    target.impl->FillRectRGB(0, 0, 10, 10, 0);
    cSurface& wrapper = Handle();
    ASSERT_NE(wrapper.CreateOnDC(target.impl->GetDC()), nullptr);
    wrapper.impl->SetDCOrigin(3, 2);
    cSurface& source = Make(32, 2, 2);
    source.impl->FillRectRGB(0, 0, 2, 2, Rgb(9, 9, 9));
    ASSERT_TRUE(source.impl->Blit(wrapper.impl, 1, 1, 0, 0, 2, 2, 0, 0, 0, 0));
    uint32_t c = 0;
    target.impl->GetPixelRGB(1, 1, &c);  // logical (4, 3) on the context is pixel (1, 1)
    EXPECT_EQ(c, Rgb(9, 9, 9));
    target.impl->GetPixelRGB(3, 3, &c);
    EXPECT_EQ(c, 0u);
}

TEST_F(GdiSurfaces, BetweenDibSectionsTheSoftwarePathRuns) {
    cSurface& a = Make(32, 4, 4);
    cSurface& b = Make(32, 4, 4);
    a.impl->FillRectRGB(0, 0, 4, 4, Rgb(1, 2, 3));
    a.impl->SetTransparentColor(Rgb(1, 2, 3));
    a.impl->SetPixelRGB(1, 1, Rgb(200, 100, 50));
    b.impl->FillRectRGB(0, 0, 4, 4, Rgb(7, 7, 7));
    ASSERT_TRUE(a.impl->Blit(b.impl, 0, 0, 0, 0, 4, 4, BLIT_TRANSPARENT, 0, 0, 0));
    uint32_t c = 0;
    b.impl->GetPixelRGB(0, 0, &c);
    EXPECT_EQ(c, Rgb(7, 7, 7));  // keyed: the transparent colour is skipped
    b.impl->GetPixelRGB(1, 1, &c);
    EXPECT_EQ(c, Rgb(200, 100, 50));
    EXPECT_EQ(Dib(a)->memoryDC, nullptr);  // no context was made
}

TEST_F(GdiSurfaces, StretchOntoAContext) {
    struct Case { int dw, dh; } cases[] = {{4, 3}, {4, 12}, {16, 12}};  // shrink both, mixed, grow
    for (const Case& c : cases) {
        cSurface& target = Make(32, 16, 12, SURFACE_TYPE_DIB_DC);
        target.impl->FillRectRGB(0, 0, 16, 12, 0);
        cSurface& wrapper = Handle();
        ASSERT_NE(wrapper.CreateOnDC(target.impl->GetDC()), nullptr);
        cSurface& source = Make(32, 8, 6);
        source.impl->FillRectRGB(0, 0, 4, 6, Rgb(255, 0, 0));
        source.impl->FillRectRGB(4, 0, 4, 6, Rgb(0, 0, 255));
        ASSERT_TRUE(source.impl->Stretch(wrapper.impl, 0, 0, c.dw, c.dh, 0, 0, 8, 6, 0, 0, 0, 0)) << c.dw;
        uint32_t px = 0;
        target.impl->GetPixelRGB(0, 0, &px);
        EXPECT_EQ(px, Rgb(255, 0, 0)) << c.dw;
        target.impl->GetPixelRGB(c.dw - 1, c.dh - 1, &px);
        EXPECT_EQ(px, Rgb(0, 0, 255)) << c.dw;
        target.impl->GetPixelRGB(c.dw, 0, &px);
        if (c.dw < 16) {
            EXPECT_EQ(px, 0u) << c.dw;
        }
        // And from the context back into a DIB section.
        cSurface& back = Make(32, 4, 4);
        ASSERT_TRUE(wrapper.impl->Stretch(back.impl, 0, 0, 4, 4, 0, 0, c.dw, c.dh, 0, 0, 0, 0));
        back.impl->GetPixelRGB(3, 3, &px);
        EXPECT_EQ(px, Rgb(0, 0, 255)) << c.dw;
    }
}

TEST_F(GdiSurfaces, CopyDCScaledKeepsTheAspect) {
    cSurface& source = Make(32, 4, 2, SURFACE_TYPE_DIB_DC);
    source.impl->FillRectRGB(0, 0, 2, 2, Rgb(255, 0, 0));
    source.impl->FillRectRGB(2, 0, 2, 2, Rgb(0, 0, 255));
    cSurface& target = Make(32, 16, 16, SURFACE_TYPE_DIB_DC);
    target.impl->FillRectRGB(0, 0, 16, 16, 0);
    HDC from = source.impl->GetDC(), to = target.impl->GetDC();
    GdiFlush();

    EXPECT_GT(CopyDCScaled(from, to, 0, 0, 0, 0, 4, 2, 16, 16, 1, 1), 0);  // 16 x 8
    uint32_t c = 0;
    target.impl->GetPixelRGB(0, 7, &c);
    EXPECT_TRUE(Near(c, Rgb(255, 0, 0))) << std::hex << c;
    target.impl->GetPixelRGB(15, 0, &c);
    EXPECT_TRUE(Near(c, Rgb(0, 0, 255))) << std::hex << c;
    target.impl->GetPixelRGB(0, 8, &c);
    EXPECT_EQ(c, 0u);

    // A source rectangle away from the corner: only the blue half, at 2 x 2.
    target.impl->FillRectRGB(0, 0, 16, 16, 0);
    EXPECT_NE(CopyDCScaled(from, to, 2, 0, 0, 0, 2, 2, 4, 4, 0, 0), 0);
    target.impl->GetPixelRGB(0, 0, &c);
    EXPECT_TRUE(Near(c, Rgb(0, 0, 255))) << std::hex << c;

    // Nothing to copy.
    EXPECT_EQ(CopyDCScaled(from, to, 0, 0, 0, 0, 0, 2, 16, 16, 0, 1), 0);
    EXPECT_EQ(CopyDCScaled(from, to, 0, 0, 0, 0, 4, 0, 16, 16, 0, 1), 0);
    EXPECT_EQ(CopyDCScaled(nullptr, to, 0, 0, 0, 0, 4, 2, 16, 16, 0, 0), 0);
}

// A target side whose magnitude no 32-bit value holds (INT32_MIN, given or
// reached by keeping the aspect of a mirrored destination) is refused before
// GDI sees it, and the target keeps its pixels. A mirrored size that fits
// still copies.
TEST_F(GdiSurfaces, CopyDCScaledRefusesSizesWithoutAMagnitude) {
    cSurface& source = Make(32, 4, 2, SURFACE_TYPE_DIB_DC);
    source.impl->FillRectRGB(0, 0, 2, 2, Rgb(255, 0, 0));
    source.impl->FillRectRGB(2, 0, 2, 2, Rgb(0, 0, 255));
    cSurface& target = Make(32, 16, 16, SURFACE_TYPE_DIB_DC);
    HDC from = source.impl->GetDC(), to = target.impl->GetDC();

    struct Case {
        int32_t width, height;
        BOOL keepAspect;
    } refused[] = {
        {INT32_MIN, 16, 0},
        {16, INT32_MIN, 0},
        {INT32_MIN, INT32_MIN, 0},
        {INT32_MIN, 16, 1},
        {16, INT32_MIN, 1},
        // Keeping the aspect scales the width to -(2^32 - 2).
        {16, INT32_MIN + 1, 1},
    };
    for (const Case& c : refused) {
        target.impl->FillRectRGB(0, 0, 16, 16, Rgb(0, 255, 0));
        GdiFlush();
        EXPECT_EQ(CopyDCScaled(from, to, 0, 0, 0, 0, 4, 2, c.width, c.height, 0, c.keepAspect), 0)
            << c.width << " x " << c.height << (c.keepAspect ? ", keeping the aspect" : "");
        GdiFlush();
        uint32_t px = 0;
        target.impl->GetPixelRGB(0, 0, &px);
        EXPECT_EQ(px, Rgb(0, 255, 0)) << c.width << " x " << c.height;
    }

    // Mirrored across: the blue half lands on the left.
    target.impl->FillRectRGB(0, 0, 16, 16, 0);
    GdiFlush();
    EXPECT_NE(CopyDCScaled(from, to, 0, 0, 16, 0, 4, 2, -16, 16, 0, 0), 0);
    GdiFlush();
    uint32_t px = 0;
    target.impl->GetPixelRGB(4, 4, &px);
    EXPECT_TRUE(Near(px, Rgb(0, 0, 255))) << std::hex << px;
    target.impl->GetPixelRGB(12, 4, &px);
    EXPECT_TRUE(Near(px, Rgb(255, 0, 0))) << std::hex << px;
}

TEST_F(GdiSurfaces, DisplayStateWithoutASwitch) {
    cSurface& a = Make(16, 4, 4);
    cDIBSectionSurface* impl = Dib(a);
    impl->RestoreDisplayMode(nullptr);  // not in full screen: nothing
    EXPECT_FALSE(impl->fullScreen);

    int modes = 0;
    impl->EnumDisplayModes(
        [](const DisplayModeInfo* mode, void* count) -> BOOL {
            ++*static_cast<int*>(count);
            return mode->width > 0 && *static_cast<int*>(count) < 3;
        },
        &modes);
    EXPECT_GE(modes, 1);
    EXPECT_LE(modes, 3);

    // The state comes only from another DIB-section surface.
    cSurface& other = Make(16, 4, 4, SURFACE_TYPE_DIB_DC);
    Dib(other)->fullScreen = 1;
    Dib(other)->savedStyle = 0x1234;
    impl->CopyDisplayState(other.impl);
    EXPECT_TRUE(impl->fullScreen);
    EXPECT_EQ(impl->savedStyle, 0x1234);
    Dib(other)->fullScreen = 0;
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, 16, SURFACE_TYPE_MEMORY, 0);
    impl->CopyDisplayState(proto->impl);
    impl->CopyDisplayState(nullptr);
    EXPECT_TRUE(impl->fullScreen);
    impl->fullScreen = 0;
}

}  // namespace
