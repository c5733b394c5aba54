/*
 * Wraps every screen query the library makes, each taking the whole-screen device context through
 * ScreenDC for the length of one call. The depth code combines planes times bits per plane with a
 * 5-5-5 test on 16-bit screens. Static system colours are read only from 256-entry palette
 * devices. ReadColorsAsDisplayed round-trips colours through a bitmap compatible with the screen.
 */
#include "surface/screen_info.h"

#include <cstring>

#include "surface/portable/display_depth.h"

namespace quarls {

namespace {

// The screen's device context for one scope.
class ScreenDC {
public:
    // Passing a null window to GetDC gives the whole screen. Copying is deleted so the context is
    // released exactly once.
    ScreenDC() : dc_(::GetDC(nullptr)) {}
    ~ScreenDC() {
        if (dc_) ::ReleaseDC(nullptr, dc_);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

int BitsOf(HDC dc) { return GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL); }

// A 16-bit screen whose green channel has 5 bits: green 4 does not survive.
bool ProbeFiveBitGreen(HDC dc) {
    // The probe writes to the visible pixel (0, 0), so its old value is restored straight after
    // the read-back.
    const COLORREF saved = GetPixel(dc, 0, 0);
    SetPixel(dc, 0, 0, RGB(0, 4, 0));
    const COLORREF readBack = GetPixel(dc, 0, 0);
    SetPixel(dc, 0, 0, saved);
    // With 5-bit green, the green level 4 falls below one step and reads back as black.
    return readBack == 0;
}

bool IsFiveFiveFive(HDC dc) {
    DEVMODEW mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dmSize = sizeof(mode);
    // The display settings are preferred because the probe has to draw on the screen.
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return mode.dmBitsPerPel == 15;
    return ProbeFiveBitGreen(dc);
}

}  // namespace

int ScreenBitsPerPixel() {
    ScreenDC screen;
    return screen.get() ? BitsOf(screen.get()) : 0;
}

int QueryDisplayDepthCode() {
    ScreenDC screen;
    if (!screen.get()) return 8;
    const int bits = BitsOf(screen.get());
    return ScreenDepthCode(bits, bits == 16 && IsFiveFiveFive(screen.get()));
}

bool ReadStaticSystemColors(PALETTEENTRY* entries) {
    ScreenDC screen;
    HDC dc = screen.get();
    // Non-palette devices and palettes of any size other than 256 are rejected before anything is
    // read.
    if (!dc || !(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) || GetDeviceCaps(dc, SIZEPALETTE) != 256)
        return false;
    PALETTEENTRY low[10], high[10];
    if (GetSystemPaletteEntries(dc, 0, 10, low) != 10) return false;
    if (GetSystemPaletteEntries(dc, 246, 10, high) != 10) return false;
    for (int i = 0; i < 10; ++i) {
        entries[i] = low[i];
        entries[246 + i] = high[i];
        entries[i].peFlags = 0;
        entries[246 + i].peFlags = 0;
    }
    return true;
}

bool ReadColorsAsDisplayed(uint32_t* colors, int count) {
    constexpr int kWidth = 100, kHeight = 8;
    if (!colors || count <= 0 || count > kWidth) return false;
    ScreenDC screen;
    if (!screen.get()) return false;
    HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), kWidth, kHeight);
    HDC memory = CreateCompatibleDC(screen.get());
    bool ok = false;
    if (bitmap && memory) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // The mask keeps the low three bytes as the RGB value, dropping any flag byte before
        // SetPixel.
        for (int i = 0; i < count; ++i) SetPixel(memory, i, 0, colors[i] & 0xFFFFFF);
        // The bitmap is deselected first, since GetDIBits needs a bitmap that is not selected into
        // a device context.
        SelectObject(memory, previous);

        BITMAPINFO info;
        std::memset(&info, 0, sizeof(info));
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        // A 100-pixel row at 24 bits takes 300 bytes, a multiple of 4, so pixel i of the top row
        // starts at byte 3 * i.
        static_assert(kWidth * 3 % 4 == 0, "rows need no padding");
        uint8_t pixels[kWidth * 3 * kHeight];
        // GetDIBits returns the number of rows copied, so success requires all 8 rows.
        if (GetDIBits(memory, bitmap, 0, kHeight, pixels, &info, DIB_RGB_COLORS) == kHeight) {
            for (int i = 0; i < count; ++i) {
                const uint8_t* p = pixels + 3 * i;  // blue, green, red
                colors[i] = RGB(p[2], p[1], p[0]);
            }
            ok = true;
        }
    }
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return ok;
}

}  // namespace quarls
