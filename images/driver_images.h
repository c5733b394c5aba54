// Bank images handed out as surfaces: an image surface over the entry, a
// plain copy of it, or a copy that lives inside the application's display
// driver. Driver copies are made once per image and found again by its id in
// table 4 of the bank; with driver 7, small images share up to eight atlases
// held in the application record. Copies that are no longer drawn expire
// when the driver asks (ExpireDriverImagesByDrawCount) or by time
// (ExpireDriverSurfaces). Exported; plain cdecl functions.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/app_record.h"
#include "render/portable/image_entry.h"

class cImageSurface;
class cSurface;
class cSurfaceImplementation;

// Flags of GetDriverImage and CreateDriverImage, kept in the table-4 item.
enum : uint32_t {
    DRIVER_IMAGE_KEEP = 0x1,         // never expires; its use is not recorded
    DRIVER_IMAGE_OWN_SURFACE = 0x2,  // a driver surface of its own, never an atlas place
};

// Kinds of GetImageSurface.
enum : int32_t {
    IMAGE_SURFACE_STORED = 0,  // the entry as stored (run-length images stay indirect)
    IMAGE_SURFACE_PLAIN = 1,   // always directly addressable pixels
    IMAGE_SURFACE_DRIVER = 2,  // a driver surface when a display driver is in use
};

// Attaches a surface showing image `id` to *out (replacing what it held);
// FALSE when there is no such image or the surface cannot be made. A kind-0
// surface may point into the entry and must not outlive it.
BOOL GetImageSurface(AppRecord* app, int32_t id, cSurface* out, int32_t kind);
// Deletes the implementation that GetImageSurface attached; the handle is
// left on the error surface.
void ReleaseImageSurface(cSurface* handle);
// The driver copy of image `id`, made on first use; null when the image or
// the driver is missing or the copy cannot be made.
cSurfaceImplementation* GetDriverImage(AppRecord* app, int32_t id, uint32_t flags);

namespace quarls {

// A driver surface of its own for image `id`, filled and stored in table 4
// (replacing a copy stored there before); null on failure, nothing left.
cSurfaceImplementation* CreateDriverImage(AppRecord* app, int32_t id, uint32_t flags);

// Handed to each driver copy of its own (NotifyHandle): with code 0, frees
// the copies that are neither kept nor atlas places and have not been used
// in the last four draws. Any other code does nothing.
void ExpireDriverImagesByDrawCount(int32_t code, AppRecord* app);

// The atlases are the application's driver objects: releasing driver
// resources or destroying the application lets them go. Called once when the
// library is loaded.
void InstallDriverImageSeams();

// The image entry of `id` in table 0, or null.
const ImageEntryHeader* FindImageEntry(AppRecord* app, int32_t id);
// A new image surface over an entry, in the application's format (display
// mode and palette); null when it cannot be made or the entry's data does
// not hold the image. The caller deletes it.
cImageSurface* NewImageSurface(AppRecord* app, const ImageEntryHeader* entry);

}  // namespace quarls
