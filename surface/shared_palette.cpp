/*
 * Keeps the calling thread's shared palettes. GetSharedPalette normalises a logical palette, then
 * either adds a reference to an equal palette already in the thread's list or allocates a new one
 * and appends it. ReleasePalette frees a palette at zero references, but only through its owner's
 * list. Lookups try black, then the red-byte shortcut, then the inverse table or a nearest-colour
 * search. Inverse tables and GDI palettes are built on first request and cached. Static-colour
 * arrangement uses the default palette as reference and registers any rearranged result as a
 * shared palette.
 */
#include "surface/shared_palette.h"

#include <cstdlib>
#include <cstring>

#include "surface/default_palette.h"
#include "surface/palette_lists.h"
#include "surface/portable/cpu_caps.h"
#include "surface/portable/default_palette.h"
#include "surface/portable/palette_form.h"
#include "surface/portable/static_colors.h"

using namespace quarls;

namespace {

PaletteColor* Colors(SharedPalette* palette) {
    return reinterpret_cast<PaletteColor*>(palette->entries);
}

// The entries of a logical palette, at most 256 of them read; the rest
// stays black.
void ReadLogicalEntries(const LOGPALETTE* logical, PaletteColor* out) {
    std::memset(out, 0, 256 * sizeof(PaletteColor));
    // A logical palette of 300 entries is read as 256. One of 16 entries leaves entries 16..255
    // black, which normalisation then turns into (8, 0, 0).
    const int count = logical->palNumEntries < 256 ? logical->palNumEntries : 256;
    std::memcpy(out, logical->palPalEntry, static_cast<size_t>(count) * sizeof(PaletteColor));
}

}  // namespace

SharedPalette* RegisterThreadPalettes() {
    RefreshDefaultPalette();
    // If registering the list fails, no default palette is made or returned.
    if (!RegisterPaletteList()) return nullptr;
    return GetSharedPalette(DefaultLogPalette().get());
}

void UnregisterThreadPalettes() { UnregisterPaletteList(false); }

SharedPalette* GetSharedPalette(const LOGPALETTE* logical) {
    ThreadPaletteList* list = CurrentPaletteList();
    if (!logical || !list) return nullptr;
    PaletteColor entries[256];
    ReadLogicalEntries(logical, entries);
    // Equality already treats black and (8, 0, 0) alike, so one search over
    // the normal form finds what the raw entries would.
    NormalisePalette(entries);
    if (SharedPalette* found = FindEqualPalette(list, entries)) return AddRefPalette(found);

    auto* palette = static_cast<SharedPalette*>(std::calloc(1, sizeof(SharedPalette)));
    if (!palette) return nullptr;
    // Version and count form the GDI logical palette header at the start of the block. calloc
    // leaves the inverse table and GDI palette null.
    palette->version = 0x300;
    palette->entryCount = 256;
    std::memcpy(palette->entries, entries, sizeof(entries));
    palette->refCount = 1;
    // The search covers entries 1..255, so adding 1 turns its position into an entry index. Entry
    // 0 is skipped because only it may be pure black.
    palette->usedColors =
        1 + NearestPaletteIndex(entries + 1, 255, 0 /* black */, CpuCapabilityWord());
    // A palette that cannot be listed is freed at once; the caller gets null and no reference.
    if (!AppendPalette(list, palette)) {
        std::free(palette);
        return nullptr;
    }
    return palette;
}

SharedPalette* GetDefaultPalette() {
    ThreadPaletteList* list = CurrentPaletteList();
    if (!list || list->count == 0) return nullptr;
    return AddRefPalette(list->palettes[0]);
}

SharedPalette* AddRefPalette(SharedPalette* palette) {
    if (palette) ++palette->refCount;
    return palette;
}

void ReleasePalette(SharedPalette* palette) {
    if (!palette) return;
    // The count stops at 0, so an extra release cannot take it negative; at 0 the palette is
    // removed from the list.
    if (palette->refCount > 0) --palette->refCount;
    if (palette->refCount > 0) return;
    // Only the owner's list may free it: a palette of another thread stays
    // in that thread's list until the list goes.
    ThreadPaletteList* list = CurrentPaletteList();
    // RemovePalette finds only palettes in the calling thread's list, so another thread's palette
    // is left allocated.
    if (list && RemovePalette(list, palette)) DestroyPalette(palette);
}

