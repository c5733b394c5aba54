// The per-depth tables of pixel routines that the generic surface
// operations call. Each surface points at the table of its depth index.
#pragma once

struct PixelRoutines;

namespace quarls {

// The table for depth index 0..4, or null when the renderer provides none.
const PixelRoutines* PixelRoutinesFor(int depthIndex);

}  // namespace quarls
