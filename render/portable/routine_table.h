// The table of fourteen pixel routines that every surface points at, one
// table per depth index. All routines take pixel blocks, never surfaces, and
// never clip: callers pass rectangles inside the surfaces.
#pragma once
#include <cstdint>

#include "render/portable/pixel_block.h"

typedef uint32_t (*PixelRasterCallback)(uint32_t destColor, uint32_t srcColor, uintptr_t userValue);

struct PixelRoutines {
    // 8 bits: colour 0x01000000 + i writes index i, other colours their
    // nearest palette index. Other depths: the colour in the surface's
    // encoding (32 bits: the fourth byte is kept).
    void (*PutPixel)(quarls::PixelBlock* d, int32_t x, int32_t y, uint32_t colour);
    // 8 bits: the index; other depths: the RGB value.
    uint32_t (*FetchPixel)(const quarls::PixelBlock* d, int32_t x, int32_t y);
    // 8 bits: colour is an index and x, width count bytes. Other depths:
    // an RGB value, 32 bits written with fourth byte 0.
    void (*FillBlock)(quarls::PixelBlock* d, int32_t x, int32_t y, int32_t rowStep, int32_t w,
                      int32_t h, uint32_t colour);
    // Block transfers: 1 when done; 0 (nothing drawn) when an 8-bit
    // destination needs its palette and has none, or a callback is null.
    int32_t (*CopyKeyed)(quarls::PixelBlock* d, int32_t dx, int32_t dy, const quarls::PixelBlock* s,
                         int32_t sx, int32_t sy, int32_t w, int32_t h);
    int32_t (*CopyKeyedInk)(quarls::PixelBlock* d, int32_t dx, int32_t dy,
                            const quarls::PixelBlock* s, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, int32_t effect, uint32_t parameter);
    int32_t (*CopyOpaque)(quarls::PixelBlock* d, int32_t dx, int32_t dy, const quarls::PixelBlock* s,
                          int32_t sx, int32_t sy, int32_t w, int32_t h);
    int32_t (*CopyOpaqueInk)(quarls::PixelBlock* d, int32_t dx, int32_t dy,
                             const quarls::PixelBlock* s, int32_t sx, int32_t sy, int32_t w,
                             int32_t h, int32_t effect, uint32_t parameter);
    int32_t (*ApplyKeyed)(quarls::PixelBlock* d, int32_t dx, int32_t dy, const quarls::PixelBlock* s,
                          int32_t sx, int32_t sy, int32_t w, int32_t h, PixelRasterCallback callback,
                          uintptr_t userValue);
    int32_t (*ApplyOpaque)(quarls::PixelBlock* d, int32_t dx, int32_t dy,
                           const quarls::PixelBlock* s, int32_t sx, int32_t sy, int32_t w,
                           int32_t h, PixelRasterCallback callback, uintptr_t userValue);
    // Reverses the pixel order of every row of the rectangle.
    void (*MirrorBlock)(quarls::PixelBlock* d, int32_t x, int32_t y, int32_t rowStep, int32_t w,
                        int32_t h);
    // Every pixel stored as old becomes new. 8 bits: indices (rowBytes is
    // not used); other depths: RGB values reduced to native values first, 32
    // bits compare the low 24 bits and write fourth byte 0.
    void (*SwapColor)(quarls::PixelBlock* d, int32_t x, int32_t y, int32_t w, int32_t h,
                      int32_t rowBytes, uint32_t newColour, uint32_t oldColour);
    // Converts a source rectangle of this table's depth into the
    // destination's encoding; destRowStep is the destination's signed row
    // step. 0 when a needed palette is missing.
    int32_t (*ConvertRows)(quarls::PixelBlock* d, int32_t dx, int32_t dy, int32_t destRowStep,
                           const quarls::PixelBlock* s, int32_t sx, int32_t sy, int32_t w,
                           int32_t h);
    // Run-length measuring and encoding of image bodies (run_length.h):
    // MeasureRuns writes {total, control offset, pixel offset} and returns
    // the total; EncodeRuns writes the block whose first three words hold
    // those values.
    int32_t (*MeasureRuns)(uint32_t* outSizes, const uint8_t* firstRow, int32_t w, int32_t h,
                           int32_t rowStep, uint32_t key);
    int32_t (*EncodeRuns)(uint8_t* outBlock, const uint8_t* firstRow, int32_t w, int32_t h,
                          int32_t rowStep, uint32_t key);
};

namespace quarls {

// The table of depth index 0..4 (8, 15, 16, 24, 32 bits); null otherwise.
const PixelRoutines* PortablePixelRoutines(int depthIndex);

// The table of depth index 0..4 for sources in the run-length form
// (run_length.h): slots 3 to 6 only, every other slot null; null for other
// depth indices.
const PixelRoutines* RunLengthPixelRoutines(int depthIndex);

}  // namespace quarls
