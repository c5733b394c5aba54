/*
 * Fills, tears down and chooses from the prototype registry, whose handles are indexed by depth
 * index. CreatePrototypes gives each library-made set one implementation per depth.
 * GetSurfacePrototype picks a handle for a bit count, surface type and driver, loading driver
 * modules through the installed loader. Create then asks the chosen handle's implementation for a
 * compatible surface, swapping tiny driver screen surfaces for DIB sections. Kind codes reported
 * by implementations are mapped back to surface types and driver codes here.
 */
#include "surface/prototypes.h"

#include <initializer_list>

#include "core/portable/file_errors.h"
#include "surface/factories.h"
#include "surface/library_globals.h"
#include "surface/portable/depth.h"

namespace quarls {

PrototypeRegistry& Prototypes() { return g_prototypes; }

namespace {
DriverLoader g_driverLoader = nullptr;
}

void SetDriverLoader(DriverLoader loader) { g_driverLoader = loader; }

cSurface* DriverPrototype(int32_t driverCode, int32_t type) {
    if (driverCode < SURFACE_DRIVER_D3D9 || driverCode > SURFACE_DRIVER_D3D11) return nullptr;
    if (type < SURFACE_TYPE_DRIVER_SCREEN || type > SURFACE_TYPE_DRIVER_8) return nullptr;
    // Only SURFACE_DRIVER_D3D11 has a row entry for type 8; the other drivers stop at type 7.
    if (type == SURFACE_TYPE_DRIVER_8 && driverCode != SURFACE_DRIVER_D3D11) return nullptr;
    return &g_prototypes.driver[driverCode - SURFACE_DRIVER_D3D9][type - SURFACE_TYPE_DRIVER_SCREEN];
}

namespace {
using Maker = cSurfaceImplementation* (*)();

// Depth index i gets a fresh implementation set up for BitsOfDepthIndex(i), so index 1 becomes a
// 15-bit prototype. A null result is handed to SetImplementation without InitPrototype.
void FillSet(cSurface (&set)[5], Maker make) {
    for (int i = 0; i < kDepthCount; ++i) {
        cSurfaceImplementation* proto = make();
        if (proto) proto->InitPrototype(BitsOfDepthIndex(i));
        cSurface::SetImplementation(set[i], proto);
    }
}

// Driver kinds: 9..12 for driver 5, 13..16 for driver 6, 21..25 for driver 7,
// in the order of surface types 4..8.
bool IsDriverScreenKind(int32_t kind) { return kind == 9 || kind == 13 || kind == 21; }
bool IsDriverType5Kind(int32_t kind) { return kind == 10 || kind == 14 || kind == 22; }
}  // namespace

void CreatePrototypes() {
    FillSet(g_prototypes.memory, NewMemorySurface);
    FillSet(g_prototypes.dibSection, NewDIBSectionSurface);
    FillSet(g_prototypes.dibDC, NewDIBDCSurface);
}

void ReleasePrototypes() {
    // Library-made handles are deleted. Driver handles are only pointed back at the error surface,
    // because their modules own them.
    for (cSurface (*set)[5] : {&g_prototypes.memory, &g_prototypes.dibSection, &g_prototypes.dibDC})
        for (cSurface& handle : *set) handle.Delete();
    // Driver prototypes belong to their modules.
    for (auto& row : g_prototypes.driver)
        for (cSurface& handle : row) handle.impl = ErrorSurface();
}

void ForgetPrototypePalette(SharedPalette* palette) {
    if (!palette) return;
    // Only the three library-made sets are scanned; driver prototypes keep whatever palette they
    // hold.
    for (cSurface (*set)[5] : {&g_prototypes.memory, &g_prototypes.dibSection, &g_prototypes.dibDC})
        for (cSurface& handle : *set)
            if (handle.impl->palette == palette) handle.impl->palette = nullptr;
}

// Any kind not listed, including those of DC and window surfaces, reports as a memory surface. For
// example, kind 23 gives type 6.
int32_t SurfaceTypeOfKind(int32_t kind) {
    switch (kind) {
        case 3: case 5: return SURFACE_TYPE_DIB_SECTION;
        case 4: return SURFACE_TYPE_DIB_DC;
        case 9: case 13: case 21: return 4;
        case 10: case 14: case 22: return 5;
        case 11: case 15: case 23: return 6;
        case 12: case 16: case 24: return 7;
        case 25: return 8;
        default: return SURFACE_TYPE_MEMORY;
    }
}

int32_t DriverOfKind(int32_t kind) {
    if (kind >= 9 && kind <= 12) return SURFACE_DRIVER_D3D9;
    if (kind >= 13 && kind <= 16) return SURFACE_DRIVER_D3D8;
    if (kind >= 21 && kind <= 25) return SURFACE_DRIVER_D3D11;
    return SURFACE_DRIVER_NONE;
}

}  // namespace quarls

using namespace quarls;

