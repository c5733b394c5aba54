#include "render/pixel_routines.h"

namespace quarls {

// No software renderer is linked in yet: surfaces carry no routine table and
// the generic pixel operations report failure.
const PixelRoutines* PixelRoutinesFor(int) { return nullptr; }

}  // namespace quarls
