// Loading packed bitmaps, bitmap files and bitmap resources into a handle.
// Headers are checked by the platform-free layer before any size is
// trusted; 1- and 4-bit images are first expanded to 8 bits; the pixels then
// reach the surface through a cDIBSurface view and the generic blit, which
// converts them into the surface's own format.
#include <cstring>

#include "io/file_functions.h"
#include "core/memory_blocks.h"
#include "core/portable/byte_order.h"
#include "render/bitmap_io.h"
#include "render/memory_surfaces.h"
#include "render/portable/bitmap_format.h"
#include "surface/default_palette.h"
#include "surface/shared_palette.h"

namespace quarls {

namespace {

BOOL Fail(cSurface& handle, uint32_t code) {
    handle.lastError = code;
    return 0;
}

// Takes the image's palette (arranged around the static colours unless
// asked otherwise); true when the copied indices must then be remapped.
bool TakeImagePalette(cSurfaceImplementation* surface, SharedPalette* image, uint32_t flags) {
    if (flags & cSurface::BITMAP_PALETTE_AS_IS) {
        surface->SetPalette(image, 0);
        return false;
    }
    SharedPalette* arranged = GetStaticCompatiblePalette(image, nullptr);
    if (!arranged) return false;
    surface->SetPalette(arranged, 0);
    const bool moved = arranged != image;
    ReleasePalette(arranged);
    return moved;
}

// Converts the view's pixels into the handle's surface, replacing the
// implementation when the size differs.
BOOL LoadFromView(cSurface& handle, cDIBSurface& view, uint32_t flags) {
    cSurfaceImplementation* current = handle.impl;
    const bool paletted = current->bitsPerPixel <= 8 && view.bitsPerPixel <= 8 && view.palette;
    bool remap = false;
    if (paletted && !(flags & cSurface::BITMAP_KEEP_PALETTE))
        remap = TakeImagePalette(current, view.palette, flags);

    const bool sameSize = current->width == view.width && current->height == view.height;
    cSurfaceImplementation* dest =
        sameSize ? current : current->CreateCompatible(view.width, view.height);
    if (!dest) return Fail(handle, FILE_ERR_NOMEM);
    if (view.HasAlpha() && !dest->HasAlpha() && dest->bitsPerPixel > 8) dest->CreateAlpha();
    if (!view.Blit(dest, 0, 0, 0, 0, view.width, view.height, BLIT_OPAQUE, 0, 0, BLIT_WITH_ALPHA)) {
        if (dest != current) dest->Delete();
        return Fail(handle, SURFACE_ERR_FAILED);
    }
    if (paletted && ((flags & cSurface::BITMAP_KEEP_PALETTE) || remap)) dest->RemapPalette(view.palette);
    if (dest != current) cSurface::SetImplementation(handle, dest);
    if (!view.HasAlpha()) dest->FreeAlpha();
    return 1;
}

}  // namespace

BOOL LoadPackedBitmap(cSurface& handle, const uint8_t* dib, const void* bits, size_t available,
                      uint32_t flags) {
    if (handle.impl->IsDCOnly()) return Fail(handle, SURFACE_ERR_UNSUPPORTED);
    BitmapLayout layout;
    switch (ParseBitmapInfo(dib, available, &layout)) {
        case BitmapCheck::Ok: break;
        case BitmapCheck::Unsupported: return Fail(handle, SURFACE_ERR_UNSUPPORTED);
        case BitmapCheck::Invalid: return Fail(handle, SURFACE_ERR_FAILED);
    }
    // The whole bitmap must fit in one block, and its masks, colour table
    // and (when they follow) rows must all be there.
    if (!layout.totalBytes || available < (bits ? layout.bitsOffset : layout.totalBytes))
        return Fail(handle, SURFACE_ERR_FAILED);

    uint8_t* expanded = nullptr;
    if (layout.bitCount < 8) {
        const uint32_t size = ExpandedDibBytes(layout);
        if (size == 0) return Fail(handle, SURFACE_ERR_FAILED);
        if (!MemAlloc(size, &expanded)) return Fail(handle, FILE_ERR_NOMEM);
        const cSurfaceImplementation* s = handle.impl;
        const PaletteColor* first10 = s->bitsPerPixel == 8 && s->palette ? PaletteColors(s->palette)
                                                                         : DefaultPaletteColors();
        ExpandLowDepthDib(dib, static_cast<const uint8_t*>(bits), layout, first10, expanded);
        dib = expanded;
        bits = nullptr;
    }
    BOOL result;
    {
        cDIBSurface view(reinterpret_cast<const BITMAPINFOHEADER*>(dib), const_cast<void*>(bits));
        result = view.bitsPerPixel ? LoadFromView(handle, view, flags) : Fail(handle, SURFACE_ERR_FAILED);
    }
    MemFree(&expanded);
    return result;
}

BOOL LoadBitmapStream(cSurface& handle, HANDLE file, uint32_t flags) {
    uint8_t start[kBitmapFileHeaderSize];
    const uint32_t code = ReadFileExact(file, start, sizeof start);
    handle.lastError = code;
    if (code) return 0;

    uint8_t header[kBitmapInfoHeaderSize];
    switch (ClassifyBitmapStart(start)) {
        case BitmapStart::FileHeader:
            if (ReadFileExact(file, header, sizeof header)) return Fail(handle, SURFACE_ERR_FAILED);
            break;
        case BitmapStart::InfoHeader:
            // No file header: what was read is the start of the info header.
            std::memcpy(header, start, sizeof start);
            if (ReadFileExact(file, header + sizeof start, sizeof header - sizeof start))
                return Fail(handle, SURFACE_ERR_FAILED);
            break;
        case BitmapStart::Unknown:
            return Fail(handle, SURFACE_ERR_FAILED);
    }
    if (LoadLE32(header) != kBitmapInfoHeaderSize) return Fail(handle, SURFACE_ERR_FAILED);
    BitmapLayout layout;
    switch (ParseBitmapInfo(header, sizeof header, &layout)) {
        case BitmapCheck::Ok: break;
        case BitmapCheck::Unsupported:
            // An unknown compression is invalid data here; an unknown bit
            // count is a format the loader does not read.
        {
            const uint32_t compression = LoadLE32(header + 16);
            const bool knownCompression = compression == kBitmapRgb || compression == kBitmapBitFields;
            return Fail(handle, knownCompression ? SURFACE_ERR_UNSUPPORTED : SURFACE_ERR_FAILED);
        }
        case BitmapCheck::Invalid: return Fail(handle, SURFACE_ERR_FAILED);
    }
    // The block holds exactly the header, masks, colour table and rows.
    if (!layout.totalBytes) return Fail(handle, SURFACE_ERR_FAILED);
    uint8_t* block = nullptr;
    if (!MemAlloc(layout.totalBytes, &block)) return Fail(handle, SURFACE_ERR_FAILED);
    std::memcpy(block, header, sizeof header);
    BOOL result;
    if (ReadFileExact(file, block + sizeof header, layout.totalBytes - uint32_t(sizeof header)))
        result = Fail(handle, SURFACE_ERR_FAILED);
    else
        result = LoadPackedBitmap(handle, block, nullptr, layout.totalBytes, flags);
    MemFree(&block);
    return result;
}

BOOL LoadBitmapResource(cSurface& handle, HINSTANCE module, uint16_t id, uint32_t flags) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // bitmap
    if (!found) return 0;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return Fail(handle, SURFACE_ERR_FAILED);
    const BOOL result = LoadPackedBitmap(handle, static_cast<const uint8_t*>(data), nullptr,
                                         SizeofResource(module, found), flags);
    FreeResource(loaded);
    return result;
}

}  // namespace quarls
