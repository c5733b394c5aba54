// Every handle member that forwards: the implementation sees the right
// operation with the arguments translated by each handle's origin, and the
// handle answers what the operation answered.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "surface/surface.h"
#include "tests/support/recording_surface.h"

namespace {

// The result recorded for members that return nothing; such rows return it from their lambda and
// expect it, so every row is compared the same way.
constexpr int64_t kNothing = -999;  // members without a result

// References to the three handles of the current row, rebuilt on each pass of the loop so every
// row starts from fresh implementations and origins.
struct Handles {
    cSurface& src;     // 40 x 30, origin (10, 20), tag 1
    cSurface& dest;    // 50 x 60, origin (100, 200), tag 2
    cSurface& driver;  // a driver surface of type 6, tag 3
};

// One forwarding check: the member's label for failure messages, the call made through the
// handles, the implementation's log lines joined by semicolons, and the value the call must return
// (kNothing for members without a result).
struct Row {
    const char* member;
    std::function<int64_t(Handles&)> call;
    std::string expectLog;
    int64_t expectResult;
};

// Callbacks with the signatures that the raster, kernel and display-mode members take; the rows
// only pass them through, so each does the least its type allows.
uint32_t RasterCb(uint32_t d, uint32_t, uintptr_t) { return d; }
uint32_t KernelCb(const uint32_t*, const uint32_t*, uintptr_t) { return 0; }
BOOL ModeCb(const DisplayModeInfo*, void*) { return 1; }

// Joins log lines with semicolons and puts no separator before the first one; an empty log gives
// the empty string, which the row copying display state from the driver surface expects.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "" : ";") + l;
    return s;
}

