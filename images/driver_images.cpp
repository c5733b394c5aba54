#include "images/driver_images.h"

#include <new>

#include "frame/app_bank.h"
#include "frame/app_seams.h"
#include "render/image_surface.h"
#include "surface/prototypes.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"

namespace {

using quarls::ImageEntryHeader;

// Driver 7 packs small images into atlases made from its type-8 prototype;
// copies of their own come from the type-7 prototype of the driver in use.
constexpr int32_t kAtlasDriver = SURFACE_DRIVER_D3D11;
constexpr int32_t kAtlasType = SURFACE_TYPE_DRIVER_8;
constexpr int32_t kCopyType = SURFACE_TYPE_DRIVER_7;
constexpr int32_t kAtlasSize = 2048;
// An image takes a place in an atlas when it is 3 to 1533 pixels wide and
// 3 to 1535 high (its border included, a place is below 1536 square).
constexpr int32_t kAtlasMinSide = 3;
constexpr int32_t kAtlasMaxWidth = 1533;
constexpr int32_t kAtlasMaxHeight = 1535;

// What a driver may write while it places an image in an atlas; never read.
struct AtlasScratch {
    uint32_t words[16];
};

cSurfaceImplementation* AttachedPrototype(int32_t driver, int32_t type) {
    cSurface* handle = quarls::DriverPrototype(driver, type);
    return handle && handle->IsValid() ? handle->impl : nullptr;
}

// The driver whose type-7 prototype makes copies of their own: bit 0x40 of
// the display mode names driver 7, else 0x80 driver 6, else 0x10 driver 5.
int32_t CopyDriverOf(uint32_t displayMode) {
    if (displayMode & APP_MODE_PREFER_D3D11) return SURFACE_DRIVER_D3D11;
    if (displayMode & APP_MODE_PREFER_D3D8) return SURFACE_DRIVER_D3D8;
    if (displayMode & APP_MODE_DRIVER) return SURFACE_DRIVER_D3D9;
    return 0;
}

bool FitsAtlas(const ImageEntryHeader* entry) {
    return entry->width >= kAtlasMinSide && entry->width <= kAtlasMaxWidth &&
           entry->height >= kAtlasMinSide && entry->height <= kAtlasMaxHeight;
}

DriverSurfaceItem* FindCopy(AppRecord* app, int32_t id) {
    return static_cast<DriverSurfaceItem*>(GetBankItem(app, quarls::kBankDriverSurfaces, id));
}

void RecordUse(const AppRecord* app, DriverSurfaceItem* item) {
    item->lastUse = app->lastDrawTime;
    item->drawCount = app->drawCounter;
}

// Puts a driver copy into table 4 under the image's id, replacing (and
// releasing) a copy stored there before. False when the item cannot be
// made; the copy then still belongs to the caller.
bool StoreCopy(AppRecord* app, int32_t id, cSurfaceImplementation* copy, uint32_t flags) {
    const DriverSurfaceItem* old = FindCopy(app, id);
    cSurfaceImplementation* replaced = old ? old->surface : nullptr;
    if (!quarls::SetBankItem(app, quarls::kBankDriverSurfaces, id, kDriverSurfaceHeaderBytes, 0, 0,
                             nullptr))
        return false;
    if (replaced && replaced != copy) replaced->Delete();
    DriverSurfaceItem* item = FindCopy(app, id);
    if (!item) return false;
    item->header.referenceCount = 1;
    item->surface = copy;
    item->flags = flags;
    if (!(flags & DRIVER_IMAGE_KEEP)) RecordUse(app, item);
    return true;
}

// What a driver copy is filled from: the entry's stored data unchanged when
// it holds 32-bit pixels with alpha bytes and driver 7 is in use (the driver
// decodes them itself), or else an image surface over the entry.
class ImageSource {
public:
    ImageSource(AppRecord* app, const ImageEntryHeader* entry, bool rawAllowed) {
        if (rawAllowed && (app->displayMode & APP_MODE_PREFER_D3D11) &&
            (entry->flags & (quarls::IMAGE_RGBA | quarls::IMAGE_ALPHA_IN_PIXELS)) &&
            entry->dataSize >= 0 && entry->width > 0 && entry->height > 0) {
            raw_ = entry + 1;
            rawBytes_ = entry->dataSize;
        } else {
            image_ = quarls::NewImageSurface(app, entry);
        }
    }
    ~ImageSource() {
        if (image_) image_->Delete();
    }
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    bool Ok() const { return raw_ || image_; }

