// What frames do for input: the key hook that forwards dialog keys, the
// cursor and its busy state, the menu, and the display driver command.
#include <windows.h>

#include "drivers/driver_loader.h"
#include "frame/frames.h"
#include "surface/library_startup.h"

namespace {

// Process-wide, changed without locking; bound to the installing thread.
HHOOK g_keyHook = nullptr;
// Counts how many InstallKeyHook calls the current hook serves; the hook is removed when the count
// drops to 0.
int32_t g_keyHookUses = 0;

constexpr int32_t kDriverD3D11 = 7;

HCURSOR StandardCursor(HCURSOR cursor) {
    // HCURSOR(1) asks for the standard arrow; any other value is used as given.
    return cursor == HCURSOR(1) ? LoadCursor(nullptr, IDC_ARROW) : cursor;
}

int32_t MenuBarHeight() { return GetSystemMetrics(SM_CYMENU); }

}  // namespace

LRESULT CALLBACK KeyHookProc(int code, WPARAM wParam, LPARAM lParam) {
    // Negative codes must be passed straight on to the next hook.
    if (code < 0) return CallNextHookEx(g_keyHook, code, wParam, lParam);
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    // A key press inside a dialog's message loop is posted to the dialog's parent as
    // kKeyForwardMessage with its own wParam and lParam; returning 1 marks the message as handled,
    // so the dialog never sees it.
    if (code == MSGF_DIALOGBOX && message && message->message == WM_KEYDOWN) {
        PostMessageW(GetParent(message->hwnd), kKeyForwardMessage, message->wParam,
                     message->lParam);
        return 1;
    }
    return 0;
}

HHOOK InstallKeyHook(int32_t) {
    // Once a hook is installed, later calls only add to the count, and the hook stays bound to the
    // thread that installed it first.
    if (g_keyHook) {
        ++g_keyHookUses;
        return g_keyHook;
    }
    g_keyHook =
        SetWindowsHookExW(WH_MSGFILTER, KeyHookProc, quarls::LibraryModule(), GetCurrentThreadId());
    if (g_keyHook) g_keyHookUses = 1;
    return g_keyHook;
}

int32_t RemoveKeyHook(int32_t) {
    // Returns 0 when nothing is installed and 1 otherwise; the hook goes only when the last user
    // removes it.
    if (g_keyHookUses == 0) return 0;
    if (--g_keyHookUses == 0) {
        UnhookWindowsHookEx(g_keyHook);
        g_keyHook = nullptr;
    }
    return 1;
}

HCURSOR SetFrameCursor(FrameRecord* frame, HCURSOR cursor) {
    if (!frame) return nullptr;
    HCURSOR previous = frame->cursor;
    frame->cursor = StandardCursor(cursor);
    // Setting a cursor ends any busy state, so a pending EndBusyCursor then does nothing.
    frame->busyCount = 0;
    SetCursor(frame->cursor);
    return previous;
}

void BeginBusyCursor(FrameRecord* frame) {
    if (!frame) return;
    // Only the outermost call saves the cursor, and only the matching last EndBusyCursor restores
    // it.
    if (frame->busyCount == 0) frame->savedCursor = GetCursor();
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ++frame->busyCount;
}

void EndBusyCursor(FrameRecord* frame) {
    if (!frame || frame->busyCount == 0) return;
    if (--frame->busyCount == 0) SetCursor(frame->savedCursor);
}

HMENU SetFrameMenu(FrameRecord* frame, HMENU menu, int32_t value) {
    if (!frame) return nullptr;
    // borderHeight loses the old menu bar's height and gains the new one's, so swapping one menu
    // for another leaves it unchanged.
    if (frame->menu) frame->borderHeight -= MenuBarHeight();
    SetMenu(frame->window, menu);
    if (menu) frame->borderHeight += MenuBarHeight();
    frame->menu = menu;
    frame->menuValue = value;
    return menu;
}

void SendDriverCommand(AppRecord* app, const int32_t* values) {
    if (!app || !values) return;
    // Both the driver bit and the D3D11 preference must be set; otherwise the command is dropped.
    if ((app->displayMode & (APP_MODE_DRIVER | APP_MODE_PREFER_D3D11)) !=
        (APP_MODE_DRIVER | APP_MODE_PREFER_D3D11))
        return;
    if (!quarls::LoadDriver(kDriverD3D11)) return;
    SEFunctionProc function = quarls::DriverFunction(kDriverD3D11);
    if (!function) return;
    quarls::SEFunctionBlock block{{values[0], values[1], values[2], values[3]}};
    function(0, &block);
}
