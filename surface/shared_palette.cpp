// Minimal shared palette support: reference counting only. The per-thread
// lists, de-duplication, the default palette and nearest-colour search are
// built on top of this.
#include "surface/shared_palette.h"

#include <cstdlib>

SharedPalette* AddRefPalette(SharedPalette* palette) {
    if (palette) ++palette->refCount;
    return palette;
}

void ReleasePalette(SharedPalette* palette) {
    if (!palette || --palette->refCount > 0) return;
    std::free(palette->inverseTable);
    if (palette->gdiPalette) DeleteObject(palette->gdiPalette);
    std::free(palette);
}

SharedPalette* GetDefaultPalette() { return nullptr; }

int32_t GetPaletteIndex(SharedPalette*, uint32_t) { return 0; }
