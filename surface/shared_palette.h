// Shared palettes: reference-counted, de-duplicated 256-entry palettes kept
// in one list per thread, each with an optional inverse colour table and
// GDI palette.
#pragma once

#include <windows.h>

#include <cstdint>

struct SharedPalette {
    // Starts with a complete GDI logical palette of 256 entries.
    uint16_t version;     // 0x300
    uint16_t entryCount;  // 256
    PALETTEENTRY entries[256];
    uint8_t* inverseTable;  // null, or 32768 bytes: 15-bit colour key -> index
    HPALETTE gdiPalette;    // null until asked for
    int32_t usedColors;
    int32_t refCount;
};

SharedPalette* AddRefPalette(SharedPalette* palette);
void ReleasePalette(SharedPalette* palette);
// The calling thread's default palette with one more reference, or null.
SharedPalette* GetDefaultPalette();
// Nearest palette index of an RGB colour.
int32_t GetPaletteIndex(SharedPalette* palette, uint32_t rgb);
