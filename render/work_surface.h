// Work surfaces: the temporaries the generic transfers make (a plain copy of
// an indirect source, a rectangle taken aside, an intermediate of another
// depth), each owned by a scope and freed with it.
#pragma once

#include <cstdint>
#include <utility>

#include "surface/surface_impl.h"

namespace quarls {

// A surface deleted at the end of the scope that owns it (null allowed).
class OwnedSurface {
public:
    OwnedSurface() = default;
    explicit OwnedSurface(cSurfaceImplementation* s) : s_(s) {}
    OwnedSurface(OwnedSurface&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    OwnedSurface& operator=(OwnedSurface&& other) noexcept {
        std::swap(s_, other.s_);
        return *this;
    }
    ~OwnedSurface() {
        if (s_) s_->Delete();
    }
    OwnedSurface(const OwnedSurface&) = delete;
    OwnedSurface& operator=(const OwnedSurface&) = delete;

    cSurfaceImplementation* operator->() const { return s_; }
    cSurfaceImplementation* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    cSurfaceImplementation* s_ = nullptr;
};

// A new w x h surface made by `like` (its kind and depth, its transparent
// colour where CreateCompatible copies it); empty when it cannot be made.
OwnedSurface WorkSurface(cSurfaceImplementation* like, int32_t w, int32_t h);

// A new w x h 24-bit memory surface: the resampler's line buffers.
OwnedSurface WorkSurface24(int32_t w, int32_t h);

// A new w x h surface to hold pixels on their way into `dest`, in dest's
// depth, palette and transparent colour. A destination whose pixels live in
// a GDI DIB section gets a memory surface: the pixels and so the result are
// the same, without a new section and device contexts on every call. Others
// make it themselves, as WorkSurface does. Empty when it cannot be made.
OwnedSurface WorkSurfaceFor(cSurfaceImplementation* dest, int32_t w, int32_t h);

// Whether a work copy takes the source's transparent colour.
enum class WorkKey { Source, Made };

// A plain copy of the source's rectangle (sx, sy, w, h), at (0, 0) of a new
// surface made by `like`. Pixels go across opaquely with `blitFlags`
// (BLIT_WITH_ALPHA brings the alpha plane along). With WorkKey::Source the
// copy's transparent colour is the source's; with WorkKey::Made it keeps
// what `like` gave it. Empty when the surface cannot be made or the copy
// fails.
OwnedSurface WorkCopy(cSurfaceImplementation* source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      cSurfaceImplementation* like, WorkKey key, uint32_t blitFlags);

// The same copy into a surface the caller made (at least w x h; empty stays
// empty).
OwnedSurface WorkCopyInto(OwnedSurface copy, cSurfaceImplementation* source, int32_t sx,
                          int32_t sy, int32_t w, int32_t h, WorkKey key, uint32_t blitFlags);

// Runs op(plain, x, y) on a source whose pixel memory can be read directly:
// the source itself at (sx, sy) when it is not indirect, otherwise a work
// copy of its (sx, sy, w, h) rectangle, made like it with its key and alpha
// plane, at (0, 0). False when the copy cannot be made, else op's result.
template <class Op>
bool WithPlainSource(cSurfaceImplementation* source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                     Op op) {
    if (!source->IsIndirect()) return op(source, sx, sy);
    OwnedSurface plain = WorkCopy(source, sx, sy, w, h, source, WorkKey::Source, BLIT_WITH_ALPHA);
    return plain && op(plain.get(), 0, 0);
}

// Runs op(plain) on a plain copy of the whole of a source, clipped as the
// source is: for readers of an indirect source that look around a rectangle.
// False when the copy cannot be made, else op's result.
template <class Op>
bool WithPlainCopy(cSurfaceImplementation* source, Op op) {
    OwnedSurface plain = WorkCopy(source, 0, 0, source->width, source->height, source,
                                  WorkKey::Source, BLIT_WITH_ALPHA);
    if (!plain) return false;
    plain->SetClipRect(source->clipLeft, source->clipTop, source->clipRight - source->clipLeft,
                       source->clipBottom - source->clipTop);
    return op(plain.get());
}

}  // namespace quarls
