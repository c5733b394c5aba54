// An icon or cursor from a surface: the picture centred on a field of the
// transparent colour (shrunk with its proportions when it is larger than
// the icon), the transparent pixels made into the icon's mask.
#include <algorithm>

#include "core/memory_blocks.h"
#include "render/bitmap_io.h"
#include "render/portable/bitmap_format.h"

namespace quarls {

namespace {

// Draws the handle's surface centred into the w x h canvas.
void DrawCentred(cSurfaceImplementation* source, cSurfaceImplementation* canvas, int32_t w, int32_t h) {
    const int32_t sw = source->width, sh = source->height;
    if (sw <= 0 || sh <= 0) return;
    if (sw <= w && sh <= h) {
        source->Blit(canvas, (w - sw) / 2, (h - sh) / 2, 0, 0, sw, sh, BLIT_OPAQUE, 0, 0, 0);
        return;
    }
    int32_t rw = w, rh = h;
    if (int64_t(sh) * 256 / h < int64_t(sw) * 256 / w)
        rh = int32_t(std::max<int64_t>(1, int64_t(w) * sh / sw));
    else
        rw = int32_t(std::max<int64_t>(1, int64_t(h) * sw / sh));
    source->Stretch(canvas, (w - rw) / 2, (h - rh) / 2, rw, rh, 0, 0, sw, sh, BLIT_OPAQUE, 0, 0,
                    STRETCH_RESAMPLE | STRETCH_RESAMPLE_KEYED);
}

// The icon from a bottom-up 24-bit packed bitmap whose transparent pixels
// are already black, and its mask.
HICON IconFromBits(const uint8_t* dib, const uint8_t* mask, int32_t w, int32_t h, const POINT* hotSpot) {
    HBITMAP maskBitmap = CreateBitmap(w, h, 1, 1, mask);
    if (!maskBitmap) return nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour = screen ? CreateCompatibleBitmap(screen, w, h) : nullptr;
    HICON icon = nullptr;
    if (colour &&
        SetDIBits(screen, colour, 0, UINT(h), dib + kBitmapInfoHeaderSize,
                  reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS)) {
        ICONINFO info{};
        info.fIcon = hotSpot ? FALSE : TRUE;
        info.xHotspot = hotSpot ? DWORD(hotSpot->x) : 0;
        info.yHotspot = hotSpot ? DWORD(hotSpot->y) : 0;
        info.hbmMask = maskBitmap;
        info.hbmColor = colour;
        icon = CreateIconIndirect(&info);
    }
    if (colour) DeleteObject(colour);
    if (screen) ::ReleaseDC(nullptr, screen);
    DeleteObject(maskBitmap);
    return icon;
}

}  // namespace

HICON MakeIcon(cSurface& handle, int32_t width, int32_t height, uint32_t transparentColor,
               const POINT* hotSpot) {
    if (width < 0 || height < 0) return nullptr;
    if (width == 0) width = GetSystemMetrics(SM_CXICON);
    if (height == 0) height = GetSystemMetrics(SM_CYICON);
    const int32_t dibBytes = DibBlockBytes(width, height, 24);
    const auto maskBytes = BlockBytes(IconMaskRowBytes(width), height);
    if (width <= 0 || height <= 0 || dibBytes <= 0 || !maskBytes) return nullptr;

    cSurface* prototype = nullptr;
    cSurface::GetSurfacePrototype(&prototype, 24, SURFACE_TYPE_MEMORY, SURFACE_DRIVER_NONE);
    cSurface canvas;
    if (!prototype || !canvas.Create(width, height, *prototype)) return nullptr;
    canvas.impl->FillRectRGB(0, 0, width, height, transparentColor);
    DrawCentred(handle.impl, canvas.impl, width, height);

    uint8_t* dib = nullptr;
    uint8_t* mask = nullptr;
    HICON icon = nullptr;
    if (MemAllocZero(uint32_t(dibBytes), &dib) && MemAllocZero(*maskBytes, &mask) &&
        canvas.ToDIB(reinterpret_cast<BITMAPINFO*>(dib), dib + kBitmapInfoHeaderSize, 0)) {
        const int32_t row = DibRowBytes(width, 24);
        uint8_t* topRow = dib + kBitmapInfoHeaderSize + intptr_t(height - 1) * row;
        MakeIconMask(topRow, -intptr_t(row), width, height, transparentColor, mask);
        icon = IconFromBits(dib, mask, width, height, hotSpot);
    }
    MemFree(&mask);
    MemFree(&dib);
    return icon;
}

}  // namespace quarls
