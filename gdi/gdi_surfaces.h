// The surfaces where GDI and the software renderer meet:
// - cDIBSectionSurface keeps its pixels in a DIB section, so the renderer
//   addresses them directly while GDI draws through a memory device context
//   made on demand (nested GetDC/ReleaseDC pairs share one); it also carries
//   the full-screen display mode switch;
// - cDIBDCSurface is the same with one memory context kept for its life;
// - cDCSurface wraps a device context (a window, the screen, a printer) and
//   has no addressable pixels: it only takes part in GDI transfers.
// Transfers onto a context-only surface go through BitBlt and StretchBlt;
// every other transfer is the generic software one.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "surface/surface_impl.h"

class cDIBSectionSurface : public cSurfaceImplementation {
public:
    HDC memoryDC = nullptr;  // the DIB selected into it, or null
    int32_t dcOriginX = 0;   // window origin of the memory context
    int32_t dcOriginY = 0;
    HWND window = nullptr;  // memory contexts are made compatible with it (null: the screen)
    int32_t dcRefCount = 0;  // GetDC calls not yet released
    BITMAPINFOHEADER header{};
    HBITMAP dib = nullptr;
    HGDIOBJ previousBitmap = nullptr;  // selected in memoryDC before the DIB
    BOOL fullScreen = 0;               // a mode set by SetDisplayMode is in force
    RECT savedWindowRect{};
    DEVMODEA savedMode{};
    LONG savedStyle = 0;

    cDIBSectionSurface() = default;
    ~cDIBSectionSurface();
    QUARLS_SCALAR_DELETING_DESTRUCTOR(cDIBSectionSurface)

    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override;
    BOOL InitPrototype(int32_t bpp) override;
    int32_t GetKind() override;
    void SetDCOrigin(int32_t x, int32_t y) override;
    uint32_t GetDCOrigin() override;
    BOOL HasDCOrigin() override;
    BOOL Lock() override;
    HDC GetDC() override;
    void ReleaseDC(HDC dc) override;
    BOOL AttachWindow(HWND w) override;
    BOOL SetPalette(SharedPalette* pal, BOOL remap) override;

    void EnumDisplayModes(DisplayModeCallback callback, void* userData) override;
    BOOL SetDisplayMode(HWND w, int32_t width, int32_t height, int32_t bpp) override;
    void RestoreDisplayMode(HWND w) override;
    void CopyDisplayState(cSurfaceImplementation* other) override;

    BOOL BlitFromDC(int32_t dx, int32_t dy, HDC source, int32_t sx, int32_t sy, int32_t w,
                    int32_t h, int32_t mode, int32_t effect, InkParameter effectParam) override;
    BOOL Blit(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
              int32_t w, int32_t h, int32_t mode, int32_t effect, InkParameter effectParam,
              uint32_t blitFlags) override;
    BOOL StretchFromDC(int32_t dx, int32_t dy, int32_t dw, int32_t dh, HDC source, int32_t sx,
                       int32_t sy, int32_t sw, int32_t sh, int32_t mode, int32_t effect,
                       InkParameter effectParam) override;
    BOOL Stretch(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t mode, int32_t effect,
                 InkParameter effectParam, uint32_t stretchFlags) override;

protected:
    // Makes a DIB section of w x h like this surface's into `made`; with
    // keepDC the memory context stays with the DIB selected.
    bool MakeSection(cDIBSectionSurface* made, int32_t w, int32_t h, bool keepDC);
    // Loads the surface palette into the colour table of the DIB selected in dc.
    void LoadColorTable(HDC dc);
};

class cDIBDCSurface : public cDIBSectionSurface {
public:
    cDIBDCSurface() = default;
    QUARLS_SCALAR_DELETING_DESTRUCTOR(cDIBDCSurface)

    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override;
    int32_t GetKind() override;
    HDC GetDC() override;
    void ReleaseDC(HDC dc) override;
};

class cDCSurface : public cSurfaceImplementation {
public:
    HDC dc = nullptr;
    HWND ownerWindow = nullptr;  // an owned context is released to it (null: the screen)
    BOOL ownsDC = 0;
    int32_t dcOriginX = 0;
    int32_t dcOriginY = 0;

    cDCSurface() = default;
    ~cDCSurface();
    QUARLS_SCALAR_DELETING_DESTRUCTOR(cDCSurface)

