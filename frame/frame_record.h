// The frame record: one per frame window, handed to callers as a handle.
// Packed without alignment gaps, fields in this order; on i686 the layout
// is fixed below, on x86-64 the pointer and handle fields widen.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct AppRecord;
class cSurface;
class cSurfaceImplementation;

// Frame flags: the caller's creation flags and the library's own bits.
enum : uint16_t {
    FRAME_GUARD_SIZE = 0x0001,       // a size message is being handled
    FRAME_STRETCH_SURFACE = 0x0002,  // the frame surface is stretched to the window
    FRAME_CALLER_PAINTS = 0x0008,
    FRAME_CONTAIN_UPDATES = 0x0010,  // the update list keeps rectangles whole
    FRAME_WIDE = 0x0080,             // the window uses the UTF-16 functions
    FRAME_EXISTING_WINDOW = 0x0100,
    FRAME_MDI = 0x0200,
    FRAME_MDI_CHILD = 0x0800,
    FRAME_KEEPS_DC = 0x1000,
    FRAME_HAS_SURFACE = 0x2000,
    FRAME_FOREIGN_WINDOW = 0x8000,
};

#pragma pack(push, 1)
struct FrameRecord {
    AppRecord* application;
    HWND window;
    HWND parentWindow;
    HWND mdiClient;
    HDC windowDC;
    HPALETTE windowPalette;
    HPALETTE previousWindowPalette;
    uint16_t frameFlags;
    uint16_t displayOptions;
    uint16_t displayMode;
    HDC surfaceDC;
    int32_t surfaceAttached;  // -1 while a frame surface is attached
    HPALETTE surfaceDCPalette;
    cSurface* frameSurface;
    cSurfaceImplementation* frameSurfaceImpl;
    cSurface* backgroundCopy;
    cSurfaceImplementation* backgroundCopyImpl;
    // The background collision mask, first part.
    uint16_t fineCollision;
    uint16_t maskRowBytes;
    int32_t maskOriginX;
    int32_t maskLeft, maskRight, maskTop, maskBottom;
    void* maskStorage;
    int32_t obstaclePlane;
    int32_t platformPlane;
    int32_t planeSize;
    void* updateList;
    int32_t width, height;
    int32_t borderWidth, borderHeight;
    uint32_t background;  // a brush, or for sprite frames a colour
    uint32_t backgroundColor;
    uint32_t penColor;
    uint16_t backgroundColorIndex;
    uint16_t penColorIndex;
    int32_t penWidthMinusOne;
    int32_t backgroundMode;
    int32_t rasterOperation;
    HPEN pen;
    HCURSOR cursor;
    HCURSOR savedCursor;
    int32_t busyCount;
    HMENU menu;
    int32_t menuValue;
    // The background collision mask, second part.
    int32_t maskClipLeft, maskClipTop, maskClipRight, maskClipBottom;
    int32_t maskOriginY;
    void* spritePool;
    uint32_t lastPresentTime;
    int32_t layerCount;
    void* layerTable;
    cSurface* layerSurface;
};
#pragma pack(pop)

#if defined(__i386__)
static_assert(offsetof(FrameRecord, frameFlags) == 28, "layout");
static_assert(offsetof(FrameRecord, surfaceDC) == 34, "layout");
static_assert(offsetof(FrameRecord, frameSurface) == 46, "layout");
static_assert(offsetof(FrameRecord, fineCollision) == 62, "layout");
static_assert(offsetof(FrameRecord, maskStorage) == 86, "layout");
static_assert(offsetof(FrameRecord, updateList) == 102, "layout");
static_assert(offsetof(FrameRecord, width) == 106, "layout");
static_assert(offsetof(FrameRecord, backgroundColorIndex) == 134, "layout");
static_assert(offsetof(FrameRecord, pen) == 150, "layout");
static_assert(offsetof(FrameRecord, maskClipLeft) == 174, "layout");
static_assert(offsetof(FrameRecord, spritePool) == 194, "layout");
static_assert(offsetof(FrameRecord, layerSurface) == 210, "layout");
static_assert(sizeof(FrameRecord) == 214, "layout");
#endif
