// Frame windows: creation over a new or an existing window, the window
// procedure, destruction, the frame surface, full screen, the key hook,
// cursors, menus and the window DC. Exported; plain cdecl functions unless
// marked CALLBACK.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "frame/app_record.h"
#include "frame/frame_record.h"

class cSurface;

// The caller's creation descriptor. Callers built for older versions pass
// the first 76 bytes (i686); from 80 bytes on it names a window to attach.
struct FrameDescriptor {
    int32_t size;
    int32_t reserved;
    HINSTANCE instance;
    HMENU menuOrId;
    HWND parent;
    int32_t height;
    int32_t width;
    int32_t y;
    int32_t x;
    uint32_t style;
    const void* title;      // char* or wchar_t*, by the function's text form
    const void* className;  // likewise
    uint32_t exStyle;
    int32_t frameWidth;
    int32_t frameHeight;
    HCURSOR cursor;         // 1: the standard arrow
    uintptr_t background;   // a brush (1: stock white), or a colour for sprite frames
    int32_t kind;           // 1 sprites, 3 an existing window, other: plain
    uint32_t creationFlags;
    HWND attachWindow;      // only when size >= offsetof(FrameDescriptor, attachWindow) + its size
};
// The size below which no window to attach is present, and the size
// AttachFrame builds, from the structure itself on every architecture.
constexpr size_t kDescriptorBaseSize = offsetof(FrameDescriptor, attachWindow);
constexpr size_t kDescriptorFullSize = sizeof(FrameDescriptor);
#if defined(__i386__)
static_assert(kDescriptorBaseSize == 76 && kDescriptorFullSize == 80, "layout");
#endif

// Results of CreateFrame and AttachFrame besides a record.
#define FRAME_ERR_NO_APPLICATION (reinterpret_cast<FrameRecord*>(1))
#define FRAME_ERR_NO_WINDOW (reinterpret_cast<FrameRecord*>(2))

FrameRecord* CreateFrame(AppRecord* app, FrameDescriptor* descriptor);
FrameRecord* CreateFrameW(AppRecord* app, FrameDescriptor* descriptor);
FrameRecord* AttachFrame(AppRecord* app, HWND window);
FrameRecord* AttachFrameW(AppRecord* app, HWND window);
void DestroyFrame(FrameRecord* frame);
FrameRecord* FindFrame(HWND window);
LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK FrameWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Frame accessors. Null frames read as 0 and ignore writes.
uint32_t GetFrameFlags(FrameRecord* frame);
void SetFrameFlags(FrameRecord* frame, uint32_t flags);
HWND GetFrameWindow(FrameRecord* frame);
HWND GetFrameMDIClient(FrameRecord* frame);
HWND GetFrameClientWindow(FrameRecord* frame);  // the same, at a second ordinal
// 0x8000 keeps the current value; for the size, <= 0 means a client size of -value.
void MoveFrameWindow(FrameRecord* frame, int32_t x, int32_t y);
void SizeFrameWindow(FrameRecord* frame, int32_t width, int32_t height);
void GetFrameRect(FrameRecord* frame, RECT* out);
HDC GetFrameWindowDC(FrameRecord* frame);
void ReleaseFrameWindowDC(FrameRecord* frame, HDC dc);
void FrameDriverOp75(FrameRecord* frame);
void FrameDriverOp81(FrameRecord* frame);

// The frame surface.
int32_t AttachFrameSurface(FrameRecord* frame, cSurface* surface);
int32_t DetachFrameSurface(FrameRecord* frame);
cSurface* GetFrameSurface(FrameRecord* frame, int32_t which);

// Full screen and the display mode list.
struct DisplayModeRecord {
    int32_t screenBitsPerPixel;
    int32_t bitsPerPixel;  // the library depth's (15 for the 16-bit mode)
    int32_t depthCode;
    int32_t reserved[5];
};
static_assert(sizeof(DisplayModeRecord) == 32, "32-byte records");
int32_t EnterFullScreen(FrameRecord* frame, int32_t width, int32_t height, int32_t bitsPerPixel);
int32_t LeaveFullScreen();
int32_t GetDisplayModeList(DisplayModeRecord* out, int32_t maximum);

// The key hook: key-downs in dialog boxes go to the dialog's parent.
constexpr UINT kKeyForwardMessage = 0x8005;
LRESULT CALLBACK KeyHookProc(int code, WPARAM wParam, LPARAM lParam);
HHOOK InstallKeyHook(int32_t ignored);
int32_t RemoveKeyHook(int32_t ignored);

// Cursor, busy state, menu.
HCURSOR SetFrameCursor(FrameRecord* frame, HCURSOR cursor);
void BeginBusyCursor(FrameRecord* frame);
void EndBusyCursor(FrameRecord* frame);
HMENU SetFrameMenu(FrameRecord* frame, HMENU menu, int32_t value);

// Passes four values to display driver 7's SEFunction (command 0) when the
// application's display uses that driver; otherwise does nothing.
void SendDriverCommand(AppRecord* app, const int32_t* values);

namespace quarls {

// Display-driver surfaces report kinds 9 to 27 (frames on them are redrawn
// whole); kinds 9, 13 and 21 are presented as a whole.
inline bool IsDriverSurfaceKind(int32_t kind) { return kind >= 9 && kind <= 27; }
inline bool IsPresentedSurfaceKind(int32_t kind) { return kind == 9 || kind == 13 || kind == 21; }

// The frame currently shown in a full-screen display mode, or null.
FrameRecord* FullScreenFrame();
// Frees everything a frame owns and the record itself, leaving its window
// alone; the window procedure calls it when the window goes.
void ReleaseFrameRecord(FrameRecord* frame);
// Copies a rectangle of the frame surface to the window.
void RepaintFrameRect(FrameRecord* frame, const RECT& rect);

// Sprite records a sprite frame's pool is made for at creation.
constexpr int32_t kDefaultSpriteCapacity = 400;
// The update list: a count and 513 rectangles.
constexpr uint32_t kUpdateListBytes = 4 + 513 * sizeof(RECT);
static_assert(kUpdateListBytes == 8212, "layout");

}  // namespace quarls
