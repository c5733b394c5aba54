// The library's static objects. They are defined in one translation unit so
// that they are constructed in a fixed order when the library is loaded (the
// error surface before any handle) and destroyed in the reverse order.
#pragma once

#include "surface/error_surface.h"
#include "surface/prototypes.h"

namespace quarls {

extern cErrorSurface g_errorSurface;
extern PrototypeRegistry g_prototypes;

}  // namespace quarls
