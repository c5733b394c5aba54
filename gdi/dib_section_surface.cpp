// cDIBSectionSurface and cDIBDCSurface: pixels in a GDI DIB section, rows
// bottom-up, 15 bits as a plain 16-bit DIB and 16 bits as 5-6-5 bit fields.
#include <cstring>
#include <new>

#include "gdi/gdi_surfaces.h"
#include "render/portable/bitmap_format.h"
#include "surface/factories.h"
#include "surface/shared_palette.h"

namespace {

// A BITMAPINFO with room for a full colour table (or the three masks).
struct BitmapInfo256 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];

    // The header comes first and the table follows it, which matches the layout of BITMAPINFO, so
    // the cast holds.
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// RGBQUAD stores blue first, while PALETTEENTRY stores red first. Entries 0 to count-1 of the
// palette are read.
void PaletteToColorTable(const SharedPalette* palette, RGBQUAD* out, int count) {
    for (int i = 0; i < count; ++i) {
        const PALETTEENTRY& e = palette->entries[i];
        out[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
}

}  // namespace

namespace quarls {

cSurfaceImplementation* NewDIBSectionSurface() { return new (std::nothrow) cDIBSectionSurface(); }
cSurfaceImplementation* NewDIBDCSurface() { return new (std::nothrow) cDIBDCSurface(); }

}  // namespace quarls

// ---- cDIBSectionSurface ----

cDIBSectionSurface::~cDIBSectionSurface() {
    // The previous bitmap is selected back before the context is deleted, and the DIB is deleted
    // only after that, while no context holds it.
    if (memoryDC) {
        SelectObject(memoryDC, previousBitmap);
        DeleteDC(memoryDC);
    }
    if (dib) DeleteObject(dib);
    pixelMemory = firstRow = nullptr;
}

// A zero bit depth, a side below 1, a zero row size or an image size that does not fit fails
// before any GDI call.
bool cDIBSectionSurface::MakeSection(cDIBSectionSurface* made, int32_t w, int32_t h, bool keepDC) {
    const int32_t rowStep = quarls::DibRowBytes(w, bitsPerPixel);
    const auto imageBytes = quarls::BlockBytes(rowStep, h);
    if (bitsPerPixel == 0 || w < 1 || h < 1 || rowStep == 0 || !imageBytes) return false;
    made->InitFrom(this, w, h, rowStep);
    // With h = 3 and rowStep = 12, firstRow lands at pixelMemory + 24, and adding the negative
    // pitch walks up through memory.
    made->bottomUp = -1;  // DIB rows: the top row is the last in memory
    made->pitch = -rowStep;
    made->header = header;
    made->header.biWidth = w;
    made->header.biHeight = h;
    made->header.biSizeImage = *imageBytes;

    BitmapInfo256 info{};
    info.header = made->header;
    UINT usage = DIB_RGB_COLORS;
    // The masks give 5-6-5: red 0xF800, green 0x07E0, blue 0x001F.
    if (bitsPerPixel == 16) {
        info.header.biCompression = BI_BITFIELDS;
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        memcpy(info.colors, masks, sizeof masks);
    } else if (bitsPerPixel <= 8) {
        // At 8 bits the count is 256, which the colour array holds. WORD indices take half its
        // room.
        const int count = 1 << header.biBitCount;
        if (palette) {
            PaletteToColorTable(palette, info.colors, count);
        } else {
            // Without a palette, the colour table holds indices 0 to count-1 into the palette of
            // the context the DIB is drawn through.
            auto* indices = reinterpret_cast<WORD*>(info.colors);
            for (int i = 0; i < count; ++i) indices[i] = WORD(i);
            usage = DIB_PAL_COLORS;
        }
    }

    HDC screen = ::GetDC(window);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    void* bits = nullptr;
    HBITMAP section = memory ? CreateDIBSection(memory, info.get(), usage, &bits, nullptr, 0) : nullptr;
    bool ok = section && bits;
    // The section is kept even when no bits came back, so the made surface's destructor deletes
    // it.
    if (section) made->dib = section;
    if (ok) {
        made->pixelMemory = static_cast<uint8_t*>(bits);
        made->firstRow = made->pixelMemory + intptr_t(h - 1) * rowStep;
    }
    if (ok && keepDC) {
        HGDIOBJ previous = SelectObject(memory, section);
        if (previous && previous != HGDI_ERROR) {
            made->memoryDC = memory;
            made->previousBitmap = previous;
            // The made surface now owns the context, and clearing memory stops the DeleteDC below.
            memory = nullptr;
            made->LoadColorTable(made->memoryDC);
        } else {
            // The section stays in made. The caller's Delete removes it.
            ok = false;
        }
    }
    if (memory) DeleteDC(memory);
    if (screen) ::ReleaseDC(window, screen);
    return ok;
}

cSurfaceImplementation* cDIBSectionSurface::CreateCompatible(int32_t w, int32_t h) {
    auto* made = new (std::nothrow) cDIBSectionSurface();
    // No context is kept here; GetDC makes one when asked.
    if (made && !MakeSection(made, w, h, false)) {
        made->Delete();
        made = nullptr;
    }
    return made;
}

BOOL cDIBSectionSurface::InitPrototype(int32_t bpp) {
    cSurfaceImplementation::InitPrototype(bpp);
    bottomUp = -1;
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biPlanes = 1;
    // 15 bits is stored as a 16-bit BI_RGB DIB, and only 16 bits gets the 5-6-5 bit fields.
    header.biBitCount = WORD(bitsPerPixel == 15 ? 16 : bitsPerPixel);
    header.biCompression = bitsPerPixel == 16 ? BI_BITFIELDS : BI_RGB;
    return 1;
}

int32_t cDIBSectionSurface::GetKind() { return SURFACE_KIND_DIB_SECTION; }

void cDIBSectionSurface::SetDCOrigin(int32_t x, int32_t y) {
    dcOriginX = x;
    dcOriginY = y;
    // Without a live context only the values are stored; GetDC applies them when it makes one.
    if (memoryDC) SetWindowOrgEx(memoryDC, x, y, nullptr);
}

uint32_t cDIBSectionSurface::GetDCOrigin() { return quarls::PackDCOrigin(dcOriginX, dcOriginY); }
BOOL cDIBSectionSurface::HasDCOrigin() { return 1; }

// GDI batches its drawing: what it drew must be in memory before the
// renderer reads or writes the pixels directly.
BOOL cDIBSectionSurface::Lock() {
    // A prototype or a surface whose section failed has no pixels to lock.
    if (!pixelMemory) return 0;
    GdiFlush();
    return 1;
}

// Nested calls share one context and only raise the count. The first call makes the context,
// selects the DIB, loads its colour table and applies the stored origin.
HDC cDIBSectionSurface::GetDC() {
    if (memoryDC) {
        ++dcRefCount;
        return memoryDC;
    }
    if (!dib) return nullptr;
    HDC screen = ::GetDC(window);
    if (!screen) return nullptr;
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = memory ? SelectObject(memory, dib) : nullptr;
    if (!previous || previous == HGDI_ERROR) {
        if (memory) DeleteDC(memory);
        ::ReleaseDC(window, screen);
        return nullptr;
    }
    memoryDC = memory;
    previousBitmap = previous;
    LoadColorTable(memory);
    ::ReleaseDC(window, screen);
    SetWindowOrgEx(memory, dcOriginX, dcOriginY, nullptr);
    dcRefCount = 1;
    return memory;
}

void cDIBSectionSurface::ReleaseDC(HDC) {
    // Only the release that brings the count to zero destroys the context; a release at zero does
    // too.
    if (dcRefCount > 0 && --dcRefCount > 0) return;
    dcRefCount = 0;
    if (!memoryDC) return;
    SelectObject(memoryDC, previousBitmap);
    DeleteDC(memoryDC);
    memoryDC = nullptr;
    previousBitmap = nullptr;
}

BOOL cDIBSectionSurface::AttachWindow(HWND w) {
    // Only contexts made later are compatible with the new window.
    window = w;
    return 1;
}

BOOL cDIBSectionSurface::SetPalette(SharedPalette* pal, BOOL remap) {
    const BOOL result = cSurfaceImplementation::SetPalette(pal, remap);
    // Without a live context the colour table is loaded on the next GetDC.
    if (memoryDC) LoadColorTable(memoryDC);
    return result;
}

void cDIBSectionSurface::LoadColorTable(HDC dc) {
    if (bitsPerPixel > 8 || !palette || !dc) return;
    RGBQUAD table[256];
    const int count = 1 << header.biBitCount;
    PaletteToColorTable(palette, table, count);
    SetDIBColorTable(dc, 0, UINT(count), table);
}

// ---- cDIBDCSurface ----

cSurfaceImplementation* cDIBDCSurface::CreateCompatible(int32_t w, int32_t h) {
    auto* made = new (std::nothrow) cDIBDCSurface();
    // Unlike the base class, the context is made now and stays selected until the destructor.
    if (made && !MakeSection(made, w, h, true)) {
        made->Delete();
        made = nullptr;
    }
    return made;
}

int32_t cDIBDCSurface::GetKind() { return SURFACE_KIND_DIB_DC; }
// The kept context is handed out uncounted, and ReleaseDC leaves it in place.
HDC cDIBDCSurface::GetDC() { return memoryDC; }
void cDIBDCSurface::ReleaseDC(HDC) {}
