// A display driver module for the tests. Copied into a test folder under the
// names of the real modules; it finds its driver code from its own file name.
// It imports nothing from the library: it builds its surfaces on the base
// class of the library copy that calls it (found from the caller's address),
// through the exported constructor, destructor body and virtual table.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "drivers/display_driver.h"
#include "surface/surface_impl.h"
#include "tests/support/driver_module_base.h"
#include "tests/surface/modules/fake_driver_control.h"


namespace {

HMODULE g_self = nullptr;
int32_t g_driverCode = 0;

FakeDriverControl* Control() {
    static FakeDriverControl fallback;
    char text[32];
    const DWORD n = GetEnvironmentVariableA(kFakeDriverVariable, text, sizeof(text));
    if (n == 0 || n >= sizeof(text)) return &fallback;
    return reinterpret_cast<FakeDriverControl*>(std::strtoull(text, nullptr, 16));
}
int Slot() { return g_driverCode - 5; }

// The base class of the calling library copy.
fake_driver::BaseClass g_base;

struct FakeSurface {
    alignas(cSurfaceImplementation) unsigned char base[sizeof(cSurfaceImplementation)];
    int32_t kind;
    bool prototype;
    bool ownerFreeing;

    cSurfaceImplementation* impl() { return reinterpret_cast<cSurfaceImplementation*>(base); }
};

FakeSurface* Make(int32_t kind, int32_t bpp, bool prototype) {
    auto* s = static_cast<FakeSurface*>(std::calloc(1, sizeof(FakeSurface)));
    if (!s) return nullptr;
    g_base.construct(s->base);
    *reinterpret_cast<void***>(s->base) = g_base.vtable;
    s->impl()->bitsPerPixel = bpp;
    s->impl()->bytesPerPixel = (bpp + 7) / 8;
    s->kind = kind;
    s->prototype = prototype;
    if (!prototype) ++Control()->liveSurfaces[Slot()];
    return s;
}

// Slot 0: the scalar-deleting destructor.
void* FAKE_THISCALL Destroy(FakeSurface* self, uint32_t flags) {
    if (self->prototype && !self->ownerFreeing) ++Control()->prototypesDeletedByLibrary;
    if (!self->prototype) --Control()->liveSurfaces[Slot()];
    g_base.destroy(self->base);
    if (flags & 1) std::free(self);
    return self;
}
// Slot 2.
cSurfaceImplementation* FAKE_THISCALL CreateCompatible(FakeSurface* self, int32_t w, int32_t h) {
    FakeSurface* made = Make(self->kind, self->impl()->bitsPerPixel, false);
    if (!made) return nullptr;
    made->impl()->width = made->impl()->clipRight = w;
    made->impl()->height = made->impl()->clipBottom = h;
    return made->impl();
}
// Slot 15.
int32_t FAKE_THISCALL GetKind(FakeSurface* self) { return self->kind; }

bool BindToCaller(void* callerAddress) {
    if (!fake_driver::BindBaseClass(callerAddress, &g_base)) return false;
    g_base.vtable[0] = reinterpret_cast<void*>(&Destroy);
    g_base.vtable[2] = reinterpret_cast<void*>(&CreateCompatible);
    g_base.vtable[15] = reinterpret_cast<void*>(&GetKind);
    return true;
}

// Prototypes by type 4..8; earlier generations are kept until SEFree, as a
// real module keeps whatever it handed out.
constexpr int kMaxPrototypes = 64;
FakeSurface* g_prototypes[9] = {};
FakeSurface* g_allPrototypes[kMaxPrototypes] = {};
int g_prototypeCount = 0;

void MakePrototypes() {
    for (int type = 4; type <= 8; ++type) {
        const int32_t kind = quarls::DriverSurfaceKind(g_driverCode, type);
        // Drivers 5 and 6 have no type 8: they answer one anyway, with a
        // kind the library must not store.
        FakeSurface* p = Make(kind ? kind : 99, Control()->bitsPerPixel, true);
        g_prototypes[type] = p;
        if (p && g_prototypeCount < kMaxPrototypes) g_allPrototypes[g_prototypeCount++] = p;
    }
}

}  // namespace

extern "C" __declspec(dllexport) int SEInitialize() {
    FakeDriverControl* c = Control();
    ++c->initCalls[Slot()];
    if (!g_base.construct && !BindToCaller(__builtin_return_address(0))) return 0;
    if (!c->initResult) return 0;
    if (!g_prototypes[4] || c->newPrototypes) MakePrototypes();
    return 1;
}

extern "C" __declspec(dllexport) cSurfaceImplementation* SEGetSIPrototype(int type) {
    FakeDriverControl* c = Control();
    if (type >= 0 && type < 9) ++c->prototypeCalls[Slot()][type];
    if (type < 4 || type > 8 || (type == 4 && c->withoutScreen) || !g_prototypes[type])
        return nullptr;
    return g_prototypes[type]->impl();
}

extern "C" __declspec(dllexport) void SEFree() {
    FakeDriverControl* c = Control();
    ++c->freeCalls[Slot()];
    if (c->faultInFree) *static_cast<volatile int*>(nullptr) = 1;
    for (int i = 0; i < g_prototypeCount; ++i) {
        g_allPrototypes[i]->ownerFreeing = true;
        Destroy(g_allPrototypes[i], 1);
    }
    g_prototypeCount = 0;
    std::memset(g_prototypes, 0, sizeof(g_prototypes));
}

extern "C" __declspec(dllexport) void SEFunction(int, void*) {}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        wchar_t name[MAX_PATH];
        const DWORD n = GetModuleFileNameW(instance, name, MAX_PATH);
        if (n && n < MAX_PATH) {
            if (wcsstr(name, L"d3d9")) g_driverCode = 5;
            else if (wcsstr(name, L"d3d8")) g_driverCode = 6;
            else if (wcsstr(name, L"d3d11")) g_driverCode = 7;
        }
        if (!g_driverCode) return FALSE;
    }
    return TRUE;
}
