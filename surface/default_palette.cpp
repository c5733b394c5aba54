/*
 * Keeps the process's 256-entry default logical palette in one static object. The object is built
 * from the library's default colours when the module's statics are constructed.
 * RefreshDefaultPalette later rewrites its header and static colours in place, and
 * DefaultLogPalette hands out that same object, so every reader sees the refreshed entries.
 */
#include "surface/default_palette.h"

#include <cstddef>

#include "surface/portable/default_palette.h"
#include "surface/screen_info.h"

namespace quarls {

// With identical layouts the PALETTEENTRY array can be treated as PaletteColor entries without
// copying, as the fill below and DefaultPaletteColors do.
static_assert(sizeof(PALETTEENTRY) == sizeof(PaletteColor) &&
                  offsetof(PALETTEENTRY, peRed) == offsetof(PaletteColor, red) &&
                  offsetof(PALETTEENTRY, peGreen) == offsetof(PaletteColor, green) &&
                  offsetof(PALETTEENTRY, peBlue) == offsetof(PaletteColor, blue) &&
                  offsetof(PALETTEENTRY, peFlags) == offsetof(PaletteColor, flags),
              "a palette entry has one layout on both sides");
static_assert(offsetof(LogPalette256, palPalEntry) == offsetof(LOGPALETTE, palPalEntry),
              "the same header as a GDI logical palette");

namespace {
LogPalette256 MakeDefaultPalette() {
    LogPalette256 palette;
    palette.palVersion = 0x300;
    palette.palNumEntries = 256;
    FillDefaultPalette(reinterpret_cast<PaletteColor*>(palette.palPalEntry));
    return palette;
}

LogPalette256 g_defaultPalette = MakeDefaultPalette();
}  // namespace

LogPalette256& DefaultLogPalette() { return g_defaultPalette; }

void RefreshDefaultPalette() {
    g_defaultPalette.palVersion = 0x300;
    g_defaultPalette.palNumEntries = 256;
    ReadStaticSystemColors(g_defaultPalette.palPalEntry);
}

}  // namespace quarls
