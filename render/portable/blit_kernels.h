// The block-transfer slots of the per-depth routine tables (slots 3 to 8):
// keyed and opaque copies, with and without an ink effect, and the
// per-pixel callback transfers. Instantiated for depth indices 0..4.
#pragma once
#include <cstdint>

#include "render/portable/routine_table.h"

namespace quarls {

// Whole rows of bytes; one routine for every depth.
int32_t CopyOpaqueRows(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                       int32_t sy, int32_t w, int32_t h);

template <int DepthIndex>
int32_t CopyKeyedAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                    int32_t sy, int32_t w, int32_t h);

template <int DepthIndex>
int32_t CopyKeyedInkAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                       int32_t sy, int32_t w, int32_t h, int32_t effect, uint32_t parameter);

template <int DepthIndex>
int32_t CopyOpaqueInkAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                        int32_t sy, int32_t w, int32_t h, int32_t effect, uint32_t parameter);

template <int DepthIndex>
int32_t ApplyKeyedAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                     int32_t sy, int32_t w, int32_t h, PixelRasterCallback callback,
                     uintptr_t userValue);

template <int DepthIndex>
int32_t ApplyOpaqueAt(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                      int32_t sy, int32_t w, int32_t h, PixelRasterCallback callback,
                      uintptr_t userValue);

}  // namespace quarls
