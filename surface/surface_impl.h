// cSurfaceImplementation: the abstract surface behind every cSurface handle.
//
// The virtual table layout is part of the binary interface: display driver
// modules built with the platform's own compiler derive from this class, so
// the 112 operations keep their slot order and slot 0 is a single
// scalar-deleting destructor taking a flags word (no C++ virtual destructor,
// which GCC would lay out as two slots).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/scalar_delete.h"

class cSurface;
class CEffectEx;
struct SharedPalette;
struct PixelRoutines;
struct CollisionMask;

// Record handed to the display-mode enumeration callback.
struct DisplayModeInfo {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
};

// The effect parameter of the transfers: a coefficient, a colour word or,
// for INK_EFFECTEX, the address of the effect object. Pointer-sized so the
// address survives in 64-bit builds; 32 bits in the product.
typedef uintptr_t InkParameter;

// Callbacks are plain cdecl functions.
typedef BOOL (*DisplayModeCallback)(const DisplayModeInfo* mode, void* userData);
// Returns the colour to write for one pixel of BlitRaster.
typedef uint32_t (*RasterCallback)(uint32_t destColor, uint32_t srcColor, uintptr_t userValue);
// Returns the colour to write for one pixel of BlitKernel; the blocks are
// kernelWidth x kernelHeight RGB values in rows.
typedef uint32_t (*KernelCallback)(const uint32_t* destBlock, const uint32_t* srcBlock,
                                   uintptr_t userValue);

// Kind codes returned by GetKind.
enum SurfaceKind : int32_t {
    SURFACE_KIND_MEMORY = 1,
    SURFACE_KIND_DC = 2,
    SURFACE_KIND_DIB_SECTION = 3,
    SURFACE_KIND_DIB_DC = 4,
};

// Blit modes and flags.
enum : int32_t { BLIT_OPAQUE = 0, BLIT_TRANSPARENT = 1 };
enum : uint32_t { BLIT_SMOOTH_EDGES = 1, BLIT_WITH_ALPHA = 2 };
// Stretch flags: smooth with the resampler (optionally keyed), carry alpha.
enum : uint32_t { STRETCH_RESAMPLE = 1, STRETCH_RESAMPLE_KEYED = 2, STRETCH_WITH_ALPHA = 4 };

// The box that RotatedBounds reads and resizes; only width and height are
// used.
struct RotationBox {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// flags bit: the alpha channel belongs to the implementation.
constexpr uint32_t SURFACE_FLAG_OWNS_ALPHA = 0x100;

class cSurfaceImplementation {
public:
    // ---- fields, in binary-interface order ----
    int32_t width;
    int32_t height;
    int32_t clipLeft;
    int32_t clipTop;
    int32_t clipRight;   // exclusive
    int32_t clipBottom;  // exclusive
    int32_t bitsPerPixel;
    int32_t depthIndex;
    uint32_t transparentColor;   // RGB, red in the low byte
    uint32_t transparentNative;  // in the surface's own encoding
    uint32_t flags;
    SharedPalette* palette;
    uint8_t* pixelMemory;
    uint8_t* firstRow;
    int32_t pitchAbs;
    int32_t pitch;
    int32_t bytesPerPixel;
    int32_t bottomUp;  // 0, or -1 for bottom-up rows
    uint8_t* alphaMemory;
    uint8_t* alphaFirstRow;
    int32_t alphaPitchAbs;
    int32_t alphaPitch;
    const PixelRoutines* pixelRoutines;

    // ---- non-virtual members ----
    cSurfaceImplementation();
    cSurfaceImplementation(const cSurfaceImplementation& other);
    cSurfaceImplementation& operator=(const cSurfaceImplementation& other);
    ~cSurfaceImplementation();

    void AttachAlpha(uint8_t* topRow, int32_t signedPitch);
    uint8_t* CreateAlpha();
    void FreeAlpha();
    uint8_t* DetachAlpha(int32_t* outSignedPitch);
    int32_t SetAlpha(const uint8_t* source, int32_t sourcePitch);
    BOOL InitFrom(const cSurfaceImplementation* other, int32_t newWidth, int32_t newHeight,
                  int32_t rowStep);