    // Fills a copy of its own: non-zero when the driver took the image.
    bool Fill(cSurfaceImplementation* copy) const {
        return (image_ ? copy->CopyFrom(image_) : copy->DriverOp94(raw_, rawBytes_)) != 0;
    }
    // Asks an atlas for a place: the atlas image, or null when it is full.
    cSurfaceImplementation* Place(cSurfaceImplementation* atlas, int32_t w, int32_t h) const {
        AtlasScratch scratch{};
        return image_ ? atlas->DriverOp105(image_, &scratch)
                      : atlas->DriverOp104(raw_, rawBytes_, w, h, 0, &scratch);
    }

private:
    cImageSurface* image_ = nullptr;
    const void* raw_ = nullptr;
    int32_t rawBytes_ = 0;
};

// Driver 7: a place in the first atlas with room, making atlases as they
// are needed. Null when no atlas takes the image.
cSurfaceImplementation* PlaceInAtlas(AppRecord* app, int32_t id, const ImageEntryHeader* entry,
                                     uint32_t flags) {
    const ImageSource source(app, entry, true);
    if (!source.Ok()) return nullptr;
    for (void*& slot : app->driverObjects) {
        auto* atlas = static_cast<cSurfaceImplementation*>(slot);
        if (!atlas) {
            cSurfaceImplementation* prototype = AttachedPrototype(kAtlasDriver, kAtlasType);
            atlas = prototype ? prototype->CreateCompatible(kAtlasSize, kAtlasSize) : nullptr;
            if (!atlas) return nullptr;
            slot = atlas;
        }
        cSurfaceImplementation* placed = source.Place(atlas, entry->width, entry->height);
        if (!placed) continue;
        if (StoreCopy(app, id, placed, flags)) return placed;
        // Nobody could find the place again: give it back.
        placed->Delete();
        return nullptr;
    }
    return nullptr;
}

// A plain copy of an indirect image surface, alpha channel included.
cSurfaceImplementation* PlainCopy(cImageSurface* image) {
    const int32_t w = image->width, h = image->height;
    cSurfaceImplementation* copy = image->CreateCompatible(w, h);
    if (copy && image->Blit(copy, 0, 0, 0, 0, w, h, BLIT_OPAQUE, 0, 0, BLIT_WITH_ALPHA))
        return copy;
    if (copy) copy->Delete();
    return nullptr;
}

// Kind 2 with a display driver in use: a driver surface made compatible
// with the image's driver copy (made and stored first when there is none).
// No expiry callback is handed to a copy made here.
BOOL AttachDriverView(AppRecord* app, int32_t id, cSurface& out) {
    if (DriverSurfaceItem* item = FindCopy(app, id); item && item->surface) {
        if (!(item->flags & DRIVER_IMAGE_KEEP)) RecordUse(app, item);
        cSurfaceImplementation* stored = item->surface;
        cSurfaceImplementation* view = stored->CreateCompatible(stored->width, stored->height);
        cSurface::SetImplementation(out, view);
        return view != nullptr;
    }
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry) return 0;
    const ImageSource source(app, entry, false);
    cSurfaceImplementation* prototype =
        AttachedPrototype(CopyDriverOf(app->displayMode), kCopyType);
    if (!source.Ok() || !prototype) return 0;
    cSurfaceImplementation* copy = prototype->CreateCompatible(entry->width, entry->height);
    if (!copy) return 0;
    cSurfaceImplementation* view = nullptr;
    if (source.Fill(copy) && (view = copy->CreateCompatible(copy->width, copy->height)) &&
        StoreCopy(app, id, copy, 0)) {
        cSurface::SetImplementation(out, view);
        return 1;
    }
    if (view) view->Delete();
    copy->Delete();
    return 0;
}

// The atlases are the application's driver objects: they let go of their
// resources, and are deleted, when the application releases its driver
// resources or is destroyed.
void ReleaseAtlasResources(AppRecord* app) {
    if (!app) return;
    for (void* atlas : app->driverObjects)
        if (atlas) static_cast<cSurfaceImplementation*>(atlas)->DriverOp106(0);
}

