// Erasing, committing and drawing the sprites of a frame whose surface is
// in memory (or a device-independent bitmap): only sprites that changed,
// or touch one that did, are erased, saved and drawn, and only the
// rectangles they cover go into the update list.
#include <windows.h>

#include <algorithm>

#include "frame/app_record.h"
#include "sprites/frame_sprites.h"
#include "sprites/portable/sprite_lifecycle.h"
#include "sprites/portable/sprite_neighbours.h"
#include "sprites/redraw.h"
#include "sprites/redraw_driver.h"
#include "sprites/sprite_images.h"
#include "surface/surface.h"

namespace {

using namespace quarls;

// Display option bit: when set, each sprite keeps its own save surface; otherwise one whole-frame
// background copy serves all sprites.
constexpr uint16_t kSavePerSprite = 0x10;  // display option

// Static and unchanged: drawn once, then left alone until something marks it.
bool NeedsRedraw(uint32_t flags) {
    // False only for kSpriteVisible with both change bits clear. Example: Visible|NeighbourChanged
    // gives true, Visible alone false, 0 true.
    return (flags & (kSpriteVisible | kSpriteChanged | kSpriteNeighbourChanged)) != kSpriteVisible;
}
bool IsStaticUnchanged(uint32_t flags) {
    // Ignores kSpriteNeighbourChanged, so a sprite redrawn only for a neighbour is restored and
    // drawn but adds no update rectangle of its own.
    return (flags & (kSpriteVisible | kSpriteChanged)) == kSpriteVisible;
}
// Either corner other than -1 counts as saved.
bool HasSaved(const SpriteRecord* s) { return s->saved.left != -1 || s->saved.top != -1; }
void ForgetSaved(SpriteRecord* s) { s->saved = {-1, -1, -1, -1}; }
bool Spills(const SpriteRecord* s) { return s->effect & kEffectSpill; }

int32_t Width(const SpriteRect& r) { return r.right - r.left; }
int32_t Height(const SpriteRect& r) { return r.bottom - r.top; }

SpriteRect ClipRectOf(cSurfaceImplementation* surface) {
    int32_t x, y, w, h;
    surface->GetClipRect(&x, &y, &w, &h);
    return {x, y, x + w, y + h};
}

// Static sprites that a dynamic neighbour (one without the static bit,
// redrawn every cycle) overlaps must be redrawn with it.
void ProtectStaticSprites(FrameRecord* frame, const SpriteHost& host) {
    const int32_t w = frame->frameSurfaceImpl->width, h = frame->frameSurfaceImpl->height;
    for (SpriteRecord* s = host.pool->displayHead; s; s = s->next) {
        if (!NeedsNeighbourRedraw(s->flags)) continue;
        // The union covers both the old and the new place.
        const SpriteRect u = UniteRects(s->displayed.rect, s->pending.rect);
        // Right and bottom are exclusive, so right < 1 means the sprite lies wholly left of the
        // surface.
        if (u.right < 1 || u.bottom < 1 || u.left >= w || u.top >= h) continue;
        for (int32_t i = 0; i < s->neighbourCount; ++i) {
            const SpriteRecord* n = s->neighbours[i];
            // Neighbours with kSpriteHidden or kSpriteVisible set never trigger the mark.
            if (n->flags & (kSpriteHidden | kSpriteVisible)) continue;
            if (!RectsOverlap(u, n->displayed.rect) && !RectsOverlap(u, n->pending.rect)) continue;
            s->flags |= kSpriteNeighbourChanged;
            MarkNeighbours(host.pool, host.memory, s);
            // One overlapping neighbour is enough; marking happens at most once per sprite.
            break;
        }
    }
}

// Fills a colour-erased sprite's rectangle: an index on palette surfaces,
// the colour itself on the others.
void FillWithColour(cSurfaceImplementation* surface, const SpriteRecord* s) {
    const SpriteRect& r = s->displayed.rect;
    // On surfaces of 8 bits or fewer, only the low byte is used, as a palette index.
    if (surface->bitsPerPixel <= 8) {
        surface->FillRectNative(r.left, r.top, Width(r), Height(r), s->fillColour & 0xFF);
    } else {
        surface->FillRectRGB(r.left, r.top, Width(r), Height(r), s->fillColour);
    }
}

void Restore(FrameRecord* frame, SpriteRecord* s) {
    cSurfaceImplementation* target = frame->frameSurfaceImpl;
    const SpriteRect& r = s->saved;
    // Order of sources: colour fill, owner callback, shared background copy, per-sprite surface.
    // When none applies, nothing is restored but the update rectangle is still added.
    if (s->flags & kSpriteColourErased) {
        FillWithColour(target, s);
    } else if (s->flags & kSpriteOwnerSavesBackground) {
        CallOwner(s, kOwnerRestoreBackground);
    } else if (frame->backgroundCopyImpl) {
        // The shared copy mirrors the frame, so source and target coordinates match; the
        // per-sprite surface below starts at 0,0.
        frame->backgroundCopyImpl->Blit(target, r.left, r.top, r.left, r.top, Width(r), Height(r),
                                        BLIT_OPAQUE, 0, 0, 0);
    } else if (auto* saved = static_cast<cSurfaceImplementation*>(s->saveSurface)) {
        saved->Blit(target, r.left, r.top, 0, 0, Width(r), Height(r), BLIT_OPAQUE, 0, 0, 0);
    }
    if (!IsStaticUnchanged(s->flags))
        AddFrameUpdate(frame, SpillRect(s->displayed.rect, Spills(s), 0));
}

void ReleaseSaveSurface(SpriteRecord* s) {
    if (s->saveSurface) static_cast<cSurfaceImplementation*>(s->saveSurface)->Delete();
    s->saveSurface = nullptr;
}

// Hides and deletions left for this erase.
void FinishHidesAndDeletions(const SpriteHost& host) {
    for (SpriteRecord *s = host.pool->displayHead, *next; s; s = next) {
        // Taken before the sprite may be freed below.
        next = s->next;
        if (s->flags & kSpriteHidePending) {
            ReleaseSaveSurface(s);
            ForgetSaved(s);
            // The saved rectangle is forgotten, so no later erase restores a hidden sprite.
            s->flags = (s->flags & ~kSpriteHidePending) | kSpriteHidden;
        }
        // A sprite both hiding and deleting is hidden first, then freed in the same pass.
        if (s->flags & kSpriteDeletePending) FreeLiveSprite(host, s);
    }
}

bool MakeBackgroundCopy(FrameRecord* frame) {
    if (frame->backgroundCopy) return true;
    cSurface* copy = cSurface::NewSurface();
    if (!copy) return false;
    cSurfaceImplementation* impl = copy->Create(
        frame->frameSurfaceImpl->width, frame->frameSurfaceImpl->height, *frame->frameSurface);
    if (!impl) {
        // On failure nothing is stored on the frame, so the next cycle retries.
        cSurface::DeleteSurface(copy);
        return false;
    }
    frame->backgroundCopy = copy;
    frame->backgroundCopyImpl = impl;
    return true;
}

// A save surface of at least w x h; false when none can be had.
bool PrepareSaveSurface(FrameRecord* frame, SpriteRecord* s, int32_t w, int32_t h) {
    auto* saved = static_cast<cSurfaceImplementation*>(s->saveSurface);
    // Reuse when large enough, else try to grow in place, else replace it with a new compatible
    // surface.
    if (saved && saved->width >= w && saved->height >= h) return true;
    if (saved && saved->Reallocate(w, h)) return true;
    ReleaseSaveSurface(s);
    s->saveSurface = frame->frameSurfaceImpl->CreateCompatible(w, h);
    return s->saveSurface != nullptr;
}

bool IsInvisibleByEffect(const SpriteRecord* s) {
    return (s->effect & kEffectCodeMask) == 1 && s->effectParameter == 128;
}

void SaveBackgrounds(FrameRecord* frame, const SpriteHost& host) {
    const bool perSprite = frame->displayOptions & kSavePerSprite;
    // Without the shared copy, nothing is saved; DrawInMemory then skips every sprite lacking a
    // saved rectangle unless it has kSpriteNoBackgroundSave.
    if (!perSprite && !MakeBackgroundCopy(frame)) return;
    cSurfaceImplementation* surface = frame->frameSurfaceImpl;
    const SpriteRect clip = ClipRectOf(surface);
    for (SpriteRecord* s = host.pool->displayHead; s; s = s->next) {
        if ((s->flags & (kSpriteHidden | kSpriteFrozen)) || !NeedsRedraw(s->flags)) continue;
        // kSpriteNoBackgroundSave without kSpriteColourErased: no save, and its saved rectangle is
        // left untouched; such sprites are still drawn.
        if ((s->flags & (kSpriteColourErased | kSpriteNoBackgroundSave)) == kSpriteNoBackgroundSave)
            continue;
        if (!RectsOverlap(s->displayed.rect, clip) || IsInvisibleByEffect(s) ||
            LacksTransformedImage(s)) {
            // Clearing the saved rectangle keeps DrawInMemory from drawing, and EraseSprites from
            // restoring, this sprite.
            ForgetSaved(s);
            continue;
        }
        // Clipped, so a later restore never writes outside the clip rectangle.
        const SpriteRect r = IntersectRects(SpillRect(s->displayed.rect, Spills(s), 0), clip);
        s->saved = r;
        // A colour-erased sprite needs only the rectangle; Restore fills it.
        if (s->flags & kSpriteColourErased) continue;
        if (s->flags & kSpriteOwnerSavesBackground) {
            CallOwner(s, kOwnerSaveBackground);
        } else if (!perSprite) {
            surface->Blit(frame->backgroundCopyImpl, r.left, r.top, r.left, r.top, Width(r),
                          Height(r), BLIT_OPAQUE, 0, 0, 0);
        } else if (PrepareSaveSurface(frame, s, Width(r), Height(r))) {
            surface->Blit(static_cast<cSurfaceImplementation*>(s->saveSurface), 0, 0, r.left, r.top,
                          Width(r), Height(r), BLIT_OPAQUE, 0, 0, 0);
        } else {
            ForgetSaved(s);  // nothing to restore it from: not drawn either
        }
    }
}

// The frame surface stays locked over a run of image sprites.
class SurfaceLock {
public:
    explicit SurfaceLock(cSurfaceImplementation* surface) : surface_(surface) {}
    ~SurfaceLock() { Release(); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;
    // Locks at most once per run; a failed lock returns false and is tried again on the next call.
    bool Hold() { return locked_ || (locked_ = surface_->Lock()); }
    void Release() {
        if (locked_) surface_->Unlock();
        locked_ = false;
    }

private:
    cSurfaceImplementation* surface_;
    bool locked_ = false;
};

// False when the sprite could not be drawn this cycle (it keeps its flags).
bool DrawOne(FrameRecord* frame, SpriteRecord* s, SurfaceLock& lock) {
    if (s->flags & kSpriteOwnerDrawn) {
        // Owner drawing runs with the surface unlocked and always counts as drawn.
        lock.Release();
        CallOwner(s, kOwnerDraw);
        return true;
    }
    // Returning false leaves the change bits set, so the sprite is tried again next cycle.
    if (LacksTransformedImage(s) || !lock.Hold()) return false;
    OwnedSurface bankImage;
    auto* source = static_cast<cSurfaceImplementation*>(s->transformedImage);
    if (!source) {
        bankImage = BankImageSurface(frame->application, uint32_t(s->image), false);
        if (!bankImage) return false;
        source = bankImage.get();
    }
    // Transparent blits use mode 1; spilling sprites get smoothed edges.
    source->Blit(frame->frameSurfaceImpl, s->displayed.rect.left, s->displayed.rect.top, 0, 0,
                 source->width, source->height, (s->effect & kEffectTransparent) ? 1 : 0,
                 int32_t(s->effect & kEffectCodeMask), s->effectParameter,
                 Spills(s) ? uint32_t(BLIT_SMOOTH_EDGES) : 0u);
    return true;
}

void DrawInMemory(FrameRecord* frame, const SpriteHost& host) {
    // One lock spans the loop and is released by the destructor when drawing ends.
    SurfaceLock lock(frame->frameSurfaceImpl);
    for (SpriteRecord* s = host.pool->displayHead; s; s = s->next) {
        if ((s->flags & (kSpriteHidden | kSpriteFrozen)) || !NeedsRedraw(s->flags)) continue;
        // Only sprites whose background was saved (or need none) are drawn, so nothing appears
        // that cannot be erased.
        if (!(s->flags & kSpriteNoBackgroundSave) && !HasSaved(s)) continue;
        if (!DrawOne(frame, s, lock)) continue;
        if (!IsStaticUnchanged(s->flags)) {
            // Grown by one more pixel on right and bottom than the erase rectangle in Restore.
            AddFrameUpdate(frame, SpillRect(s->displayed.rect, Spills(s), 1));
        }
        // Cleared only after a successful draw.
        s->flags &= ~(kSpriteChanged | kSpriteNeighbourChanged);
    }
}

}  // namespace

void EraseSprites(FrameRecord* frame) {
    if (!HasFrameSurface(frame) || !frame->spritePool) return;
    const SpriteHost host = HostOf(frame);
    // Driver surfaces get no restore, only the pending hides and deletions.
    if (!IsDriverSurface(frame)) {
        // Runs first, so the neighbour marks it sets are seen by the restore loop below.
        ProtectStaticSprites(frame, host);
        for (SpriteRecord* s = host.pool->displayHead; s; s = s->next) {
            if (NeedsRedraw(s->flags) && !(s->flags & kSpriteFrozen) && HasSaved(s)) {
                Restore(frame, s);
            }
        }
    }
    // After restoring, so hidden and deleted sprites' areas are already erased.
    FinishHidesAndDeletions(host);
}

void CommitSprites(FrameRecord* frame) {
    if (!frame || !frame->spritePool) return;
    for (SpriteRecord* s = HostOf(frame).pool->displayHead; s; s = s->next) {
        if (s->flags & kSpriteChanged) {
            // The whole geometry, rectangle included, is copied; kSpriteChanged stays set until
            // the sprite is drawn.
            s->displayed = s->pending;
            // For owner-drawn sprites, image holds the callback and is left as is.
            if (!(s->flags & kSpriteOwnerDrawn)) s->image = s->pendingImage;
        }
        if (s->flags & kSpriteRebuildTransform) {
            // Cleared before the rebuild, so it runs once per request.
            s->flags &= ~kSpriteRebuildTransform;
            RebuildTransformedImage(frame, s);
        }
    }
}

void DrawSprites(FrameRecord* frame) {
    if (!HasFrameSurface(frame) || !frame->spritePool) return;
    const SpriteHost host = HostOf(frame);
    if (!host.pool->displayHead) return;
    if (AppRecord* app = frame->application) {
        // Counted only when the list has at least one sprite.
        ++app->drawCounter;
        app->lastDrawTime = timeGetTime();
    }
    if (IsDriverSurface(frame)) return DrawOnDriver(frame, host);
    // Backgrounds are saved before any sprite paints over them.
    SaveBackgrounds(frame, host);
    DrawInMemory(frame, host);
}