    int32_t GetAlphaPitch();
    int32_t GetBitsPerPixel();
    int32_t GetHeight();
    int32_t GetPitch();
    int32_t GetWidth();
    BOOL HasAlpha();
    BOOL HasPixelMemory();
    uint8_t* GetAlphaTopRow();
    BOOL GetInfo(int32_t* w, int32_t* h, int32_t* bpp);
    // Single pixels without clipping, Lock or checks, for loops that lock
    // once: the caller keeps the coordinates inside a locked surface.
    uint32_t GetPixelFast(int32_t x, int32_t y);
    uint8_t GetPixelIndexFast(int32_t x, int32_t y);
    void SetPixelFast(int32_t x, int32_t y, uint32_t rgb);
    void SetPixelIndexFast(int32_t x, int32_t y, uint8_t index);
    uint8_t* LockBuffer();
    void UnlockBuffer(uint8_t* address);
    void DoNothing();
    // Whether this surface's pixels at (x, y) and the other's at (otherX,
    // otherY) are opaque at a common position of the w x h rectangle
    // (clipped to both). Surfaces of different pixel sizes, or that cannot
    // be locked or read directly, are assumed to collide.
    BOOL Collides(cSurfaceImplementation* other, int32_t otherX, int32_t otherY, int32_t x,
                  int32_t y, int32_t w, int32_t h);

    // Cross-depth transfer of a rectangle that Blit has already clipped.
    BOOL BlitConvert(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                     int32_t w, int32_t h, int32_t mode, int32_t effect, InkParameter effectParam,
                     uint32_t blitFlags);
    // w x h RGB values in rows; cells outside the clip rectangle repeat its
    // nearest edge pixel (Clamped) or get the transparent colour (Keyed).
    void ReadBlockClamped(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out);
    void ReadBlockKeyed(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out);

    // The smoothing resampler and its two passes; results are written at the
    // destination's top-left corner.
    void Resample(int32_t sx, int32_t sy, int32_t sw, int32_t sh, cSurfaceImplementation* dest,
                  int32_t dw, int32_t dh, BOOL keyed, uint32_t keyColor);
    void ResampleRows(int32_t sx, int32_t sy, int32_t sw, int32_t sh, cSurfaceImplementation* dest,
                      int32_t dw, int32_t rowCount, BOOL keyed, uint32_t keyColor);
    void ResampleColumns(int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                         cSurfaceImplementation* dest, int32_t columnCount, int32_t dh, BOOL keyed,
                         uint32_t keyColor);
    // The size of a box turned by an angle in degrees around its hot spot;
    // the hot spot and action point (either may be null) follow the turn.
    static RotationBox* RotatedBounds(RotationBox* box, POINT* hotSpot, POINT* actionPoint,
                                      float degrees);

