// The per-depth tables of pixel routines that the generic surface
// operations call. Each surface points at the table of its depth index.
#pragma once

#include <cstddef>

#include "render/portable/routine_table.h"
#include "surface/surface_impl.h"
#include "surface/shared_palette.h"

namespace quarls {

// The table for depth index 0..4, or null for any other index.
const PixelRoutines* PixelRoutinesFor(int depthIndex);

// The pixel block of an implementation: its fields from width onwards.
inline PixelBlock* BlockOf(cSurfaceImplementation* s) { return reinterpret_cast<PixelBlock*>(&s->width); }
inline const PixelBlock* BlockOf(const cSurfaceImplementation* s) {
    return reinterpret_cast<const PixelBlock*>(&s->width);
}

}  // namespace quarls
