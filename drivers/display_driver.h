// The contract between the library and a display driver module
// (quarld3d9.dll, quarld3d8.dll, quarld3d11.dll).
//
// A module exports these four functions by name, all __cdecl on both sides:
//   int  SEInitialize(void)             called once right after loading;
//                                       non-zero means the module is usable
//   cSurfaceImplementation* SEGetSIPrototype(int surfaceType)
//                                       asked for types 4..8 after a
//                                       successful SEInitialize; a non-null
//                                       answer is a prototype the module owns
//                                       and keeps alive until SEFree
//   void SEFree(void)                   called just before the module is
//                                       unloaded
//   void SEFunction(int command, void* parameters)
//                                       not called by the loader; command 0
//                                       takes an SEFunctionBlock
// A module without SEInitialize or SEGetSIPrototype is unloaded at once.
// Its implementations derive from cSurfaceImplementation and answer GetKind
// with DriverSurfaceKind(driver code, surface type). The library attaches
// the prototypes to its handles and detaches them again, never deleting
// them; surfaces made from them must be deleted before the module goes.
#pragma once

#include <cstdint>

class cSurfaceImplementation;

#if defined(__i386__)
#define QUARLS_DRIVER_CALL __attribute__((cdecl))
#else
#define QUARLS_DRIVER_CALL
#endif

extern "C" {
typedef int(QUARLS_DRIVER_CALL* SEInitializeProc)(void);
typedef void(QUARLS_DRIVER_CALL* SEFreeProc)(void);
typedef cSurfaceImplementation*(QUARLS_DRIVER_CALL* SEGetSIPrototypeProc)(int surfaceType);
typedef void(QUARLS_DRIVER_CALL* SEFunctionProc)(int command, void* parameters);
}

namespace quarls {

// Parameter block of SEFunction command 0.
struct SEFunctionBlock {
    int32_t values[4];
};

// Surface types a driver may supply; type 8 only for driver 7.
constexpr int32_t kFirstDriverType = 4;
constexpr int32_t kLastDriverType = 8;

// The module file of a driver code (5, 6 or 7), or null.
inline const wchar_t* DriverModuleName(int32_t driverCode) {
    switch (driverCode) {
        case 5: return L"quarld3d9.dll";
        case 6: return L"quarld3d8.dll";
        case 7: return L"quarld3d11.dll";
        default: return nullptr;
    }
}

// The kind code a driver's surface of a type (4..8) reports: 9..12 for
// driver 5, 13..16 for driver 6, 21..25 for driver 7; 0 for anything else.
inline int32_t DriverSurfaceKind(int32_t driverCode, int32_t type) {
    const int32_t lastType = driverCode == 7 ? 8 : 7;
    if (type < kFirstDriverType || type > lastType) return 0;
    switch (driverCode) {
        case 5: return 9 + (type - 4);
        case 6: return 13 + (type - 4);
        case 7: return 21 + (type - 4);
        default: return 0;
    }
}

}  // namespace quarls
