// Classes not linked into this build: their makers report failure, so
// creation of those types fails cleanly (FILE_ERR_NOMEM on the handle).
#include "surface/factories.h"

namespace quarls {

cSurfaceImplementation* NewDIBSectionSurface() { return nullptr; }
cSurfaceImplementation* NewDIBDCSurface() { return nullptr; }
cSurfaceImplementation* NewDCSurface(HDC) { return nullptr; }
cSurfaceImplementation* NewWindowDCSurface(HWND, BOOL) { return nullptr; }

}  // namespace quarls
