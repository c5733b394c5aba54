// Display driver modules are loaded the first time a surface of their kind
// is asked for.
#pragma once
#include <cstdint>

namespace quarls {

// True when driver 5, 6 or 7 is loaded and initialised (loading it now if
// needed); false for any other code or when the module cannot be used.
bool EnsureDriverAvailable(int32_t driverCode);

}  // namespace quarls
