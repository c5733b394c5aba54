// The library's static objects. They are defined in one translation unit so
// that they are constructed in a fixed order when the library is loaded (the
// error surface before any handle, the prototype handles before the driver
// records that fill them) and destroyed in the reverse order: the driver
// modules are unloaded, their prototypes detached, before the prototype
// handles go.
#pragma once

#include "surface/error_surface.h"
#include "surface/library_lock.h"
#include "surface/prototypes.h"

namespace quarls {

extern cErrorSurface g_errorSurface;
extern PrototypeRegistry g_prototypes;
extern LibraryLock g_libraryLock;

}  // namespace quarls
