/*
 * Makes the pictures the sprite redraw uses. BankImageSurface looks up a bank entry and wraps it
 * in a new surface; when plain rows are asked for and the entry is stored in runs, it returns an
 * opaque copy instead. RebuildTransformedImage reads the sprite's pending geometry and fills the
 * sprite's transformedImage in one of three ways: a stretch alone, a turn alone, or a stretch into
 * a temporary surface that is then turned. The sprite keeps the surface from one rebuild to the
 * next, resizing it when the pending rectangle changes, and releases it through Delete on an
 * identity transform or any failure.
 */
#include "sprites/sprite_images.h"

#include <cmath>

#include "frame/app_record.h"
#include "images/driver_images.h"
#include "render/image_surface.h"
#include "sprites/portable/sprite_geometry.h"

namespace quarls {
namespace {

// An entry flag tested by BankImageSurface: such entries get a plain copy when plain rows are
// requested.
enum : uint32_t { kImageInRuns = 0x40 };

// Stretch flags of the transformed image: smooth scaling keyed against the
// transparent colour when the sprite is drawn transparent.
uint32_t StretchFlags(const SpriteRecord* s) {
    const bool smooth = s->flags & kSpriteSmoothScaling;
    if (smooth && (s->effect & 0x10000000)) return 7;
    return STRETCH_WITH_ALPHA | (smooth ? uint32_t(STRETCH_RESAMPLE) : 0u);
}

bool StretchInto(cSurfaceImplementation* image, cSurfaceImplementation* dest,
                 const SpriteRecord* s) {
    return image->Stretch(dest, 0, 0, dest->width, dest->height, 0, 0, image->width, image->height,
                          BLIT_OPAQUE, 0, 0, StretchFlags(s));
}

bool RotateInto(cSurfaceImplementation* source, cSurfaceImplementation* dest, const SpriteRecord* s,
                uint32_t transparent) {
    const float angle = s->pending.angle;
    // Filling with the transparent colour first means any area of the destination the turned
    // picture leaves uncovered stays transparent.
    dest->FillRectRGB(0, 0, dest->width, dest->height, transparent);
    // Angles of exactly 90 and 270 take Rotate90 (0 for 90, 1 for 270); every other angle goes
    // through RotateAngle, smoothed only when kSpriteSmoothRotation is set.
    if (angle == 90 || angle == 270) return source->Rotate90(dest, angle == 90 ? 0 : 1);
    return source->RotateAngle(dest, angle, (s->flags & kSpriteSmoothRotation) ? 1 : 0, transparent,
                               1);
}

int32_t Scaled(int32_t size, float scale) {
    // Truncates toward zero, and any result below 0 or above the int32 range becomes 0. Examples:
    // 33 × 1.5 = 49.5 gives 49; a scale of -2 gives 0.
    const double v = std::trunc(double(size) * scale);
    return v >= 0 && v <= 0x7FFFFFFF ? int32_t(v) : 0;
}

}  // namespace

OwnedSurface BankImageSurface(AppRecord* app, uint32_t id, bool plain) {
    const ImageEntryHeader* entry = app ? FindImageEntry(app, int32_t(id)) : nullptr;
    if (!entry) return {};
    OwnedSurface image(NewImageSurface(app, entry));
    if (!image || !plain || !(entry->flags & kImageInRuns)) return image;
    // Runs cannot be stretched or turned: a plain copy with the same key.
    OwnedSurface copy(image->CreateCompatible(image->width, image->height));
    if (!copy) return {};
    copy->SetTransparentColor(image->GetTransparentColor());
    if (!image->Blit(copy.get(), 0, 0, 0, 0, image->width, image->height, BLIT_OPAQUE, 0, 0, 0))
        return {};
    return copy;
}

void RebuildTransformedImage(FrameRecord* frame, SpriteRecord* s) {
    // No-neighbour and owner-drawn sprites return at once, so any transformed image they already
    // hold is kept unchanged.
    if (s->flags & (kSpriteNoNeighbours | kSpriteOwnerDrawn)) return;
    auto release = [s] {
        if (s->transformedImage)
            static_cast<cSurfaceImplementation*>(s->transformedImage)->Delete();
        s->transformedImage = nullptr;
    };
    const SpriteGeometry& g = s->pending;
    AppRecord* app = frame->application;
    OwnedSurface image = BankImageSurface(app, s->pendingImage, true);
    // The identity transform, a missing bank image and a missing work surface all drop the
    // transformed image instead of building one.
    if ((g.angle == 0 && g.scaleX == 1 && g.scaleY == 1) || !image || !app->workSurface) {
        return release();
    }
    const uint32_t transparent = image->GetTransparentColor();
    // The destination size comes from the pending rectangle, not from the image size times the
    // scale.
    const int32_t w = g.rect.right - g.rect.left, h = g.rect.bottom - g.rect.top;
    if (w <= 0 || h <= 0) return release();  // a zero scale: nothing to draw

    auto* dest = static_cast<cSurfaceImplementation*>(s->transformedImage);
    // A surface of the wrong size is reallocated. If that fails it is released, and the code below
    // creates a new one.
    if (dest && (dest->width != w || dest->height != h) && !dest->Reallocate(w, h)) release();
    dest = static_cast<cSurfaceImplementation*>(s->transformedImage);
    if (!dest) {
        dest = app->workSurface->CreateCompatible(w, h);
        // If creation fails, the function returns and transformedImage stays null.
        if (!dest) return;
        s->transformedImage = dest;
    }
    dest->SetTransparentColor(transparent);

    bool made;
    if (g.angle == 0) {
        made = StretchInto(image.get(), dest, s);
    } else if (g.scaleX == 1 && g.scaleY == 1) {
        made = RotateInto(image.get(), dest, s, transparent);
    } else {
        // Scaled first into a temporary, then turned into place.
        OwnedSurface scaled(app->workSurface->CreateCompatible(Scaled(image->width, g.scaleX),
                                                               Scaled(image->height, g.scaleY)));
        if (scaled) scaled->SetTransparentColor(transparent);
        made = scaled && StretchInto(image.get(), scaled.get(), s) &&
               RotateInto(scaled.get(), dest, s, transparent);
    }
    // After any failed step the sprite ends up with no transformed image at all, rather than a
    // partly drawn one.
    if (!made) release();
}

}  // namespace quarls