    // ---- virtual operations, slots 0..111 ----
    virtual cSurfaceImplementation* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    virtual void Delete();
    virtual cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) = 0;
    virtual int32_t DriverOp3();
    virtual int32_t DriverOp4();
    virtual void EnumDisplayModes(DisplayModeCallback callback, void* userData);
    virtual BOOL SetDisplayMode(HWND window, int32_t w, int32_t h, int32_t bpp);
    virtual void RestoreDisplayMode(HWND window);
    virtual void CopyDisplayState(cSurfaceImplementation* other);
    virtual int32_t WaitVerticalBlank();
    virtual int32_t DriverOp10();  // 10
    virtual int32_t DriverOp11(int32_t a);
    virtual BOOL Reallocate(int32_t w, int32_t h);
    virtual void SetDepth(int32_t bpp);
    virtual BOOL InitPrototype(int32_t bpp);
    virtual int32_t GetKind();
    virtual int32_t DriverOp16(int32_t a);
    virtual void SetDCOrigin(int32_t x, int32_t y);
    virtual uint32_t GetDCOrigin();
    virtual BOOL HasDCOrigin();
    virtual BOOL Lock();  // 20
    virtual void Unlock();
    virtual BOOL IsDCOnly();
    virtual HDC GetDC();
    virtual void ReleaseDC(HDC dc);
    virtual void GetClipRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
    virtual void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void ResetClipRect();
    virtual void SetPixelNative(int32_t x, int32_t y, uint32_t value);
    virtual void SetPixelRGB(int32_t x, int32_t y, uint32_t rgb);
    virtual BOOL GetPixelNative(int32_t x, int32_t y, uint32_t* value);  // 30
    virtual BOOL GetPixelRGB(int32_t x, int32_t y, uint32_t* rgb);
    virtual BOOL BlitFromDC(int32_t dx, int32_t dy, HDC source, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, int32_t mode, int32_t effect, InkParameter effectParam);
    virtual BOOL Blit(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                      int32_t w, int32_t h, int32_t mode, int32_t effect, InkParameter effectParam,
                      uint32_t blitFlags);
    virtual BOOL BlitFloat(cSurfaceImplementation* dest, float dx, float dy, int32_t a0,
                           int32_t a1, int32_t sx, int32_t sy, int32_t a4, int32_t a5, int32_t a6,
                           int32_t a7, int32_t a8, int32_t a9, int32_t a10, int32_t a11);
    virtual BOOL MoveRect(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h);
    virtual BOOL BlitRaster(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx,
                            int32_t sy, int32_t w, int32_t h, int32_t mode, RasterCallback callback,
                            uintptr_t userValue);
    virtual BOOL BlitKernel(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx,
                            int32_t sy, int32_t w, int32_t h, int32_t kernelWidth,
                            int32_t kernelHeight, int32_t anchorX, int32_t anchorY, int32_t marginX,
                            int32_t marginY, KernelCallback callback, uintptr_t userValue);
    virtual BOOL StretchFromDC(int32_t dx, int32_t dy, int32_t dw, int32_t dh, HDC source,
                               int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t mode,
                               int32_t effect, InkParameter effectParam);
    virtual BOOL Stretch(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t dw,
                         int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t mode,
                         int32_t effect, InkParameter effectParam, uint32_t stretchFlags);
    virtual BOOL ReverseX(int32_t x, int32_t y, int32_t w, int32_t h);  // 40
    virtual BOOL ReverseY(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual BOOL GetOpaqueRect(RECT* out);
    virtual BOOL FillRectExShort(int32_t x, int32_t y, int32_t w, int32_t h, void* data,
                                 int32_t a);
    virtual BOOL FillRectNative(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t value);
    virtual BOOL FillRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb);
    virtual BOOL RotateAngle(cSurfaceImplementation* dest, float degrees, int32_t quality,
                             uint32_t fillColor, int32_t fillFlag);
    virtual BOOL Rotate90(cSurfaceImplementation* dest, int32_t direction);
    virtual BOOL TextOutW(const wchar_t* text, int32_t length, int32_t x, int32_t y,
                          uint32_t alignment, RECT* clip, uint32_t rgb, HFONT font,
                          int32_t ignored, int32_t effect, InkParameter effectParam, uint32_t textFlags);
    virtual BOOL TextOutA(const char* text, int32_t length, int32_t x, int32_t y,
                          uint32_t alignment, RECT* clip, uint32_t rgb, HFONT font,
                          int32_t ignored, int32_t effect, InkParameter effectParam, uint32_t textFlags);
    virtual BOOL DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format,
                           uint32_t rgb, HFONT font, int32_t ignored, int32_t effect,
                           InkParameter effectParam, uint32_t textFlags, int32_t leftMargin,
                           int32_t rightMargin, int32_t tabLength);  // 50
    virtual BOOL DrawTextA(const char* text, int32_t length, RECT* rect, uint32_t format,
                           uint32_t rgb, HFONT font, int32_t ignored, int32_t effect,
                           InkParameter effectParam, uint32_t textFlags, int32_t leftMargin,
                           int32_t rightMargin, int32_t tabLength);
    virtual BOOL IsTransparent();
    virtual BOOL IsOpaque();
    virtual BOOL ReplaceColor(uint32_t newRgb, uint32_t oldRgb);
    virtual void RemapPalette(SharedPalette* from);
    virtual void RemapIndices(const uint8_t* table);
    virtual BOOL SetPalette(SharedPalette* pal, BOOL remap);
    virtual BOOL SetPaletteFromLogPalette(const LOGPALETTE* logPalette, BOOL remap);
    virtual BOOL CopyPalette(cSurfaceImplementation* other, BOOL remap);
    virtual int32_t GetPaletteEntries(PALETTEENTRY* out, int32_t first, int32_t count);  // 60
    virtual SharedPalette* GetPalette();
    virtual int32_t GetLogPalette(LOGPALETTE* out);
    virtual int32_t GetColorIndex(uint32_t rgb);
    virtual uint32_t GetIndexColor(int32_t index);
    virtual int32_t GetColorCount();
    virtual BOOL AttachWindow(HWND window);
    virtual BOOL IsIndirect();
    virtual BOOL LoadPixels(HANDLE file);
    virtual BOOL SavePixels(HANDLE file);
    virtual void SetTransparentColor(uint32_t rgb);  // 70
    virtual uint32_t GetTransparentColor();
    virtual uint32_t GetTransparentNative();
    virtual void SetOpaque(BOOL opaque);
    virtual uint32_t CreateMask(CollisionMask* mask, uint32_t maskFlags);
    virtual void DriverOp75();
    virtual int32_t BeginRender(int32_t a, int32_t b);
    virtual int32_t EndRender();
    virtual int32_t Present();
    virtual int32_t DriverOp79();
    virtual void DriverOp80();  // 80
    virtual void DriverOp81();
    virtual void DriverOp82();
    virtual void DriverOp83();
    virtual cSurfaceImplementation* GetUnderlying();
    virtual void DriverOp85(int32_t a);
    virtual void DriverOp86(int32_t a);
    virtual BOOL CanDrawLine();
    virtual BOOL DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness,
                          uint32_t rgb);
    virtual BOOL AcceptsBlit();
    virtual BOOL ReceiveBlit(cSurfaceImplementation* source, int32_t dx, int32_t dy, int32_t sx,
                             int32_t sy, int32_t w, int32_t h, int32_t mode, int32_t effect,
                             InkParameter effectParam, uint32_t blitFlags);  // 90
    virtual BOOL AcceptsStretch();
    virtual BOOL ReceiveStretch(cSurfaceImplementation* source, int32_t dx, int32_t dy,
                                int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                                int32_t sh, int32_t mode, int32_t effect, InkParameter effectParam,
                                uint32_t stretchFlags);
    virtual BOOL ReceiveBlitFloat(cSurfaceImplementation* source, float dx, float dy, int32_t a0,
                                  int32_t a1, int32_t sx, int32_t sy, int32_t a4, int32_t a5,
                                  int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                                  int32_t a11);
    // A driver copy of a bank image filled from the entry's stored data:
    // non-zero when it now holds the image.
    virtual int32_t DriverOp94(const void* data, int32_t size);
    virtual BOOL CopyFrom(cSurfaceImplementation* source);
    virtual void AttachEffect(CEffectEx* effect);
    virtual void DetachEffect(CEffectEx* effect);
    virtual int32_t EffectCall(CEffectEx* effect, int32_t a, int32_t b);
    virtual void EffectParameterChanged(CEffectEx* effect, int32_t parameterIndex);
    virtual void NotifyHandle(intptr_t code, cSurface* handle, void* other);  // 100
    virtual void NotifyHandleDestroyed(int32_t code, cSurface* handle, int32_t extra);
    virtual void DriverOp102(int32_t a, int32_t b);
    virtual void PremultiplyAlpha();
    // An atlas asked for a place for a bank image, from its stored data
    // (104) or from an image surface (105): the new atlas image, or null when
    // the atlas is full. The driver may write into the scratch record (room
    // for 16 words); the library never reads it.
    virtual cSurfaceImplementation* DriverOp104(const void* data, int32_t size, int32_t width,
                                                int32_t height, int32_t zero, void* scratch);
    virtual cSurfaceImplementation* DriverOp105(cSurfaceImplementation* image, void* scratch);
    virtual void DriverOp106(int32_t a);
    virtual int32_t DriverOp107(int32_t a);
    virtual BOOL FillRectModulatedEx(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb,
                                     int32_t ignored, uint32_t coefficient);
    virtual BOOL FillRectEx(int32_t x, int32_t y, int32_t w, int32_t h, void* data, int32_t a,
                            int32_t b, uint32_t coefficient);
    virtual BOOL FillRectModulated(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb,
                                   int32_t ignored, uint32_t coefficient);  // 110
    virtual void UnpremultiplyAlpha();  // 111
};

