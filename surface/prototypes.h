// The prototype registry: ready-made template handles, one per depth for each
// of the library's own surface types, and per driver for the driver types.
// Create() asks a template for a compatible new implementation.
#pragma once

#include "surface/surface.h"

namespace quarls {

struct PrototypeRegistry {
    cSurface memory[5];      // cBufferSurface, by depth index
    cSurface dibSection[5];  // cDIBSectionSurface, by depth index
    cSurface dibDC[5];       // cDIBDCSurface, by depth index
    // Driver 5, 6 and 7, by surface type 4..8 (type 8 only for driver 7).
    cSurface driver[3][5];
};

PrototypeRegistry& Prototypes();

// The driver prototype handle of (driver 5..7, type 4..8), or null when the
// driver has no such type.
cSurface* DriverPrototype(int32_t driverCode, int32_t type);

// Fills the fifteen library-made prototypes; called under the library lock.
void CreatePrototypes();
// Deletes the library-made prototypes and detaches (never deletes) the
// driver-supplied ones.
void ReleasePrototypes();
// A shared palette about to be freed with its thread's list: library-made
// prototypes that hold it drop it (without releasing) instead of keeping a
// pointer to freed memory. Called under the library lock.
void ForgetPrototypePalette(SharedPalette* palette);

// Display driver modules sit above the object model: the library installs
// their loader here when it starts, so that asking for a driver prototype
// can load the driver's module on first use. Without a loader every driver
// counts as absent.
using DriverLoader = bool (*)(int32_t driverCode);
void SetDriverLoader(DriverLoader loader);

// Surface type and driver code of a kind code.
int32_t SurfaceTypeOfKind(int32_t kind);
int32_t DriverOfKind(int32_t kind);

}  // namespace quarls
