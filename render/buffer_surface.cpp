// cBufferSurface: the ordinary off-screen surface, owning one block of
// top-down rows.
#include <new>

#include "io/file_functions.h"
#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "render/memory_surfaces.h"
#include "surface/factories.h"

namespace quarls {

// Writes the row size (15-bit pixels counted as 16) and the block size with `extra` bytes added;
// returns false, leaving both outputs untouched, for a depth of zero or less or when RowBytes or
// BlockBytes gives no value.
bool MemoryBlockSize(int32_t bitsPerPixel, int32_t w, int32_t h, uint32_t extra, int32_t* rowSize,
                     uint32_t* blockSize) {
    if (bitsPerPixel <= 0) return false;
    const auto row = RowBytes(w, bitsPerPixel == 15 ? 16 : bitsPerPixel);
    const auto total = row ? BlockBytes(*row, h, extra) : std::nullopt;
    if (!total) return false;
    *rowSize = int32_t(*row);
    *blockSize = *total;
    return true;
}

cSurfaceImplementation* NewMemorySurface() { return new (std::nothrow) cBufferSurface(); }

}  // namespace quarls

cBufferSurface::~cBufferSurface() {
    MemFree(&pixelMemory);
    firstRow = nullptr;
}

cSurfaceImplementation* cBufferSurface::CreateCompatible(int32_t w, int32_t h) {
    int32_t rowSize = 0;
    uint32_t blockSize = 0;
    // The 7 extra bytes leave room for AlignedFirstRow to place the first row past the block's
    // start without running off its end.
    if (!quarls::MemoryBlockSize(bitsPerPixel, w, h, 7, &rowSize, &blockSize)) return nullptr;
    auto* made = new (std::nothrow) cBufferSurface();
    if (!made) return nullptr;
    // InitFrom copies the settings from this surface; orientation and pitch are then overridden so
    // the copy is always top-down with a positive pitch.
    made->InitFrom(this, w, h, rowSize);
    // Memory surfaces run top-down whatever the orientation of this one.
    made->bottomUp = 0;
    made->pitch = rowSize;
    // A failed allocation deletes the half-made surface, so the caller gets null and never a
    // surface without pixels.
    if (!MemAlloc(blockSize, &made->pixelMemory)) {
        made->Delete();
        return nullptr;
    }
    made->firstRow = quarls::AlignedFirstRow(made->pixelMemory);
    return made;
}

BOOL cBufferSurface::Reallocate(int32_t w, int32_t h) {
    int32_t rowSize = 0;
    uint32_t blockSize = 0;
    if (!quarls::MemoryBlockSize(bitsPerPixel, w, h, 7, &rowSize, &blockSize)) return 0;
    uint8_t* block = nullptr;
    // The new block is allocated before any field changes, so a failure leaves the surface as it
    // was.
    if (!MemAlloc(blockSize, &block)) return 0;
    width = w;
    height = h;
    pitchAbs = pitch = rowSize;
    bottomUp = 0;
    ResetClipRect();
    // The old block is freed only once the new one exists; the alpha plane is dropped as well.
    MemFree(&pixelMemory);
    pixelMemory = block;
    firstRow = quarls::AlignedFirstRow(block);
    FreeAlpha();
    return 1;
}

BOOL cBufferSurface::LoadPixels(HANDLE file) {
    if (!firstRow) return 0;
    // Reads exactly pitchAbs × height bytes into the rows; any nonzero code from ReadFileExact is
    // a failure.
    return ReadFileExact(file, firstRow, uint32_t(pitchAbs) * uint32_t(height)) == 0;
}

BOOL cBufferSurface::SavePixels(HANDLE file) {
    if (!firstRow) return 0;
    return WriteFileExact(file, firstRow, uint32_t(pitchAbs) * uint32_t(height)) == 0;
}
