// The process-wide default palette: a 256-entry logical palette that every
// 8-bit prototype starts from (through the shared palette made from it). On
// a 256-colour palette display its twenty static colours come from the
// system palette, read when the library loads and whenever a thread starts.
#pragma once

#include <windows.h>

#include "render/portable/palette_match.h"

namespace quarls {

// A GDI logical palette with room for all 256 entries.
struct LogPalette256 {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[256];

    const LOGPALETTE* get() const { return reinterpret_cast<const LOGPALETTE*>(this); }
};

LogPalette256& DefaultLogPalette();

// The default palette's entries in the platform-free form.
inline const PaletteColor* DefaultPaletteColors() {
    return reinterpret_cast<const PaletteColor*>(DefaultLogPalette().palPalEntry);
}

// Sets the header (0x300, 256) and, on a 256-colour palette display, copies
// the system's static colours into entries 0..9 and 246..255. The palette is
// written without a lock, as the same values by every thread.
void RefreshDefaultPalette();

}  // namespace quarls
