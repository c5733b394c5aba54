/*
 * Checks at compile time that the portable pixel block and palette view line up with the fields of
 * a surface implementation and a shared palette. This lets BlockOf and the routine tables read a
 * surface through those plain structs. The file also hands out the portable routine table for a
 * depth index.
 */
#include "surface/pixel_routines.h"

namespace quarls {

// Offsets are measured from width, the block's first field, so the implementation may carry any
// fields before it.
#define QUARLS_SAME_PLACE(field)                                                          \
    static_assert(offsetof(cSurfaceImplementation, field) - offsetof(cSurfaceImplementation, width) == \
                      offsetof(PixelBlock, field),                                          \
                  "pixel block field " #field)
QUARLS_SAME_PLACE(clipLeft);
QUARLS_SAME_PLACE(bitsPerPixel);
QUARLS_SAME_PLACE(transparentNative);
QUARLS_SAME_PLACE(flags);
QUARLS_SAME_PLACE(palette);
QUARLS_SAME_PLACE(pixelMemory);
QUARLS_SAME_PLACE(firstRow);
QUARLS_SAME_PLACE(pitch);
QUARLS_SAME_PLACE(bottomUp);
QUARLS_SAME_PLACE(alphaFirstRow);
QUARLS_SAME_PLACE(alphaPitch);
QUARLS_SAME_PLACE(pixelRoutines);
#undef QUARLS_SAME_PLACE

// A shared palette starts with the fields the routines read.
static_assert(offsetof(SharedPalette, entries) == offsetof(PaletteView, entries), "palette view");
static_assert(offsetof(SharedPalette, inverseTable) == offsetof(PaletteView, inverseTable),
              "palette view");

const PixelRoutines* PixelRoutinesFor(int depthIndex) { return PortablePixelRoutines(depthIndex); }

}  // namespace quarls
