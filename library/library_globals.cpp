// The library's static objects, defined in one translation unit so that
// they are constructed in a fixed order and destroyed in the reverse one.
#include "drivers/driver_record.h"
#include "surface/library_globals.h"

namespace quarls {

// Order matters: handles point at the error surface from their construction,
// and driver records detach the driver prototype handles when they unload.
cErrorSurface g_errorSurface;
PrototypeRegistry g_prototypes;
LibraryLock g_libraryLock;
DriverRecord g_drivers[3] = {DriverRecord(5), DriverRecord(6), DriverRecord(7)};

}  // namespace quarls
