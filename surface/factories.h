// Makers of the library's own implementation classes. Creation code reaches
// the concrete classes only through these, so each class lives with its own
// subsystem.
#pragma once

#include <windows.h>

class cSurfaceImplementation;

namespace quarls {

cSurfaceImplementation* NewMemorySurface();      // cBufferSurface, no pixels yet
cSurfaceImplementation* NewDIBSectionSurface();  // cDIBSectionSurface, no pixels yet
cSurfaceImplementation* NewDIBDCSurface();       // cDIBDCSurface, no pixels yet
// An 8-bit grey view over the owner's alpha plane (not owning the bytes).
cSurfaceImplementation* NewAlphaView(cSurfaceImplementation* owner);
// A device-context surface; a null dc means the whole screen.
cSurfaceImplementation* NewDCSurface(HDC dc);
cSurfaceImplementation* NewWindowDCSurface(HWND window, BOOL wholeWindow);

}  // namespace quarls
