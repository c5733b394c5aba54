// A display driver module for the driver-image tests, copied into a test
// folder under the names of the real modules (it finds its driver code from
// its own file name). Its surfaces are built on the base class of the
// library copy that loads it (found from the caller's address) through the
// exported constructor, destructor body and virtual table, with the slots
// the bank-image code calls replaced: they count their calls in the test's
// control block and keep what they are given. Type-7 prototypes make
// copies with pixels of their own; driver 7's type-8 prototype makes
// atlases, which hand out atlas images (kind 26) until they are full.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "drivers/display_driver.h"
#include "surface/surface_impl.h"
#include "tests/support/driver_module_base.h"
#include "tests/frame/modules/image_driver_control.h"


namespace {

int32_t g_driverCode = 0;

ImageDriverControl* Control() {
    static ImageDriverControl fallback;
    char text[32];
    const DWORD n = GetEnvironmentVariableA(kFakeImageDriverVariable, text, sizeof(text));
    if (n == 0 || n >= sizeof(text)) return &fallback;
    return reinterpret_cast<ImageDriverControl*>(std::strtoull(text, nullptr, 16));
}

int KindSlot(int32_t kind) { return kind >= 0 && kind < kFakeKinds ? kind : 0; }

// The base class of the calling library copy.
fake_driver::BaseClass g_base;

FakeImageSurface* Make(int32_t kind, int32_t type, int32_t bpp, bool prototype) {
    auto* s = static_cast<FakeImageSurface*>(std::calloc(1, sizeof(FakeImageSurface)));
    if (!s) return nullptr;
    g_base.construct(s->base);
    *reinterpret_cast<void***>(s->base) = g_base.vtable;
    s->impl()->SetDepth(bpp);
    s->kind = kind;
    s->type = type;
    s->prototype = prototype;
    if (!prototype) {
        ++Control()->made[KindSlot(kind)];
        ++Control()->live[KindSlot(kind)];
    }
    return s;
}

// Gives a made surface its size and, unless it is an atlas, 32-bit rows.
bool Shape(FakeImageSurface* s, int32_t w, int32_t h, bool withPixels) {
    cSurfaceImplementation* base = s->impl();
    base->width = base->clipRight = w;
    base->height = base->clipBottom = h;
    if (!withPixels || w <= 0 || h <= 0 || w > 8192 || h > 8192) return !withPixels;
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(w) * size_t(h), 4));
    if (!pixels) return false;
    base->pixelMemory = base->firstRow = pixels;
    base->pitchAbs = base->pitch = w * base->bytesPerPixel;
    return true;
}

void FreeSurface(FakeImageSurface* self, bool freeMemory) {
    std::free(self->rawCopy);
    self->rawCopy = nullptr;
    if (!self->prototype) std::free(self->impl()->pixelMemory);
    self->impl()->pixelMemory = self->impl()->firstRow = nullptr;
    g_base.destroy(self->base);
    if (freeMemory) std::free(self);
}

// Slot 0: the scalar-deleting destructor.
void* FAKE_THISCALL Destroy(FakeImageSurface* self, uint32_t flags) {
    ImageDriverControl* c = Control();
    if (self->prototype && !self->ownerFreeing) ++c->prototypesDeletedByLibrary;
    if (!self->prototype) --c->live[KindSlot(self->kind)];
    if (FakeImageSurface* atlas = self->atlas) {
        --atlas->placesUsed;
        // The last image of an atlas deleted before it frees the atlas.
        if (--atlas->liveImages == 0 && atlas->orphaned) std::free(atlas);
    }
    if (self->liveImages > 0) {
        ++c->atlasesDeletedBeforeTheirImages;
        self->orphaned = true;
        FreeSurface(self, false);
        return self;
    }
    FreeSurface(self, (flags & 1) != 0);
    return self;
}

// Slot 2.
cSurfaceImplementation* FAKE_THISCALL CreateCompatible(FakeImageSurface* self, int32_t w,
                                                       int32_t h) {
    const uint32_t refuse = Control()->refuse;
    const bool atlas = self->prototype && self->type == 8;
    if (self->prototype ? (refuse & (atlas ? FAKE_REFUSE_ATLASES : FAKE_REFUSE_COPIES))
                        : (refuse & FAKE_REFUSE_VIEWS))
        return nullptr;
    FakeImageSurface* made = Make(self->kind, self->type, self->impl()->bitsPerPixel, false);
    if (!made) return nullptr;
    if (!Shape(made, w, h, !atlas)) {
        Destroy(made, 1);
        return nullptr;
    }
    return made->impl();
}

// Slot 15.
int32_t FAKE_THISCALL GetKind(FakeImageSurface* self) { return self->kind; }

void KeepRaw(FakeImageSurface* s, const void* data, int32_t size) {
    s->rawAddress = data;
    s->rawBytes = size;
    if (size > 0 && (s->rawCopy = static_cast<uint8_t*>(std::malloc(size_t(size)))))
        std::memcpy(s->rawCopy, data, size_t(size));
}

// Takes the image into the surface's own rows, alpha channel included.
bool TakeImage(FakeImageSurface* s, cSurfaceImplementation* image) {
    s->sourceIndirect = image->IsIndirect() != 0;
    cSurfaceImplementation* self = s->impl();
    return image->Blit(self, 0, 0, 0, 0, self->width, self->height, BLIT_OPAQUE, 0, 0,
                       BLIT_WITH_ALPHA) != 0;
}

