// The library's static objects. They are defined in one translation unit so
// that they are constructed in a fixed order when the library is loaded (the
// error surface before any handle, the prototype handles before the driver
// records that fill them) and destroyed in the reverse order: the driver
// modules are unloaded, their prototypes detached, before the prototype
// handles go.
#pragma once

#include "drivers/driver_record.h"
#include "surface/error_surface.h"
#include "surface/library_lock.h"
#include "surface/prototypes.h"

namespace quarls {

extern cErrorSurface g_errorSurface;
extern PrototypeRegistry g_prototypes;
extern LibraryLock g_libraryLock;
// Driver 5, 6 and 7, in this order.
extern DriverRecord g_drivers[3];

}  // namespace quarls
