// DIB-section and device-context surfaces for the GDI tests, and a plain
// visible window to draw on.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/gdi_surfaces.h"
#include "core/portable/file_errors.h"
#include "surface/library_startup.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"

// Packs colours like GDI's RGB macro, with red in the low byte and blue in bits 16-23: Rgb(255, 0,
// 0) is 0xFF and Rgb(0, 0, 255) is 0xFF0000, so the values compare directly with COLORREF.
inline uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Colours compared at the precision of the coarsest depth (5 bits a channel).
inline bool Near(uint32_t a, uint32_t b) {
    // Only the three low bytes are compared; at 5 bits a channel one step spans 8 levels, and a
    // tolerance of 12 allows that step plus rounding.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 12 || d < -12) return false;
    }
    return true;
}

// GetPixel's top byte is masked off, so the result compares directly with Rgb values.
inline COLORREF PixelOf(HDC dc, int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; }

class GdiSurfaces : public ::testing::Test {
protected:
    static constexpr int kDepths[5] = {8, 15, 16, 24, 32};

    void SetUp() override { InitSurfaceLibrary(); }
    void TearDown() override {
        // Handles are cleared first, so every surface is released before FreeSurfaceLibrary runs.
        handles_.clear();
        if (window_) DestroyWindow(window_);
        FreeSurfaceLibrary();
    }

    // A DIB-section surface (type 1) or one with a kept context (type 2).
    cSurface& Make(int bits, int w, int h, int type = SURFACE_TYPE_DIB_SECTION) {
        // If no prototype exists for these bits and this type, the handle is returned uncreated
        // and IsValid tells the caller.
        cSurface* proto = nullptr;
        cSurface::GetSurfacePrototype(&proto, bits, type, 0);
        handles_.push_back(std::make_unique<cSurface>());
        cSurface& s = *handles_.back();
        if (proto) s.Create(w, h, *proto);
        return s;
    }

    cSurface& Handle() {
        handles_.push_back(std::make_unique<cSurface>());
        return *handles_.back();
    }

    HWND Window(int w, int h) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "quarls_gdi_test";
        wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
        // In later tests the class already exists, so registration fails there but CreateWindowExA
        // still finds the class by name.
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "quarls_gdi_test", "gdi", WS_POPUP | WS_VISIBLE, 10, 10, w, h,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        // Pending messages are drained so the new window is shown and painted before a test draws
        // on it or reads it back.
        Pump();
        return window_;
    }

    static void Pump() {
        MSG m;
        // Twenty rounds of draining with 5 ms sleeps, about 100 ms in all.
        for (int i = 0; i < 20; ++i) {
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
            Sleep(5);
        }
    }

    static cDIBSectionSurface* Dib(cSurface& s) { return static_cast<cDIBSectionSurface*>(s.impl); }

private:
    // unique_ptr keeps each cSurface at one address while the vector grows, so references handed
    // out by Make and Handle stay valid.
    std::vector<std::unique_ptr<cSurface>> handles_;
    HWND window_ = nullptr;
};
