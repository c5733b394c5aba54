// quarls demo: loads the library, asks it for surfaces of every type and
// depth, and reports what it answers. Usage: quarls_demo [output folder]
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "surface/surface.h"

namespace {

const char* TypeName(int type) {
    static const char* names[] = {"memory",         "DIB section",   "DIB with DC",
                                  "DIB, no driver", "driver screen", "driver type 5",
                                  "driver type 6",  "driver type 7", "driver type 8"};
    return type >= 0 && type <= 8 ? names[type] : "?";
}

void ReportPrototypes() {
    std::printf("Prototype registry (type, depth -> prototype state):\n");
    const int depths[] = {8, 15, 16, 24, 32};
    for (int type = 0; type <= 4; ++type) {
        std::printf("  %-15s", TypeName(type));
        for (int bits : depths) {
            cSurface* proto = nullptr;
            BOOL exact = cSurface::GetSurfacePrototype(&proto, bits, type, 0);
            std::printf("  %2d:%s%s", bits, proto && proto->IsValid() ? "ready" : "empty",
                        exact ? "" : "(inexact)");
        }
        std::printf("\n");
    }
}

void ReportCreation() {
    std::printf("Creating 64x48 surfaces from the prototypes:\n");
    const int depths[] = {8, 15, 16, 24, 32};
    for (int type : {0, 1, 2}) {
        for (int bits : depths) {
            cSurface* proto = nullptr;
            cSurface::GetSurfacePrototype(&proto, bits, type, 0);
            cSurface s;
            cSurfaceImplementation* made = s.Create(64, 48, *proto);
            std::printf("  %-12s %2d bits: %s, %dx%d at %d bits, type %d, error 0x%08X\n",
                        TypeName(type), bits, made ? "created" : "not available", s.GetWidth(),
                        s.GetHeight(), s.GetDepth(), s.GetType(),
                        static_cast<unsigned>(s.GetErrorCode()));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("quarls demo\n");
    HMODULE lib = GetModuleHandleA("quarls.dll");
    char path[MAX_PATH] = "";
    if (lib) GetModuleFileNameA(lib, path, MAX_PATH);
    std::printf("Library: %s\n", lib ? path : "(not loaded)");
    if (argc > 1) std::printf("Output folder: %s\n", argv[1]);

    cSurface handle;
    std::printf("An unattached handle: valid %d, %dx%d, depth %d, paletted %d, type %d, driver %d\n",
                handle.IsValid(), handle.GetWidth(), handle.GetHeight(), handle.GetDepth(),
                handle.IsPaletted(), handle.GetType(), handle.GetDriver());
    std::printf("CPU capability word: 0x%02X\n", static_cast<unsigned>(handle.impl->flags & 0xFF));

    ReportPrototypes();
    ReportCreation();

    cSurface copy;
    copy = handle;
    std::printf("Copy of an unattached handle: valid %d, error 0x%08X\n", copy.IsValid(),
                static_cast<unsigned>(copy.GetErrorCode()));
    return 0;
}
