// The frame surface: attaching and detaching it, painting the window from
// it (copied, stretched, never stretched from a surface of size 0), erasing
// sprite frames with their background colour, and the full-screen switch.
// Display modes change only inside a virtual desktop, where the test runner
// starts the FrameFullScreen cases with QUARLS_FULLSCREEN_DESKTOP set.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "surface/surface.h"
#include "tests/frame/frame_fixture.h"

namespace {

using frame_test::Descriptor;
using frame_test::Frames;

// A heap handle of the given type, as frames own them.
cSurface* NewSurface(int bits, int w, int h, int type = SURFACE_TYPE_MEMORY) {
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, bits, type, 0);
    cSurface* handle = cSurface::NewSurface();
    if (proto && handle) handle->Create(w, h, *proto);
    return handle;
}

COLORREF WindowPixel(FrameRecord* frame, int x, int y) {
    HDC dc = GetDC(frame->window);
    const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(frame->window, dc);
    return c;
}

void Repaint(FrameRecord* frame) {
    RedrawWindow(frame->window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    GdiFlush();
}

TEST_F(Frames, AttachAndDetachSurface) {
    FrameDescriptor d = Descriptor(false, 1, 0, -64, -48);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));

    cSurface* empty = cSurface::NewSurface();
    EXPECT_EQ(AttachFrameSurface(frame, empty), 0) << "a handle without implementation";
    EXPECT_EQ(AttachFrameSurface(nullptr, empty), 0);
    cSurface::DeleteSurface(empty);

    cSurface* first = NewSurface(24, 80, 60);
    ASSERT_TRUE(first->IsValid());
    EXPECT_EQ(AttachFrameSurface(frame, first), 1);
    EXPECT_EQ(frame->width, 80);
    EXPECT_EQ(frame->height, 60);
    EXPECT_EQ(frame->surfaceAttached, -1);
    EXPECT_TRUE(frame->frameFlags & FRAME_HAS_SURFACE);
    EXPECT_EQ(GetFrameSurface(frame, 0), first);
    EXPECT_EQ(frame->frameSurfaceImpl, first->impl);

    // The background copy stays while size and depth match, and goes when
    // either changes.
    frame->backgroundCopy = NewSurface(24, 80, 60);
    frame->backgroundCopyImpl = frame->backgroundCopy->impl;
    cSurface* same = NewSurface(24, 80, 60);
    EXPECT_EQ(AttachFrameSurface(frame, same), 1);
    EXPECT_NE(GetFrameSurface(frame, 1), nullptr);
    cSurface* deeper = NewSurface(32, 80, 60);
    EXPECT_EQ(AttachFrameSurface(frame, deeper), 1);
    EXPECT_EQ(GetFrameSurface(frame, 1), nullptr);
    EXPECT_EQ(frame->backgroundCopyImpl, nullptr);
    // The old handles are not deleted.
    EXPECT_TRUE(first->IsValid());
    EXPECT_TRUE(same->IsValid());

    EXPECT_NE(DetachFrameSurface(frame), 0);
    EXPECT_EQ(GetFrameSurface(frame, 0), nullptr);
    EXPECT_EQ(frame->frameSurfaceImpl, nullptr);
    EXPECT_EQ(frame->spritePool, nullptr);
    EXPECT_EQ(frame->surfaceAttached, 0);
    EXPECT_FALSE(frame->frameFlags & FRAME_HAS_SURFACE);
    EXPECT_TRUE(deeper->IsValid());
    for (cSurface* s : {first, same, deeper}) cSurface::DeleteSurface(s);
    EXPECT_EQ(GetFrameSurface(nullptr, 0), nullptr);
}

// Painting copies the frame surface (a DIB section) to the window; with
// flag 0x2 it is stretched over the client area.
TEST_F(Frames, PaintsFromTheSurface) {
    for (uint32_t flags : {0u, uint32_t(FRAME_STRETCH_SURFACE)}) {
        FrameDescriptor d = Descriptor(false, 0, flags, -64, -48, WS_POPUP | WS_VISIBLE);
        FrameRecord* frame = CreateFrame(app, &d);
        ASSERT_TRUE(IsRecord(frame));
        cSurface* surface = NewSurface(24, 32, 24, SURFACE_TYPE_DIB_SECTION);
        surface->Fill(RGB(0, 0, 255));
        ASSERT_EQ(AttachFrameSurface(frame, surface), 1);
        SetWindowPos(frame->window, HWND_TOP, 0, 0, 64, 48, SWP_NOMOVE);
        Repaint(frame);
        EXPECT_EQ(WindowPixel(frame, 2, 2), RGB(0, 0, 255)) << flags;
        EXPECT_EQ(WindowPixel(frame, 60, 44) == RGB(0, 0, 255), flags != 0) << flags;
        DestroyFrame(frame);
    }
}

