// Rotation through the handle: quarter and half turns exactly (turned or
// mirrored copies), any other angle through the implementation's rotation;
// CreateRotated makes the destination at the turned size first.
#include <cmath>

#include "surface/surface.h"
#include "surface/surface_impl.h"

namespace {

// The angle brought into [0, 360).
int32_t NormalisedAngle(int32_t degrees) {
    // C++ % keeps the dividend's sign, so -90 % 360 is -90, which becomes 270.
    const int32_t r = degrees % 360;
    return r < 0 ? r + 360 : r;
}
double NormalisedAngle(double degrees) {
    // fmod keeps the sign too: -450.5 gives -90.5, which becomes 269.5.
    const double r = std::fmod(degrees, 360.0);
    return r < 0 ? r + 360.0 : r;
}

template <class Angle>
BOOL RotateInto(cSurface& source, cSurface& dest, Angle angle, int32_t quality, uint32_t fill,
                int32_t flag) {
    const Angle a = NormalisedAngle(angle);
    // Only exact matches take the quarter turns: 90.0 does, while 90.5 goes to RotateAngle.
    // Rotate90 gets 0 for 90 and 1 for 270.
    if (a == 90) return source.Rotate90(dest, 0);
    if (a == 270) return source.Rotate90(dest, 1);
    if (a == 180) {
        // A half turn is a plain copy mirrored both ways, with no resampling; if the copy fails, 0
        // comes back.
        if (!source.BlitTo(dest)) return 0;
        dest.ReverseX();
        dest.ReverseY();
        return 1;
    }
    // The angle is passed as a float, and quality, fill and flag are passed unchanged.
    return source.impl->RotateAngle(dest.impl, float(a), quality, fill, flag);
}

template <class Angle>
BOOL CreateRotatedFrom(cSurface& source, cSurface& dest, Angle angle, int32_t quality,
                       uint32_t fill) {
    const Angle a = NormalisedAngle(angle);
    int32_t w = source.GetWidth(), h = source.GetHeight();
    if (a == 90 || a == 270) {
        // Quarter turns swap the sides: a 100x40 source makes a 40x100 destination.
        if (!dest.Create(h, w, source)) return 0;
        return source.Rotate90(dest, a == 270 ? 1 : 0);
    }
    if (a == 180) {
        if (!dest.Create(w, h, source)) return 0;
        source.Blit(dest, 0, 0, 0, 0, w, h, BLIT_OPAQUE, 0, 0, BLIT_WITH_ALPHA);
        dest.ReverseX();
        dest.ReverseY();
        return 1;
    }
    // Any other angle takes its size from GetRotatedSize; the destination is filled with fill
    // first, and then RotateInto runs with flag 1.
    cSurface::GetRotatedSize(&w, &h, float(a));
    // An empty turned size is refused before any surface is made.
    if (w <= 0 || h <= 0 || !dest.Create(w, h, source)) return 0;
    dest.Fill(fill);
    return RotateInto(source, dest, a, quality, fill, 1);
}

}  // namespace

BOOL cSurface::Rotate(cSurface& dest, int32_t degrees, int32_t quality, uint32_t fill,
                      int32_t flag) {
    return RotateInto(*this, dest, degrees, quality, fill, flag);
}

BOOL cSurface::Rotate(cSurface& dest, double degrees, int32_t quality, uint32_t fill,
                      int32_t flag) {
    return RotateInto(*this, dest, degrees, quality, fill, flag);
}

BOOL cSurface::CreateRotated(cSurface& dest, int32_t degrees, int32_t quality, uint32_t fill) {
    return CreateRotatedFrom(*this, dest, degrees, quality, fill);
}

BOOL cSurface::CreateRotated(cSurface& dest, double degrees, int32_t quality, uint32_t fill) {
    return CreateRotatedFrom(*this, dest, degrees, quality, fill);
}

void cSurface::GetRotatedSize(int32_t* width, int32_t* height, float degrees) {
    if (!width || !height) return;
    const double a = NormalisedAngle(double(degrees));
    // Quarter turns swap the sides and a half turn keeps them; any other angle takes the bounds
    // that RotatedBounds computes for a box at (0, 0).
    if (a == 90 || a == 270) {
        const int32_t w = *width;
        *width = *height;
        *height = w;
    } else if (a != 180) {
        RotationBox box{0, 0, *width, *height};
        cSurfaceImplementation::RotatedBounds(&box, nullptr, nullptr, float(a));
        *width = box.width;
        *height = box.height;
    }
}
