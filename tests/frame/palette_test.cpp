// The application palette: colour lookups by depth, the palettes handed out,
// installing a palette from a shared palette, a GDI palette or the
// process-wide window palette, and realising it in frames' window device
// contexts and frame surfaces. The AppPalette cases also run on an 8-bit
// (palette) display, where realising really changes the display's colours.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/application.h"
#include "frame/frames.h"
#include "io/handle_list.h"
#include "surface/shared_palette.h"
#include "tests/frame/frame_fixture.h"
#include "tests/support/library_fixture.h"

namespace {

struct LogPal {
    WORD version = 0x300;
    WORD count = 256;
    PALETTEENTRY e[256] = {};
    const LOGPALETTE* get() const { return reinterpret_cast<const LOGPALETTE*>(this); }
};

// A palette whose entry i is (i, 255 - i, 40) apart from the given entries.
LogPal Ramp() {
    LogPal p;
    for (int i = 1; i < 256; ++i) p.e[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 40, 0};
    return p;
}

uint32_t Rgb(const PALETTEENTRY& e) { return e.peRed | (e.peGreen << 8) | (e.peBlue << 16); }

class AppPalette : public LibraryTest {
protected:
    void TearDown() override {
        // The DCs first: palettes selected into them cannot be deleted.
        for (HDC dc : dcs_) DeleteDC(dc);
        for (AppRecord* app : apps_) DestroyApplication(app);
        for (HPALETTE p : gdi_) DeleteObject(p);
        LibraryTest::TearDown();
    }
    AppRecord* Create(const LogPal* entries = nullptr) {
        SharedPalette* palette = entries ? AcquireSharedPalette(entries->get()) : nullptr;
        AppRecord* app = CreateApplication(GetModuleHandleW(nullptr), palette);
        if (palette) ReleaseSharedPalette(palette);
        if (app) apps_.push_back(app);
        return app;
    }
    HPALETTE Gdi(const LogPal& entries) {
        gdi_.push_back(CreatePalette(entries.get()));
        return gdi_.back();
    }
    // A frame record of the application's list that is no window's: only
    // its window DC, window palettes and frame surface are read.
    FrameRecord* FakeFrame(AppRecord* app) {
        frames_.emplace_back(new FrameRecord{});
        FrameRecord* frame = frames_.back().get();
        frame->application = app;
        dcs_.push_back(CreateCompatibleDC(nullptr));
        frame->windowDC = dcs_.back();
        app->frames->AddTail(reinterpret_cast<uintptr_t>(frame));
        return frame;
    }
    // Fake frames leave the list before the application is destroyed.
    void DropFakeFrames(AppRecord* app) { app->frames->FreeAll(); }