// Slot 94.
int32_t FAKE_THISCALL DriverOp94(FakeImageSurface* self, const void* data, int32_t size) {
    ++Control()->op94Calls;
    KeepRaw(self, data, size);
    return Control()->rawResult;
}

// Slot 95.
BOOL FAKE_THISCALL CopyFrom(FakeImageSurface* self, cSurfaceImplementation* source) {
    ++Control()->copyFromCalls;
    ++self->copyFromCalls;
    if (!source || !TakeImage(self, source)) return 0;
    return Control()->copyFromResult;
}

// Slot 100.
void FAKE_THISCALL NotifyHandle(FakeImageSurface* self, intptr_t code, cSurface* handle,
                                void* other) {
    ++Control()->notifyCalls;
    ++self->notifyCalls;
    self->callback = code;
    self->notifiedHandle = handle;
    self->notifiedRecord = other;
}

// A new atlas image of w x h in an atlas with room, or null.
FakeImageSurface* NewPlace(FakeImageSurface* atlas, int32_t w, int32_t h, void* scratch) {
    if (atlas->type != 8 || atlas->placesUsed >= Control()->atlasPlaces) return nullptr;
    FakeImageSurface* placed = Make(kFakeAtlasImageKind, 0, atlas->impl()->bitsPerPixel, false);
    if (!placed) return nullptr;
    if (!Shape(placed, w, h, true)) {
        Destroy(placed, 1);
        return nullptr;
    }
    placed->atlas = atlas;
    ++atlas->placesUsed;
    ++atlas->liveImages;
    // Where the image went: the library must leave this record alone.
    if (scratch) std::memset(scratch, 0xA5, 16 * sizeof(uint32_t));
    return placed;
}

// Slot 104.
cSurfaceImplementation* FAKE_THISCALL DriverOp104(FakeImageSurface* self, const void* data,
                                                  int32_t size, int32_t w, int32_t h, int32_t,
                                                  void* scratch) {
    ++Control()->op104Calls;
    FakeImageSurface* placed = NewPlace(self, w, h, scratch);
    if (!placed) return nullptr;
    KeepRaw(placed, data, size);
    placed->rawWidth = w;
    placed->rawHeight = h;
    return placed->impl();
}

// Slot 105.
cSurfaceImplementation* FAKE_THISCALL DriverOp105(FakeImageSurface* self,
                                                  cSurfaceImplementation* image, void* scratch) {
    ++Control()->op105Calls;
    if (!image) return nullptr;
    FakeImageSurface* placed = NewPlace(self, image->width, image->height, scratch);
    if (!placed) return nullptr;
    if (!TakeImage(placed, image)) {
        Destroy(placed, 1);
        return nullptr;
    }
    return placed->impl();
}

// Slot 106.
void FAKE_THISCALL DriverOp106(FakeImageSurface*, int32_t) { ++Control()->op106Calls; }

bool BindToCaller(void* callerAddress) {
    if (!fake_driver::BindBaseClass(callerAddress, &g_base)) return false;
    g_base.vtable[0] = reinterpret_cast<void*>(&Destroy);
    g_base.vtable[2] = reinterpret_cast<void*>(&CreateCompatible);
    g_base.vtable[15] = reinterpret_cast<void*>(&GetKind);
    g_base.vtable[94] = reinterpret_cast<void*>(&DriverOp94);
    g_base.vtable[95] = reinterpret_cast<void*>(&CopyFrom);
    g_base.vtable[100] = reinterpret_cast<void*>(&NotifyHandle);
    g_base.vtable[104] = reinterpret_cast<void*>(&DriverOp104);
    g_base.vtable[105] = reinterpret_cast<void*>(&DriverOp105);
    g_base.vtable[106] = reinterpret_cast<void*>(&DriverOp106);
    return true;
}

// Prototypes by type 4..8 (type 8 only for driver 7), alive until SEFree.
FakeImageSurface* g_prototypes[9] = {};

}  // namespace

extern "C" __declspec(dllexport) int SEInitialize() {
    if (!g_base.construct && !BindToCaller(__builtin_return_address(0))) return 0;
    const int32_t lastType = g_driverCode == 7 ? 8 : 7;
    for (int type = 4; type <= lastType; ++type)
        if (!g_prototypes[type])
            g_prototypes[type] = Make(quarls::DriverSurfaceKind(g_driverCode, type), type,
                                      Control()->bitsPerPixel, true);
    return 1;
}

extern "C" __declspec(dllexport) cSurfaceImplementation* SEGetSIPrototype(int type) {
    if (type < 4 || type > 8 || !g_prototypes[type]) return nullptr;
    return g_prototypes[type]->impl();
}

extern "C" __declspec(dllexport) void SEFree() {
    for (FakeImageSurface*& p : g_prototypes) {
        if (!p) continue;
        p->ownerFreeing = true;
        Destroy(p, 1);
        p = nullptr;
    }
}

extern "C" __declspec(dllexport) void SEFunction(int, void*) {}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t name[MAX_PATH];
        const DWORD n = GetModuleFileNameW(instance, name, MAX_PATH);
        if (n && n < MAX_PATH) {
            if (wcsstr(name, L"d3d9"))
                g_driverCode = 5;
            else if (wcsstr(name, L"d3d8"))
                g_driverCode = 6;
            else if (wcsstr(name, L"d3d11"))
                g_driverCode = 7;
        }
        if (!g_driverCode) return FALSE;
    }
    return TRUE;
}
