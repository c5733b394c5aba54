#include "gdi/copy_dc_scaled.h"

#include <algorithm>
#include <cmath>

#include "core/memory_blocks.h"
#include "render/portable/bitmap_format.h"

namespace {

struct BitmapInfo256 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

struct LogPalette256 {
    WORD version;
    WORD count;
    PALETTEENTRY entries[256];
};

// A side of the target size, truncated; a negative side mirrors. False when
// its magnitude has no 32-bit value (INT32_MIN included), as when the aspect
// of a mirrored destination scales the other side past it.
bool TargetSide(double exact, int32_t* side) {
    const double truncated = std::trunc(exact);
    if (!(std::fabs(truncated) <= INT32_MAX)) return false;
    *side = int32_t(truncated);
    return true;
}

void DispatchWaitingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The source rectangle as a bottom-up DIB in the source device's format:
// header and colour table in `info`, rows in a new block (MemFree it).
uint8_t* ReadSourceDib(HDC source, int32_t x, int32_t y, int32_t w, int32_t h,
                       BitmapInfo256* info) {
    const int bits = GetDeviceCaps(source, BITSPIXEL) * GetDeviceCaps(source, PLANES);
    const int32_t rowBytes = quarls::DibRowBytes(w, bits);
    const auto imageBytes = quarls::BlockBytes(rowBytes, h);
    if (bits <= 0 || bits > 32 || rowBytes == 0 || !imageBytes) return nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP copy = memory ? CreateCompatibleBitmap(source, w, h) : nullptr;
    uint8_t* rows = nullptr;
    if (copy) {
        HGDIOBJ previous = SelectObject(memory, copy);
        const BOOL copied = BitBlt(memory, 0, 0, w, h, source, x, y, SRCCOPY);
        SelectObject(memory, previous);
        info->header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, WORD(bits), BI_RGB};
        if (copied && MemAlloc(*imageBytes, &rows) &&
            GetDIBits(memory, copy, 0, UINT(h), rows, reinterpret_cast<BITMAPINFO*>(info),
                      DIB_RGB_COLORS) == 0)
            MemFree(&rows);
        DeleteObject(copy);
    }
    if (memory) DeleteDC(memory);
    return rows;
}

// A palette of the DIB's colour table, selected into the target as a
// background palette and realised; null above 8 bits.
HPALETTE SelectTablePalette(HDC target, const BitmapInfo256& info, HPALETTE* previous) {
    if (info.header.biBitCount > 8) return nullptr;
    LogPalette256 logical{0x300, 0, {}};
    const DWORD used = info.header.biClrUsed;
    logical.count = WORD(used && used <= 256u ? used : 1u << info.header.biBitCount);
    for (int i = 0; i < logical.count; ++i) {
        const RGBQUAD& c = info.colors[i];
        logical.entries[i] = PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
    }
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
    if (!palette) return nullptr;
    *previous = SelectPalette(target, palette, TRUE);
    RealizePalette(target);
    return palette;
}

}  // namespace

int32_t CopyDCScaled(HDC source, HDC target, int32_t srcX, int32_t srcY, int32_t destX,
                     int32_t destY, int32_t srcWidth, int32_t srcHeight, int32_t destWidth,
                     int32_t destHeight, BOOL pumpMessages, BOOL keepAspect) {
    if (pumpMessages) DispatchWaitingMessages();
    if (!source || !target || srcWidth <= 0 || srcHeight <= 0) return 0;
    double exactWidth = destWidth, exactHeight = destHeight;
    if (keepAspect) {
        const double scale = std::min(double(destWidth) / srcWidth, double(destHeight) / srcHeight);
        exactWidth = srcWidth * scale;
        exactHeight = srcHeight * scale;
    }
    // GDI cannot scale to a side without a 32-bit magnitude: refused here.
    int32_t width = 0, height = 0;
    if (!TargetSide(exactWidth, &width) || !TargetSide(exactHeight, &height)) return 0;

    BitmapInfo256 info{};
    uint8_t* rows = ReadSourceDib(source, srcX, srcY, srcWidth, srcHeight, &info);
    if (!rows) return 0;
    HPALETTE previous = nullptr;
    HPALETTE palette = SelectTablePalette(target, info, &previous);
    const int lines = StretchDIBits(target, destX, destY, width, height, 0, 0, srcWidth, srcHeight,
                                    rows, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    SRCCOPY);
    if (palette) {
        SelectPalette(target, previous, TRUE);
        DeleteObject(palette);
    }
    MemFree(&rows);
    return lines;
}