    std::vector<AppRecord*> apps_;
    std::vector<HPALETTE> gdi_;
    std::vector<HDC> dcs_;
    std::vector<std::unique_ptr<FrameRecord>> frames_;
};

TEST_F(AppPalette, ColorIndexForDepth) {
    LogPal entries = Ramp();
    entries.e[100] = PALETTEENTRY{255, 0, 0, 0};  // the static red of entry 249 as well
    entries.e[249] = PALETTEENTRY{255, 0, 0, 0};
    entries.e[3] = PALETTEENTRY{9, 9, 9, 0};
    entries.e[120] = PALETTEENTRY{9, 9, 9, 0};
    AppRecord* app = Create(&entries);
    ASSERT_NE(app, nullptr);
    struct Case {
        AppRecord* app;
        int32_t depth;
        uint32_t color;
        int32_t expected;
    } cases[] = {
        {app, 3, 0x01000005, 5},  // an explicit index
        {app, 3, 0x010000FF, 255},
        {nullptr, 3, 0x01000007, 7},  // explicit even without a palette
        {app, 7, 0x01000005, -1},     // direct-colour depths have none
        {app, 7, 0x123456, -1},
        {app, 4, 0, -1},
        {app, 6, 0xFFFFFF, -1},
        {app, 8, 0x01000005, -1},
        {nullptr, 3, 0x123456, -1},  // no palette
        {app, 3, 0x0000FF, 249},     // exact static colours come first
        {app, 3, 0x090909, 3},
        {app, 3, RGB(60, 195, 40), 60},  // otherwise the nearest entry
        {app, 3, RGB(61, 194, 42), 61},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetColorIndexForDepth(c.app, c.depth, c.color), c.expected)
            << c.depth << " " << std::hex << c.color;
}

TEST_F(AppPalette, PaletteColorOutsideThePaletteIsZero) {
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    const PALETTEENTRY& e = reinterpret_cast<const PALETTEENTRY*>(app->palette->entries)[200];
    EXPECT_EQ(GetPaletteColor(app, 3, 200), Rgb(e));
    for (int32_t index : {-1, 256, 1000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(GetPaletteColor(app, 3, index), 0u) << index;
    EXPECT_EQ(GetPaletteColor(app, 7, 5), 0u);
    EXPECT_EQ(GetPaletteColor(nullptr, 3, 5), 0u);
}

TEST_F(AppPalette, DepthPalettesComeWithoutFlags) {
    LogPal entries = Ramp();
    AppRecord* app = Create(&entries);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(GetDepthPalette(nullptr, 3, app), 256);
    LogPal out;
    std::memset(static_cast<void*>(&out), 0xCD, sizeof out);
    ASSERT_EQ(GetDepthPalette(reinterpret_cast<LOGPALETTE*>(&out), 3, app), 256);
    EXPECT_EQ(out.version, 0x300);
    EXPECT_EQ(out.count, 256);
    for (int i = 1; i < 256; ++i) EXPECT_EQ(Rgb(out.e[i]), Rgb(entries.e[i])) << i;

    // Other palette depths read the default palette, whose middle entries
    // carry PC_NOCOLLAPSE: handed out without it.
    std::memset(static_cast<void*>(&out), 0xCD, sizeof out);
    ASSERT_EQ(GetDepthPalette(reinterpret_cast<LOGPALETTE*>(&out), 2, app), 256);
    for (const PALETTEENTRY& e : out.e) EXPECT_EQ(e.peFlags, 0);
    EXPECT_EQ(Rgb(out.e[20]), 0x570073u);  // entry 20 is 730057
    EXPECT_EQ(GetDepthPalette(nullptr, 7, app), 0);
    EXPECT_EQ(GetDepthPalette(nullptr, 3, nullptr), 0);
}

TEST_F(AppPalette, SharedPalettesAndColorCount) {
    EXPECT_EQ(GetAppColorCount(nullptr), 4);
    const LogPal entries = Ramp();
    SharedPalette* first = AcquireSharedPalette(entries.get());
    SharedPalette* second = AcquireSharedPalette(entries.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ReleaseSharedPalette(second), 1);
    EXPECT_EQ(ReleaseSharedPalette(first), 0);
    EXPECT_EQ(ReleaseSharedPalette(nullptr), 0);
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(GetAppColorCount(app), 256);
}

TEST_F(AppPalette, FromHandleRealisesOnlyAtEightBits) {
    LogPal entries = Ramp();
    entries.e[7] = PALETTEENTRY{1, 2, 3, 0};
    for (uint32_t mode : {7u, 3u}) {
        AppRecord* app = Create();
        ASSERT_NE(app, nullptr);
        SetAppDisplayMode(app, mode);
        FrameRecord* frame = FakeFrame(app);
        HPALETTE before = HPALETTE(GetCurrentObject(frame->windowDC, OBJ_PAL));
        cSurface surface;
        ASSERT_NE(CreateMemorySurface(surface, 8, 4, 4), nullptr);
        frame->frameSurface = &surface;

        const uint32_t result = SetAppPaletteFromHandle(app, Gdi(entries));
        EXPECT_EQ(result & 0xFF, mode);
        // Installed in both cases.
        EXPECT_EQ(GetPaletteColor(app, 3, 7), 0x030201u) << mode;
        const HPALETTE installed = app->palette->gdiPalette;
        ASSERT_NE(installed, nullptr);
        if (mode == 7) {
            EXPECT_EQ(frame->windowPalette, nullptr);
            EXPECT_EQ(frame->previousWindowPalette, nullptr);
            EXPECT_EQ(GetCurrentObject(frame->windowDC, OBJ_PAL), before);
            EXPECT_NE(surface.impl->palette, app->palette);
        } else {
            EXPECT_EQ(frame->windowPalette, installed);
            EXPECT_EQ(frame->previousWindowPalette, before);
            EXPECT_EQ(GetCurrentObject(frame->windowDC, OBJ_PAL), installed);
            EXPECT_EQ(surface.impl->palette, app->palette);
        }
        frame->frameSurface = nullptr;
        DropFakeFrames(app);
    }
    EXPECT_EQ(SetAppPaletteFromHandle(nullptr, nullptr), 0u);
}

TEST_F(AppPalette, SetAppPaletteRealisesOverTheOldPaletteOnly) {
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    FrameRecord* following = FakeFrame(app);
    FrameRecord* other = FakeFrame(app);
    SetAppPaletteFromHandle(app, nullptr);  // both frames get the current palette
    const HPALETTE old = app->palette->gdiPalette;
    ASSERT_EQ(following->windowPalette, old);
    const LogPal mine = Ramp();
    other->windowPalette = Gdi(mine);  // as if its caller chose another one

    LogPal entries = Ramp();
    entries.e[9] = PALETTEENTRY{7, 7, 7, 0};
    SharedPalette* palette = AcquireSharedPalette(entries.get());
    SetAppPalette(app, nullptr, palette);
    EXPECT_EQ(app->palette, palette);
    EXPECT_EQ(following->windowPalette, palette->gdiPalette);
    EXPECT_EQ(other->windowPalette, gdi_.back());
    EXPECT_EQ(GetCurrentObject(following->windowDC, OBJ_PAL), palette->gdiPalette);

    // The same object again changes nothing.
    const int32_t references = palette->refCount;
    SetAppPalette(app, nullptr, palette);
    EXPECT_EQ(palette->refCount, references);
    ReleaseSharedPalette(palette);
    DropFakeFrames(app);
    SetAppPalette(nullptr, nullptr, nullptr);
}

TEST_F(AppPalette, WindowPaletteFillsTheMiddleEntries) {
    std::vector<uint8_t> block(40 + 236 * 4);
    for (int i = 0; i < 236; ++i) {
        block[40 + 4 * i] = uint8_t(i);
        block[40 + 4 * i + 1] = 77;
        block[40 + 4 * i + 2] = uint8_t(255 - i);
        block[40 + 4 * i + 3] = 0;
    }
    HPALETTE window = CreateWindowPalette(block.data());
    ASSERT_NE(window, nullptr);
    gdi_.push_back(window);
    PALETTEENTRY read[256];
    ASSERT_EQ(GetPaletteEntries(window, 0, 256, read), 256u);
    for (int i = 0; i < 236; ++i) {
        EXPECT_EQ(Rgb(read[10 + i]), uint32_t(i | (77 << 8) | ((255 - i) << 16))) << i;
        EXPECT_EQ(read[10 + i].peFlags, PC_NOCOLLAPSE) << i;
    }
    // Without a block the same palette is made again.
    HPALETTE again = CreateWindowPalette(nullptr);
    gdi_.push_back(again);
    PALETTEENTRY reread[256];
    ASSERT_EQ(GetPaletteEntries(again, 0, 256, reread), 256u);
    EXPECT_EQ(std::memcmp(read, reread, sizeof read), 0);

    // An application given neither palette takes this one.
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    SetAppPalette(app, nullptr, nullptr);
    for (int i = 1; i < 236; ++i)
        EXPECT_EQ(GetPaletteColor(app, 3, 10 + i), Rgb(read[10 + i])) << i;
    EXPECT_EQ(app->workSurface->palette, app->palette);
}

// Real frame windows: the palette goes into the window DC when the frame is
// made and comes out when it is destroyed.
TEST_F(AppPalette, FramesRealiseAndGiveBackThePalette) {
    LogPal entries = Ramp();
    AppRecord* app = Create(&entries);
    ASSERT_NE(app, nullptr);
    frame_test::RegisterFrameClasses();
    FrameDescriptor d = frame_test::Descriptor(false, 1, 0, -64, -48);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_GT(uintptr_t(frame), 2u);
    ASSERT_NE(frame->windowDC, nullptr);
    EXPECT_EQ(frame->windowPalette, app->palette->gdiPalette);
    EXPECT_EQ(GetCurrentObject(frame->windowDC, OBJ_PAL), app->palette->gdiPalette);

    cSurface surface;
    ASSERT_NE(CreateMemorySurface(surface, 8, 64, 48), nullptr);
    AttachFrameSurface(frame, &surface);
    SetAppPaletteFromHandle(app, app->palette->gdiPalette);  // realised again, not installed
    EXPECT_EQ(surface.impl->palette, app->palette);
    DetachFrameSurface(frame);
    DestroyFrame(frame);

    // A frame over a window whose DC outlives the frame (a class DC of its
    // own) shows the previous palette selected back.
    WNDCLASSW ownDC{};
    ownDC.style = CS_OWNDC;
    ownDC.lpfnWndProc = DefWindowProcW;
    ownDC.hInstance = GetModuleHandleW(nullptr);
    ownDC.lpszClassName = L"QuarlsOwnDC";
    RegisterClassW(&ownDC);
    HWND window = CreateWindowExW(0, L"QuarlsOwnDC", L"", 0, 0, 0, 16, 16, nullptr, nullptr,
                                  nullptr, nullptr);
    HDC dc = GetDC(window);
    const HGDIOBJ before = GetCurrentObject(dc, OBJ_PAL);
    FrameRecord* attached = AttachFrame(app, window);
    ASSERT_GT(uintptr_t(attached), 2u);
    attached->windowDC = dc;
    SetAppPaletteFromHandle(app, nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), app->palette->gdiPalette);
    DestroyFrame(attached);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), before);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// While a frame is full screen, other frames' window DCs keep their palette
// unless the full-screen frame allows it (display option bit 1); frame
// surfaces receive it in any case. Runs where display modes change: the
// virtual-desktop step starts it with QUARLS_FULLSCREEN_DESKTOP set.
class FrameFullScreenPalette : public frame_test::Frames {};

TEST_F(FrameFullScreenPalette, FullScreenFrameGatesWindowPalettes) {
    const bool desktop = std::getenv("QUARLS_FULLSCREEN_DESKTOP") != nullptr;
    FrameDescriptor d = frame_test::Descriptor(false, 0, 0, -64, -48);
    FrameRecord* full = Create(false, d);
    FrameRecord* other = Create(false, d);
    ASSERT_TRUE(IsRecord(full) && IsRecord(other));
    // Display modes are set through a DIB section's handle.
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, 16, SURFACE_TYPE_DIB_SECTION, 0);
    cSurface* screen = cSurface::NewSurface();
    ASSERT_NE(screen->Create(4, 4, *proto), nullptr);
    AttachFrameSurface(full, screen);  // the frame deletes it
    cSurface* shown = cSurface::NewSurface();
    ASSERT_NE(CreateMemorySurface(*shown, 8, 4, 4), nullptr);
    AttachFrameSurface(other, shown);
    if (EnterFullScreen(full, 640, 480, 16) == 0) {
        ASSERT_FALSE(desktop) << "the virtual desktop refused 640 x 480 x 16";
        GTEST_SKIP() << "display modes cannot change outside a virtual desktop";
    }
    const HPALETTE before = other->windowPalette;
    const LogPal entries = Ramp();
    HPALETTE ramp = CreatePalette(entries.get());
    SetAppPaletteFromHandle(app, ramp);
    DeleteObject(ramp);  // the application made its own
    ASSERT_NE(app->palette->gdiPalette, before);
    EXPECT_EQ(other->windowPalette, before);
    EXPECT_EQ(GetCurrentObject(other->windowDC, OBJ_PAL), before);
    EXPECT_EQ(shown->impl->palette, app->palette);

    full->displayOptions |= 0x2;
    SetAppPaletteFromHandle(app, app->palette->gdiPalette);
    EXPECT_EQ(other->windowPalette, app->palette->gdiPalette);
    EXPECT_EQ(GetCurrentObject(other->windowDC, OBJ_PAL), app->palette->gdiPalette);
    EXPECT_EQ(LeaveFullScreen(), 1);
}

}  // namespace
