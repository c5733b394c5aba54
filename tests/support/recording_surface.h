// An implementation that records every operation a handle forwards to it,
// with the arguments as they arrive, and answers a chosen result. It has no
// pixels; its size and clip rectangle are set by the test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "surface/surface_impl.h"

// Each override below either records its call through Log and answers result, or answers a field
// the test set. GetKind and HasDCOrigin answer without recording, so they never show in the log.
class RecordingSurface : public cSurfaceImplementation {
public:
    // log is not owned and must outlive the surface, since every recorded call appends to it. The
    // kind, width and height default to the memory kind and 40 by 30.
    RecordingSurface(std::vector<std::string>* log, int32_t kind = SURFACE_KIND_MEMORY,
                     int32_t w = 40, int32_t h = 30)
        : log_(log), kind_(kind) {
        width = w;
        height = h;
        // The clip's right and bottom edges start at the full width and height, so the clip ends
        // at the surface's edges unless the test changes it.
        clipRight = w;
        clipBottom = h;
        bitsPerPixel = 8;
    }

    // Being nonzero, 7 makes BOOL operations report success by default. A test sets 0 to make them
    // fail, and the same number is what GetColorIndex, GetColorCount and the other value
    // operations give back.
    int32_t result = 7;              // what value-returning operations answer
    bool dcOrigin = false;           // HasDCOrigin
    HDC dc = nullptr;                // GetDC
    // Never dereferenced here: GetPalette hands it back, and SetPalette records only whether the
    // pointer it got equals it.
    SharedPalette* paletteAnswer = reinterpret_cast<SharedPalette*>(0x1234);