// A device-context surface reports a size of 0: it is never stretched.
TEST_F(Frames, SurfaceOfSizeZeroIsNotStretched) {
    FrameDescriptor d =
        Descriptor(false, 0, FRAME_STRETCH_SURFACE, -64, -48, WS_POPUP | WS_VISIBLE);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    HDC memoryDC = CreateCompatibleDC(nullptr);
    cSurface* surface = cSurface::NewSurface();
    ASSERT_NE(surface->CreateOnDC(memoryDC), nullptr);
    ASSERT_EQ(AttachFrameSurface(frame, surface), 1);
    ASSERT_EQ(frame->width * frame->height, 0);
    Repaint(frame);
    DestroyFrame(frame);
    DeleteDC(memoryDC);
}

// Sprite frames hold their background as a colour (a palette index on
// palette depths) and erase with a brush of it.
TEST_F(Frames, SpriteFramesEraseWithTheirColour) {
    FrameDescriptor d = Descriptor(false, 1, 0, -40, -30, WS_POPUP | WS_VISIBLE);
    d.background = RGB(255, 0, 0);
    FrameRecord* paletted = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(paletted));
    EXPECT_EQ(int32_t(paletted->background), GetColorIndexForDepth(app, 3, RGB(255, 0, 0)));
    DestroyFrame(paletted);

    ASSERT_EQ(SetAppDisplayMode(app, 7), 7);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    EXPECT_EQ(frame->background, RGB(255, 0, 0));
    SetWindowPos(frame->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Repaint(frame);
    EXPECT_EQ(WindowPixel(frame, 5, 5), RGB(255, 0, 0));

    d.kind = 0;
    d.background = uintptr_t(GetStockObject(BLACK_BRUSH));
    FrameRecord* plain = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(plain));
    Repaint(plain);
    EXPECT_EQ(WindowPixel(plain, 5, 5), RGB(0, 0, 0));
}

// The erase is reported done but draws nothing for a minimised frame or a
// DC whose clip box is empty.
TEST_F(Frames, EraseSkipsMinimisedFramesAndEmptyClipBoxes) {
    FrameDescriptor d = Descriptor(false, 0, 0, -40, -30, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    d.background = uintptr_t(GetStockObject(BLACK_BRUSH));
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));

    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto* pixels = static_cast<uint32_t*>(bits);
    auto erase = [&] {
        GdiFlush();
        std::fill(pixels, pixels + 64, 0xFFFFFFu);
        const LRESULT result = SendMessageW(frame->window, WM_ERASEBKGND, WPARAM(dc), 0);
        GdiFlush();
        return result;
    };

    EXPECT_EQ(erase(), 1);
    EXPECT_EQ(pixels[9] & 0xFFFFFF, 0u) << "an ordinary erase fills with the brush";

    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    SelectClipRgn(dc, empty);
    EXPECT_EQ(erase(), 1);
    EXPECT_EQ(pixels[9] & 0xFFFFFF, 0xFFFFFFu) << "empty clip box";
    SelectClipRgn(dc, nullptr);
    DeleteObject(empty);

    ShowWindow(frame->window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(frame->window));
    EXPECT_EQ(erase(), 1);
    EXPECT_EQ(pixels[9] & 0xFFFFFF, 0xFFFFFFu) << "minimised";

    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DestroyFrame(frame);
}

// A display driver's screen surface: presents and display-state hand-overs
// counted, never deleted by the handles that hold it.
class FakeScreen : public cSurfaceImplementation {
public:
    explicit FakeScreen(int32_t kind) : kind_(kind) {}
    QUARLS_SCALAR_DELETING_DESTRUCTOR(FakeScreen)
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
    int32_t GetKind() override { return kind_; }
    int32_t Present() override { return ++presents; }
    void CopyDisplayState(cSurfaceImplementation* other) override { copiedFrom = other; }
    void Delete() override {}

    int presents = 0;
    cSurfaceImplementation* copiedFrom = nullptr;

private:
    int32_t kind_;
};

cSurface* HandleOn(cSurfaceImplementation* impl) {
    cSurface* handle = cSurface::NewSurface();
    cSurface::SetImplementation(*handle, impl);
    return handle;
}

