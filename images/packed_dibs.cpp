#include "images/packed_dibs.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bank/portable/dib_layout.h"
#include "images/driver_images.h"
#include "render/image_surface.h"
#include "render/memory_surfaces.h"
#include "render/portable/image_entry.h"
#include "surface/default_palette.h"
#include "surface/library_startup.h"
#include "surface/shared_palette.h"
#include "surface/surface_impl.h"

namespace {

using quarls::ImageEntryHeader;

// The colour table of 4-bit DIBs: the standard colours until a 16-colour
// palette screen gives its own. Written without a lock: every thread that
// refreshes it writes the same values.
uint32_t g_screenSixteenColors[16];
bool g_sixteenColorsFromScreen = false;

const uint32_t* SixteenColors() {
    return g_sixteenColorsFromScreen ? g_screenSixteenColors : quarls::kFourBitDibColours;
}

uint32_t RgbOfEntry(const PALETTEENTRY& entry) {
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

// The application palette (the default palette without one) as RGB values.
void PaletteRgb(const AppRecord* app, uint32_t* out256) {
    const PALETTEENTRY* entries =
        app && app->palette ? app->palette->entries : quarls::DefaultLogPalette().palPalEntry;
    for (int i = 0; i < 256; ++i) out256[i] = RgbOfEntry(entries[i]);
}

// The table a DIB of the code gets beyond the header's defaults: how many
// entries were put into out256.
int ColorTableOf(const AppRecord* app, int32_t code, uint32_t* out256) {
    switch (code) {
        case 2:
        case 5:
            for (int i = 0; i < 16; ++i) out256[i] = SixteenColors()[i];
            return 16;
        case 3: PaletteRgb(app, out256); return 256;
        default: return 0;
    }
}

// The DIB code an image goes out at: the code asked for when the copy can
// make it, or for 0 the image's own (8-bit images at 8 bits, deeper ones at
// 24); 0 when there is none.
int32_t ExportCode(int32_t imageCode, int32_t asked) {
    switch (asked) {
        case 0:
            if (imageCode == 3) return 3;
            return imageCode == 4 || (imageCode >= 6 && imageCode <= 8) ? 4 : 0;
        case 3:
        case 4:
        case 6:
        case 7:
        case 8: return asked;
        default: return 0;
    }
}

uint8_t* BytesOf(BITMAPINFO* dib) { return reinterpret_cast<uint8_t*>(dib); }

}  // namespace

int32_t BuildDIBHeader(AppRecord* app, int32_t code, int32_t w, int32_t h, BITMAPINFO* out) {
    const std::optional<uint32_t> size = quarls::DibSizeOfCode(code, w, h);
    if (!size) return 0;
    if (out) {
        uint32_t table[256];
        const int entries = ColorTableOf(app, code, table);
        quarls::WriteDibHeaderOfCode(BytesOf(out), code, w, h, entries ? table : nullptr, entries);
    }
    return int32_t(*size);
}

int32_t ExportImageToDIB(AppRecord* app, int32_t id, int32_t code, BITMAPINFO* out) {
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry) return 0;
    const int32_t dibCode = ExportCode(entry->depthCode & 0xF, code);
    if (dibCode == 0) return 0;
    const int32_t size = BuildDIBHeader(app, dibCode, entry->width, entry->height, out);
    if (!out || size == 0) return size;
    cImageSurface* image = quarls::NewImageSurface(app, entry);
    if (!image) return 0;
    cDIBSurface view(&out->bmiHeader, nullptr);
    const BOOL copied = view.bitsPerPixel != 0 && image->Blit(&view, 0, 0, 0, 0, image->width,
                                                              image->height, BLIT_OPAQUE, 0, 0, 0);
    image->Delete();
    return copied;
}

void FillDIB(BITMAPINFO* dib, uint32_t rgb) {
    if (!dib) return;
    // The pixels lie where the header's own size and the colour table it
    // declares put them, never further.
    const std::optional<quarls::DibPixels> where = quarls::LocateDibPixels(BytesOf(dib), SIZE_MAX);
    if (!where) return;
    cDIBSurface view(&dib->bmiHeader, BytesOf(dib) + where->pixelOffset);
    if (view.bitsPerPixel) view.FillRectRGB(0, 0, view.width, view.height, rgb);
}

void SetDIBPalette(BITMAPINFO* dib, AppRecord* app, const uint8_t* table) {
    if (!dib || !app || !app->palette) return;
    // A table of fewer than 256 entries has no room for the palette.
    if (!quarls::DibHasFullPalette(BytesOf(dib), SIZE_MAX)) return;
    const std::optional<quarls::DibPixels> where = quarls::LocateDibPixels(BytesOf(dib), SIZE_MAX);
    if (!where) return;
    {
        cDIBSurface view(&dib->bmiHeader, BytesOf(dib) + where->pixelOffset);
        if (!view.bitsPerPixel) return;
        if (table)
            view.RemapIndices(table);
        else
            view.SetPalette(app->palette, 1);
    }
    uint8_t* entry = BytesOf(dib) + where->tableOffset;
    for (const PALETTEENTRY& colour : app->palette->entries) {
        entry[0] = colour.peBlue;
        entry[1] = colour.peGreen;
        entry[2] = colour.peRed;
        entry[3] = 0;
        entry += 4;
    }
}

namespace quarls {

void RefreshDibSixteenColors() {
    // The start-up's reading of the screen tells whether it can be one: 4
    // bits per pixel or fewer.
    if (DisplayDepthCode() != 2) return;
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    PALETTEENTRY entries[16];
    if ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) &&
        GetDeviceCaps(screen, SIZEPALETTE) == 16 &&
        GetSystemPaletteEntries(screen, 0, 16, entries) == 16) {
        for (int i = 0; i < 16; ++i) g_screenSixteenColors[i] = RgbOfEntry(entries[i]);
        g_sixteenColorsFromScreen = true;
    }
    ReleaseDC(nullptr, screen);
}

}  // namespace quarls
