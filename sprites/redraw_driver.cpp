/*
 * Draws every shown sprite of a frame straight onto a surface owned by a display driver, in
 * display-list order and clipped to that surface's clip rectangle. DriverFrameDraw follows the
 * current layer. When a sprite's order key moves to another layer, it first composites the
 * previous layer's surface onto the frame. It then sorts the new layer with WayOf into direct
 * drawing, hidden (its sprites are skipped) or drawing into a cleared layer surface. DrawSprite
 * takes the sprite's transformed image or a driver image and uses Blit for plain geometry or
 * BlitFloat otherwise. The DriverFrameDraw destructor composites the last open layer.
 */
#include "sprites/redraw_driver.h"

#include <cstring>

#include "effects/effect.h"
#include "frame/app_record.h"
#include "images/driver_images.h"
#include "sprites/portable/layer_entry.h"
#include "sprites/portable/sprite_neighbours.h"
#include "surface/surface.h"

namespace quarls {
namespace {

// For this effect code the parameter is a pointer to a CEffectEx object, and its colorWord
// supplies the coefficient.
constexpr int32_t kEffectObjectCode = 13;
constexpr int32_t kCoefficientBit = 0x1000;  // the parameter is an ARGB coefficient
// This flag is OR'ed into the flags of the plain Blit path only; BlitFloat does not receive it.
constexpr uint32_t kDriverBlitFlag = 0x10;

// Passes a float through an int32 argument by copying its bits, so 1.0f arrives as 0x3F800000.
int32_t FloatBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Blit mode 1 is used when the sprite's effect has the transparent bit set, and 0 otherwise.
int32_t BlitMode(uint32_t effect) { return (effect & kEffectTransparent) ? 1 : 0; }

// How one layer is drawn this cycle.
enum class LayerWay { kDirect, kHidden, kThroughSurface };

// A null entry or an entry with flag bit 0 set is drawn directly. A coefficient whose top byte is
// zero hides the layer, so 0x00FFFFFF hides it. A plain effect, or an effect of exactly
// kCoefficientBit with 0xFFFFFFFF, changes nothing and is drawn directly. Every other effect needs
// the layer surface.
LayerWay WayOf(const LayerEntry* entry) {
    if (!entry || (entry->flags & 1)) return LayerWay::kDirect;
    const int32_t effect = entry->effect;
    if (effect == 1 && entry->parameter == 128) return LayerWay::kHidden;
    bool hasCoefficient = false;
    uint32_t coefficient = 0;
    // A null effect object gives no coefficient, so the layer falls through to the later tests.
    if (effect == kEffectObjectCode) {
        const auto* object = reinterpret_cast<const CEffectEx*>(entry->parameter);
        hasCoefficient = object != nullptr;
        if (object) coefficient = uint32_t(object->colorWord);
    } else if (effect & kCoefficientBit) {
        hasCoefficient = true;
        coefficient = uint32_t(entry->parameter);
    }
    if (hasCoefficient && (coefficient >> 24) == 0) return LayerWay::kHidden;
    if (effect == 0 || (effect == kCoefficientBit && coefficient == 0xFFFFFFFFu)) {
        return LayerWay::kDirect;
    }
    return LayerWay::kThroughSurface;
}

// EnterLayer must come before Target for each sprite, because Target reports whatever layer is
// currently open.
class DriverFrameDraw {
public:
    explicit DriverFrameDraw(FrameRecord* frame) : frame_(frame) {}
    ~DriverFrameDraw() { CloseLayer(); }
    DriverFrameDraw(const DriverFrameDraw&) = delete;
    DriverFrameDraw& operator=(const DriverFrameDraw&) = delete;

    // Switches to the layer of `key`; false while that layer is hidden.
    bool EnterLayer(uint16_t key) {
        // Both order keys of a layer map to one layer, so keys 6 and 7 both give layer 6, which is
        // table index 3.
        const int32_t layer = key & ~1;
        // started_ makes the first sprite open its layer even when that layer is 0 and so equals
        // the initial layer_.
        if (!started_ || layer != layer_) {
            // The single layer surface is reused for every layer, so the previous layer must be
            // composited before the surface is cleared for the next one.
            CloseLayer();
            started_ = true;
            layer_ = layer;
            OpenLayer(layer / 2);
        }
        return !hidden_;
    }

    cSurfaceImplementation* Target() const {
        return open_ ? frame_->layerSurface->impl : frame_->frameSurfaceImpl;
    }

private:
    const LayerEntry* EntryOf(int32_t index) const {
        // An index outside the table, or a missing table, gives null, and WayOf treats null as
        // direct drawing.
        if (index < 0 || index >= frame_->layerCount || !frame_->layerTable) return nullptr;
        return static_cast<const LayerEntry*>(frame_->layerTable) + index;
    }

    void OpenLayer(int32_t index) {
        const LayerEntry* entry = EntryOf(index);
        const LayerWay way = WayOf(entry);
        hidden_ = way == LayerWay::kHidden;
        // If no layer surface can be made, open_ stays false and the layer's sprites go straight
        // to the frame without its effect.
        if (way != LayerWay::kThroughSurface || !MakeLayerSurface()) return;
        cSurfaceImplementation* layer = frame_->layerSurface->impl;
        // Clearing to the transparent colour lets the transparent composite carry only what the
        // sprites drew.
        layer->FillRectRGB(0, 0, layer->width, layer->height, layer->transparentColor);
        open_ = true;
        // The effect and parameter are kept here because they are only used later, when CloseLayer
        // composites.
        effect_ = entry->effect;
        parameter_ = entry->parameter;
    }

