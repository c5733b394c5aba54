/*
 * Creates, reconfigures and destroys application records. Creation zero-allocates the record, sets
 * full volumes and a closed music device, and makes the frame list and face name map. It then
 * installs a palette, builds an 8-bit work surface and registers the record with the calling
 * thread, undoing everything and returning null on any failure. A display mode change picks a
 * depth code, possibly from a display driver, rebuilds the work surface and copies the mode into
 * every frame. Destruction releases the contents through ReleaseApplicationContents, then
 * unregisters the record and frees it.
 */
#include "frame/application.h"

#include <windows.h>

#include <mmsystem.h>

#include <new>

#include "core/memory_blocks.h"
#include "drivers/guarded_call.h"
#include "frame/app_palette.h"
#include "frame/app_teardown.h"
#include "frame/face_name_map.h"
#include "frame/thread_apps.h"
#include "frame/vertical_blank.h"
#include "io/handle_list.h"
#include "surface/library_startup.h"
#include "surface/portable/display_depth.h"
#include "surface/prototypes.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"

using namespace quarls;

namespace {

constexpr uint16_t kDepthCode8 = 3;
constexpr int32_t kFullVolume = 100;

bool IsApplicationDepth(int32_t code) {
    return code == 3 || code == 4 || code == 6 || code == 7 || code == 8;
}

// A memory surface of the depth code's bit count: the template from which
// transformed sprite images are made. At 8 bits it takes the palette.
cSurfaceImplementation* MakeWorkSurface(int32_t depthCode, SharedPalette* palette) {
    cSurface* prototype = nullptr;
    cSurface::GetSurfacePrototype(&prototype, BitsOfDepthCode(depthCode), SURFACE_TYPE_MEMORY,
                                  SURFACE_DRIVER_NONE);
    if (!prototype) return nullptr;
    // A 1x1 surface compatible with the prototype; the palette is set only at 8 bits and only when
    // one exists.
    cSurfaceImplementation* made = prototype->impl->CreateCompatible(1, 1);
    if (made && made->bitsPerPixel == 8 && palette) made->SetPalette(palette, FALSE);
    return made;
}

// The depth code of a display driver's screen prototype, loading the driver
// when needed; false when the driver is not available.
bool DriverScreenDepth(int32_t driver, int32_t* depthCode) {
    cSurface* chosen = nullptr;
    cSurface::GetSurfacePrototype(&chosen, 0, SURFACE_TYPE_DRIVER_SCREEN, driver);
    cSurface* screen = DriverPrototype(driver, SURFACE_TYPE_DRIVER_SCREEN);
    // Both prototype lookups must return the same surface, so a driver that the general lookup
    // does not pick counts as unavailable.
    if (!screen || chosen != screen || !screen->IsValid()) return false;
    *depthCode = DepthCodeOfBits(screen->impl->bitsPerPixel);
    return true;
}

// The display mode with the driver bits: drivers are asked in a fixed
// order, and the last available one gives the depth code.
uint16_t DriverDisplayMode(uint16_t plainDepth, uint32_t requested) {
    uint16_t bits = uint16_t(requested & ~uint32_t(APP_MODE_DEPTH_MASK));
    int32_t depth = 0;
    // Trace: if D3D11 is preferred but fails, its bit is dropped. Without a D3D8 preference, D3D9
    // is tried and, if it fails, D3D8 is tried with its bit set. Each successful query overwrites
    // depth, so a later failure keeps an earlier driver's depth, and with none available the plain
    // depth is returned without driver bits.
    if ((bits & APP_MODE_PREFER_D3D11) && !DriverScreenDepth(SURFACE_DRIVER_D3D11, &depth))
        bits &= uint16_t(~APP_MODE_PREFER_D3D11);
    if (bits & APP_MODE_PREFER_D3D8) {
        DriverScreenDepth(SURFACE_DRIVER_D3D8, &depth);
    } else if (!DriverScreenDepth(SURFACE_DRIVER_D3D9, &depth)) {
        bits |= APP_MODE_PREFER_D3D8;
        DriverScreenDepth(SURFACE_DRIVER_D3D8, &depth);
    }
    return depth ? uint16_t(bits | depth) : plainDepth;
}

void FreeRecord(AppRecord* app) {
    delete static_cast<FaceNameMap*>(app->faceNameMap);
    delete app->frames;
    MemFree(&app);
}

void ReleaseVerticalBlank(void* blank) { static_cast<VerticalBlank*>(blank)->Release(); }

}  // namespace