void ReleasePaletteAlias(SharedPalette* palette) { ReleasePalette(palette); }

BOOL BuildInverseTable(SharedPalette* palette) {
    if (!palette) return 0;
    // Building is done once; later calls report success without rebuilding.
    if (palette->inverseTable) return 1;
    auto* table = static_cast<uint8_t*>(std::malloc(kInverseTableSize));
    if (!table) return 0;
    FillInverseTable(table, Colors(palette));
    palette->inverseTable = table;
    return 1;
}

int32_t GetCachedIndex(SharedPalette* palette, uint32_t rgb) {
    if (!palette) return 0;
    // Without a table there is nothing to cache in: search directly.
    if (!palette->inverseTable)
        return NearestPaletteIndex(Colors(palette), 256, rgb, CpuCapabilityWord());
    return CachedPaletteIndex(palette->inverseTable, Colors(palette), rgb, CpuCapabilityWord());
}

int32_t GetPaletteIndex(SharedPalette* palette, uint32_t rgb) {
    if (!palette) return 0;
    rgb &= 0xFFFFFF;
    // In normal form, pure black exists only at entry 0.
    if (rgb == 0) return 0;
    // Palettes often hold a colour at the index of its red byte.
    const uint32_t red = rgb & 0xFF;
    // In the RGB value the red byte is the lowest one. For 0x000010 the check looks at entry 16
    // and returns 16 when that entry holds exactly this colour.
    if (RgbOf(Colors(palette)[red]) == rgb) return static_cast<int32_t>(red);
    return GetCachedIndex(palette, rgb);
}

void CopyPaletteEntries(SharedPalette* palette, PALETTEENTRY* out, int32_t first, int32_t count) {
    if (!palette || !out || first < 0 || first >= 256 || count <= 0) return;
    // The count is clipped to the palette's end: first 250 with count 10 copies 6 entries.
    const int32_t n = count < 256 - first ? count : 256 - first;
    std::memcpy(out, &palette->entries[first], static_cast<size_t>(n) * sizeof(PALETTEENTRY));
}

HPALETTE GetGDIPalette(SharedPalette* palette) {
    if (!palette) return nullptr;
    if (palette->gdiPalette) return palette->gdiPalette;
    LogPalette256 logical;
    logical.palVersion = 0x300;
    logical.palNumEntries = 256;
    std::memcpy(logical.palPalEntry, palette->entries, sizeof(logical.palPalEntry));
    // The no-collapse flag goes into this temporary copy only; the shared entries keep flags 0, so
    // equality and de-duplication are unaffected.
    for (int i = kFirstFreeEntry; i <= kLastFreeEntry; ++i)
        logical.palPalEntry[i].peFlags = kPaletteNoCollapse;
    palette->gdiPalette = CreatePalette(logical.get());
    return palette->gdiPalette;
}

void ArrangeStaticColors(PALETTEENTRY* out, const PALETTEENTRY* source, uint8_t* map) {
    if (!out || !source) return;
    quarls::ArrangeStaticColors(reinterpret_cast<PaletteColor*>(out),
                                reinterpret_cast<const PaletteColor*>(source), map,
                                DefaultPaletteColors());
}

SharedPalette* GetStaticCompatiblePalette(SharedPalette* palette, uint8_t* map) {
    if (!palette) return nullptr;
    LogPalette256 arranged;
    arranged.palVersion = 0x300;
    arranged.palNumEntries = 256;
    ArrangeStaticColors(arranged.palPalEntry, palette->entries, map);
    const PaletteColor* now = reinterpret_cast<const PaletteColor*>(arranged.palPalEntry);
    bool moved = false;
    // Only red, green and blue are compared to decide whether the arrangement moved anything.
    for (int i = 0; i < 256 && !moved; ++i) moved = !SameColor(now[i], PaletteColors(palette)[i]);
    if (!moved) return AddRefPalette(palette);
    SharedPalette* shared = GetSharedPalette(arranged.get());
    // When registering the arranged palette fails, the caller still gets a reference, to the
    // original palette.
    return shared ? shared : AddRefPalette(palette);
}
