// Generic scaling and rotation of cSurfaceImplementation.
#include "surface/surface_impl.h"

// Returns 0 for any arguments. The source surface, coordinates, ink parameter and flags are never
// read.
BOOL cSurfaceImplementation::Stretch(cSurfaceImplementation*, int32_t, int32_t, int32_t, int32_t,
                                     int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     InkParameter, uint32_t) {
    return 0;
}
// Returns 0 whatever the angle and other arguments are, and nothing is written to the surface
// passed in.
BOOL cSurfaceImplementation::RotateAngle(cSurfaceImplementation*, float, int32_t, uint32_t,
                                         int32_t) {
    return 0;
}
// Returns 0 for any surface and value passed.
BOOL cSurfaceImplementation::Rotate90(cSurfaceImplementation*, int32_t) { return 0; }
// The body is empty, so calling it changes neither this surface nor the one passed in; the same
// holds for ResampleRows and ResampleColumns below.
void cSurfaceImplementation::Resample(int32_t, int32_t, int32_t, int32_t, cSurfaceImplementation*,
                                      int32_t, int32_t, BOOL, uint32_t) {}
void cSurfaceImplementation::ResampleRows(int32_t, int32_t, int32_t, int32_t,
                                          cSurfaceImplementation*, int32_t, int32_t, BOOL,
                                          uint32_t) {}
void cSurfaceImplementation::ResampleColumns(int32_t, int32_t, int32_t, int32_t,
                                             cSurfaceImplementation*, int32_t, int32_t, BOOL,
                                             uint32_t) {}
// Hands back the box it was given unchanged, ignoring both points and the angle, so the caller
// sees whatever the box already held.
RotationBox* cSurfaceImplementation::RotatedBounds(RotationBox* box, POINT*, POINT*, float) {
    return box;
}
