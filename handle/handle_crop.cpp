// Whole-surface tests of the handle and cropping to the opaque pixels.
#include "render/work_surface.h"
#include "surface/pixel_routines.h"
#include "surface/surface.h"

uint32_t cSurface::CreateMask(CollisionMask* mask, uint32_t maskFlags) {
    return impl->CreateMask(mask, maskFlags);
}

BOOL cSurface::IsTransparent() { return impl->IsTransparent(); }
BOOL cSurface::GetOpaqueRect(RECT* out) { return impl->GetOpaqueRect(out); }

namespace {

// Runs op on the surface itself, or on a plain copy of an indirect one;
// false when the copy cannot be made.
template <class Op>
bool WithPlainPixels(cSurfaceImplementation* s, Op op) {
    if (!s->IsIndirect()) return op(s);
    return quarls::WithPlainCopy(s, op);
}

}  // namespace

// Implementation coordinates. Surfaces that cannot be compared are assumed
// to collide; indirect surfaces are compared through plain copies.
BOOL cSurface::Collides(cSurface& other, int32_t otherX, int32_t otherY, int32_t x, int32_t y,
                        int32_t w, int32_t h) {
    if (impl->bytesPerPixel != other.impl->bytesPerPixel) return 1;
    BOOL hit = 1;
    WithPlainPixels(impl, [&](cSurfaceImplementation* mine) {
        return WithPlainPixels(other.impl, [&](cSurfaceImplementation* theirs) {
            hit = mine->Collides(theirs, otherX, otherY, x, y, w, h);
            return true;
        });
    });
    return hit;
}

// Replaces the implementation by a copy of its opaque bounding box; the box
// stays in *out (implementation coordinates).
BOOL cSurface::CropToOpaque(RECT* out) {
    RECT local;
    RECT* box = out ? out : &local;
    if (!impl->GetOpaqueRect(box)) return 0;
    const int32_t w = box->right - box->left, h = box->bottom - box->top;
    if (w <= 0 || h <= 0) return 0;
    if (w >= impl->width && h >= impl->height) return 0;  // nothing to remove
    cSurfaceImplementation* cropped = impl->CreateCompatible(w, h);
    if (!cropped) return 0;
    impl->Blit(cropped, 0, 0, box->left, box->top, w, h, BLIT_OPAQUE, 0, 0, BLIT_WITH_ALPHA);
    if (IsValid()) impl->Delete();
    AttachOwned(cropped);
    return 1;
}

BOOL cSurface::CropToOpaque() { return CropToOpaque(nullptr); }