// Runs every row against freshly built handles and checks both the implementation's log and the
// value the handle returned.
TEST(HandleForwarding, EveryMember) {
    // Only the first corner is set: 0x55 is 85, the value the FillRectEx rows expect right after
    // the rectangle's size.
    uint32_t corners[4] = {0x55, 0, 0, 0};
    // The left edge, 15, is what the DrawText rows expect right after 104 (the code of 'h') and
    // the length 2.
    RECT rect = {15, 0, 0, 0};
    PALETTEENTRY entries[8];
    // Index 1 maps to 42, the value the RemapIndices row expects in its log.
    uint8_t table[256] = {0, 42};
    int token = 0;
    HWND window = reinterpret_cast<HWND>(0x50);
    HFONT font = reinterpret_cast<HFONT>(0x60);
    auto* pal = reinterpret_cast<SharedPalette*>(0x1234);
    auto* mask = reinterpret_cast<CollisionMask*>(0x10);
    // LOGPALETTE declares a single entry, so 255 more are appended to hold the 256 that the header
    // announces.
    std::vector<uint8_t> logBytes(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(logBytes.data());
    // Version 0x300 is 768 and the count is 256, the first two numbers of the
    // SetPaletteFromLogPalette log; entry 0's red of 9 follows them.
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    logical->palPalEntry[0].peRed = 9;

    // Every row assumes the origins set in the loop, src at (10, 20) and dest at (100, 200): a
    // source coordinate reaches the implementation less src's origin, so (15, 27) becomes (5, 7),
    // and a destination position loses dest's origin, so (110, 220) becomes (10, 20); the members
    // that cover the whole surface, such as Fill, ReverseX and StretchAll, pass the
    // implementation's full 40 x 30 from (0, 0).
    const Row rows[] = {
        {"GetDC", [](Handles& h) { return int64_t(intptr_t(h.src.GetDC())); }, "GetDC", 0x99},
        {"ReleaseDC", [](Handles& h) { h.src.ReleaseDC(HDC(0x99)); return kNothing; }, "ReleaseDC 1", kNothing},
        {"GetClipRect", [](Handles& h) {
             int32_t x, y, w, hh;
             h.src.GetClipRect(&x, &y, &w, &hh);
             // Packs the four values as decimal digit pairs; the expected 10204030 reads as x 10,
             // y 20, w 40, h 30, that is, src's origin added to a 40 x 30 clip at (0, 0).
             return int64_t(x) * 1000000 + y * 10000 + w * 100 + hh;
         }, "GetClipRect", 10204030},
        {"SetClipRect", [](Handles& h) { h.src.SetClipRect(15, 27, 5, 6); return kNothing; }, "SetClipRect 5,7,5,6", kNothing},
        {"ResetClipRect", [](Handles& h) { h.src.ResetClipRect(); return kNothing; }, "ResetClipRect", kNothing},
        {"LockBuffer", [](Handles& h) { return int64_t(intptr_t(h.src.LockBuffer())); }, "Lock", 0},
        {"UnlockBuffer", [](Handles& h) { h.src.UnlockBuffer(nullptr); return kNothing; }, "Unlock", kNothing},
        {"PremultiplyAlpha", [](Handles& h) { h.src.PremultiplyAlpha(); return kNothing; }, "PremultiplyAlpha", kNothing},
        {"UnpremultiplyAlpha", [](Handles& h) { h.src.UnpremultiplyAlpha(); return kNothing; }, "UnpremultiplyAlpha", kNothing},
        {"CreateMask", [&](Handles& h) { return int64_t(h.src.CreateMask(mask, 3)); }, "CreateMask 1,3", 7},
        {"IsTransparent", [](Handles& h) { return int64_t(h.src.IsTransparent()); }, "IsTransparent", 7},
        {"GetOpaqueRect", [](Handles& h) { RECT r; return int64_t(h.src.GetOpaqueRect(&r)); }, "GetOpaqueRect 1", 7},
        {"GetPixelNative", [](Handles& h) { uint32_t v; return int64_t(h.src.GetPixelNative(15, 27, &v)); }, "GetPixelNative 5,7", 7},
        {"GetPixelRGB", [](Handles& h) { uint32_t v; return int64_t(h.src.GetPixelRGB(15, 27, &v)); }, "GetPixelRGB 5,7", 7},
        {"GetPixelComponents", [](Handles& h) {
             // The components start at 0, so any component the call leaves unwritten shows up in
             // the product.
             uint8_t r = 0, g = 0, b = 0;
             // One number checks both outputs: 0x332211 is what a result of 1 times red 0x11,
             // green 0x22 and blue 0x33 gives, while the log shows that the member forwarded to
             // GetPixelRGB at (5, 7).
             return h.src.GetPixelComponents(15, 27, &r, &g, &b) * int64_t(r | g << 8 | b << 16);
         }, "GetPixelRGB 5,7", 0x332211},
        {"SetPixelNative", [](Handles& h) { h.src.SetPixelNative(15, 27, 9); return kNothing; }, "SetPixelNative 5,7,9", kNothing},
        {"SetPixelRGB", [](Handles& h) { h.src.SetPixelRGB(15, 27, 0x030201); return kNothing; }, "SetPixelRGB 5,7,197121", kNothing},
        {"SetPixelComponents", [](Handles& h) { h.src.SetPixelComponents(15, 27, 0x101, 2, 3); return kNothing; }, "SetPixelRGB 5,7,197121", kNothing},
        {"FillNative", [](Handles& h) { return int64_t(h.src.FillNative(9)); }, "FillRectNative 0,0,40,30,9", 7},
        {"Fill", [](Handles& h) { return int64_t(h.src.Fill(16)); }, "FillRectRGB 0,0,40,30,16", 7},
        {"FillComponents", [](Handles& h) { return int64_t(h.src.FillComponents(1, 2, 0x103)); }, "FillRectRGB 0,0,40,30,197121", 7},
        {"FillRectNative", [](Handles& h) { return int64_t(h.src.FillRectNative(15, 27, 3, 4, 9)); }, "FillRectNative 5,7,3,4,9", 7},
        {"FillRectRGB", [](Handles& h) { return int64_t(h.src.FillRectRGB(15, 27, 3, 4, 16)); }, "FillRectRGB 5,7,3,4,16", 7},
        {"FillRectComponents", [](Handles& h) { return int64_t(h.src.FillRectComponents(15, 27, 3, 4, 1, 2, 3)); }, "FillRectRGB 5,7,3,4,197121", 7},
        {"FillRectExShort", [&](Handles& h) { return int64_t(h.src.FillRectExShort(15, 27, 3, 4, corners, 6)); }, "FillRectExShort 5,7,3,4,85,6", 7},
        {"FillRectEx", [&](Handles& h) { return int64_t(h.src.FillRectEx(15, 27, 3, 4, corners, 6, 8, 255)); }, "FillRectEx 5,7,3,4,85,6,8,255", 7},
        {"FillRectModulated", [](Handles& h) { return int64_t(h.src.FillRectModulated(15, 27, 3, 4, 16, 5, 0x80FFFFFF)); }, "FillRectModulated 5,7,3,4,16,5,2164260863", 7},
        {"ReplaceColor", [](Handles& h) { return int64_t(h.src.ReplaceColor(1, 2)); }, "ReplaceColor 1,2", 7},
        {"BlitTo", [](Handles& h) { return int64_t(h.src.BlitTo(h.dest)); }, "Blit 2,-100,-200,-10,-20,40,30,0,0,0,2", 7},
        {"BlitTo driver type 6", [](Handles& h) { return int64_t(h.src.BlitTo(h.driver)); }, "CopyFrom 1", 7},
        {"Blit", [](Handles& h) { return int64_t(h.src.Blit(h.dest, 110, 220, 15, 27, 3, 4, 1, 2, 99, 5)); }, "Blit 2,10,20,5,7,3,4,1,2,99,5", 7},
        {"BlitAt", [](Handles& h) { return int64_t(h.src.BlitAt(h.dest, 110, 220, 1, 2, 99, 5)); }, "Blit 2,10,20,-10,-20,40,30,1,2,99,5", 7},
        {"BlitFloat", [](Handles& h) {
             // Float positions also lose dest's origin, 100.5 - 100 = 0.5 and 200.25 - 200 = 0.25,
             // which the log writes as 50 and 25; the source (15, 27) becomes (5, 7).
             return int64_t(h.src.BlitFloat(h.dest, 100.5f, 200.25f, 1, 2, 15, 27, 4, 5, 6, 7, 8, 9, 10, 11));
         }, "BlitFloat 2,50,25,1,2,5,7,4,5,6,7,8,9,10,11", 7},
        {"BlitRaster", [](Handles& h) { return int64_t(h.src.BlitRaster(h.dest, 110, 220, 15, 27, 3, 4, 1, RasterCb, 77)); }, "BlitRaster 2,10,20,5,7,3,4,1,1,77", 7},
        {"BlitRasterAll", [](Handles& h) { return int64_t(h.src.BlitRasterAll(h.dest, RasterCb, 77, 1)); }, "BlitRaster 2,0,0,0,0,40,30,1,1,77", 7},
        {"BlitKernel", [](Handles& h) {
             // The destination (110, 220) loses dest's origin and the source (15, 27) loses src's,
             // giving 10, 20 and 5, 7 right after dest's tag 2 at the head of the log.
             return int64_t(h.src.BlitKernel(h.dest, 110, 220, 15, 27, 3, 4, 5, 6, 2, 3, KernelCb, 77));
         }, "BlitKernel 2,10,20,5,7,3,4,5,6,2,3,2,3,1,77", 7},
        {"Stretch", [](Handles& h) { return int64_t(h.src.Stretch(h.dest, 110, 220, 8, 9, 15, 27, 3, 4, 1, 2, 99, 4)); }, "Stretch 2,10,20,8,9,5,7,3,4,1,2,99,4", 7},
        {"StretchAll", [](Handles& h) { return int64_t(h.src.StretchAll(h.dest, 110, 220, 8, 9, 1, 2, 99, 4)); }, "Stretch 2,10,20,8,9,0,0,40,30,1,2,99,4", 7},
        {"StretchTo", [](Handles& h) { return int64_t(h.src.StretchTo(h.dest, 4)); }, "Stretch 2,0,0,50,60,0,0,40,30,0,0,0,4", 7},
        {"MoveRect", [](Handles& h) { return int64_t(h.src.MoveRect(1, 2, 3, 4, 5, 6)); }, "MoveRect 3,4,1,2,5,6", 7},
        {"ReverseXRect", [](Handles& h) { return int64_t(h.src.ReverseXRect(15, 27, 3, 4)); }, "ReverseX 5,7,3,4", 7},
        {"ReverseX", [](Handles& h) { return int64_t(h.src.ReverseX()); }, "ReverseX 0,0,40,30", 7},
        {"ReverseYRect", [](Handles& h) { return int64_t(h.src.ReverseYRect(15, 27, 3, 4)); }, "ReverseY 5,7,3,4", 7},
        {"ReverseY", [](Handles& h) { return int64_t(h.src.ReverseY()); }, "ReverseY 0,0,40,30", 7},
        {"Rotate90", [](Handles& h) { return int64_t(h.src.Rotate90(h.dest, 1)); }, "Rotate90 2,1", 7},
        {"TextOutA", [&](Handles& h) { return int64_t(h.src.TextOutA("hi", 2, 15, 27, 1, &rect, 16, font, 0, 2, 99, 3)); }, "TextOutA 104,2,15,27,1,1,16,1,0,2,99,3", 7},
        {"TextOutW", [&](Handles& h) { return int64_t(h.src.TextOutW(L"hi", 2, 15, 27, 1, &rect, 16, font, 0, 2, 99, 3)); }, "TextOutW 104,2,15,27,1,1,16,1,0,2,99,3", 7},
        {"DrawTextA", [&](Handles& h) { return int64_t(h.src.DrawTextA("hi", 2, &rect, 5, 16, font, 0, 2, 99, 3, 1, 2, 8)); }, "DrawTextA 104,2,15,5,16,1,0,2,99,3,1,2,8", 7},
        {"DrawTextW", [&](Handles& h) { return int64_t(h.src.DrawTextW(L"hi", 2, &rect, 5, 16, font, 0, 2, 99, 3, 1, 2, 8)); }, "DrawTextW 104,2,15,5,16,1,0,2,99,3,1,2,8", 7},
        {"GetPalette", [](Handles& h) { return int64_t(intptr_t(h.src.GetPalette())); }, "GetPalette", 0x1234},
        {"GetPaletteEntries", [&](Handles& h) { return int64_t(h.src.GetPaletteEntries(entries, 3, 4)); }, "GetPaletteEntries 1,3,4", 7},
        {"GetColorIndex", [](Handles& h) { return int64_t(h.src.GetColorIndex(16)); }, "GetColorIndex 16", 7},
        {"GetIndexColor", [](Handles& h) { return int64_t(h.src.GetIndexColor(5)); }, "GetIndexColor 5", 7},
        {"GetColorCount", [](Handles& h) { return int64_t(h.src.GetColorCount()); }, "GetColorCount", 7},
        {"SetPalette", [&](Handles& h) { return int64_t(h.src.SetPalette(pal, 1)); }, "SetPalette 1,1", 1},
        {"SetPaletteFrom", [](Handles& h) { return int64_t(h.src.SetPaletteFrom(h.dest, 0)); }, "GetPalette;SetPalette 1,0", 1},
        {"SetPaletteFromLogPalette", [&](Handles& h) { return int64_t(h.src.SetPaletteFromLogPalette(logical, 1)); }, "SetPaletteFromLogPalette 768,256,9,0,0,0,1", 1},
        {"SetPaletteFromHPalette", [](Handles& h) {
             // Three GDI entries; the other 253 of the copy stay zero.
             std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
             // A LOGPALETTE sized for exactly three entries, with version 0x300, which the log
             // shows as 768.
             auto* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
             lp->palVersion = 0x300;
             lp->palNumEntries = 3;
             lp->palPalEntry[0] = {11, 0, 0, 0};
             lp->palPalEntry[1] = {0, 22, 0, 0};
             lp->palPalEntry[2] = {0, 0, 33, 0};
             // A live GDI palette is made so the member receives a real handle; it is deleted
             // right after the call, whatever the call returned.
             HPALETTE gdi = CreatePalette(lp);
             const int64_t r = h.src.SetPaletteFromHPalette(gdi, 1);
             DeleteObject(gdi);
             return r;
         }, "SetPaletteFromLogPalette 768,256,11,22,33,0,1", 1},
        {"RemapIndices", [&](Handles& h) { h.src.RemapIndices(table); return kNothing; }, "RemapIndices 42", kNothing},
        {"GetTransparentColor", [](Handles& h) { return int64_t(h.src.GetTransparentColor()); }, "GetTransparentColor", 7},
        {"GetTransparentNative", [](Handles& h) { return int64_t(h.src.GetTransparentNative()); }, "GetTransparentNative", 7},
        {"SetTransparentColor", [](Handles& h) { h.src.SetTransparentColor(16); return kNothing; }, "SetOpaque 0;SetTransparentColor 16", kNothing},
        {"SetTransparentColor -1", [](Handles& h) { h.src.SetTransparentColor(0xFFFFFFFF); return kNothing; }, "SetOpaque 1", kNothing},
        {"AttachWindow", [&](Handles& h) { return int64_t(h.src.AttachWindow(window)); }, "AttachWindow 1", 7},
        {"CopyDisplayStateFrom", [](Handles& h) { h.src.CopyDisplayStateFrom(h.dest); return kNothing; }, "CopyDisplayState 2", kNothing},
        {"CopyDisplayStateFrom other type", [](Handles& h) { h.src.CopyDisplayStateFrom(h.driver); return kNothing; }, "", kNothing},
        {"EnumDisplayModes", [&](Handles& h) { h.src.EnumDisplayModes(ModeCb, &token); return kNothing; }, "EnumDisplayModes 1,1", kNothing},
        {"SetDisplayMode", [&](Handles& h) { return int64_t(h.src.SetDisplayMode(window, 640, 480, 16)); }, "SetDisplayMode 1,640,480,16", 7},
        {"RestoreDisplayMode", [&](Handles& h) { h.src.RestoreDisplayMode(window); return kNothing; }, "RestoreDisplayMode 1", kNothing},
        {"WaitVerticalBlank", [](Handles& h) { return int64_t(h.src.WaitVerticalBlank()); }, "WaitVerticalBlank", 7},
        {"Present", [](Handles& h) { return int64_t(h.src.Present()); }, "Present", 7},
        {"BeginRender", [](Handles& h) { return int64_t(h.src.BeginRender(1, 0)); }, "BeginRender 1,0", 7},
        {"EndRender", [](Handles& h) { return int64_t(h.src.EndRender()); }, "EndRender", 7},
        {"DriverOp4", [](Handles& h) { return int64_t(h.src.DriverOp4()); }, "DriverOp4", 7},
        {"DriverOp11", [](Handles& h) { return int64_t(h.src.DriverOp11(3)); }, "DriverOp11 3", 7},
        {"DriverOp16", [](Handles& h) { return int64_t(h.src.DriverOp16(3)); }, "DriverOp16 3", 7},
        {"DriverOp75", [](Handles& h) { h.src.DriverOp75(); return kNothing; }, "DriverOp75", kNothing},
        {"DriverOp83", [](Handles& h) { h.src.DriverOp83(); return kNothing; }, "DriverOp83", kNothing},
        {"DriverOp85", [](Handles& h) { h.src.DriverOp85(3); return kNothing; }, "DriverOp85 3", kNothing},
        {"DriverOp86", [](Handles& h) { h.src.DriverOp86(3); return kNothing; }, "DriverOp86 3", kNothing},
        {"DriverOp102", [](Handles& h) { h.src.DriverOp102(3, 4); return kNothing; }, "DriverOp102 3,4", kNothing},
    };

    // Each row gets its own log, handles and recording surfaces, so no row sees another row's
    // origins, clip, palette or log lines.
    for (const Row& row : rows) {
        // Declared before the handles, so it is destroyed after them and the recording surfaces
        // can still write into it while the handles release them.
        std::vector<std::string> log;
        cSurface src, dest, driver;
        auto* s = new RecordingSurface(&log);
        // The context that the GetDC row expects to get back, 0x99.
        s->dc = HDC(0x99);
        auto* d = new RecordingSurface(&log, SURFACE_KIND_MEMORY, 50, 60);
        d->tag = 2;
        auto* v = new RecordingSurface(&log, 15);  // driver 6, type 6
        v->tag = 3;
        cSurface::SetImplementation(src, s);
        cSurface::SetImplementation(dest, d);
        cSurface::SetImplementation(driver, v);
        // Handle coordinates on src reach the implementation less (10, 20): SetClipRect(15, 27, 5,
        // 6) arrives as 5,7,5,6, with the width and height unchanged.
        src.SetOrigin(10, 20);
        // With this origin, BlitTo sends destination (-100, -200) and source (-10, -20), each
        // surface's handle point (0, 0) less that surface's own origin.
        dest.SetOrigin(100, 200);
        Handles handles{src, dest, driver};
        const int64_t result = row.call(handles);
        // The log and the result are checked separately, so a wrong forward and a wrong answer
        // fail apart, each labelled with the row's member.
        EXPECT_EQ(Joined(log), row.expectLog) << row.member;
        EXPECT_EQ(result, row.expectResult) << row.member;
        log.clear();  // destruction notices are not part of the rows
    }
}

}  // namespace