    // Composites the open layer onto the frame surface, transparent, with
    // the layer's effect.
    void CloseLayer() {
        if (!open_) return;
        // open_ is cleared before the blit, so the destructor's call after an explicit close does
        // nothing.
        open_ = false;
        cSurface* layer = frame_->layerSurface;
        layer->impl->Blit(frame_->frameSurfaceImpl, 0, 0, 0, 0, layer->impl->width,
                          layer->impl->height, 1, effect_, parameter_, 0);
    }

    // The layer surface, made like the frame surface on first need.
    bool MakeLayerSurface() {
        cSurfaceImplementation* surface = frame_->frameSurfaceImpl;
        if (cSurface* layer = frame_->layerSurface) {
            if (layer->impl && layer->impl->width == surface->width &&
                layer->impl->height == surface->height) {
                return true;
            }
            // A surface of the wrong size, such as one left from a resized frame, is deleted and
            // the pointer nulled, so a failed rebuild leaves no stale pointer behind.
            cSurface::DeleteSurface(layer);
            frame_->layerSurface = nullptr;
        }
        cSurfaceImplementation* made = surface->CreateCompatible(surface->width, surface->height);
        if (!made) return false;
        cSurface* handle = cSurface::NewSurface();
        if (!handle) {
            // The created implementation is released when no handle can be made, and layerSurface
            // stays null.
            made->Delete();
            return false;
        }
        cSurface::SetImplementation(*handle, made);
        frame_->layerSurface = handle;
        return true;
    }

    FrameRecord* frame_;
    bool started_ = false;
    bool hidden_ = false;
    bool open_ = false;
    int32_t layer_ = 0;
    int32_t effect_ = 0;
    uintptr_t parameter_ = 0;
};

void DrawSprite(AppRecord* app, SpriteRecord* s, cSurfaceImplementation* target) {
    const int32_t code = int32_t(s->effect & kEffectCodeMask);
    auto* source = static_cast<cSurfaceImplementation*>(s->transformedImage);
    // Without a transformed image, the driver image is looked up by index; the object effect code
    // asks for its own surface.
    if (!source && app) {
        source =
            GetDriverImage(app, int32_t(s->image),
                           code == kEffectObjectCode ? uint32_t(DRIVER_IMAGE_OWN_SURFACE) : 0u);
    }
    if (!source) return;
    const SpriteGeometry& g = s->displayed;
    const uint32_t spill = (s->effect & kEffectSpill) ? uint32_t(BLIT_SMOOTH_EDGES) : 0u;
    // At unit scale and zero angle, the whole image is blitted at the top-left of the displayed
    // rectangle.
    if (g.angle == 0 && g.scaleX == 1 && g.scaleY == 1) {
        source->Blit(target, g.rect.left, g.rect.top, 0, 0, source->width, source->height,
                     BlitMode(s->effect), code, s->effectParameter, spill | kDriverBlitFlag);
        return;
    }
    // The driver turns and scales about the hot spot itself: hot spot,
    // source origin, scales and angle (as float bits), mode, effect,
    // parameter and quality.
    const int32_t quality = (s->flags & (kSpriteSmoothScaling | kSpriteSmoothRotation)) ? 1 : 0;
    source->BlitFloat(target, float(g.x), float(g.y), g.hotX, g.hotY, 0, 0, FloatBits(g.scaleX),
                      FloatBits(g.scaleY), FloatBits(g.angle), BlitMode(s->effect), code,
                      int32_t(s->effectParameter), quality, int32_t(spill));
}

}  // namespace

void DrawOnDriver(FrameRecord* frame, const SpriteHost& host) {
    cSurfaceImplementation* surface = frame->frameSurfaceImpl;
    int32_t x, y, w, h;
    surface->GetClipRect(&x, &y, &w, &h);
    // The clip becomes an exclusive-edge rectangle, so x 0 and w 640 give right 640.
    const SpriteRect clip{x, y, x + w, y + h};
    // When the function returns, the destructor composites the last layer that is still open.
    DriverFrameDraw draw(frame);
    for (SpriteRecord* s = host.pool->displayHead; s; s = s->next) {
        if ((s->flags & kSpriteHidden) || !RectsOverlap(s->displayed.rect, clip)) continue;
        // A layer is entered only for a sprite that is visible and inside the clip, so a layer
        // with no such sprite is never opened or cleared.
        if (!draw.EnterLayer(s->orderKey)) continue;
        if (s->flags & kSpriteOwnerDrawn) {
            CallOwner(s, kOwnerDraw);
        } else {
            DrawSprite(frame->application, s, draw.Target());
        }
        // Only sprites that were drawn lose their change flags; sprites that were skipped keep
        // them.
        s->flags &= ~(kSpriteChanged | kSpriteNeighbourChanged);
    }
}

}  // namespace quarls
