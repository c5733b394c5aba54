// The full-screen switch: 640 x 480 at 16 bits and back, with the desktop's
// mode and the window's style and rectangle restored. The display modes
// can only change inside a virtual desktop, where the test runner starts
// this suite with QUARLS_FULLSCREEN_DESKTOP set; elsewhere a refused switch
// must leave everything as it was.
#include <cstdlib>

#include "tests/gdi/gdi_fixture.h"

namespace {

DEVMODEA CurrentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode;
}

class FullScreen : public GdiSurfaces {};

TEST_F(FullScreen, SwitchAndRestore) {
    const bool desktop = std::getenv("QUARLS_FULLSCREEN_DESKTOP") != nullptr;
    HWND window = Window(200, 150);
    SetWindowLongA(window, GWL_STYLE, LONG(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    SetWindowPos(window, nullptr, 30, 20, 200, 150, SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT before{};
    GetWindowRect(window, &before);
    const LONG styleBefore = GetWindowLongA(window, GWL_STYLE);
    const DEVMODEA modeBefore = CurrentMode();

    cSurface& s = Make(16, 4, 4);
    cDIBSectionSurface* impl = Dib(s);
    if (!impl->SetDisplayMode(window, 640, 480, 16)) {
        ASSERT_FALSE(desktop) << "the virtual desktop refused 640 x 480 x 16";
        EXPECT_FALSE(impl->fullScreen);
        EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), styleBefore);
        GTEST_SKIP() << "display modes cannot change outside a virtual desktop";
    }
    EXPECT_TRUE(impl->fullScreen);
    DEVMODEA now = CurrentMode();
    EXPECT_EQ(now.dmPelsWidth, 640u);
    EXPECT_EQ(now.dmPelsHeight, 480u);
    EXPECT_EQ(now.dmBitsPerPel, 16u);
    EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_STYLE)) & ~DWORD(WS_VISIBLE),
              DWORD(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right - r.left, 640);

    // A second switch keeps what was saved before the first one.
    ASSERT_TRUE(impl->SetDisplayMode(window, 800, 600, 32));
    impl->RestoreDisplayMode(window);
    EXPECT_FALSE(impl->fullScreen);
    now = CurrentMode();
    EXPECT_EQ(now.dmPelsWidth, modeBefore.dmPelsWidth);
    EXPECT_EQ(now.dmPelsHeight, modeBefore.dmPelsHeight);
    EXPECT_EQ(now.dmBitsPerPel, modeBefore.dmBitsPerPel);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), styleBefore);
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(r.top, before.top);
    EXPECT_EQ(r.right, before.right);
    EXPECT_EQ(r.bottom, before.bottom);
}

}  // namespace
