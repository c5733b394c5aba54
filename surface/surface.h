// cSurface: the handle through which callers reach a surface. Four words:
// the implementation (never null: the error surface when nothing is
// attached), the drawing origin and the last error code. Every drawing call
// subtracts the origin and forwards to the implementation.
#pragma once

#include <windows.h>

#include <cstdint>

#include "surface/surface_impl.h"

// Surface result codes; the file codes live in io/file_errors.h.
enum : uint32_t {
    SURFACE_ERR_UNSUPPORTED = 0x40010000,
    SURFACE_ERR_FAILED = 0x40010002,
};

// Surface type codes: the type argument of GetSurfacePrototype and the
// result of GetType.
enum SurfaceType : int32_t {
    SURFACE_TYPE_MEMORY = 0,
    SURFACE_TYPE_DIB_SECTION = 1,
    SURFACE_TYPE_DIB_DC = 2,
    SURFACE_TYPE_DIB_NO_DRIVER = 3,
    SURFACE_TYPE_DRIVER_SCREEN = 4,
    SURFACE_TYPE_DRIVER_5 = 5,
    SURFACE_TYPE_DRIVER_6 = 6,
    SURFACE_TYPE_DRIVER_7 = 7,
    SURFACE_TYPE_DRIVER_8 = 8,
};

// Driver codes: 0 none, 5..7 one of the display driver modules.
enum SurfaceDriver : int32_t {
    SURFACE_DRIVER_NONE = 0,
    SURFACE_DRIVER_D3D9 = 5,
    SURFACE_DRIVER_D3D8 = 6,
    SURFACE_DRIVER_D3D11 = 7,
};

class cSurface {
public:
    cSurfaceImplementation* impl;
    int32_t originX;
    int32_t originY;
    uint32_t lastError;

    // ---- lifecycle ----
    cSurface();
    ~cSurface();
    cSurface(const cSurface&) = delete;  // copies go through operator=, which duplicates pixels
    cSurface& operator=(const cSurface& source);
    cSurfaceImplementation* Clone(const cSurface& source, int32_t w, int32_t h);
    static cSurface* NewSurface();
    static void DeleteSurface(cSurface* handle);
    static void FreeSurface(cSurface* handle);
    void DisposeSurface(cSurface* other);
    void Delete();
    int32_t Clear();
    BOOL IsValid();
    static cSurfaceImplementation* GetImplementation(cSurface& handle);
    static void SetImplementation(cSurface& handle, cSurfaceImplementation* newImpl);
    cSurface* GetUnderlyingSurface();
    cSurface* CreateAlphaSurface();
    void NotifyHandle(intptr_t code, cSurface* second);
    void NotifyHandleDestroyed(int32_t code, int32_t extra);

    // ---- creation ----
    cSurfaceImplementation* Create(int32_t w, int32_t h, cSurface& prototype);
    cSurfaceImplementation* CreateOnDC(HDC dc);
    cSurfaceImplementation* CreateOnWindow(HWND window, BOOL wholeWindow);
    static BOOL GetSurfacePrototype(cSurface** out, int32_t bitsPerPixel, int32_t type,
                                    int32_t driver);
    int32_t GetType();
    int32_t GetDriver();

    // ---- information ----
    int32_t GetWidth();
    int32_t GetHeight();
    int32_t GetDepth();
    int32_t GetPitch();
    BOOL GetInfo(int32_t* w, int32_t* h, int32_t* bpp);
    BOOL IsPaletted();
    uint32_t GetErrorCode();

    // ---- fast pixels: no origin, clipping or Lock ----
    uint8_t GetPixelIndexFast(int32_t x, int32_t y);
    uint32_t GetPixelFast(int32_t x, int32_t y);
    void SetPixelIndexFast(int32_t x, int32_t y, uint8_t index);
    void SetPixelFast(int32_t x, int32_t y, uint32_t rgb);

private:
    void AttachOwned(cSurfaceImplementation* newImpl);
};

#if defined(__i386__)
static_assert(sizeof(cSurface) == 16, "handle layout");
#endif
