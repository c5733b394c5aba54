/*
 * Answers questions about bank images by id. Each call finds the entry in table 0 through
 * FindImageEntry. The ImageInfo record is filled straight from the entry header, or from a box
 * scaled and then turned. Pixel questions go through an image surface from NewImageSurface, and
 * OpenPlain first turns a run-length entry into plain rows. Each surface made here is released
 * through its own Delete when its pointer leaves scope, and no state is kept between calls.
 */
#include "images/image_info.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "images/driver_images.h"
#include "render/image_surface.h"
#include "render/portable/image_entry.h"
#include "surface/portable/display_depth.h"
#include "surface/surface_impl.h"

namespace {

using quarls::ImageEntryHeader;

// What every record gets from the entry, whatever the transformation.
void FillCommonInfo(const ImageEntryHeader& entry, ImageInfo* out) {
    out->referenceCount = entry.referenceCount;
    out->depthCode = uint8_t(entry.depthCode);
    out->imageFlags = uint8_t(entry.flags);
    out->transparentColor = entry.transparentColor;
}

// Narrows to the record's 16-bit fields, keeping only the low 16 bits: a width of 70000 becomes
// 4464, and an overflowed INT32_MIN becomes 0.
void FillPlacement(int32_t w, int32_t h, const POINT& hot, const POINT& action, ImageInfo* out) {
    out->width = uint16_t(w);
    out->height = uint16_t(h);
    out->hotSpotX = int16_t(hot.x);
    out->hotSpotY = int16_t(hot.y);
    out->actionPointX = int16_t(action.x);
    out->actionPointY = int16_t(action.y);
}

// v x scale truncated toward zero, as the processor's truncating conversion
// gives it: a result outside 32 bits (or not a number) is INT32_MIN.
int32_t ScaleTruncated(int32_t v, float scale) {
    const float scaled = float(v) * scale;
    // Written as a negated range test so that NaN, which fails every comparison, also lands here.
    // For example, 100 x 1.5 gives 150, and -7 x 0.5 = -3.5 truncates to -3.
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) return INT32_MIN;
    return int32_t(scaled);
}

// Deleter for the unique pointers: surfaces are freed through their own Delete, never with
// operator delete.
struct SurfaceDelete {
    void operator()(cSurfaceImplementation* surface) const { surface->Delete(); }
};
using ImageSurfacePtr = std::unique_ptr<cImageSurface, SurfaceDelete>;

// The entry as an image surface with directly addressable pixels: a
// run-length entry is copied into plain rows with its alpha channel. The
// copy's rows start zeroed, so that their padding holds no stale bytes when
// they are handed out.
ImageSurfacePtr OpenPlain(AppRecord* app, const ImageEntryHeader* entry) {
    ImageSurfacePtr image(quarls::NewImageSurface(app, entry));
    // A null surface, or one whose pixels are already directly addressable, is returned unchanged;
    // only an indirect one is copied.
    if (!image || !image->IsIndirect()) return image;
    const int32_t w = image->width, h = image->height;
    ImageSurfacePtr copy(static_cast<cImageSurface*>(image->CreateCompatible(w, h)));
    // On this failure or a failed blit, both pointers delete their surfaces on return.
    if (!copy) return nullptr;
    std::memset(copy->firstRow, 0, size_t(copy->pitchAbs) * size_t(h));
    if (!image->Blit(copy.get(), 0, 0, 0, 0, w, h, BLIT_OPAQUE, 0, 0, BLIT_WITH_ALPHA))
        return nullptr;
    return copy;
}

}  // namespace

BOOL GetImageInfo(AppRecord* app, int32_t id, ImageInfo* out) {
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry || !out) return 0;
    // Only the low 16 bits of the checksum reach the record.
    out->checksum = entry->checksum & 0xFFFF;
    out->dataSize = entry->dataSize;
    FillCommonInfo(*entry, out);
    const POINT hot{entry->hotSpotX, entry->hotSpotY};
    const POINT action{entry->actionPointX, entry->actionPointY};
    FillPlacement(entry->width, entry->height, hot, action, out);
    return 1;
}