// Slot 0 of a concrete class: its own destructor chain, then the memory.
#define QUARLS_SCALAR_DELETING_DESTRUCTOR(Class)                                        \
    cSurfaceImplementation* ScalarDeletingDestructor(uint32_t deleteFlags) override { \
        return quarls::ScalarDelete(this, deleteFlags);                               \
    }

// The single process-wide null implementation that unattached handles use.
cSurfaceImplementation* ErrorSurface();

#if defined(__i386__)
// The 32-bit layout that callers and driver modules read.
static_assert(sizeof(void*) == 4, "i686 build");
static_assert(offsetof(cSurfaceImplementation, width) == 4, "layout");
static_assert(offsetof(cSurfaceImplementation, clipLeft) == 12, "layout");
static_assert(offsetof(cSurfaceImplementation, bitsPerPixel) == 28, "layout");
static_assert(offsetof(cSurfaceImplementation, flags) == 44, "layout");
static_assert(offsetof(cSurfaceImplementation, palette) == 48, "layout");
static_assert(offsetof(cSurfaceImplementation, pixelMemory) == 52, "layout");
static_assert(offsetof(cSurfaceImplementation, pitchAbs) == 60, "layout");
static_assert(offsetof(cSurfaceImplementation, bottomUp) == 72, "layout");
static_assert(offsetof(cSurfaceImplementation, alphaMemory) == 76, "layout");
static_assert(offsetof(cSurfaceImplementation, alphaPitch) == 88, "layout");
static_assert(offsetof(cSurfaceImplementation, pixelRoutines) == 92, "layout");
static_assert(sizeof(cSurfaceImplementation) == 96, "layout");
#endif
