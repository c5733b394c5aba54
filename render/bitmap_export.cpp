// A surface as a packed bitmap (bottom-up rows; 15 bits as plain 16-bit,
// 16 bits with 5-6-5 masks, 8 bits with its palette as colour table), in
// memory, on an open file, or as a bitmap file with its file header.
#include "io/file_functions.h"
#include "core/memory_blocks.h"
#include "render/bitmap_io.h"
#include "render/memory_surfaces.h"
#include "render/portable/bitmap_format.h"
#include "surface/shared_palette.h"

namespace quarls {

namespace {

BOOL Fail(cSurface& handle, uint32_t code) {
    handle.lastError = code;
    return 0;
}

// The whole packed bitmap in a new zeroed block (MemFree it); null on
// failure with the code recorded.
uint8_t* MakePackedDib(cSurface& handle, uint32_t flags, uint32_t* size) {
    const cSurfaceImplementation* s = handle.impl;
    const int32_t bytes = DibBlockBytes(s->width, s->height, s->bitsPerPixel);
    if (bytes <= 0) {
        Fail(handle, SURFACE_ERR_FAILED);
        return nullptr;
    }
    uint8_t* block = nullptr;
    if (!MemAllocZero(uint32_t(bytes), &block)) {
        Fail(handle, FILE_ERR_NOMEM);
        return nullptr;
    }
    if (!WriteDib(handle, reinterpret_cast<BITMAPINFO*>(block), block + DibHeaderBytes(s->bitsPerPixel),
                  flags)) {
        MemFree(&block);
        return nullptr;
    }
    *size = uint32_t(bytes);
    return block;
}

template <class Char>
BOOL SaveFile(cSurface& handle, const Char* path, uint32_t flags) {
    // The bitmap is made first, so a surface that cannot be saved leaves no
    // empty file behind.
    uint32_t size = 0;
    uint8_t* dib = MakePackedDib(handle, flags, &size);
    if (!dib) return 0;
    HANDLE file = CreateFileForWrite(path);
    if (file == INVALID_HANDLE_VALUE || !file) {
        MemFree(&dib);
        return Fail(handle, FILE_ERR_CREATE);
    }
    uint8_t fileHeader[kBitmapFileHeaderSize];
    WriteBitmapFileHeader(fileHeader, size, uint32_t(DibHeaderBytes(handle.impl->bitsPerPixel)));
    uint32_t code = WriteFileExact(file, fileHeader, sizeof fileHeader);
    if (code == 0) code = WriteFileExact(file, dib, size);
    handle.lastError = code;
    CloseFile(file);
    MemFree(&dib);
    return code == 0;
}

}  // namespace

BOOL WriteDib(cSurface& handle, BITMAPINFO* header, void* bits, uint32_t flags) {
    if (!header) return Fail(handle, SURFACE_ERR_FAILED);
    cSurfaceImplementation* s = handle.impl;
    if (s->IsDCOnly()) return Fail(handle, SURFACE_ERR_UNSUPPORTED);
    if (s->bitsPerPixel == 0) return Fail(handle, SURFACE_ERR_FAILED);  // nothing attached

    auto* out = reinterpret_cast<uint8_t*>(header);
    WriteDibHeader(out, s->width, s->height, s->bitsPerPixel, s->palette ? PaletteColors(s->palette) : nullptr);
    if (flags & cSurface::BITMAP_HEADER_ONLY) return 1;

    cDIBSurface view(&header->bmiHeader, bits ? bits : out + DibHeaderBytes(s->bitsPerPixel));
    view.FreeAlpha();  // the fourth bytes are not written yet: no alpha to read from them
    if (!view.bitsPerPixel ||
        !s->Blit(&view, 0, 0, 0, 0, s->width, s->height, BLIT_OPAQUE, 0, 0, 0))
        return Fail(handle, SURFACE_ERR_FAILED);
    if ((flags & cSurface::BITMAP_SAVE_ALPHA) && s->bitsPerPixel == 32 && s->HasAlpha() && view.Lock()) {
        StoreAlphaBytes(view.firstRow, view.pitch, s->width, s->height, s->alphaFirstRow, s->alphaPitch);
        view.Unlock();
    }
    return 1;
}

BOOL SaveDibStream(cSurface& handle, HANDLE file, uint32_t flags) {
    uint32_t size = 0;
    uint8_t* dib = MakePackedDib(handle, flags, &size);
    if (!dib) return 0;
    handle.lastError = WriteFileExact(file, dib, size);
    MemFree(&dib);
    return handle.lastError == 0;
}

BOOL SaveBitmapFile(cSurface& handle, const char* path, uint32_t flags) {
    return SaveFile(handle, path, flags);
}

BOOL SaveBitmapFile(cSurface& handle, const wchar_t* path, uint32_t flags) {
    return SaveFile(handle, path, flags);
}

}  // namespace quarls
