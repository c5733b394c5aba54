// One record per display driver module, living as long as the library. States:
// not loaded (module null, loadFailed 0), loaded (module set), failed (module
// null, loadFailed 1). The failed state ends only with an unload.
#pragma once

#include <windows.h>

#include <cstdint>

#include "drivers/display_driver.h"

namespace quarls {

struct DriverRecord {
    HMODULE module = nullptr;
    int32_t loadFailed = 0;
    SEInitializeProc seInitialize = nullptr;
    SEFreeProc seFree = nullptr;
    SEGetSIPrototypeProc seGetSIPrototype = nullptr;
    SEFunctionProc seFunction = nullptr;
    const int32_t driverCode;  // 5, 6 or 7

    explicit DriverRecord(int32_t code) : driverCode(code) {}
    // Unloads a module still loaded when the library goes.
    ~DriverRecord() { Unload(); }
    DriverRecord(const DriverRecord&) = delete;
    DriverRecord& operator=(const DriverRecord&) = delete;

    // Detaches the driver's prototype handles (its objects are not deleted),
    // then, when a module is loaded, calls SEFree and frees the module;
    // either may fault: the fault is swallowed, and after a fault in SEFree
    // the module stays mapped. Ends in the not-loaded state. True when a
    // module was freed.
    BOOL Unload();
};

// Driver 5, 6 and 7, in this order; defined beside the library's other
// static objects so that they are unloaded before the prototype handles go.
extern DriverRecord g_drivers[3];

// The record of driver 5, 6 or 7, or null.
DriverRecord* DriverRecordOf(int32_t driverCode);

}  // namespace quarls
