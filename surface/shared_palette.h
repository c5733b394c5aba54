// Shared palettes: reference-counted, de-duplicated 256-entry palettes kept
// in one list per thread, each with an optional inverse colour table and
// GDI palette. A palette is obtained, used and released on the thread that
// owns its list; the end of the thread's registration frees them all.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "render/portable/palette_match.h"

struct SharedPalette {
    // Starts with a complete GDI logical palette of 256 entries, kept in
    // normal form: flags 0, black only at entry 0 (elsewhere (8, 0, 0)).
    uint16_t version;     // 0x300
    uint16_t entryCount;  // 256
    PALETTEENTRY entries[256];
    uint8_t* inverseTable;  // null, or 32768 bytes: 15-bit colour key -> index
    HPALETTE gdiPalette;    // null until asked for
    int32_t usedColors;     // 1 + the last entry nearest to black
    int32_t refCount;
};

#if defined(__i386__)
static_assert(offsetof(SharedPalette, entries) == 4 && offsetof(SharedPalette, inverseTable) == 1028 &&
                  offsetof(SharedPalette, gdiPalette) == 1032 &&
                  offsetof(SharedPalette, usedColors) == 1036 &&
                  offsetof(SharedPalette, refCount) == 1040 && sizeof(SharedPalette) == 1044,
              "shared palette layout");
#endif

// ---- per-thread registration ----
// Registers the calling thread's palette list (one more registration when it
// has one) and returns its default palette with one more reference.
SharedPalette* RegisterThreadPalettes();
// Takes one registration away; the last one frees the list and its palettes.
void UnregisterThreadPalettes();

// ---- palettes ----
// The calling thread's palette equal to a logical palette (up to 256
// entries; missing entries count as black), with one more reference; made
// when there is none. Null when the thread has no list, on a null argument
// or when memory runs out.
SharedPalette* GetSharedPalette(const LOGPALETTE* logical);
// The calling thread's default palette with one more reference, or null.
SharedPalette* GetDefaultPalette();
SharedPalette* AddRefPalette(SharedPalette* palette);
// Drops a reference; at none left, a palette of the calling thread's list is
// freed (a palette of another thread's list is left to that list).
void ReleasePalette(SharedPalette* palette);
// The same as ReleasePalette, at its second ordinal.
void ReleasePaletteAlias(SharedPalette* palette);

// ---- colour lookups ----
// Makes the inverse table (every slot 0 but at the keys of the entries'
// colours); 1 when it exists afterwards.
BOOL BuildInverseTable(SharedPalette* palette);
// The inverse table's index of a colour, searched and stored on a 0 slot.
int32_t GetCachedIndex(SharedPalette* palette, uint32_t rgb);
// Nearest index: 0 for black, the entry at the colour's red byte when it
// holds exactly this colour, else the inverse table or a search.
int32_t GetPaletteIndex(SharedPalette* palette, uint32_t rgb);
// Copies entries first .. first + count - 1 (clipped to the palette) to out.
void CopyPaletteEntries(SharedPalette* palette, PALETTEENTRY* out, int32_t first, int32_t count);
// The GDI palette of the entries (10..245 with PC_NOCOLLAPSE), made once.
HPALETTE GetGDIPalette(SharedPalette* palette);

// ---- static colours ----
// out = source with the default palette's twenty static colours moved to
// positions 0..9 and 246..255; map (may be null) gets, for each source
// index, the index holding its colour afterwards.
void ArrangeStaticColors(PALETTEENTRY* out, const PALETTEENTRY* source, uint8_t* map);
// The shared palette of the arranged entries (the palette itself when
// nothing moves), with one more reference.
SharedPalette* GetStaticCompatiblePalette(SharedPalette* palette, uint8_t* map);

namespace quarls {

inline const PaletteColor* PaletteColors(const SharedPalette* palette) {
    return reinterpret_cast<const PaletteColor*>(palette->entries);
}

}  // namespace quarls
