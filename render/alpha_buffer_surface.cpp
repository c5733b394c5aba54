// cAlphaBufferSurface: an 8-bit grey view over memory, used to run the
// 8-bit routines on alpha planes.
#include <cstdlib>
#include <new>

#include "core/memory_blocks.h"
#include "render/memory_surfaces.h"
#include "surface/pixel_routines.h"
#include "surface/factories.h"
#include "surface/shared_palette.h"

namespace quarls {

namespace {

// The grey palette lives outside every thread's palette list, so the end of
// a thread cannot free it while views on other threads still use it.
SharedPalette* MakeGreyPalette() {
    auto* grey = static_cast<SharedPalette*>(std::calloc(1, sizeof(SharedPalette)));
    if (!grey) return nullptr;
    grey->version = 0x300;
    grey->entryCount = 256;
    for (int i = 0; i < 256; ++i)
        grey->entries[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
    grey->usedColors = 256;
    grey->refCount = 1;  // the library's own reference, never dropped
    BuildInverseTable(grey);
    return grey;
}

}  // namespace

SharedPalette* GreyPalette() {
    static SharedPalette* const grey = MakeGreyPalette();
    return grey;
}

cSurfaceImplementation* NewAlphaView(cSurfaceImplementation* owner) {
    if (!owner || !owner->alphaFirstRow) return nullptr;
    return new (std::nothrow)
        cAlphaBufferSurface(owner->alphaFirstRow, owner->width, owner->height, owner->alphaPitch);
}

}  // namespace quarls

cAlphaBufferSurface::cAlphaBufferSurface() {
    SetDepth(8);
    palette = AddRefPalette(quarls::GreyPalette());
}

cAlphaBufferSurface::cAlphaBufferSurface(uint8_t* topRow, int32_t w, int32_t h, int32_t rowStep)
    : cAlphaBufferSurface() {
    width = w;
    height = h;
    clipRight = w;
    clipBottom = h;
    pixelMemory = firstRow = topRow;
    pitch = rowStep;
    pitchAbs = rowStep < 0 ? -rowStep : rowStep;
    bottomUp = rowStep < 0 ? -1 : 0;
}

cAlphaBufferSurface::~cAlphaBufferSurface() {
    if (ownsBuffer) MemFree(&pixelMemory);
    pixelMemory = firstRow = nullptr;
}

cSurfaceImplementation* cAlphaBufferSurface::CreateCompatible(int32_t w, int32_t h) {
    int32_t rowSize = 0;
    uint32_t blockSize = 0;
    if (!quarls::MemoryBlockSize(8, w, h, 8, &rowSize, &blockSize)) return nullptr;
    auto* made = new (std::nothrow) cAlphaBufferSurface();
    if (!made) return nullptr;
    if (!MemAlloc(blockSize, &made->pixelMemory)) {
        made->Delete();
        return nullptr;
    }
    made->ownsBuffer = 1;
    made->width = w;
    made->height = h;
    made->clipRight = w;
    made->clipBottom = h;
    made->pitch = made->pitchAbs = rowSize;
    made->firstRow = quarls::AlignedFirstRow(made->pixelMemory);
    return made;
}

BOOL cAlphaBufferSurface::Reallocate(int32_t, int32_t) { return 0; }