BOOL GetTransformedImageInfo(AppRecord* app, int32_t id, float degrees, float scaleX, float scaleY,
                             ImageInfo* out) {
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry || !out) return 0;
    // The transformed image has no stored data, so it gets no checksum and no size.
    out->checksum = 0;
    out->dataSize = 0;
    FillCommonInfo(*entry, out);
    RotationBox box{0, 0, entry->width, entry->height};
    POINT hot{entry->hotSpotX, entry->hotSpotY};
    POINT action{entry->actionPointX, entry->actionPointY};
    // Scaling is skipped at exactly 1. Otherwise, with width 40, hot x 10 and scaleX 0.5, the
    // record gets 20 and 5 before any turning.
    if (scaleX != 1.0f) {
        box.width = ScaleTruncated(box.width, scaleX);
        hot.x = ScaleTruncated(hot.x, scaleX);
        action.x = ScaleTruncated(action.x, scaleX);
    }
    if (scaleY != 1.0f) {
        box.height = ScaleTruncated(box.height, scaleY);
        hot.y = ScaleTruncated(hot.y, scaleY);
        action.y = ScaleTruncated(action.y, scaleY);
    }
    // RotatedBounds rewrites the box and both points in place for the turned image.
    if (degrees != 0.0f) cSurfaceImplementation::RotatedBounds(&box, &hot, &action, degrees);
    FillPlacement(box.width, box.height, hot, action, out);
    return 1;
}

int32_t GetImageDataSize(int32_t w, int32_t h, uint32_t flags) {
    // Only the low 16 bits of each size count, so w = -1 is taken as 65535.
    const int64_t width = w & 0xFFFF, height = h & 0xFFFF;
    const std::optional<uint32_t> pixels =
        quarls::ImageDataSize(width, height, quarls::BitsOfDepthCode(int32_t(flags & 0xF)));
    std::optional<uint32_t> alpha = 0u;
    if (flags & IMAGE_DATA_WITH_ALPHA) alpha = quarls::AlphaPlaneSize(width, height);
    if (!pixels || !alpha) return 0;
    const uint64_t total = uint64_t(*pixels) + *alpha;
    // The two 32-bit parts can sum past INT32_MAX, so the total is checked in 64 bits and 0 is
    // returned when it does not fit.
    return total <= uint64_t(INT32_MAX) ? int32_t(total) : 0;
}

int32_t ExportImageData(AppRecord* app, int32_t id, int32_t mode, void* out) {
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry) return 0;
    const ImageSurfacePtr image = OpenPlain(app, entry);
    if (!image) return 0;
    auto* dest = static_cast<uint8_t*>(out);
    // Only the low three bits choose the coding; mode 9 packs as mode 1.
    const int32_t packing = mode & 7;
    // Images with an alpha plane always go out plain.
    if (packing == 0 || (entry->flags & quarls::IMAGE_ALPHA))
        return dest ? image->CopyPixelData(dest) : image->GetPixelDataSize();
    return dest ? image->PackPixelData(dest, packing) : image->GetPackedSize(packing);
}

BOOL IsImageEmpty(AppRecord* app, int32_t id) {
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry) return 0;
    const ImageSurfacePtr image = OpenPlain(app, entry);
    // An image whose surface cannot be opened counts as not empty.
    return image && image->IsTransparent() ? 1 : 0;
}

void StretchImageToBuffer(AppRecord* app, int32_t id, int32_t w, int32_t h, void* buffer) {
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry || !buffer) return;
    const ImageSurfacePtr image(quarls::NewImageSurface(app, entry));
    if (!image) return;
    // The buffer in the display format; a 16-bit display's buffer is
    // described with 5-5-5 pixels.
    cImageSurface dest(app->displayMode, app->palette);
    if ((app->displayMode & APP_MODE_DEPTH_MASK) == 7) dest.SetImageFormat(15, nullptr);
    dest.SetPixels(w & 0xFFFF, h & 0xFFFF, entry->transparentColor, static_cast<uint8_t*>(buffer),
                   nullptr, false);
    // The whole source is stretched onto the whole buffer, with no source offset.
    image->Stretch(&dest, 0, 0, dest.width, dest.height, 0, 0, image->width, image->height,
                   BLIT_OPAQUE, 0, 0, 0);
}
