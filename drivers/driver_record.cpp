/*
 * Maps driver codes 5..7 onto the three global records and tears a record down. The driver's
 * prototype handles fall back to the error surface, then SEFree and FreeLibrary each run under
 * CallGuarded, so a fault in either is swallowed.
 */
#include "drivers/driver_record.h"

#include "drivers/guarded_call.h"
#include "surface/library_globals.h"

namespace quarls {

namespace {

void CallFree(void* record) { static_cast<DriverRecord*>(record)->seFree(); }

struct FreeCall {
    HMODULE module;
    BOOL result;
};
void CallFreeLibrary(void* call) {
    auto* c = static_cast<FreeCall*>(call);
    c->result = FreeLibrary(c->module) ? 1 : 0;
}

}  // namespace

DriverRecord* DriverRecordOf(int32_t driverCode) {
    if (driverCode < 5 || driverCode > 7) return nullptr;
    return &g_drivers[driverCode - 5];
}

BOOL DriverRecord::Unload() {
    // The prototypes belong to the module: never keep (or later delete) them
    // once it is gone.
    for (int32_t type = kFirstDriverType; type <= kLastDriverType; ++type) {
        if (cSurface* handle = DriverPrototype(driverCode, type)) handle->impl = ErrorSurface();
    }
    BOOL result = 0;
    if (module) {
        bool freeReturned = true;
        if (seFree) freeReturned = CallGuarded(CallFree, this);
        // FreeLibrary is skipped when SEFree faulted, leaving the module mapped. The record is
        // still reset, so the next LoadDriver loads the module afresh.
        if (freeReturned) {
            FreeCall call{module, 0};
            if (CallGuarded(CallFreeLibrary, &call)) result = call.result;
        }
    }
    module = nullptr;
    loadFailed = 0;
    seInitialize = nullptr;
    seFree = nullptr;
    seGetSIPrototype = nullptr;
    seFunction = nullptr;
    return result;
}

}  // namespace quarls