AppRecord* CreateApplication(HINSTANCE instance, SharedPalette* palette) {
    AppRecord* app = nullptr;
    if (!MemAllocZero(sizeof(AppRecord), &app)) return nullptr;
    app->instance = instance;
    app->displayMode = kDepthCode8;
    app->masterVolume = kFullVolume;
    app->channelCount = kSoundChannelCount;
    for (SoundChannelEntry& channel : app->channels) channel.volume = kFullVolume;
    app->music.deviceId = -1;
    app->lastDrawTime = timeGetTime();
    app->frames = new (std::nothrow) CHandleList;
    app->faceNameMap = new (std::nothrow) FaceNameMap;
    if (!app->frames || !app->faceNameMap) {
        FreeRecord(app);
        return nullptr;
    }
    if (palette) {
        InstallAppPalette(app, nullptr, palette);
    } else {
        SharedPalette* defaults = GetDefaultPalette();
        InstallAppPalette(app, nullptr, defaults);
        // InstallAppPalette takes its own reference to the palette, so the reference from
        // GetDefaultPalette is dropped here.
        ReleasePalette(defaults);
    }
    app->workSurface = MakeWorkSurface(kDepthCode8, app->palette);
    // From this point a failure also goes through ReleaseApplicationContents, because the palette
    // and possibly the work surface are now held.
    if (!app->workSurface || !AddThreadApplication(app)) {
        ReleaseApplicationContents(app);
        FreeRecord(app);
        return nullptr;
    }
    return app;
}

uint16_t SetAppDisplayMode(AppRecord* app, uint32_t mode) {
    if (!app) return 0;
    int32_t depth = int32_t(mode & APP_MODE_DEPTH_MASK);
    // Depth 0 takes the display's own depth code; any code other than 3, 4, 6, 7 or 8 falls back
    // to 3.
    if (depth == 0)
        depth = DisplayDepthCode();
    else if (!IsApplicationDepth(depth))
        depth = kDepthCode8;
    uint16_t result = uint16_t(depth);
    if (mode & APP_MODE_DRIVER) result = DriverDisplayMode(result, mode);
    app->displayMode = result;

    // If no surface can be made at the new depth, the old work surface stays even though
    // displayMode has already changed.
    if (cSurfaceImplementation* made =
            MakeWorkSurface(result & APP_MODE_DEPTH_MASK, app->palette)) {
        if (app->workSurface) app->workSurface->Delete();
        app->workSurface = made;
    }
    CHandleList* frames = app->frames;
    for (uint32_t node = frames ? frames->head : 0; node != 0;)
        if (auto* frame = reinterpret_cast<FrameRecord*>(frames->GetNext(&node)))
            frame->displayMode = result;
    return result;
}

void DestroyApplication(AppRecord* app) {
    if (!app || (app->appFlags & APP_FLAG_DESTROYING)) return;
    // While the flag is set, a nested call made during the release returns at once.
    app->appFlags |= APP_FLAG_DESTROYING;
    ReleaseApplicationContents(app);
    RemoveThreadApplication(app);
    app->appFlags &= uint16_t(~APP_FLAG_DESTROYING);
    // The display services may fault while letting go: that is ignored.
    if (app->verticalBlank) CallGuarded(ReleaseVerticalBlank, app->verticalBlank);
    app->verticalBlank = nullptr;
    FreeRecord(app);
}

int32_t GetLibraryVersion() { return kLibraryVersion; }
