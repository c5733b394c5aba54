// cErrorSurface: the null object behind every unattached handle. One object
// exists for the whole process; every operation does nothing and reports
// failure, and nothing can change its state.
#pragma once

#include "surface/surface_impl.h"

// Every parameter is unnamed and ignored, so no pointer, handle or callback passed in is read,
// called or written. Out-parameters such as clip corners, pixel values or RECTs keep whatever the
// caller put there. Queries answer zero or null, and BOOL operations return 0, which callers take
// as failure.
class cErrorSurface : public cSurfaceImplementation {
public:
    QUARLS_SCALAR_DELETING_DESTRUCTOR(cErrorSurface)
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
    int32_t DriverOp3() override { return 0; }
    int32_t DriverOp4() override { return 0; }
    void EnumDisplayModes(DisplayModeCallback, void*) override {}
    // The display mode is never changed or restored, and the window handle is not looked at.
    BOOL SetDisplayMode(HWND, int32_t, int32_t, int32_t) override { return 0; }
    void RestoreDisplayMode(HWND) override {}
    int32_t WaitVerticalBlank() override { return 0; }
    int32_t DriverOp10() override { return 0; }
    BOOL Reallocate(int32_t, int32_t) override { return 0; }
    void SetDepth(int32_t) override {}
    BOOL InitPrototype(int32_t) override { return 0; }
    // This query answers with a named kind constant rather than a bare zero or null, so code
    // sorting surfaces by kind still gets one of its kinds from an unattached handle.
    int32_t GetKind() override { return SURFACE_KIND_MEMORY; }
    void SetDCOrigin(int32_t, int32_t) override {}
    // SetDCOrigin stores nothing, so GetDCOrigin keeps answering 0 and HasDCOrigin false.
    uint32_t GetDCOrigin() override { return 0; }
    BOOL HasDCOrigin() override { return 0; }
    // Lock always fails, so code that must lock before touching pixels goes no further. Unlock is
    // harmless even without a matching Lock.
    BOOL Lock() override { return 0; }
    void Unlock() override {}
    BOOL IsDCOnly() override { return 0; }
    // No device context exists: GetDC gives null, and ReleaseDC ignores whatever it is handed.
    HDC GetDC() override { return nullptr; }
    void ReleaseDC(HDC) override {}
    // The four out-pointers are left unwritten, so a caller reads back its own initial values.
    void GetClipRect(int32_t*, int32_t*, int32_t*, int32_t*) override {}
    void SetClipRect(int32_t, int32_t, int32_t, int32_t) override {}
    void ResetClipRect() override {}
    void SetPixelNative(int32_t, int32_t, uint32_t) override {}
    void SetPixelRGB(int32_t, int32_t, uint32_t) override {}
    // Both pixel reads leave the out-value unwritten and return 0, so the result must be checked
    // first. The handle's fast read does this by starting from 0.
    BOOL GetPixelNative(int32_t, int32_t, uint32_t*) override { return 0; }
    BOOL GetPixelRGB(int32_t, int32_t, uint32_t*) override { return 0; }
    // Blits into this surface do nothing, and the source surface, DC and ink are never read.
    BOOL BlitFromDC(int32_t, int32_t, HDC, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    InkParameter) override {
        return 0;
    }
    BOOL Blit(cSurfaceImplementation*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
              int32_t, int32_t, InkParameter, uint32_t) override {
        return 0;
    }
    BOOL MoveRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    // Raster and kernel blits never invoke the callback, so the callback's context value is never
    // used.
    BOOL BlitRaster(cSurfaceImplementation*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t, RasterCallback, uintptr_t) override {
        return 0;
    }
    BOOL BlitKernel(cSurfaceImplementation*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, KernelCallback,
                    uintptr_t) override {
        return 0;
    }
    BOOL StretchFromDC(int32_t, int32_t, int32_t, int32_t, HDC, int32_t, int32_t, int32_t, int32_t,
                       int32_t, int32_t, InkParameter) override {
        return 0;
    }
    BOOL Stretch(cSurfaceImplementation*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                 int32_t, int32_t, int32_t, int32_t, InkParameter, uint32_t) override {
        return 0;
    }
    BOOL ReverseX(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    BOOL ReverseY(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    // The RECT is not filled, so there is no opaque area to report.
    BOOL GetOpaqueRect(RECT*) override { return 0; }
    BOOL FillRectNative(int32_t, int32_t, int32_t, int32_t, uint32_t) override { return 0; }
    BOOL FillRectRGB(int32_t, int32_t, int32_t, int32_t, uint32_t) override { return 0; }
    BOOL Rotate90(cSurfaceImplementation*, int32_t) override { return 0; }
    // Text is neither measured nor drawn, and the RECT argument is neither read nor updated.
    BOOL TextOutW(const wchar_t*, int32_t, int32_t, int32_t, uint32_t, RECT*, uint32_t, HFONT,
                  int32_t, int32_t, InkParameter, uint32_t) override {
        return 0;
    }
    BOOL TextOutA(const char*, int32_t, int32_t, int32_t, uint32_t, RECT*, uint32_t, HFONT,
                  int32_t, int32_t, InkParameter, uint32_t) override {
        return 0;
    }
    BOOL DrawTextW(const wchar_t*, int32_t, RECT*, uint32_t, uint32_t, HFONT, int32_t, int32_t,
                   InkParameter, uint32_t, int32_t, int32_t, int32_t) override {
        return 0;
    }
    BOOL DrawTextA(const char*, int32_t, RECT*, uint32_t, uint32_t, HFONT, int32_t, int32_t,
                   InkParameter, uint32_t, int32_t, int32_t, int32_t) override {
        return 0;
    }
    // Both answer false, so the error surface counts as neither transparent nor opaque.
    BOOL IsTransparent() override { return 0; }
    BOOL IsOpaque() override { return 0; }
    BOOL ReplaceColor(uint32_t, uint32_t) override { return 0; }
    void RemapPalette(SharedPalette*) override {}
    void RemapIndices(const uint8_t*) override {}
    // Palette setters keep nothing, so GetPalette stays null and GetColorCount stays 0 whatever
    // was set before.
    BOOL SetPalette(SharedPalette*, BOOL) override { return 0; }
    BOOL SetPaletteFromLogPalette(const LOGPALETTE*, BOOL) override { return 0; }
    BOOL CopyPalette(cSurfaceImplementation*, BOOL) override { return 0; }
    // GetPaletteEntries reports 0 entries copied and leaves the buffer as it was.
    int32_t GetPaletteEntries(PALETTEENTRY*, int32_t, int32_t) override { return 0; }
    SharedPalette* GetPalette() override { return nullptr; }
    int32_t GetLogPalette(LOGPALETTE*) override { return 0; }
    // Every colour maps to index 0 and every index to colour 0.
    int32_t GetColorIndex(uint32_t) override { return 0; }
    uint32_t GetIndexColor(int32_t) override { return 0; }
    int32_t GetColorCount() override { return 0; }
    BOOL AttachWindow(HWND) override { return 0; }
    BOOL IsIndirect() override { return 0; }
    // Neither call touches the file handle.
    BOOL LoadPixels(HANDLE) override { return 0; }
    BOOL SavePixels(HANDLE) override { return 0; }
    // The shared null object never takes a colour.
    void SetTransparentColor(uint32_t) override {}
    // SetOpaque stores nothing, so IsOpaque keeps answering false.
    void SetOpaque(BOOL) override {}
    void PremultiplyAlpha() override {}
    void UnpremultiplyAlpha() override {}
    void DriverOp75() override {}
    // Begin, end and present each answer 0, and no frame is drawn or shown.
    int32_t BeginRender(int32_t, int32_t) override { return 0; }
    int32_t EndRender() override { return 0; }
    int32_t Present() override { return 0; }

    // One extra slot after the 112 operations; nothing calls it.
    virtual int32_t Reserved112(int32_t, int32_t, int32_t, int32_t) { return 0; }
};