// With a display driver, painting presents the screen surfaces of the
// presented kinds, unless presentation is suspended; the erase is left to
// the surface. A new surface takes over the display state of the old one.
TEST_F(Frames, DriverFramesPresentAndHandOver) {
    app->displayMode |= APP_MODE_DRIVER;
    FrameDescriptor d = Descriptor(false, 0, 0, -64, -48, WS_POPUP | WS_VISIBLE);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    FakeScreen presented(9), next(9), unpresented(10);
    cSurface* first = HandleOn(&presented);
    ASSERT_EQ(AttachFrameSurface(frame, first), 1);
    Repaint(frame);
    EXPECT_GE(presented.presents, 1);
    const int presents = presented.presents;
    frame->displayOptions |= 0x1;
    Repaint(frame);
    EXPECT_EQ(presented.presents, presents) << "presentation suspended";
    frame->displayOptions &= ~0x1;

    cSurface* second = HandleOn(&next);
    ASSERT_EQ(AttachFrameSurface(frame, second), 1);
    EXPECT_EQ(next.copiedFrom, &presented);
    Repaint(frame);
    EXPECT_GE(next.presents, 1);
    EXPECT_EQ(presented.presents, presents);

    cSurface* third = HandleOn(&unpresented);
    ASSERT_EQ(AttachFrameSurface(frame, third), 1);
    Repaint(frame);
    EXPECT_EQ(unpresented.presents, 0) << "kind 10 is not presented";
    cSurface::DeleteSurface(second);
    DestroyFrame(frame);
    cSurface::DeleteSurface(first);
}

TEST_F(Frames, FullScreenRefusals) {
    EXPECT_EQ(EnterFullScreen(nullptr, 640, 480, 16), 0);
    FrameDescriptor d = Descriptor(false, 0, 0, -40, -30);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    EXPECT_EQ(EnterFullScreen(frame, 640, 480, 16), 0) << "no frame surface";
    EXPECT_EQ(LeaveFullScreen(), 0);
}

DEVMODEA CurrentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode;
}

bool SameMode(const DEVMODEA& a, const DEVMODEA& b) {
    return a.dmPelsWidth == b.dmPelsWidth && a.dmPelsHeight == b.dmPelsHeight &&
           a.dmBitsPerPel == b.dmBitsPerPel;
}

class FrameFullScreen : public Frames {
protected:
    FrameRecord* FrameWithSurface() {
        FrameDescriptor d = Descriptor(false, 0, 0, -200, -150);
        FrameRecord* frame = CreateFrame(app, &d);
        if (IsRecord(frame))
            AttachFrameSurface(frame, NewSurface(16, 200, 150, SURFACE_TYPE_DIB_SECTION));
        return frame;
    }
};

TEST_F(FrameFullScreen, OneFrameAtATimeAndRestored) {
    const bool desktop = std::getenv("QUARLS_FULLSCREEN_DESKTOP") != nullptr;
    FrameRecord* first = FrameWithSurface();
    FrameRecord* second = FrameWithSurface();
    ASSERT_TRUE(IsRecord(first) && IsRecord(second));
    RECT before;
    GetWindowRect(first->window, &before);
    const LONG styleBefore = GetWindowLongA(first->window, GWL_STYLE);
    const DEVMODEA modeBefore = CurrentMode();

    const int32_t entered = EnterFullScreen(first, 640, 480, 16);
    if (entered == 0) {
        ASSERT_FALSE(desktop) << "the virtual desktop refused 640 x 480 x 16";
        EXPECT_EQ(LeaveFullScreen(), 0);
        GTEST_SKIP() << "display modes cannot change outside a virtual desktop";
    }
    EXPECT_EQ(entered, 16);
    EXPECT_EQ(CurrentMode().dmPelsWidth, 640u);
    EXPECT_EQ(EnterFullScreen(second, 640, 480, 16), 0) << "another frame is full screen";
    EXPECT_EQ(EnterFullScreen(first, 800, 600, 32), 0);

    EXPECT_EQ(LeaveFullScreen(), 1);
    EXPECT_TRUE(SameMode(CurrentMode(), modeBefore));
    EXPECT_EQ(GetWindowLongA(first->window, GWL_STYLE), styleBefore);
    RECT after;
    GetWindowRect(first->window, &after);
    EXPECT_TRUE(EqualRect(&before, &after))
        << after.left << "," << after.top << "," << after.right << "," << after.bottom << " for "
        << before.left << "," << before.top << "," << before.right << "," << before.bottom;
    EXPECT_EQ(LeaveFullScreen(), 0);

    // Destroying the full-screen frame restores the mode first and forgets it.
    ASSERT_EQ(EnterFullScreen(second, 640, 480, 16), 16);
    DestroyFrame(second);
    EXPECT_TRUE(SameMode(CurrentMode(), modeBefore));
    EXPECT_EQ(LeaveFullScreen(), 0);

    // Detaching the surface of the full-screen frame restores the mode too.
    ASSERT_EQ(EnterFullScreen(first, 640, 480, 16), 16);
    cSurface* surface = GetFrameSurface(first, 0);
    DetachFrameSurface(first);
    EXPECT_TRUE(SameMode(CurrentMode(), modeBefore));
    EXPECT_EQ(LeaveFullScreen(), 0);
    cSurface::DeleteSurface(surface);
}

}  // namespace
