// cSurface: the handle through which callers reach a surface. Four words:
// the implementation (never null: the error surface when nothing is
// attached), the drawing origin and the last error code. Every drawing call
// subtracts the origin and forwards to the implementation.
#pragma once

#include <windows.h>

#include <cstdint>

#include "surface/surface_impl.h"

class CFillData;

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

    // ---- device context, origin and clipping ----
    HDC GetDC();
    void ReleaseDC(HDC dc);
    void GetOrigin(int32_t* x, int32_t* y);
    void GetOrigin(POINT* point);
    void SetOrigin(int32_t x, int32_t y);
    void SetOrigin(POINT point);
    BOOL OffsetOrigin(int32_t dx, int32_t dy);
    BOOL OffsetOrigin(POINT delta);
    void GetClipRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
    void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void ResetClipRect();
    // Returns the context's previous clip region (null when it had none), to
    // be handed back to RestoreDCClip.
    HRGN SelectClipIntoDC(HDC dc);
    static int32_t RestoreDCClip(HDC dc, HRGN previous);

    // ---- direct access and alpha ----
    uint8_t* LockBuffer();
    void UnlockBuffer(uint8_t* address);
    void DoNothing();
    BOOL HasAlpha();
    uint8_t* GetAlphaBuffer();
    int32_t GetAlphaPitch();
    uint8_t* CreateAlpha();
    void AttachAlpha(uint8_t* topRow, int32_t signedPitch);
    uint8_t* DetachAlpha(int32_t* outSignedPitch);
    int32_t SetAlpha(const uint8_t* source, int32_t sourcePitch);
    void PremultiplyAlpha();
    void UnpremultiplyAlpha();
    uint32_t CreateMask(CollisionMask* mask, uint32_t maskFlags);
    BOOL Collides(cSurface& other, int32_t otherX, int32_t otherY, int32_t x, int32_t y, int32_t w,
                  int32_t h);
    BOOL IsTransparent();
    BOOL GetOpaqueRect(RECT* out);
    BOOL CropToOpaque(RECT* out);
    BOOL CropToOpaque();

    // ---- pixels and fills ----
    BOOL GetPixelNative(int32_t x, int32_t y, uint32_t* value);
    BOOL GetPixelRGB(int32_t x, int32_t y, uint32_t* rgb);
    BOOL GetPixelComponents(int32_t x, int32_t y, uint8_t* red, uint8_t* green, uint8_t* blue);
    void SetPixelNative(int32_t x, int32_t y, uint32_t value);
    void SetPixelRGB(int32_t x, int32_t y, uint32_t rgb);
    void SetPixelComponents(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
    BOOL FillNative(uint32_t value);
    BOOL Fill(uint32_t rgb);
    BOOL FillComponents(int32_t red, int32_t green, int32_t blue);
    BOOL FillRectNative(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t value);
    BOOL FillRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb);
    BOOL FillRectComponents(int32_t x, int32_t y, int32_t w, int32_t h, int32_t red,
                            int32_t green, int32_t blue);
    BOOL FillRectWith(int32_t x, int32_t y, int32_t w, int32_t h, CFillData* fill);
    BOOL FillWith(CFillData* fill);
    BOOL FillRectExShort(int32_t x, int32_t y, int32_t w, int32_t h, void* data, int32_t a);
    BOOL FillRectEx(int32_t x, int32_t y, int32_t w, int32_t h, void* data, int32_t a, int32_t b,
                    uint32_t coefficient);
    BOOL FillRectModulated(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb,
                           int32_t ignored, uint32_t coefficient);
    BOOL ReplaceColor(uint32_t newRgb, uint32_t oldRgb);

    // ---- transfers and transformations ----
    BOOL BlitTo(cSurface& dest);
    BOOL Blit(cSurface& dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
              int32_t mode, int32_t effect, InkParameter effectParam, uint32_t blitFlags);
    BOOL BlitAt(cSurface& dest, int32_t dx, int32_t dy, int32_t mode, int32_t effect,
                InkParameter effectParam, uint32_t blitFlags);
    BOOL BlitFloat(cSurface& dest, float dx, float dy, int32_t a0, int32_t a1, int32_t sx,
                   int32_t sy, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8,
                   int32_t a9, int32_t a10, int32_t a11);
    BOOL BlitRaster(cSurface& dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                    int32_t h, int32_t mode, RasterCallback callback, uintptr_t userValue);
    BOOL BlitRasterAll(cSurface& dest, RasterCallback callback, uintptr_t userValue, int32_t mode);
    BOOL BlitKernel(cSurface& dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                    int32_t h, int32_t kernelWidth, int32_t kernelHeight, int32_t anchorX,
                    int32_t anchorY, KernelCallback callback, uintptr_t userValue);
    // ---- lines and flood fills ----
    // A line one pixel wide is clipped and walked in software; other widths
    // go through GDI (0 and SURFACE_ERR_FAILED without a device context).
    BOOL DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint32_t colour);
    // Fills the area around (x, y) whose colours lie within `tolerance` of
    // the seed's in each channel; the filled rectangle (right and bottom
    // exclusive) is reported. 0 when the seed already has the colour or lies
    // outside the clip rectangle. With an effect parameter the fill is
    // blitted through the effect.
    BOOL FloodFill(int32_t x, int32_t y, int32_t* outLeft, int32_t* outTop, int32_t* outRight,
                   int32_t* outBottom, uint32_t colour, uint32_t blitFlags, int32_t tolerance,
                   int32_t ignored, int32_t effect, InkParameter effectParam);
    BOOL FloodFillAt(int32_t x, int32_t y, uint32_t colour, uint32_t blitFlags, int32_t tolerance,
                     int32_t ignored, int32_t effect, InkParameter effectParam);
    // ---- shapes in plain colours ----
    // Ellipses and polygons are GDI's, through the implementation's device
    // context (0 and SURFACE_ERR_FAILED without one); a filled shape without
    // width has no pen, an outline lies inside the ellipse's box.
    BOOL DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fillColour,
                     int32_t width, uint32_t outlineColour, BOOL fill);
    void EllipseOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                        uint32_t colour);
    BOOL DrawPolygon(const POINT* points, int32_t count, uint32_t fillColour, int32_t width,
                     uint32_t outlineColour, BOOL fill);
    void PolygonOutline(const POINT* points, int32_t count, int32_t width, uint32_t colour);
    // Rectangles are filled bands (right and bottom exclusive) on every
    // surface.
    BOOL DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fillColour,
                       int32_t width, uint32_t borderColour, BOOL fill);
    void RectangleOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                          uint32_t colour);
    // ---- shapes painted with fill objects, on any surface ----
    // The trailing arguments: blit flags, a value the library ignores (for
    // rectangles the driver argument), ink effect and its parameter. A
    // fill's black pixels leave the target untouched.
    BOOL DrawEllipseWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CFillData* fill,
                         int32_t width, CFillData* outline, uint32_t flags, int32_t ignored,
                         int32_t effect, InkParameter parameter, BOOL filled);
    void EllipseWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                     CFillData* outline, uint32_t flags, int32_t ignored, int32_t effect,
                     InkParameter parameter);
    void FillEllipseWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CFillData* fill,
                         uint32_t flags, int32_t ignored, int32_t effect, InkParameter parameter);
    BOOL DrawRectangleWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CFillData* fill,
                           int32_t width, CFillData* outline, uint32_t flags,
                           int32_t driverArgument, int32_t effect, InkParameter parameter,
                           BOOL filled);
    void RectangleWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                       CFillData* outline, uint32_t flags, int32_t driverArgument, int32_t effect,
                       InkParameter parameter);
    void FillRectangleWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CFillData* fill,
                           uint32_t flags, int32_t driverArgument, int32_t effect,
                           InkParameter parameter);
    BOOL DrawPolygonWith(const POINT* points, int32_t count, CFillData* fill, int32_t width,
                         CFillData* outline, uint32_t flags, int32_t ignored, int32_t effect,
                         InkParameter parameter, BOOL filled);
    void PolygonWith(const POINT* points, int32_t count, int32_t width, CFillData* outline,
                     uint32_t flags, int32_t ignored, int32_t effect, InkParameter parameter);
    void FillPolygonWith(const POINT* points, int32_t count, CFillData* fill, uint32_t flags,
                         int32_t ignored, int32_t effect, InkParameter parameter);
    BOOL DrawLineWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                      CFillData* fill, uint32_t flags, int32_t ignored, int32_t effect,
                      InkParameter parameter);
    // ---- rotation into another handle ----
    // Angles are brought into [0, 360): quarter and half turns are exact,
    // any other angle is the implementation's rotation.
    BOOL Rotate(cSurface& dest, int32_t degrees, int32_t quality, uint32_t fill, int32_t flag);
    BOOL Rotate(cSurface& dest, double degrees, int32_t quality, uint32_t fill, int32_t flag);
    // Creates dest at the turned size (this handle its prototype), then turns.
    BOOL CreateRotated(cSurface& dest, int32_t degrees, int32_t quality, uint32_t fill);
    BOOL CreateRotated(cSurface& dest, double degrees, int32_t quality, uint32_t fill);
    // The size of a width x height rectangle turned by the angle.
    static void GetRotatedSize(int32_t* width, int32_t* height, float degrees);
    BOOL Stretch(cSurface& dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                 int32_t sy, int32_t sw, int32_t sh, int32_t mode, int32_t effect,
                 InkParameter effectParam, uint32_t stretchFlags);
    BOOL StretchAll(cSurface& dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t mode,
                    int32_t effect, InkParameter effectParam, uint32_t stretchFlags);
    BOOL StretchTo(cSurface& dest, uint32_t stretchFlags);
    // Source first, then destination, unlike the implementation's MoveRect.
    BOOL MoveRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h);
    BOOL ReverseXRect(int32_t x, int32_t y, int32_t w, int32_t h);
    BOOL ReverseX();
    BOOL ReverseYRect(int32_t x, int32_t y, int32_t w, int32_t h);
    BOOL ReverseY();
    BOOL Rotate90(cSurface& dest, int32_t direction);

    // ---- text: passed through unchanged ----
    BOOL TextOutA(const char* text, int32_t length, int32_t x, int32_t y, uint32_t alignment,
                  RECT* clip, uint32_t rgb, HFONT font, int32_t ignored, int32_t effect,
                  InkParameter effectParam, uint32_t textFlags);
    BOOL TextOutW(const wchar_t* text, int32_t length, int32_t x, int32_t y, uint32_t alignment,
                  RECT* clip, uint32_t rgb, HFONT font, int32_t ignored, int32_t effect,
                  InkParameter effectParam, uint32_t textFlags);
    BOOL DrawTextA(const char* text, int32_t length, RECT* rect, uint32_t format, uint32_t rgb,
                   HFONT font, int32_t ignored, int32_t effect, InkParameter effectParam,
                   uint32_t textFlags, int32_t leftMargin, int32_t rightMargin, int32_t tabLength);
    BOOL DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format, uint32_t rgb,
                   HFONT font, int32_t ignored, int32_t effect, InkParameter effectParam,
                   uint32_t textFlags, int32_t leftMargin, int32_t rightMargin, int32_t tabLength);

    // ---- palette ----
    SharedPalette* GetPalette();
    int32_t GetPaletteEntries(PALETTEENTRY* out, int32_t first, int32_t count);
    int32_t GetColorIndex(uint32_t rgb);
    uint32_t GetIndexColor(int32_t index);
    int32_t GetColorCount();
    BOOL SetPalette(SharedPalette* palette, BOOL remap);
    BOOL SetPaletteFrom(cSurface& other, BOOL remap);
    BOOL SetPaletteFromLogPalette(const LOGPALETTE* logical, BOOL remap);
    BOOL SetPaletteFromHPalette(HPALETTE gdiPalette, BOOL remap);
    void RemapToPaletteOf(cSurface& other);
    void RemapIndices(const uint8_t* table);

    // ---- transparency ----
    uint32_t GetTransparentColor();
    uint32_t GetTransparentNative();
    // 0xFFFFFFFF (-1): no transparent colour; the stored one is kept.
    void SetTransparentColor(uint32_t rgb);

    // ---- display mode and driver forwards ----
    BOOL AttachWindow(HWND window);
    void CopyDisplayStateFrom(cSurface& other);
    void EnumDisplayModes(DisplayModeCallback callback, void* userData);
    BOOL SetDisplayMode(HWND window, int32_t w, int32_t h, int32_t bpp);
    void RestoreDisplayMode(HWND window);
    int32_t WaitVerticalBlank();
    int32_t Present();
    int32_t BeginRender(int32_t a, int32_t b);
    int32_t EndRender();
    int32_t DriverOp4();
    int32_t DriverOp11(int32_t a);
    int32_t DriverOp16(int32_t a);
    void DriverOp75();
    void DriverOp83();
    void DriverOp85(int32_t a);
    void DriverOp86(int32_t a);
    void DriverOp102(int32_t a, int32_t b);

    // ---- bitmap import and export (surface/handle_bitmaps.cpp) ----
    // Loading replaces the implementation by one of the image's size, of
    // the same class and depth; the pixels are converted.
    enum : uint32_t {
        BITMAP_KEEP_PALETTE = 1,   // load: no palette is taken from the image
        BITMAP_PALETTE_AS_IS = 4,  // load: the image's palette, static colours not arranged
        BITMAP_HEADER_ONLY = 1,    // save: header and colour table only
        BITMAP_SAVE_ALPHA = 2,     // save: alpha in the fourth byte of 32-bit pixels
    };
    BOOL LoadDIB(const BITMAPINFO* header, const void* bits, uint32_t loadFlags);
    BOOL LoadBMPFromFile(HANDLE file, uint32_t size, uint32_t loadFlags);
    BOOL LoadBMPResource(HINSTANCE module, uint16_t resourceId, uint32_t loadFlags);
    BOOL LoadBMPFile(const char* path, uint32_t loadFlags);
    BOOL LoadBMPFile(const wchar_t* path, uint32_t loadFlags);
    BOOL ToDIB(BITMAPINFO* header, void* bits, uint32_t saveFlags);
    BOOL SaveDIB(HANDLE file, uint32_t saveFlags);
    BOOL SaveBMPFile(const char* path, uint32_t saveFlags);
    BOOL SaveBMPFile(const wchar_t* path, uint32_t saveFlags);
    static int32_t GetDIBHeaderSize(int32_t bitsPerPixel);
    static int32_t GetDIBPitch(int32_t width, int32_t bitsPerPixel);
    static int32_t GetDIBSize(int32_t width, int32_t height, int32_t bitsPerPixel);
    int32_t GetDIBSize();
    static uint8_t* GetDIBBits(const BITMAPINFO* header);
    // An icon (hotSpot null) or a cursor of the surface; width or height 0
    // means the system's icon size.
    HICON CreateIcon(int32_t width, int32_t height, uint32_t transparentColor,
                     const POINT* hotSpot);

private:
    void AttachOwned(cSurfaceImplementation* newImpl);
};

#if defined(__i386__)
static_assert(sizeof(cSurface) == 16, "handle layout");
#endif
