// The handle's palette and transparency members. The palette setters record
// SURFACE_ERR_UNSUPPORTED when the surface is above 8 bits or refuses.
#include "core/portable/file_errors.h"
#include "core/memory_blocks.h"
#include "surface/palette_remap.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"

namespace {
// The value SetTransparentColor treats as meaning no transparent colour; the surface is made
// opaque instead.
constexpr uint32_t kNoTransparentColor = 0xFFFFFFFFu;
constexpr int32_t kLogPaletteEntries = 256;
}  // namespace

SharedPalette* cSurface::GetPalette() { return impl->GetPalette(); }

int32_t cSurface::GetPaletteEntries(PALETTEENTRY* out, int32_t first, int32_t count) {
    return impl->GetPaletteEntries(out, first, count);
}

int32_t cSurface::GetColorIndex(uint32_t rgb) { return impl->GetColorIndex(rgb); }
uint32_t cSurface::GetIndexColor(int32_t index) { return impl->GetIndexColor(index); }
int32_t cSurface::GetColorCount() { return impl->GetColorCount(); }

BOOL cSurface::SetPalette(SharedPalette* palette, BOOL remap) {
    // A depth above 8 bits, a null palette and a refusal by the implementation all give 0 with
    // SURFACE_ERR_UNSUPPORTED.
    if (impl->bitsPerPixel > 8 || !palette || !impl->SetPalette(palette, remap)) {
        lastError = SURFACE_ERR_UNSUPPORTED;
        return 0;
    }
    return 1;
}

BOOL cSurface::SetPaletteFrom(cSurface& other, BOOL remap) {
    // A null palette on other is refused by SetPalette.
    return SetPalette(other.impl->GetPalette(), remap);
}

BOOL cSurface::SetPaletteFromLogPalette(const LOGPALETTE* logical, BOOL remap) {
    if (impl->bitsPerPixel > 8 || !logical || !impl->SetPaletteFromLogPalette(logical, remap)) {
        lastError = SURFACE_ERR_UNSUPPORTED;
        return 0;
    }
    return 1;
}

// Entries the GDI palette does not have stay zero (black) in the copy; a
// palette handle that yields no entry at all is refused.
BOOL cSurface::SetPaletteFromHPalette(HPALETTE gdiPalette, BOOL remap) {
    if (impl->bitsPerPixel > 8) {
        lastError = SURFACE_ERR_UNSUPPORTED;
        return 0;
    }
    LOGPALETTE* logical = nullptr;
    // LOGPALETTE already holds one entry inline, hence one entry fewer in the added size.
    const uint32_t bytes = sizeof(LOGPALETTE) + (kLogPaletteEntries - 1) * sizeof(PALETTEENTRY);
    if (!MemAllocZero(bytes, &logical)) {
        lastError = FILE_ERR_NOMEM;
        return 0;
    }
    logical->palVersion = 0x300;
    logical->palNumEntries = kLogPaletteEntries;
    // A null handle counts as no entries copied.
    const UINT copied =
        gdiPalette ? ::GetPaletteEntries(gdiPalette, 0, kLogPaletteEntries, logical->palPalEntry) : 0;
    BOOL result = 0;
    if (copied == 0)
        lastError = SURFACE_ERR_UNSUPPORTED;
    else
        result = SetPaletteFromLogPalette(logical, remap);
    // The block is freed on every path once it is allocated, whether or not the palette was
    // accepted.
    MemFreeBlock(logical);
    return result;
}

void cSurface::RemapToPaletteOf(cSurface& other) {
    cSurfaceImplementation* theirs = other.impl;
    // Only two 8-bit surfaces, both with palettes, are remapped; in every other case nothing
    // changes.
    if (impl->bitsPerPixel != 8 || theirs->bitsPerPixel != 8) return;
    SharedPalette* from = impl->GetPalette();
    SharedPalette* to = theirs->GetPalette();
    if (!from || !to) return;
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    // A shared palette starts with its logical palette. Equal palettes leave
    // the identity map.
    MakeRemapTable(table, reinterpret_cast<const LOGPALETTE*>(to),
                   reinterpret_cast<const LOGPALETTE*>(from), 0);
    // RemapIndices checks the 8-bit depth again before the implementation rewrites the pixels.
    RemapIndices(table);
}

void cSurface::RemapIndices(const uint8_t* table) {
    if (impl->bitsPerPixel == 8 && table) impl->RemapIndices(table);
}

uint32_t cSurface::GetTransparentColor() { return impl->GetTransparentColor(); }
uint32_t cSurface::GetTransparentNative() { return impl->GetTransparentNative(); }

void cSurface::SetTransparentColor(uint32_t rgb) {
    // The sentinel only switches transparency off; the stored transparent colour is left as it
    // was.
    if (rgb == kNoTransparentColor) {
        impl->SetOpaque(1);
        return;
    }
    impl->SetOpaque(0);
    impl->SetTransparentColor(rgb);
}