BOOL cSurface::GetSurfacePrototype(cSurface** out, int32_t bitsPerPixel, int32_t type,
                                   int32_t driver) {
    // A request of 12 bits gives d = 1, whose prototype is 15 bits, so exact is false. The 15-bit
    // handle is still returned, but the result is FALSE.
    const int d = DepthIndexOf(bitsPerPixel);
    const bool exact = BitsOfDepthIndex(d) == bitsPerPixel;
    PrototypeRegistry& reg = g_prototypes;
    cSurface* chosen = nullptr;
    // Unsigned comparison: negative types count as "above 7".
    const uint32_t t = static_cast<uint32_t>(type);

    // This branch covers types above 7, negative types and DIB_NO_DRIVER, all of which get the DIB
    // section prototype.
    if (t > 7 || t == SURFACE_TYPE_DIB_NO_DRIVER) {
        chosen = &reg.dibSection[d];
    } else if (t == SURFACE_TYPE_MEMORY) {
        chosen = &reg.memory[d];
    } else if (driver >= SURFACE_DRIVER_D3D9 && driver <= SURFACE_DRIVER_D3D11) {
        // The loader is consulted on every driver request. With no loader installed, or when
        // loading fails, the request falls through to the library's DIB surfaces.
        if (g_driverLoader && g_driverLoader(driver)) {
            chosen = &reg.dibSection[d];
            if (t >= SURFACE_TYPE_DRIVER_SCREEN) {
                cSurface* fromDriver = DriverPrototype(driver, type);
                if (fromDriver && fromDriver->IsValid()) chosen = fromDriver;
            }
            // A prototype reporting 0 bits counts as unusable and falls through. Otherwise the
            // result compares the request with the prototype's own depth, not with the normalised
            // one.
            const int32_t bpp = chosen->impl->bitsPerPixel;
            if (bpp != 0) {
                if (out) *out = chosen;
                return bitsPerPixel == bpp;
            }
        }
        // No usable driver prototype: the library's own DIB sections.
        chosen = (t == SURFACE_TYPE_DIB_DC || t == SURFACE_TYPE_DRIVER_SCREEN) ? &reg.dibDC[d]
                                                                             : &reg.dibSection[d];
    } else {
        // Driver types that come with an out-of-range driver code also end up here and get a DIB
        // section.
        chosen = t == SURFACE_TYPE_DIB_DC ? &reg.dibDC[d] : &reg.dibSection[d];
    }
    if (out) *out = chosen;
    // Outside the successful driver path, TRUE means the requested bit count was already one of
    // the five normalised depths.
    return exact && chosen != nullptr;
}

cSurfaceImplementation* cSurface::Create(int32_t w, int32_t h, cSurface& prototype) {
    // Zero and negative sizes become 1, so a 0 x 0 request is made at 1 x 1 and therefore takes
    // the small-surface path below.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    cSurfaceImplementation* tmpl = prototype.impl;
    // Driver screen surfaces, and copies made from them, are never made at
    // 8 x 8 or less: such small surfaces become DIB sections of that depth.
    if (w <= 8 && h <= 8) {
        const int32_t kind = tmpl->GetKind();
        bool small = IsDriverScreenKind(kind);
        // For type-5 kinds, the swap applies only when the template is not the registered driver
        // prototype itself, that is, to surfaces copied from it.
        if (IsDriverType5Kind(kind)) {
            cSurface* registered = DriverPrototype(DriverOfKind(kind), SURFACE_TYPE_DRIVER_5);
            small = !registered || registered->impl != tmpl;
        }
        // The replacement keeps the template's depth, looked up by its depth index.
        if (small) tmpl = g_prototypes.dibSection[DepthIndexOf(tmpl->bitsPerPixel)].impl;
    }
    // Made before the old implementation goes, so a handle may be its own
    // prototype.
    cSurfaceImplementation* made = tmpl->CreateCompatible(w, h);
    // The error surface is a shared placeholder, so it is never deleted.
    if (impl != ErrorSurface()) impl->Delete();
    impl = made ? made : ErrorSurface();
    lastError = made ? FILE_OK : FILE_ERR_NOMEM;
    return made;
}

cSurfaceImplementation* cSurface::CreateOnDC(HDC dc) {
    // Unlike Create, no prototype is involved, so the old implementation can go first.
    Delete();
    cSurfaceImplementation* made = NewDCSurface(dc);
    impl = made ? made : ErrorSurface();
    lastError = made ? FILE_OK : FILE_ERR_NOMEM;
    return made;
}

cSurfaceImplementation* cSurface::CreateOnWindow(HWND window, BOOL wholeWindow) {
    Delete();
    cSurfaceImplementation* made = NewWindowDCSurface(window, wholeWindow);
    impl = made ? made : ErrorSurface();
    lastError = made ? FILE_OK : FILE_ERR_NOMEM;
    return made;
}

// Both queries read the kind code of the current implementation, so they work on the error surface
// too and then report memory and no driver.
int32_t cSurface::GetType() { return SurfaceTypeOfKind(impl->GetKind()); }
int32_t cSurface::GetDriver() { return DriverOfKind(impl->GetKind()); }
