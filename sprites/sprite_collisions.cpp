/*
 * Answers collision and picking questions about the sprites in a frame's display list. Each test
 * builds a Shape, which is the displayed or trial geometry of a sprite plus a collision mask, but
 * only when the frame's fine collision is on and the sprite does not use box collisions. Collide
 * chooses between mask against mask, turned-box overlap, and mask against rectangle. EachCollision
 * walks the candidates of the sprite's own layer key, and Pick walks the candidates for point and
 * rectangle picks. TestSpriteBackground tests against the frame's obstacle or platform mask plane.
 */
#include "sprites/sprite_collisions.h"

#include <algorithm>
#include <cmath>

#include "frame/app_record.h"
#include "images/driver_images.h"
#include "images/image_masks.h"
#include "sprites/collision_masks.h"
#include "sprites/portable/box_overlap.h"
#include "sprites/portable/placed_mask.h"
#include "sprites/portable/sprite_geometry.h"
#include "sprites/portable/sprite_neighbours.h"

namespace {

using namespace quarls;

// When COLLIDE_BOTTOM_ROWS is set, this replaces the caller's height limit, so only the bottom 6
// rows of the trial rectangle count.
constexpr int32_t kBottomRows = 6;
// This mask variant is requested only in platform mode and only for candidates flagged as
// platforms.
constexpr int32_t kPlatformVariant = 1;

bool FineOn(const FrameRecord* frame) { return frame->fineCollision != 0; }
bool UsesBox(const SpriteRecord* s) { return s->flags & kSpriteBoxCollisions; }
bool IsTurned(const SpriteGeometry& g) { return g.angle != 0; }

// An owner-drawn sprite supplies its mask through its owner callback, and the returned value is
// read as a mask pointer.
CollisionMask* OwnerMask(SpriteRecord* s, int32_t variant) {
    return reinterpret_cast<CollisionMask*>(CallOwner(s, kOwnerCollisionMask, uintptr_t(variant)));
}

// With image 0 or no application there is no mask, and the test falls back to the box. Only bit 0
// of the variant is passed on, so variant 3 asks for 1.
CollisionMask* BankMask(FrameRecord* frame, uint32_t image, int32_t variant) {
    if (!frame || !frame->application || !image) return nullptr;
    return GetImageMask(frame->application, int32_t(image), variant & 1);
}

// A sprite's shape at a placement: its mask when the test is fine, its
// hot spot and size, scales and angle.
struct Shape {
    CollisionMask* mask = nullptr;
    SpriteGeometry g{};
};

PlacedMask Place(const Shape& s) {
    return {s.mask ? MaskBits(s.mask) : nullptr,
            s.g.width,
            s.g.height,
            s.g.x,
            s.g.y,
            s.g.hotX,
            s.g.hotY,
            s.g.scaleX,
            s.g.scaleY,
            s.g.angle};
}

// A candidate as it is displayed.
Shape DisplayedShape(FrameRecord* frame, SpriteRecord* c, bool platform) {
    Shape shape;
    shape.g = c->displayed;
    if (FineOn(frame) && !UsesBox(c)) {
        const int32_t variant = platform && (c->flags & kSpritePlatform) ? kPlatformVariant : 0;
        shape.mask = GetSpriteMask(frame, c, 0, variant);
    }
    return shape;
}

// The tested sprite at its trial placement, with another image when one is
// given (its own, or anything for owner-drawn sprites, keeps its shape).
bool TrialShape(FrameRecord* frame, SpriteRecord* s, uint32_t image, int32_t x, int32_t y,
                float angle, float scaleX, float scaleY, Shape* out) {
    Shape shape;
    shape.g = s->displayed;
    // An owner-drawn sprite keeps its displayed size and hot spot whatever image is given, and
    // image 0 or the sprite's current image changes nothing.
    const bool otherImage = !(s->flags & kSpriteOwnerDrawn) && image && image != s->image;
    if (otherImage) {
        const ImageEntryHeader* entry = FindImageEntry(frame->application, int32_t(image));
        // An unknown image yields no shape, so EachCollision returns false and the counting
        // callers report 0.
        if (!entry) return false;
        const bool ignoreHot = s->flags & kSpriteIgnoreHotSpot;
        shape.g.hotX = ignoreHot ? 0 : entry->hotSpotX;
        shape.g.hotY = ignoreHot ? 0 : entry->hotSpotY;
        shape.g.width = entry->width;
        shape.g.height = entry->height;
    }
    shape.g.x = x, shape.g.y = y;
    shape.g.scaleX = StoredScale(scaleX), shape.g.scaleY = StoredScale(scaleY);
    shape.g.angle = ReducedAngle(angle);
    // A scale that is stored as zero covers no pixels.
    if (shape.g.scaleX == 0 || shape.g.scaleY == 0) return false;  // nothing to collide with
    // The covered rectangle is recomputed from the trial position, scales and angle, because the
    // displayed one no longer applies.
    shape.g.rect = CoveredRect(shape.g);
    if (FineOn(frame) && !UsesBox(s)) {
        shape.mask = GetSpriteMask(frame, s, otherImage ? image : 0, 0);
    }
    *out = shape;
    return true;
}

// Keeps only the bottom `limit` rows, so top 10, bottom 40 and limit 6 give top 34. A limit of 0
// or less, or a shorter rectangle, is left unchanged; the subtraction is done in 64 bits.
SpriteRect WithHeightLimit(SpriteRect r, int32_t limit) {
    if (limit > 0 && r.bottom - int64_t(r.top) > limit) r.top = r.bottom - limit;
    return r;
}

// A shape's box with its hot spot and size scaled, turned by its angle.
Box ScaledBox(const SpriteGeometry& g) {
    // The hot spot and size are scaled, so width 20 at scale 1.5 becomes 30.
    return {double(g.x),
            double(g.y),
            double(g.hotX) * g.scaleX,
            double(g.hotY) * g.scaleY,
            double(g.width) * g.scaleX,
            double(g.height) * g.scaleY,
            g.angle};
}

bool BoxesMeet(const Box& a, const Box& b, bool turnA) {
    BoxPoint polygon[kMaxOverlapPoints];
    // The boxes meet when their overlap polygon has at least one point.
    return OverlapBoxes(a, b, turnA, polygon) > 0;
}

bool IsPlain(const SpriteGeometry& g) { return g.angle == 0 && g.scaleX == 1 && g.scaleY == 1; }

// Both masks: pixels of a plain mask are mapped into the other one, so
// the frame's pixels serve when either sits plain on the frame; otherwise
// the test runs in C's own pixel grid, S carried into it.
bool MasksCollide(const Shape& s, const Shape& c, const SpriteRect& area, int32_t heightLimit) {
    if (IsPlain(s.g) || IsPlain(c.g)) return PlacedMasksOverlap(Place(s), Place(c), area);
    // When the candidate has a zero or negative scale, this path reports no collision.
    if (!(c.g.scaleX > 0 && c.g.scaleY > 0)) return false;
    int32_t limit = 0;
    const PlacedMask placedC = Place(c);
    // InGridOf may return a row limit; if it does, only that many rows above the bottom of the
    // moved mask are tested.
    const PlacedMask moved = InGridOf(Place(s), placedC, heightLimit, &limit);
    // The candidate's mask is taken unscaled at the origin, because the tested sprite has been
    // carried into its pixel grid.
    const PlacedMask grid{placedC.bits, c.g.width, c.g.height, 0, 0, 0, 0, 1, 1, 0};
    SpriteRect within{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    if (limit > 0) within.top = PlacedRect(moved).bottom - limit;
    return PlacedMasksOverlap(grid, moved, within);
}

// Whether S at its trial placement and candidate C, whose rectangles
// overlap, collide. `area` is S's trial rectangle with its height limit.
bool Collide(const Shape& s, const Shape& c, const SpriteRect& area, int32_t heightLimit) {
    if (s.mask && c.mask) return MasksCollide(s, c, area, heightLimit);
    const bool turned = IsTurned(s.g) || IsTurned(c.g);
    // When either shape is turned, the scaled and turned boxes must meet before any mask is
    // consulted.
    if (turned && !BoxesMeet(ScaledBox(s.g), ScaledBox(c.g), true)) return false;
    // A missing mask counts as its box.
    if (s.mask) return IsTurned(c.g) || PlacedMaskHitsRect(Place(s), c.g.rect);
    // C's mask is checked against S's height-limited trial rectangle; if S is turned, the box test
    // already decided.
    if (c.mask && !IsTurned(s.g)) return PlacedMaskHitsRect(Place(c), area);
    // With no masks, the caller's rectangle overlap, together with the box test for turned shapes,
    // is enough.
    return true;
}

// The candidates of a search: the layer's sprites of the wanted class.
struct Search {
    FrameRecord* frame;
    SpriteRecord* sprite;  // the tested sprite, never its own candidate
    // The exact order key that a candidate must carry.
    uint16_t key;
    bool platform;
    uint32_t flags;
};

// Whether candidate C passes the filters of a sprite search; its shape.
bool Candidate(const Search& q, SpriteRecord* c, const SpriteRect& trial, Shape* shape) {
    // The tested sprite, undetectable sprites and sprites pending deletion are never candidates.
    if (c == q.sprite || !(c->flags & kSpriteDetectable) || (c->flags & kSpriteDeletePending))
        return false;
    if (q.platform && (c->flags & kSpritePlatform) && (q.flags & COLLIDE_IGNORE_PLATFORMS))
        return false;
    // The cheap rectangle test runs before any mask is fetched.
    if (!RectsOverlap(c->displayed.rect, trial)) return false;
    *shape = DisplayedShape(q.frame, c, q.platform);
    return true;
}

// Runs `found` for each colliding candidate of the sprite's search until it
// answers false. False when the sprite is not tested at all.
template <class Found>
bool EachCollision(FrameRecord* frame, SpriteRecord* s, uint32_t image, int32_t x, int32_t y,
                   float angle, float scaleX, float scaleY, int32_t heightLimit, uint32_t flags,
                   Found found) {
    if (!frame || !s || !frame->spritePool) return false;
    const bool platform = flags & COLLIDE_PLATFORM_MODE;
    // An undetectable sprite is tested only in platform mode.
    if (!platform && !(s->flags & kSpriteDetectable)) return false;
    Shape shape;
    if (!TrialShape(frame, s, image, x, y, angle, scaleX, scaleY, &shape)) return false;
    if (flags & COLLIDE_BOTTOM_ROWS) heightLimit = kBottomRows;
    const SpriteRect area = WithHeightLimit(shape.g.rect, heightLimit);
    // Platform mode searches the even key of the sprite's layer and other searches the odd key, so
    // order key 6 or 7 gives 6 for platforms and 7 otherwise.
    const Search q{frame, s, uint16_t(platform ? s->orderKey & ~1 : s->orderKey | 1), platform,
                   flags};
    auto* pool = static_cast<SpritePool*>(frame->spritePool);
    // The walk stops at the first larger key, so it relies on the display list being in ascending
    // key order.
    for (SpriteRecord* c = pool->displayHead; c && c->orderKey <= q.key; c = c->next) {
        Shape other;
        if (c->orderKey != q.key || !Candidate(q, c, area, &other)) continue;
        // `found` answers false to end the walk early.
        if (Collide(shape, other, area, heightLimit) && !found(c)) break;
    }
    // The result is true once the sprite has been tested, even if nothing collided.
    return true;
}

// Picks: the layer's candidates after `start`.
template <class Hit>
SpriteRecord* Pick(FrameRecord* frame, SpriteRecord* start, int32_t layer, uint32_t flags,
                   Hit hit) {
    if (!frame || !frame->spritePool) return nullptr;
    const bool platform = flags & COLLIDE_PLATFORM_MODE;
    // Layer 3 gives key 6 in platform mode and key 7 otherwise.
    const uint16_t key = uint16_t(uint32_t(layer) * 2 + (platform ? 0 : 1));
    auto* pool = static_cast<SpritePool*>(frame->spritePool);
    // Starting after `start` lets a caller step through every hit by passing back the previous
    // result.
    for (SpriteRecord* c = start ? start->next : pool->displayHead; c; c = c->next) {
        // Layer -1 searches all layers and matches only the parity of the key, so there is no
        // early stop.
        if (layer != -1 && c->orderKey > key) break;
        if (layer == -1 ? (c->orderKey & 1) != (platform ? 0 : 1) : c->orderKey != key) continue;
        // COLLIDE_UNDETECTABLE lets undetectable sprites be picked too.
        if (!(flags & COLLIDE_UNDETECTABLE) && !(c->flags & kSpriteDetectable)) continue;
        if (c->flags & kSpriteDeletePending) continue;
        if (platform && (c->flags & kSpritePlatform) && (flags & COLLIDE_IGNORE_PLATFORMS))
            continue;
        if (hit(c, DisplayedShape(frame, c, platform))) return c;
    }
    return nullptr;
}

// A point in a shape without a mask: its rectangle was tested; a turned one
// also needs the point inside its image box.
bool PointInBox(const Shape& shape, int32_t x, int32_t y) {
    return !IsTurned(shape.g) || PlacedBoxHas(Place(shape), x, y);
}

bool PointIn(const SpriteRect& r, int32_t x, int32_t y) {
    // The right and bottom edges are exclusive.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

// Returns the previous setting, or 0 for a null frame; the new value is truncated to 16 bits.
uint16_t SetFineCollisions(FrameRecord* frame, int32_t value) {
    if (!frame) return 0;
    const uint16_t previous = frame->fineCollision;
    frame->fineCollision = uint16_t(value);
    return previous;
}

CollisionMask* GetSpriteMask(FrameRecord* frame, SpriteRecord* sprite, uint32_t image,
                             int32_t variant) {
    if (!sprite) return nullptr;
    if (sprite->flags & kSpriteOwnerDrawn) return OwnerMask(sprite, variant);
    // Image 0 means the sprite's own image.
    return BankMask(frame, image ? image : uint32_t(sprite->image), variant);
}

// The image argument is ignored, and the sprite's pending image is used.
CollisionMask* GetSpritePendingMask(FrameRecord* frame, SpriteRecord* sprite, uint32_t,
                                    int32_t variant) {
    if (!sprite) return nullptr;
    if (sprite->flags & kSpriteOwnerDrawn) return OwnerMask(sprite, variant);
    return BankMask(frame, sprite->pendingImage, variant);
}

uintptr_t PickSpriteAt(FrameRecord* frame, SpriteRecord* start, int32_t layer, int32_t x, int32_t y,
                       uint32_t flags) {
    if (!frame) return 0;
    // Only `start` is tested, with no rectangle check. Its mask is used whenever it does not use
    // box collisions, whether or not fine collision is on.
    if (flags & COLLIDE_ONLY_GIVEN) {
        if (!start || (start->flags & kSpriteDeletePending)) return 0;
        Shape shape;
        shape.g = start->displayed;
        if (!UsesBox(start)) shape.mask = GetSpriteMask(frame, start, 0, 0);
        if (shape.mask) return PlacedMaskHas(Place(shape), x, y) ? 1 : 0;
        return PointInBox(shape, x, y) ? 1 : 0;
    }
    // Returns the first sprite hit as an integer, or 0 when none is hit.
    return uintptr_t(Pick(frame, start, layer, flags, [&](SpriteRecord* c, const Shape& shape) {
        if (!PointIn(c->displayed.rect, x, y)) return false;
        if (shape.mask) return PlacedMaskHas(Place(shape), x, y);
        return PointInBox(shape, x, y);
    }));
}

SpriteRecord* PickSpriteInRect(FrameRecord* frame, SpriteRecord* start, int32_t layer, int32_t x,
                               int32_t y, int32_t width, int32_t height, uint32_t flags) {
    // The right and bottom edges are clamped in 64 bits, so x = INT32_MAX - 5 with width 10 gives
    // right INT32_MAX.
    const SpriteRect area{x, y, int32_t(std::min<int64_t>(int64_t(x) + width, INT32_MAX)),
                          int32_t(std::min<int64_t>(int64_t(y) + height, INT32_MAX))};
    return Pick(frame, start, layer, flags, [&](SpriteRecord* c, const Shape& shape) {
        const SpriteRect& r = c->displayed.rect;
        // Touching counts here: a sprite whose right edge equals the area's left edge passes on to
        // the shape test.
        if (!(r.right >= area.left && r.left < area.right && r.bottom >= area.top &&
              r.top < area.bottom)) {
            return false;
        }
        if (shape.mask) return PlacedMaskHitsRect(Place(shape), area);
        if (!IsTurned(shape.g)) return true;
        // The area becomes an unturned box with a zero hot spot.
        const Box rect{double(area.left),
                       double(area.top),
                       0,
                       0,
                       double(area.right) - area.left,
                       double(area.bottom) - area.top,
                       0};
        return BoxesMeet(rect, ScaledBox(shape.g), false);
    });
}

SpriteRecord* FindCollidingSprite(FrameRecord* frame, SpriteRecord* sprite, uint32_t image,
                                  int32_t x, int32_t y, float angle, float scaleX, float scaleY,
                                  int32_t heightLimit, uint32_t flags) {
    SpriteRecord* first = nullptr;
    EachCollision(frame, sprite, image, x, y, angle, scaleX, scaleY, heightLimit,
                  flags & ~uint32_t(COLLIDE_FROM_LIST), [&](SpriteRecord* c) {
                      first = c;
                      return false;
                  });
    return first;
}

int32_t CollectCollidingSprites(FrameRecord* frame, SpriteRecord* sprite, CollisionPair* list,
                                uint32_t image, int32_t x, int32_t y, float angle, float scaleX,
                                float scaleY, uint32_t flags) {
    if ((flags & COLLIDE_FROM_LIST) && list) {
        // The candidates are the caller's list, overwritten by the result.
        return FilterCollidingSprites(frame, sprite, list, list, image, x, y, angle, scaleX, scaleY,
                                      flags);
    }
    int32_t count = 0;
    // Only COLLIDE_BOTTOM_ROWS limits the height here.
    EachCollision(frame, sprite, image, x, y, angle, scaleX, scaleY, 0, flags,
                  [&](SpriteRecord* c) {
                      // The list needs room for count + 1 pairs; a null list only counts.
                      if (list) list[count] = {c, c->userValue};
                      ++count;
                      return true;
                  });
    // A null pair ends the list.
    if (list) list[count] = {nullptr, 0};
    return count;
}

int32_t FilterCollidingSprites(FrameRecord* frame, SpriteRecord* sprite, CollisionPair* list,
                               const CollisionPair* candidates, uint32_t image, int32_t x,
                               int32_t y, float angle, float scaleX, float scaleY, uint32_t flags) {
    int32_t count = 0;
    Shape shape;
    // An undetectable sprite, even in platform mode, leaves only the terminator and returns 0.
    if (frame && sprite && candidates && (sprite->flags & kSpriteDetectable) &&
        TrialShape(frame, sprite, image, x, y, angle, scaleX, scaleY, &shape)) {
        const int32_t heightLimit = (flags & COLLIDE_BOTTOM_ROWS) ? kBottomRows : 0;
        const SpriteRect area = WithHeightLimit(shape.g.rect, heightLimit);
        // Reading and writing one list: a pair is read before its place is
        // written, as the result never runs ahead of the candidates.
        for (int32_t i = 0; candidates[i].sprite; ++i) {
            SpriteRecord* c = candidates[i].sprite;
            if (c == sprite || !(c->flags & kSpriteDetectable) ||
                (c->flags & kSpriteDeletePending) || !RectsOverlap(c->displayed.rect, area)) {
                continue;
            }
            // Candidates are shaped outside platform mode, so they use mask variant 0.
            if (!Collide(shape, DisplayedShape(frame, c, false), area, heightLimit)) continue;
            if (list) list[count] = {c, c->userValue};
            ++count;
        }
    }
    if (list) list[count] = {nullptr, 0};
    return count;
}

int32_t TestSpriteBackground(FrameRecord* frame, SpriteRecord* sprite, uint32_t image, int32_t x,
                             int32_t y, float angle, float scaleX, float scaleY,
                             int32_t heightLimit, int32_t plane) {
    // Without mask storage there is no background to hit.
    if (!frame || !sprite || !frame->maskStorage) return 0;
    Shape shape;
    if (!TrialShape(frame, sprite, image, x, y, angle, scaleX, scaleY, &shape)) return 0;
    if (!shape.mask) {
        // Coarse: the displayed box moved to (x, y), or the other image's box.
        SpriteRect box = sprite->displayed.rect;
        const bool otherImage =
            !(sprite->flags & kSpriteOwnerDrawn) && image && image != sprite->image;
        if (otherImage) {
            // For another image, its unscaled box is placed around its hot spot at (x, y).
            box = {x - shape.g.hotX, y - shape.g.hotY, x - shape.g.hotX + shape.g.width,
                   y - shape.g.hotY + shape.g.height};
        } else {
            // For the same image, the displayed rectangle is shifted by the move, so displayed x
            // 100 and x 110 give dx 10.
            const int64_t dx = int64_t(x) - sprite->displayed.x,
                          dy = int64_t(y) - sprite->displayed.y;
            box = {int32_t(box.left + dx), int32_t(box.top + dy), int32_t(box.right + dx),
                   int32_t(box.bottom + dy)};
        }
        box = WithHeightLimit(box, heightLimit);
        return TestBackgroundRect(frame, box.left, box.top, box.right - box.left,
                                  box.bottom - box.top, plane);
    }
    // Plane 1 selects the platform plane and any other value the obstacle plane. A negative offset
    // means that plane is absent.
    const int32_t offset = plane == 1 ? frame->platformPlane : frame->obstaclePlane;
    if (offset < 0) return 0;
    // The plane as a mask at its place on the frame; the sprite placed with
    // the mask's origin added to its position.
    const PlacedMask background{static_cast<const uint8_t*>(frame->maskStorage) + offset,
                                frame->maskRowBytes * 8,
                                frame->maskBottom - frame->maskTop + 1,
                                frame->maskLeft,
                                frame->maskTop,
                                0,
                                0,
                                1,
                                1,
                                0};
    PlacedMask placed = Place(shape);
    // The sprite is moved by the mask's origin so that it lands in the plane's coordinates.
    placed.x += frame->maskOriginX;
    placed.y += frame->maskOriginY;
    // Only the bottom rows of the sprite's placed rectangle are compared when a height limit is
    // given.
    return PlacedMasksOverlap(background, placed, WithHeightLimit(PlacedRect(placed), heightLimit))
               ? 1
               : 0;
}
