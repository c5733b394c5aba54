/*
 * Applies position, image, scale, turn, effect, visibility, layer and state changes to a sprite's
 * pending record and flags it for redraw. Geometry changes go through Reshape, which recomputes
 * the covered rectangle, rebuilds neighbour lists for tracked sprites and marks the sprite and its
 * neighbours changed. Changes that make the transformed image stale set the rebuild flag and
 * release that image through the host first. Each setter returns early on a null sprite, and most
 * do nothing when the stored values already match.
 */
#include "sprites/portable/sprite_changes.h"

#include <algorithm>

#include "core/portable/coordinates.h"
#include "sprites/portable/sprite_geometry.h"
#include "sprites/portable/sprite_neighbours.h"
#include "sprites/portable/sprite_order.h"

namespace quarls {
namespace {

// Sprites flagged kSpriteNoNeighbours keep no neighbour lists and mark no neighbours.
bool IsTracked(const SpriteRecord* s) { return !(s->flags & kSpriteNoNeighbours); }

void MarkNeighboursOf(const SpriteHost& host, SpriteRecord* s) {
    if (IsTracked(s)) MarkNeighbours(host.pool, host.memory, s);
}

// After the pending geometry changed: its rectangle, its neighbours, and
// the redraw flags.
void Reshape(const SpriteHost& host, SpriteRecord* s) {
    // The rectangle is recomputed before the neighbour rebuild, so the rebuild sees the new
    // bounds.
    s->pending.rect = CoveredRect(s->pending);
    if (IsTracked(s)) RebuildNeighbours(host.pool, host.memory, s);
    MarkSpriteChanged(host, s);
}

void ReleaseTransformed(const SpriteHost& host, SpriteRecord* s) {
    // The pointer is cleared even when there is no release callback.
    if (s->transformedImage && host.releaseSurface) host.releaseSurface(s->transformedImage);
    s->transformedImage = nullptr;
}

// The transformed image no longer fits the pending state.
void InvalidateTransform(const SpriteHost& host, SpriteRecord* s) {
    s->flags |= kSpriteRebuildTransform;
    ReleaseTransformed(host, s);
}

bool IsTransformed(const SpriteGeometry& g) {
    return g.angle != 0 || g.scaleX != 1 || g.scaleY != 1;
}

// The smoothing bits as stored: asked for, and something to smooth.
uint32_t SmoothScalingBit(bool smooth, float scaleX, float scaleY) {
    // The bit is stored only when a scale differs from 1, so smoothing asked for at 1 x 1 gives 0
    // and later comparisons see no change.
    return smooth && (scaleX != 1 || scaleY != 1) ? kSpriteSmoothScaling : 0;
}
uint32_t SmoothRotationBit(bool smooth, float angle) {
    return smooth && angle != 0 ? kSpriteSmoothRotation : 0;
}

// A new pending image: its size and hot spot from the bank (1 x 1 at (0, 0)
// when missing). Owner-drawn sprites keep their callback and size.
void TakeImage(const SpriteHost& host, SpriteRecord* s, uint32_t image) {
    // Owner-drawn sprites ignore the image entirely, and ImageChanges reports no change for them.
    if (s->flags & kSpriteOwnerDrawn) return;
    s->pendingImage = image;
    ImageShape shape{1, 1, 0, 0};
    // The default is restored on failure, so nothing a failed lookup wrote into shape is kept.
    if (!host.findImage || !host.findImage(host.bank, image, &shape)) shape = {1, 1, 0, 0};
    if (s->flags & kSpriteIgnoreHotSpot) shape.hotX = shape.hotY = 0;
    s->pending.width = shape.width;
    s->pending.height = shape.height;
    s->pending.hotX = shape.hotX;
    s->pending.hotY = shape.hotY;
}

bool ImageChanges(const SpriteRecord* s, uint32_t image) {
    return !(s->flags & kSpriteOwnerDrawn) && image != s->pendingImage;
}

// Position and image as MoveSprite takes them; false when neither changes.
bool MoveTo(const SpriteHost& host, SpriteRecord* s, int32_t x, int32_t y, uint32_t image) {
    const bool newImage = ImageChanges(s, image);
    if (x == s->pending.x && y == s->pending.y && !newImage) return false;
    s->pending.x = x;
    s->pending.y = y;
    if (newImage) {
        TakeImage(host, s, image);
        // A sprite that is neither turned nor scaled has no transformed image to rebuild.
        if (IsTransformed(s->pending)) InvalidateTransform(host, s);
    }
    return true;
}

}  // namespace

void MarkSpriteChanged(const SpriteHost& host, SpriteRecord* s) {
    s->flags |= kSpriteChanged;
    // Hidden sprites get the changed flag, but their neighbours are not marked.
    if (!(s->flags & kSpriteHidden)) MarkNeighboursOf(host, s);
}

void MoveSprite(const SpriteHost& host, SpriteRecord* s, int32_t x, int32_t y, uint32_t image) {
    if (s && MoveTo(host, s, x, y, image)) Reshape(host, s);
}

void SetSpriteTransform(const SpriteHost& host, SpriteRecord* s, const SpriteTransform& t) {
    if (!s) return;
    const float angle = ReducedAngle(t.angle);
    const float scaleX = StoredScale(t.scaleX), scaleY = StoredScale(t.scaleY);
    const uint32_t scaling = SmoothScalingBit(t.smoothScaling, scaleX, scaleY);
    const uint32_t rotation = SmoothRotationBit(t.smoothRotation, angle);
    // The smooth-rotation bit is compared only for a non-zero angle: at angle 0 it is never
    // stored, and a change to or from 0 already shows in the angle.
    const bool transformChanges = scaleX != s->pending.scaleX || scaleY != s->pending.scaleY ||
                                  scaling != (s->flags & kSpriteSmoothScaling) ||
                                  angle != s->pending.angle ||
                                  (angle != 0 && rotation != (s->flags & kSpriteSmoothRotation));
    if (transformChanges) {
        InvalidateTransform(host, s);
        s->pending.scaleX = scaleX;
        s->pending.scaleY = scaleY;
        s->pending.angle = angle;
        s->flags =
            (s->flags & ~(kSpriteSmoothScaling | kSpriteSmoothRotation)) | scaling | rotation;
    }
    // A move and a transform change are reshaped together, once, when either of them changed.
    if (MoveTo(host, s, t.x, t.y, t.image) || transformChanges) Reshape(host, s);
}

void SetSpriteScale(const SpriteHost& host, SpriteRecord* s, float scaleX, float scaleY,
                    bool smooth) {
    if (!s) return;
    scaleX = StoredScale(scaleX), scaleY = StoredScale(scaleY);
    const uint32_t scaling = SmoothScalingBit(smooth, scaleX, scaleY);
    if (scaleX == s->pending.scaleX && scaleY == s->pending.scaleY &&
        scaling == (s->flags & kSpriteSmoothScaling)) {
        return;
    }
    s->pending.scaleX = scaleX;
    s->pending.scaleY = scaleY;
    s->flags = (s->flags & ~kSpriteSmoothScaling) | scaling;
    InvalidateTransform(host, s);
    Reshape(host, s);
}

void SetSpriteAngle(const SpriteHost& host, SpriteRecord* s, float angle, bool smooth) {
    if (!s) return;
    angle = ReducedAngle(angle);
    const uint32_t rotation = SmoothRotationBit(smooth, angle);
    if (angle == s->pending.angle && rotation == (s->flags & kSpriteSmoothRotation)) return;
    s->pending.angle = angle;
    s->flags = (s->flags & ~kSpriteSmoothRotation) | rotation;
    InvalidateTransform(host, s);
    Reshape(host, s);
}

void SetSpriteEffect(const SpriteHost& host, SpriteRecord* s, uint32_t effect,
                     uintptr_t parameter) {
    if (!s) return;
    s->effect = effect;
    s->effectParameter = parameter;
    s->flags |= kSpriteChanged;
    // Unlike MarkSpriteChanged, this also leaves a frozen sprite's neighbours unmarked.
    if (!(s->flags & (kSpriteNoNeighbours | kSpriteFrozen | kSpriteHidden))) {
        MarkNeighbours(host.pool, host.memory, s);
    }
}

void SetSpriteRect(const SpriteHost& host, SpriteRecord* s, const SpriteRect& r) {
    if (!s) return;
    s->pending.x = r.left;
    s->pending.y = r.top;
    // The rectangle is taken as given, not from CoveredRect. Width and height are its spans,
    // saturated, so left 10 and right 30 give width 20.
    s->pending.width = SaturatedCoordinate(int64_t(r.right) - r.left);
    s->pending.height = SaturatedCoordinate(int64_t(r.bottom) - r.top);
    s->pending.rect = r;
    if (IsTracked(s)) RebuildNeighbours(host.pool, host.memory, s);
    MarkSpriteChanged(host, s);
}

void ShowSprite(const SpriteHost& host, SpriteRecord* s, bool show) {
    if (!s) return;
    if (show) {
        s->flags &= ~(kSpriteHidden | kSpriteHidePending);
    } else {
        if (s->flags & kSpriteHidden) return;
        // A saved rectangle at (-1, -1) hides the sprite at once and marks no redraw. Otherwise
        // kSpriteHidePending lets the redraw erase the sprite first.
        if (s->saved.left == -1 && s->saved.top == -1) {  // never drawn: nothing to erase
            s->flags |= kSpriteHidden;
            return;
        }
        s->flags |= kSpriteHidePending;
    }
    // After a show or hide, only sprites with kSpriteVisible are marked for redraw.
    if (s->flags & kSpriteVisible) MarkSpriteChanged(host, s);
}

void SetSpriteLayer(const SpriteHost& host, SpriteRecord* s, int32_t layer) {
    if (!s) return;
    // The order key combines the layer with the sprite's background-class bit. A redraw is marked
    // only when ChangeOrderKey reports a change.
    if (ChangeOrderKey(host.pool, s, OrderKeyOf(layer, s->flags & kSpriteBackgroundClass))) {
        MarkSpriteChanged(host, s);
    }
}

void SetSpriteState(const SpriteHost& host, SpriteRecord* s, int32_t action) {
    if (!s) return;
    switch (action) {
        // Show falls through so that it also marks the sprite changed, while Hide only clears
        // kSpriteVisible and marks nothing.
        case kStateShow: s->flags |= kSpriteVisible; [[fallthrough]];
        case kStateRedraw: MarkSpriteChanged(host, s); break;
        case kStateHide: s->flags &= ~kSpriteVisible; break;
        case kStateThaw: s->flags &= ~kSpriteFrozen; break;
        case kStateFreeze: s->flags |= kSpriteFrozen; break;
        default: break;
    }
}

void SetAllSpritesState(const SpriteHost& host, int32_t action) {
    if (!host.pool) return;
    // Unlike SetSpriteState, this sets kSpriteChanged directly, marks no neighbours, and leaves
    // hidden sprites unflagged.
    for (SpriteRecord* s = host.pool->displayHead; s; s = s->next) {
        const bool hidden = s->flags & kSpriteHidden;
        switch (action) {
            case kStateShow: s->flags |= kSpriteVisible | (hidden ? 0 : kSpriteChanged); break;
            case kStateRedraw:
                if (!hidden) s->flags |= kSpriteChanged;
                break;
            case kStateThaw: s->flags &= ~kSpriteFrozen; break;
            case kStateFreeze: s->flags |= kSpriteFrozen; break;
            case kStateRedrawForeground:
                if (!hidden && !(s->flags & kSpriteBackgroundClass)) s->flags |= kSpriteChanged;
                break;
            default:  // kStateHide and every action without a meaning here
                s->flags &= ~kSpriteVisible;
                break;
        }
    }
}

void RedrawSpritesIn(const SpriteHost& host, const SpriteRect& area) {
    if (!host.pool) return;
    const SpriteRect r = NormalisedRect(area);
    for (SpriteRecord* s = host.pool->displayHead; s; s = s->next) {
        if (!NeedsNeighbourRedraw(s->flags)) continue;
        // A sprite counts when the area meets either where it was displayed or where it is
        // pending.
        if (!RectsOverlap(r, s->displayed.rect) && !RectsOverlap(r, s->pending.rect)) continue;
        // kSpriteNeighbourChanged is set even on untracked sprites, whose neighbours
        // MarkNeighboursOf leaves unmarked.
        s->flags |= kSpriteNeighbourChanged;
        MarkNeighboursOf(host, s);
    }
}

}  // namespace quarls
