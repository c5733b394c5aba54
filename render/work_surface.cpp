/*
 * Makes the temporaries of the generic transfers and returns each inside an OwnedSurface, which
 * deletes it when the caller's scope ends. Surfaces come either from the given surface's
 * CreateCompatible or from a memory-surface prototype of the wanted depth. WorkCopy makes a
 * surface and passes it to WorkCopyInto, which first sets the copy's transparent colour and then
 * blits the source rectangle in opaquely.
 */
#include "render/work_surface.h"

#include "surface/shared_palette.h"
#include "surface/surface.h"

namespace quarls {

OwnedSurface WorkSurface(cSurfaceImplementation* like, int32_t w, int32_t h) {
    // A null `like` gives an empty result instead of a call.
    return OwnedSurface(like ? like->CreateCompatible(w, h) : nullptr);
}

OwnedSurface WorkSurface24(int32_t w, int32_t h) {
    cSurface* prototype = nullptr;
    cSurface::GetSurfacePrototype(&prototype, 24, SURFACE_TYPE_MEMORY, 0);
    // A prototype of any other depth is refused: the resampler steps three bytes from pixel to
    // pixel along a row.
    if (!prototype || prototype->impl->bitsPerPixel != 24) return OwnedSurface();
    return WorkSurface(prototype->impl, w, h);
}

OwnedSurface WorkSurfaceFor(cSurfaceImplementation* dest, int32_t w, int32_t h) {
    if (!dest) return OwnedSurface();
    const int32_t kind = dest->GetKind();
    // Only the two DIB kinds take the memory-prototype path.
    if (kind != SURFACE_KIND_DIB_SECTION && kind != SURFACE_KIND_DIB_DC)
        return WorkSurface(dest, w, h);
    cSurface* prototype = nullptr;
    cSurface::GetSurfacePrototype(&prototype, dest->bitsPerPixel, SURFACE_TYPE_MEMORY, 0);
    // Without a prototype of dest's depth, dest makes the surface itself.
    if (!prototype || prototype->impl->bitsPerPixel != dest->bitsPerPixel)
        return WorkSurface(dest, w, h);
    OwnedSurface made = WorkSurface(prototype->impl, w, h);
    if (!made) return made;
    // What a surface made by dest would take from it besides its kind.
    made->transparentColor = dest->transparentColor;
    made->transparentNative = dest->transparentNative;
    // The new reference is taken before the old one is released, so a palette shared by both never
    // drops to zero in between.
    SharedPalette* previous = made->palette;
    made->palette = dest->palette ? AddRefPalette(dest->palette) : nullptr;
    if (previous) ReleasePalette(previous);
    return made;
}

OwnedSurface WorkCopy(cSurfaceImplementation* source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      cSurfaceImplementation* like, WorkKey key, uint32_t blitFlags) {
    return WorkCopyInto(WorkSurface(like, w, h), source, sx, sy, w, h, key, blitFlags);
}

OwnedSurface WorkCopyInto(OwnedSurface copy, cSurfaceImplementation* source, int32_t sx,
                          int32_t sy, int32_t w, int32_t h, WorkKey key, uint32_t blitFlags) {
    if (!copy) return copy;
    if (key == WorkKey::Source) {
        if (copy->bitsPerPixel == source->bitsPerPixel && copy->palette == source->palette) {
            // The same encoding: the key exactly as the source holds it (an
            // 8-bit image keeps its entry's own colour beside the index).
            copy->transparentColor = source->transparentColor;
            copy->transparentNative = source->transparentNative;
        } else {
            // With another depth or palette, SetTransparentColor encodes the source's colour for
            // the copy.
            copy->SetTransparentColor(source->transparentColor);
        }
    }
    // On a failed blit `copy` is deleted as it leaves scope, and an empty surface is returned.
    if (!source->Blit(copy.get(), 0, 0, sx, sy, w, h, BLIT_OPAQUE, 0, 0, blitFlags))
        return OwnedSurface();
    return copy;
}

}  // namespace quarls
