// The full-screen switch of the DIB-section surfaces: listing the display
// modes, entering a mode with the window made a borderless popup over the
// whole screen, and leaving it with the settings, style and rectangle from
// before the first switch.
#include "gdi/gdi_surfaces.h"

namespace {

constexpr LONG kFullScreenStyle = LONG(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
constexpr UINT kKeepZOrder = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED;

DEVMODEA EmptyMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    return mode;
}

}  // namespace

void cDIBSectionSurface::EnumDisplayModes(DisplayModeCallback callback, void* userData) {
    if (!callback) return;
    for (DWORD number = 0;; ++number) {
        DEVMODEA mode = EmptyMode();
        if (!EnumDisplaySettingsA(nullptr, number, &mode)) return;
        const DisplayModeInfo info{int32_t(mode.dmPelsWidth), int32_t(mode.dmPelsHeight),
                                   int32_t(mode.dmBitsPerPel)};
        if (!callback(&info, userData)) return;
    }
}

BOOL cDIBSectionSurface::SetDisplayMode(HWND w, int32_t width, int32_t height, int32_t bpp) {
    if (!fullScreen) {
        if (w) GetWindowRect(w, &savedWindowRect);
        savedMode = EmptyMode();
        EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &savedMode);
    }
    DEVMODEA wanted = EmptyMode();
    wanted.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    wanted.dmPelsWidth = DWORD(width);
    wanted.dmPelsHeight = DWORD(height);
    wanted.dmBitsPerPel = DWORD(bpp);
    if (ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return 0;
    if (w) {
        if (!fullScreen) savedStyle = GetWindowLongA(w, GWL_STYLE);
        SetWindowLongA(w, GWL_STYLE, kFullScreenStyle);
        SetWindowPos(w, nullptr, 0, 0, width, height, kKeepZOrder);
    }
    fullScreen = 1;
    return 1;
}

void cDIBSectionSurface::RestoreDisplayMode(HWND w) {
    if (!fullScreen) return;
    if (ChangeDisplaySettingsA(&savedMode, 0) != DISP_CHANGE_SUCCESSFUL) return;
    if (w) {
        SetWindowLongA(w, GWL_STYLE, savedStyle);
        const RECT& r = savedWindowRect;
        SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, kKeepZOrder);
    }
    fullScreen = 0;
}

// Only the DIB-section classes carry the full-screen state; any other
// implementation has none to give.
void cDIBSectionSurface::CopyDisplayState(cSurfaceImplementation* other) {
    if (!other) return;
    const int32_t kind = other->GetKind();
    if (kind != SURFACE_KIND_DIB_SECTION && kind != SURFACE_KIND_DIB_DC) return;
    const auto* from = static_cast<cDIBSectionSurface*>(other);
    fullScreen = from->fullScreen;
    savedWindowRect = from->savedWindowRect;
    savedMode = from->savedMode;
    savedStyle = from->savedStyle;
}
