#include "drivers/driver_loader.h"

namespace quarls {

// No driver module loader is linked in this build: every driver is absent
// and prototype requests fall back to the library's own surfaces.
bool EnsureDriverAvailable(int32_t) { return false; }

}  // namespace quarls