void DeleteAtlases(AppRecord* app) {
    if (!app) return;
    for (void*& atlas : app->driverObjects) {
        if (atlas) static_cast<cSurfaceImplementation*>(atlas)->Delete();
        atlas = nullptr;
    }
}


}  // namespace

BOOL GetImageSurface(AppRecord* app, int32_t id, cSurface* out, int32_t kind) {
    if (!app || !out) return 0;
    if (kind == IMAGE_SURFACE_DRIVER && (app->displayMode & APP_MODE_DRIVER))
        return AttachDriverView(app, id, *out);
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry) return 0;
    out->Delete();
    cImageSurface* image = quarls::NewImageSurface(app, entry);
    if (!image) return 0;
    cSurfaceImplementation* shown = image;
    if (kind == IMAGE_SURFACE_PLAIN && image->IsIndirect()) {
        shown = PlainCopy(image);
        image->Delete();
        if (!shown) return 0;
    }
    cSurface::SetImplementation(*out, shown);
    return 1;
}

void ReleaseImageSurface(cSurface* handle) {
    if (handle) handle->Delete();
}

cSurfaceImplementation* GetDriverImage(AppRecord* app, int32_t id, uint32_t flags) {
    if (!app) return nullptr;
    if (DriverSurfaceItem* item = FindCopy(app, id); item && item->surface) {
        cSurfaceImplementation* stored = item->surface;
        if (!(flags & DRIVER_IMAGE_OWN_SURFACE) || stored->GetKind() != kDriverSurfaceKindShared) {
            if (!(item->flags & DRIVER_IMAGE_KEEP)) RecordUse(app, item);
            return stored;
        }
        // An atlas place is given up for a surface of its own.
        item->surface = nullptr;
        stored->Delete();
        quarls::ReleaseBankItem(app, quarls::kBankDriverSurfaces, id);
    }
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry) return nullptr;
    if ((app->displayMode & APP_MODE_PREFER_D3D11) && !(flags & DRIVER_IMAGE_OWN_SURFACE) &&
        FitsAtlas(entry))
        if (cSurfaceImplementation* placed = PlaceInAtlas(app, id, entry, flags)) return placed;
    return quarls::CreateDriverImage(app, id, flags);
}

namespace quarls {

cSurfaceImplementation* CreateDriverImage(AppRecord* app, int32_t id, uint32_t flags) {
    const ImageEntryHeader* entry = FindImageEntry(app, id);
    if (!entry) return nullptr;
    const ImageSource source(app, entry, true);
    cSurfaceImplementation* prototype =
        AttachedPrototype(CopyDriverOf(app->displayMode), kCopyType);
    if (!source.Ok() || !prototype) return nullptr;
    cSurfaceImplementation* copy = prototype->CreateCompatible(entry->width, entry->height);
    if (!copy) return nullptr;
    copy->NotifyHandle(reinterpret_cast<intptr_t>(&ExpireDriverImagesByDrawCount), nullptr, app);
    if (source.Fill(copy) && StoreCopy(app, id, copy, flags)) return copy;
    copy->Delete();
    return nullptr;
}

void ExpireDriverImagesByDrawCount(int32_t code, AppRecord* app) {
    if (code == 0) ExpireUndrawnDriverSurfaces(app);
}

const ImageEntryHeader* FindImageEntry(AppRecord* app, int32_t id) {
    const auto* entry = static_cast<const ImageEntryHeader*>(GetBankItem(app, kBankImages, id));
    return entry && entry->headerSize == kImageEntryHeaderSize ? entry : nullptr;
}

cImageSurface* NewImageSurface(AppRecord* app, const ImageEntryHeader* entry) {
    if (!app || !entry) return nullptr;
    auto* image = new (std::nothrow) cImageSurface(app->displayMode, app->palette, entry);
    if (image && !image->pixelMemory) {
        image->Delete();
        return nullptr;
    }
    return image;
}

}  // namespace quarls

namespace quarls {

void InstallDriverImageSeams() {
    AppSeams().releaseDriverObjectResources = ReleaseAtlasResources;
    AppSeams().releaseDriverObjects = DeleteAtlases;
}

}  // namespace quarls
