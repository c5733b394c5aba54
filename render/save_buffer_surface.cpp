// cSaveBufferSurface: a plain memory surface over a block it never frees.
#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "render/image_surface.h"
#include "surface/shared_palette.h"

cSaveBufferSurface::~cSaveBufferSurface() { pixelMemory = firstRow = nullptr; }

cSurfaceImplementation* cSaveBufferSurface::CreateCompatible(int32_t, int32_t) { return nullptr; }

namespace {

// Sets the fields of a w x h surface at bits with packed-bitmap rows (a
// 15-bit depth counted as 16 bits); the block size, or 0 when it would not
// fit.
uint32_t SetSaveBufferFields(cSaveBufferSurface* s, int32_t w, int32_t h, int32_t bits) {
    const auto row = quarls::RowBytes(w, bits == 15 ? 16 : bits);
    const auto block = row ? quarls::BlockBytes(*row, h) : std::nullopt;
    if (!block || *block == 0) return 0;
    s->width = w;
    s->height = h;
    s->ResetClipRect();
    s->SetDepth(bits);
    s->bottomUp = 0;
    s->pitchAbs = s->pitch = int32_t(*row);
    if (s->palette) ReleasePalette(s->palette);
    s->palette = nullptr;
    return *block;
}

}  // namespace

void cSaveBufferSurface::InitOver(uint8_t* block, int32_t w, int32_t h, int32_t bits) {
    if (!SetSaveBufferFields(this, w, h, bits)) return;
    pixelMemory = firstRow = block;
}

BOOL cSaveBufferSurface::InitAlloc(int32_t w, int32_t h, int32_t bits) {
    const uint32_t blockSize = SetSaveBufferFields(this, w, h, bits);
    if (!blockSize) return 0;
    uint8_t* block = nullptr;
    if (!MemAllocZero(blockSize, &block)) return 0;
    pixelMemory = firstRow = block;
    return 1;
}
