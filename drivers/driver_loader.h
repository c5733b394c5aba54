// Display driver modules are loaded from the library's own folder the first
// time a surface of their kind is asked for, and unloaded by FreeDrivers or
// with the library.
#pragma once

#include <windows.h>

#include <cstdint>

#include "drivers/display_driver.h"

namespace quarls {

// Makes driver 5, 6 or 7 available, loading and initialising its module
// when needed: true when its type-4 (screen) prototype is attached
// afterwards. False for any other code, when the module is absent or
// unusable, and without retrying after a failed load until the driver has
// been unloaded.
bool LoadDriver(int32_t driverCode);

// Former name of LoadDriver.
inline bool EnsureDriverAvailable(int32_t driverCode) { return LoadDriver(driverCode); }

// The SEFunction entry of a loaded driver, or null.
SEFunctionProc DriverFunction(int32_t driverCode);

}  // namespace quarls

// Detaches every driver's prototypes and unloads drivers 6, 5 and 7 in this
// order; the result is that of the last unload (1 when a module was freed).
BOOL FreeDrivers();
