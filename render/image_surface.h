// Surfaces over image data: cImageSurface shows a bank image entry (plain
// rows in place, an LZ4 body unpacked into a block of its own, or the
// run-length form read in place through its own pixel routines, which makes
// it an indirect surface), and cSaveBufferSurface shows a caller's block
// that it never frees.
#pragma once

#include <windows.h>

#include <cstdint>

#include "surface/surface_impl.h"

namespace quarls {
struct ImageEntryHeader;
}
using quarls::ImageEntryHeader;

class cImageSurface : public cSurfaceImplementation {
public:
    // A surface of the display depth code's format (low 4 bits of the mode)
    // without pixels; at 8 bits the palette gets one more reference.
    cImageSurface(uint32_t displayMode, SharedPalette* palette);
    // The same, then InitFromImage(entry).
    cImageSurface(uint32_t displayMode, SharedPalette* palette, const ImageEntryHeader* entry);
    // The same, then SetPixels over caller memory with the ordinary routines.
    cImageSurface(uint32_t displayMode, SharedPalette* palette, int32_t w, int32_t h,
                  uint32_t transparentRgb, uint8_t* pixels, uint8_t* alphaPlane);
    ~cImageSurface();
    QUARLS_SCALAR_DELETING_DESTRUCTOR(cImageSurface)

    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override;
    BOOL InitPrototype(int32_t bpp) override;
    BOOL IsIndirect() override;

    // Depth and palette only (one reference taken on the new palette at 8
    // bits, the previous one released); the routine table stays.
    void SetImageFormat(int32_t bitsPerPixel, SharedPalette* palette);
    // Shows rows of the image row size at pixels (the run-length block when
    // runLength); nothing happens when pixels is null.
    void SetPixels(int32_t w, int32_t h, uint32_t transparentRgb, uint8_t* pixels,
                   uint8_t* alphaPlane, bool runLength);
    // Shows an entry at the entry's own depth. An entry whose data does not
    // hold what its header claims leaves the surface without pixels.
    void InitFromImage(const ImageEntryHeader* entry);

    // Pixel data and alpha plane as stored in plain entries.
    int32_t GetPixelDataSize();
    int32_t CopyPixelData(uint8_t* dest);
    int32_t GetPackedSize(int32_t packing);
    int32_t PackPixelData(uint8_t* dest, int32_t packing);
    // The run-length form of the pixels, keyed by the transparent colour:
    // sizes receives {total, control offset, pixel offset}.
    int32_t GetRunLengthSize(uint32_t* sizes);
    void WriteRunLength(uint8_t* block);

    BOOL ownsPixels = 0;

private:
    // CreateCompatible's result: this surface's format over no pixels yet.
    cImageSurface(const cImageSurface& like, int32_t w, int32_t h, int32_t rowSize);
    void FreeOwnedPixels();
};

class cSaveBufferSurface : public cSurfaceImplementation {
public:
    cSaveBufferSurface() = default;
    ~cSaveBufferSurface();
    QUARLS_SCALAR_DELETING_DESTRUCTOR(cSaveBufferSurface)
    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override;

    // Shows the caller's block (packed-bitmap rows, top-down).
    void InitOver(uint8_t* block, int32_t w, int32_t h, int32_t bitsPerPixel);
    // A zero-filled block of its own, which the owner frees; 0 when it
    // cannot be allocated or the size does not fit.
    BOOL InitAlloc(int32_t w, int32_t h, int32_t bitsPerPixel);
};

#if defined(__i386__)
static_assert(sizeof(cImageSurface) == 100, "ownsPixels follows the base fields");
static_assert(sizeof(cSaveBufferSurface) == 96, "no fields added");
#endif
