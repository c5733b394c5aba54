// The implementation classes whose pixels live in plain memory:
// cBufferSurface (owns its block), cAlphaBufferSurface (an 8-bit grey view,
// usually of an alpha plane) and cDIBSurface (a view of a packed bitmap).
#pragma once

#include <windows.h>

#include <cstdint>

#include "surface/surface_impl.h"

class cBufferSurface : public cSurfaceImplementation {
public:
    cBufferSurface() = default;
    ~cBufferSurface();
    QUARLS_SCALAR_DELETING_DESTRUCTOR(cBufferSurface)
    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override;
    BOOL Reallocate(int32_t w, int32_t h) override;
    BOOL LoadPixels(HANDLE file) override;
    BOOL SavePixels(HANDLE file) override;
};

class cAlphaBufferSurface : public cSurfaceImplementation {
public:
    // A view of caller memory: address of the top row and a signed row step.
    cAlphaBufferSurface(uint8_t* topRow, int32_t w, int32_t h, int32_t rowStep);
    cAlphaBufferSurface();
    ~cAlphaBufferSurface();
    QUARLS_SCALAR_DELETING_DESTRUCTOR(cAlphaBufferSurface)
    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override;
    BOOL Reallocate(int32_t w, int32_t h) override;

    BOOL ownsBuffer = 0;  // the block came from CreateCompatible
};

class cDIBSurface : public cSurfaceImplementation {
public:
    // Wraps the packed bitmap whose header is given; bits null means the
    // bits follow the header's masks or colour table. Never owns the bits.
    // A header that fails the checks leaves an empty surface (no depth, no
    // pixels).
    cDIBSurface(const BITMAPINFOHEADER* header, void* bits);
    ~cDIBSurface();
    QUARLS_SCALAR_DELETING_DESTRUCTOR(cDIBSurface)
    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override;
    BOOL InitPrototype(int32_t bpp) override;
};

#if defined(__i386__)
static_assert(sizeof(cBufferSurface) == 96 && sizeof(cDIBSurface) == 96, "no fields added");
static_assert(sizeof(cAlphaBufferSurface) == 100, "ownsBuffer follows the base fields");
#endif

namespace quarls {

// The process-wide grey palette (entry i = (i, i, i)) with its inverse table,
// made on first use; the library keeps a reference to it for the rest of the
// process. Null when it cannot be made.
SharedPalette* GreyPalette();

// Row size of a memory surface of the given depth, padded to 4 bytes, and
// the block size rows x height + extra; false when either overflows 31 bits.
bool MemoryBlockSize(int32_t bitsPerPixel, int32_t w, int32_t h, uint32_t extra, int32_t* rowSize,
                     uint32_t* blockSize);

// The first address of a block that is a multiple of 8.
inline uint8_t* AlignedFirstRow(void* block) {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + 7) & ~uintptr_t(7));
}

}  // namespace quarls