    cSurfaceImplementation* ScalarDeletingDestructor(uint32_t f) override {
        return quarls::ScalarDelete(this, f);
    }
    // Records the requested size but answers null whatever result holds, so callers always see a
    // failed creation.
    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override {
        Log("CreateCompatible", {w, h});
        return nullptr;
    }
    int32_t GetKind() override { return kind_; }
    BOOL HasDCOrigin() override { return dcOrigin; }
    void SetDCOrigin(int32_t x, int32_t y) override { Log("SetDCOrigin", {x, y}); }
    // Lock answers result, so a test makes locking fail by setting result to 0; Unlock records but
    // returns nothing.
    BOOL Lock() override { return Log("Lock", {}); }
    void Unlock() override { Log("Unlock", {}); }
    HDC GetDC() override {
        Log("GetDC", {});
        return dc;
    }
    // Records 1 when the handle given back is the one GetDC answered, else 0.
    void ReleaseDC(HDC d) override { Log("ReleaseDC", {d == dc}); }
    void GetClipRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) override {
        Log("GetClipRect", {});
        // After recording, the clip is answered by the base class's own body, not by anything
        // recorded.
        cSurfaceImplementation::GetClipRect(x, y, w, h);
    }
    void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        Log("SetClipRect", {x, y, w, h});
    }
    void ResetClipRect() override { Log("ResetClipRect", {}); }
    void SetPixelNative(int32_t x, int32_t y, uint32_t v) override { Log("SetPixelNative", {x, y, v}); }
    void SetPixelRGB(int32_t x, int32_t y, uint32_t v) override { Log("SetPixelRGB", {x, y, v}); }
    // The out value is set to 0x332211 before the call is recorded, even when result reports
    // failure.
    BOOL GetPixelNative(int32_t x, int32_t y, uint32_t* v) override {
        *v = 0x332211;
        return Log("GetPixelNative", {x, y});
    }
    BOOL GetPixelRGB(int32_t x, int32_t y, uint32_t* v) override {
        *v = 0x332211;
        return Log("GetPixelRGB", {x, y});
    }
    BOOL Blit(cSurfaceImplementation* d, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
              int32_t h, int32_t mode, int32_t effect, InkParameter p, uint32_t f) override {
        // Destination surfaces are recorded by their tag, not their address, so the same call
        // gives the same record on every run.
        return Log("Blit", {Tag(d), dx, dy, sx, sy, w, h, mode, effect, int64_t(p), f});
    }
    BOOL BlitFloat(cSurfaceImplementation* d, float dx, float dy, int32_t a0, int32_t a1,
                   int32_t sx, int32_t sy, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                   int32_t a8, int32_t a9, int32_t a10, int32_t a11) override {
        // Float coordinates are recorded in hundredths, truncated toward zero: dx 1.257 gives 125,
        // dx -0.5 gives -50.
        return Log("BlitFloat", {Tag(d), int64_t(dx * 100), int64_t(dy * 100), a0, a1, sx, sy, a4,
                                 a5, a6, a7, a8, a9, a10, a11});
    }
    BOOL MoveRect(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h) override {
        return Log("MoveRect", {dx, dy, sx, sy, w, h});
    }
    BOOL BlitRaster(cSurfaceImplementation* d, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                    int32_t w, int32_t h, int32_t mode, RasterCallback cb, uintptr_t u) override {
        // The callback is recorded only as present (1) or absent (0); the user value is recorded
        // as a number.
        return Log("BlitRaster", {Tag(d), dx, dy, sx, sy, w, h, mode, cb != nullptr, int64_t(u)});
    }
    BOOL BlitKernel(cSurfaceImplementation* d, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                    int32_t w, int32_t h, int32_t kw, int32_t kh, int32_t ax, int32_t ay,
                    int32_t mx, int32_t my, KernelCallback cb, uintptr_t u) override {
        return Log("BlitKernel",
                   {Tag(d), dx, dy, sx, sy, w, h, kw, kh, ax, ay, mx, my, cb != nullptr, int64_t(u)});
    }
    BOOL Stretch(cSurfaceImplementation* d, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t mode, int32_t effect,
                 InkParameter p, uint32_t f) override {
        return Log("Stretch", {Tag(d), dx, dy, dw, dh, sx, sy, sw, sh, mode, effect, int64_t(p), f});
    }
    BOOL ReverseX(int32_t x, int32_t y, int32_t w, int32_t h) override {
        return Log("ReverseX", {x, y, w, h});
    }
    BOOL ReverseY(int32_t x, int32_t y, int32_t w, int32_t h) override {
        return Log("ReverseY", {x, y, w, h});
    }
    // Records only whether a rectangle was passed; the rectangle itself is not written.
    BOOL GetOpaqueRect(RECT* r) override { return Log("GetOpaqueRect", {r != nullptr}); }
    BOOL FillRectExShort(int32_t x, int32_t y, int32_t w, int32_t h, void* data, int32_t a) override {
        // Corners copies the four corner colours into lastCorners, and the record carries only the
        // first, or -1 when no data was passed.
        return Log("FillRectExShort", {x, y, w, h, Corners(data), a});
    }
    BOOL FillRectNative(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t v) override {
        return Log("FillRectNative", {x, y, w, h, v});
    }
    BOOL FillRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t v) override {
        return Log("FillRectRGB", {x, y, w, h, v});
    }
    BOOL Rotate90(cSurfaceImplementation* d, int32_t direction) override {
        return Log("Rotate90", {Tag(d), direction});
    }
    BOOL TextOutW(const wchar_t* t, int32_t n, int32_t x, int32_t y, uint32_t al, RECT* c,
                  uint32_t rgb, HFONT f, int32_t ig, int32_t e, InkParameter p, uint32_t fl) override {
        // Only the first character is recorded, so the text must hold at least one. The clip
        // rectangle and font are recorded as present or absent.
        return Log("TextOutW", {t[0], n, x, y, al, c != nullptr, rgb, f != nullptr, ig, e, int64_t(p), fl});
    }
    BOOL TextOutA(const char* t, int32_t n, int32_t x, int32_t y, uint32_t al, RECT* c,
                  uint32_t rgb, HFONT f, int32_t ig, int32_t e, InkParameter p, uint32_t fl) override {
        return Log("TextOutA", {t[0], n, x, y, al, c != nullptr, rgb, f != nullptr, ig, e, int64_t(p), fl});
    }
    BOOL DrawTextW(const wchar_t* t, int32_t n, RECT* r, uint32_t fmt, uint32_t rgb, HFONT f,
                   int32_t ig, int32_t e, InkParameter p, uint32_t fl, int32_t lm, int32_t rm,
                   int32_t tab) override {
        // Of the rectangle only its left edge is recorded, so r must not be null.
        return Log("DrawTextW", {t[0], n, r->left, fmt, rgb, f != nullptr, ig, e, int64_t(p), fl, lm, rm, tab});
    }
    BOOL DrawTextA(const char* t, int32_t n, RECT* r, uint32_t fmt, uint32_t rgb, HFONT f,
                   int32_t ig, int32_t e, InkParameter p, uint32_t fl, int32_t lm, int32_t rm,
                   int32_t tab) override {
        return Log("DrawTextA", {t[0], n, r->left, fmt, rgb, f != nullptr, ig, e, int64_t(p), fl, lm, rm, tab});
    }
    BOOL IsTransparent() override { return Log("IsTransparent", {}); }
    BOOL ReplaceColor(uint32_t a, uint32_t b) override { return Log("ReplaceColor", {a, b}); }
    // Records entry 1 of the table, so the table must hold at least two entries.
    void RemapIndices(const uint8_t* t) override { Log("RemapIndices", {t[1]}); }
    BOOL SetPalette(SharedPalette* p, BOOL remap) override {
        return Log("SetPalette", {p == paletteAnswer, remap});
    }
    BOOL SetPaletteFromLogPalette(const LOGPALETTE* lp, BOOL remap) override {
        // Reads entries 0, 1, 2 and 255, one colour component of each, so lp must carry a full
        // 256-entry palette.
        return Log("SetPaletteFromLogPalette",
                   {lp->palVersion, lp->palNumEntries, lp->palPalEntry[0].peRed,
                    lp->palPalEntry[1].peGreen, lp->palPalEntry[2].peBlue,
                    lp->palPalEntry[255].peRed, remap});
    }
    int32_t GetPaletteEntries(PALETTEENTRY* out, int32_t first, int32_t count) override {
        // The output buffer is not filled, so after this call it still holds what the caller put
        // there.
        return Log("GetPaletteEntries", {out != nullptr, first, count});
    }
    SharedPalette* GetPalette() override {
        Log("GetPalette", {});
        return paletteAnswer;
    }
    int32_t GetColorIndex(uint32_t rgb) override { return Log("GetColorIndex", {rgb}); }
    // Getters typed uint32_t answer result converted, so a negative result comes back as a large
    // unsigned value.
    uint32_t GetIndexColor(int32_t i) override { return Log("GetIndexColor", {i}); }
    int32_t GetColorCount() override { return Log("GetColorCount", {}); }
    BOOL AttachWindow(HWND w) override { return Log("AttachWindow", {w != nullptr}); }
    void SetTransparentColor(uint32_t rgb) override { Log("SetTransparentColor", {rgb}); }
    uint32_t GetTransparentColor() override { return Log("GetTransparentColor", {}); }
    uint32_t GetTransparentNative() override { return Log("GetTransparentNative", {}); }
    void SetOpaque(BOOL o) override { Log("SetOpaque", {o}); }
    uint32_t CreateMask(CollisionMask* m, uint32_t f) override { return Log("CreateMask", {m != nullptr, f}); }
    void EnumDisplayModes(DisplayModeCallback cb, void* u) override {
        Log("EnumDisplayModes", {cb != nullptr, u != nullptr});
    }
    BOOL SetDisplayMode(HWND w, int32_t a, int32_t b, int32_t c) override {
        return Log("SetDisplayMode", {w != nullptr, a, b, c});
    }
    void RestoreDisplayMode(HWND w) override { Log("RestoreDisplayMode", {w != nullptr}); }
    void CopyDisplayState(cSurfaceImplementation* o) override { Log("CopyDisplayState", {Tag(o)}); }
    int32_t WaitVerticalBlank() override { return Log("WaitVerticalBlank", {}); }
    int32_t DriverOp4() override { return Log("DriverOp4", {}); }
    int32_t DriverOp11(int32_t a) override { return Log("DriverOp11", {a}); }
    int32_t DriverOp16(int32_t a) override { return Log("DriverOp16", {a}); }
    void DriverOp75() override { Log("DriverOp75", {}); }
    int32_t BeginRender(int32_t a, int32_t b) override { return Log("BeginRender", {a, b}); }
    int32_t EndRender() override { return Log("EndRender", {}); }
    int32_t Present() override { return Log("Present", {}); }
    void DriverOp83() override { Log("DriverOp83", {}); }
    void DriverOp85(int32_t a) override { Log("DriverOp85", {a}); }
    void DriverOp86(int32_t a) override { Log("DriverOp86", {a}); }
    BOOL CopyFrom(cSurfaceImplementation* s) override { return Log("CopyFrom", {Tag(s)}); }
    void DriverOp102(int32_t a, int32_t b) override { Log("DriverOp102", {a, b}); }
    void PremultiplyAlpha() override { Log("PremultiplyAlpha", {}); }
    void UnpremultiplyAlpha() override { Log("UnpremultiplyAlpha", {}); }
    BOOL FillRectEx(int32_t x, int32_t y, int32_t w, int32_t h, void* data, int32_t a, int32_t b,
                    uint32_t c) override {
        return Log("FillRectEx", {x, y, w, h, Corners(data), a, b, c});
    }
    BOOL FillRectModulated(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb, int32_t ig,
                           uint32_t c) override {
        return Log("FillRectModulated", {x, y, w, h, rgb, ig, c});
    }

    // Tag records 0 for a null surface, so a test passing several surfaces should give each a
    // distinct tag other than 0.
    int32_t tag = 1;  // how this surface shows in other surfaces' records
    // Filled by Corners on the last extended fill that got corner data; a null data pointer leaves
    // it unchanged.
    uint32_t lastCorners[4] = {};

private:
    // Joins the name and arguments into one line, with a space after the name and commas between
    // arguments. SetClipRect with 1, 2, 3, 4 becomes "SetClipRect 1,2,3,4", and a call without
    // arguments records the bare name. Returning result lets each override answer in one
    // expression.
    int32_t Log(const char* name, std::initializer_list<int64_t> args) {
        std::string line = name;
        const char* sep = " ";
        for (int64_t a : args) {
            line += sep + std::to_string(a);
            sep = ",";
        }
        log_->push_back(line);
        return result;
    }
    // Casts without checking, so any non-null surface handed to a recorded operation must itself
    // be a RecordingSurface; null records 0.
    static int64_t Tag(cSurfaceImplementation* s) {
        auto* r = static_cast<RecordingSurface*>(s);
        return r ? r->tag : 0;
    }
    // The corner colours handed to the extended fills are kept whole; the
    // record shows the first.
    int64_t Corners(void* data) {
        if (!data) return -1;
        for (int i = 0; i < 4; ++i) lastCorners[i] = static_cast<uint32_t*>(data)[i];
        return lastCorners[0];
    }

    // Belongs to the test; each recorded call adds one line.
    std::vector<std::string>* log_;
    int32_t kind_;
};
