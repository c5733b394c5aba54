#include "drivers/driver_loader.h"

#include <cwchar>
#include <initializer_list>

#include "drivers/driver_record.h"
#include "surface/library_startup.h"
#include "surface/prototypes.h"

namespace quarls {

namespace {

constexpr size_t kPathCapacity = MAX_PATH + 4;

// The library's own folder followed by the module's file name; false when
// the library's file name is unknown, has no backslash or the result would
// not fit.
bool BuildDriverPath(int32_t driverCode, wchar_t (&path)[kPathCapacity]) {
    const wchar_t* library = LibraryFileName();
    const wchar_t* name = DriverModuleName(driverCode);
    if (!library || !library[0] || !name) return false;
    const wchar_t* slash = std::wcsrchr(library, L'\\');
    if (!slash) return false;
    const size_t folder = static_cast<size_t>(slash - library) + 1;
    const size_t nameLength = std::wcslen(name);
    if (folder + nameLength >= kPathCapacity) return false;
    std::wmemcpy(path, library, folder);
    std::wmemcpy(path + folder, name, nameLength + 1);
    return true;
}

// Loads without the system's critical-error and missing-file boxes.
HMODULE LoadQuietly(const wchar_t* path) {
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryW(path);
    SetErrorMode(previous);
    // Handle values up to 32 are failure codes of the old loader.
    if (reinterpret_cast<uintptr_t>(module) <= 32) return nullptr;
    return module;
}

template <class Proc>
Proc Entry(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Attaches a driver-owned prototype. The object the handle held before also
// belongs to the driver, so it is replaced, never deleted.
void AttachDriverPrototype(int32_t driverCode, int32_t type, cSurfaceImplementation* proto) {
    if (cSurface* handle = DriverPrototype(driverCode, type)) handle->impl = proto;
}

bool ScreenPrototypeAttached(int32_t driverCode) {
    cSurface* screen = DriverPrototype(driverCode, SURFACE_TYPE_DRIVER_SCREEN);
    return screen && screen->impl != ErrorSurface();
}

}  // namespace

bool LoadDriver(int32_t driverCode) {
    DriverRecord* record = DriverRecordOf(driverCode);
    if (!record) return false;
    if (ScreenPrototypeAttached(driverCode)) return true;
    if (record->loadFailed) return false;

    // A module still loaded from an earlier request, whose prototypes have
    // since been released, is initialised again without a second load, so
    // it keeps one module reference.
    if (!record->module) {
        wchar_t path[kPathCapacity];
        if (!BuildDriverPath(driverCode, path)) return false;
        HMODULE module = LoadQuietly(path);
        if (!module) {
            record->loadFailed = 1;
            return false;
        }
        record->module = module;
        record->seInitialize = Entry<SEInitializeProc>(module, "SEInitialize");
        record->seFree = Entry<SEFreeProc>(module, "SEFree");
        record->seGetSIPrototype = Entry<SEGetSIPrototypeProc>(module, "SEGetSIPrototype");
        record->seFunction = Entry<SEFunctionProc>(module, "SEFunction");
    }
    if (!record->seInitialize || !record->seGetSIPrototype || !record->seInitialize()) {
        record->Unload();
        record->loadFailed = 1;
        return false;
    }
    for (int32_t type = SURFACE_TYPE_DRIVER_SCREEN; type <= SURFACE_TYPE_DRIVER_7; ++type) {
        if (cSurfaceImplementation* proto = record->seGetSIPrototype(type))
            AttachDriverPrototype(driverCode, type, proto);
    }
    // Every driver is asked for type 8; only driver 7 has a handle for it.
    if (cSurfaceImplementation* proto = record->seGetSIPrototype(SURFACE_TYPE_DRIVER_8))
        AttachDriverPrototype(driverCode, SURFACE_TYPE_DRIVER_8, proto);
    return ScreenPrototypeAttached(driverCode);
}

SEFunctionProc DriverFunction(int32_t driverCode) {
    DriverRecord* record = DriverRecordOf(driverCode);
    return record && record->module ? record->seFunction : nullptr;
}

}  // namespace quarls

BOOL FreeDrivers() {
    BOOL result = 0;
    for (int32_t code : {6, 5, 7}) result = quarls::DriverRecordOf(code)->Unload();
    return result;
}
