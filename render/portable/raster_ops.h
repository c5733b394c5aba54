// Depth-independent raster routines outside the per-depth tables: the
// overlap-safe move, the vertical mirror, whole-surface scans, colour
// scaling by alpha, index remapping and the staircase-smoothing callbacks.
// Like the table routines they take pixel blocks and never clip.
#pragma once
#include <cstdint>

#include "render/portable/pixel_block.h"

namespace quarls {

// Moves a w x h rectangle from (sx, sy) to (dx, dy) inside one block; both
// rectangles lie inside it. Overlap-safe in every direction.
void MoveBlock(PixelBlock* d, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h);

// Swaps rows y + k and y + h - 1 - k over the rectangle's byte range.
void SwapRows(PixelBlock* d, int32_t x, int32_t y, int32_t w, int32_t h);

// Whole-block scans comparing each pixel's stored value with key (at 32
// bits the whole word). Both stop at the first pixel that decides.
bool EveryPixelIs(const PixelBlock* d, uint32_t key);
bool AnyPixelIs(const PixelBlock* d, uint32_t key);

// Bounding box (left, top, right, bottom; right and bottom exclusive) of the
// pixels whose stored value differs from key; false when there is none.
bool BoundsOfPixelsNot(const PixelBlock* d, uint32_t key, int32_t box[4]);

// Colour scaling by the alpha plane of the block (depths above 8 bits).
void PremultiplyBlock(PixelBlock* d);
void UnpremultiplyBlock(PixelBlock* d);

// Every index i of an 8-bit block becomes table[i].
void RemapBlockIndices(PixelBlock* d, const uint8_t* table);

// Staircase smoothing over 3 x 3 blocks of RGB values (index 4 the centre).
uint32_t SmoothKeyEdge(const uint32_t* destBlock, const uint32_t* srcBlock, uintptr_t key);
uint32_t SmoothBlackEdge(const uint32_t* destBlock, const uint32_t* srcBlock, uintptr_t keyColour);

}  // namespace quarls
