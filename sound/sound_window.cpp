// The sound output's hidden window: the device's cooperative level needs a
// window, and one the library makes sits just outside the desktop, hands
// any activation on, and follows the desktop when the display changes.
#include <windows.h>

#include "sound/sound_api.h"
#include "surface/library_startup.h"

namespace {

constexpr int kOffscreen = 50;
constexpr int kSide = 10;

// Activation goes to the next window in z-order; a display change moves the
// window back outside the new virtual screen.
LRESULT CALLBACK SoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                if (HWND next = GetWindow(window, GW_HWNDNEXT)) SetActiveWindow(next);
                return 0;
            }
            break;
        case WM_DISPLAYCHANGE: {
            RECT screen;
            GetVirtualScreenRect(&screen);
            SetWindowPos(window, nullptr, screen.left - kOffscreen, screen.top - kOffscreen, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
            return 0;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void GetVirtualScreenRect(RECT* out) {
    if (!out) return;
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    const bool hasVirtualScreen =
        (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5) ||
        (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && version.dwMinorVersion != 0);
    if (hasVirtualScreen) {
        out->left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        out->top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        out->right = out->left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        out->bottom = out->top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        return;
    }
    HDC screen = GetDC(nullptr);
    *out = RECT{0, 0, GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    ReleaseDC(nullptr, screen);
}

namespace quarls {

bool RegisterSoundWindowClass(CDSSoundAPI* api) {
    if (api->classRegistered) return true;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC | CS_DBLCLKS;  // 0x28
    windowClass.lpfnWndProc = SoundWindowProc;
    windowClass.hInstance = LibraryModule();
    windowClass.lpszClassName = api->className;
    // A class left behind by an earlier output of this module serves too.
    if (!RegisterClassExA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    api->classRegistered = 1;
    return true;
}

void UnregisterSoundWindowClass(CDSSoundAPI* api) {
    if (!api->classRegistered) return;
    UnregisterClassA(api->className, LibraryModule());
    api->classRegistered = 0;
}

HWND CreateSoundWindow(CDSSoundAPI* api) {
    RECT screen;
    GetVirtualScreenRect(&screen);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, api->className, "", WS_POPUP,
                                  screen.left - kOffscreen, screen.top - kOffscreen, kSide, kSide,
                                  nullptr, nullptr, LibraryModule(), nullptr);
    // Shown without taking the activation from the caller's windows.
    if (window) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

// A window can only be destroyed by its own thread; another thread asks it
// to close.
void DestroySoundWindow(HWND window) {
    if (!window) return;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        DestroyWindow(window);
    else
        PostMessageA(window, WM_CLOSE, 0, 0);
}

}  // namespace quarls
