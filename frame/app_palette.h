// The application palette inside the library: installing it and realising
// it in every frame. The exported palette functions are in application.h.
#pragma once

#include <windows.h>

struct AppRecord;
struct SharedPalette;

namespace quarls {

// Installs a palette: the shared palette object when given; otherwise the
// shared palette of the GDI palette's entries, or of the process-wide
// logical palette without either. Nothing changes when no shared palette
// can be had. The palette's GDI palette is made; an 8-bit work surface
// receives the new palette.
void InstallAppPalette(AppRecord* app, HPALETTE gdiPalette, SharedPalette* palette);

// Realises the application palette in every frame of the application, or
// only in those whose window palette is *onlyOver when that is given.
void RealiseAppPaletteInFrames(AppRecord* app, const HPALETTE* onlyOver);

}  // namespace quarls