    // Releases an owned context, then wraps the given one without owning it.
    void AttachDC(HDC context);

    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override;
    BOOL InitPrototype(int32_t bpp) override;
    int32_t GetKind() override;
    void SetDCOrigin(int32_t x, int32_t y) override;
    uint32_t GetDCOrigin() override;
    BOOL HasDCOrigin() override;
    BOOL IsDCOnly() override;
    HDC GetDC() override;
    void ReleaseDC(HDC context) override;
    void GetClipRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) override;
    void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void ResetClipRect() override;
    void SetPixelNative(int32_t x, int32_t y, uint32_t value) override;
    void SetPixelRGB(int32_t x, int32_t y, uint32_t rgb) override;
    BOOL GetPixelNative(int32_t x, int32_t y, uint32_t* value) override;
    BOOL GetPixelRGB(int32_t x, int32_t y, uint32_t* rgb) override;
    BOOL BlitFromDC(int32_t dx, int32_t dy, HDC source, int32_t sx, int32_t sy, int32_t w,
                    int32_t h, int32_t mode, int32_t effect, InkParameter effectParam) override;
    BOOL Blit(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
              int32_t w, int32_t h, int32_t mode, int32_t effect, InkParameter effectParam,
              uint32_t blitFlags) override;
    BOOL BlitRaster(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                    int32_t w, int32_t h, int32_t mode, RasterCallback callback,
                    uintptr_t userValue) override;
    BOOL StretchFromDC(int32_t dx, int32_t dy, int32_t dw, int32_t dh, HDC source, int32_t sx,
                       int32_t sy, int32_t sw, int32_t sh, int32_t mode, int32_t effect,
                       InkParameter effectParam) override;
    BOOL Stretch(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t mode, int32_t effect,
                 InkParameter effectParam, uint32_t stretchFlags) override;
    BOOL ReverseX(int32_t x, int32_t y, int32_t w, int32_t h) override;
    BOOL ReverseY(int32_t x, int32_t y, int32_t w, int32_t h) override;
    BOOL FillRectNative(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t value) override;
    BOOL FillRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) override;
    BOOL TextOutW(const wchar_t* text, int32_t length, int32_t x, int32_t y, uint32_t alignment,
                  RECT* clip, uint32_t rgb, HFONT font, int32_t ignored, int32_t effect,
                  InkParameter effectParam, uint32_t textFlags) override;
    BOOL TextOutA(const char* text, int32_t length, int32_t x, int32_t y, uint32_t alignment,
                  RECT* clip, uint32_t rgb, HFONT font, int32_t ignored, int32_t effect,
                  InkParameter effectParam, uint32_t textFlags) override;
    BOOL DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format, uint32_t rgb,
                   HFONT font, int32_t ignored, int32_t effect, InkParameter effectParam,
                   uint32_t textFlags, int32_t leftMargin, int32_t rightMargin,
                   int32_t tabLength) override;
    BOOL DrawTextA(const char* text, int32_t length, RECT* rect, uint32_t format, uint32_t rgb,
                   HFONT font, int32_t ignored, int32_t effect, InkParameter effectParam,
                   uint32_t textFlags, int32_t leftMargin, int32_t rightMargin,
                   int32_t tabLength) override;
    BOOL ReplaceColor(uint32_t newRgb, uint32_t oldRgb) override;
    BOOL SetPaletteFromLogPalette(const LOGPALETTE* logPalette, BOOL remap) override;
    int32_t GetLogPalette(LOGPALETTE* out) override;
    // One slot after the interface's 112; nothing calls it.
    virtual int32_t Reserved112(int32_t a, int32_t b, int32_t c, int32_t d);
};

namespace quarls {

// The packed window origin of the context surfaces: x low, y high.
inline uint32_t PackDCOrigin(int32_t x, int32_t y) {
    return (uint32_t(x) & 0xFFFF) | (uint32_t(y) << 16);
}

// Adds the DC origin of a destination that has one to a position.
void AddDestinationOrigin(cSurfaceImplementation* dest, int32_t* x, int32_t* y);

}  // namespace quarls

#if defined(__i386__)
static_assert(offsetof(cDIBSectionSurface, memoryDC) == 96, "layout");
static_assert(offsetof(cDIBSectionSurface, dcRefCount) == 112, "layout");
static_assert(offsetof(cDIBSectionSurface, header) == 116, "layout");
static_assert(offsetof(cDIBSectionSurface, dib) == 156, "layout");
static_assert(offsetof(cDIBSectionSurface, fullScreen) == 164, "layout");
static_assert(offsetof(cDIBSectionSurface, savedWindowRect) == 168, "layout");
static_assert(offsetof(cDIBSectionSurface, savedMode) == 184, "layout");
static_assert(offsetof(cDIBSectionSurface, savedStyle) == 340, "layout");
static_assert(sizeof(cDIBSectionSurface) == 344 && sizeof(cDIBDCSurface) == 344, "layout");
static_assert(offsetof(cDCSurface, dc) == 96 && offsetof(cDCSurface, dcOriginY) == 112 &&
                  sizeof(cDCSurface) == 116,
              "layout");
#endif
