// The pixel block: the run of a surface implementation's fields from its
// width onwards, as the pixel routines see it. Routines never see the
// surface object itself, only this view of its fields, so they stay plain
// C++ and build natively.
#pragma once
#include <cstdint>

#include "render/portable/palette_match.h"

struct PixelRoutines;

namespace quarls {

// The leading fields of a shared palette: a 256-entry logical palette
// followed by the lazily made inverse colour table (32768 bytes or null).
struct PaletteView {
    uint16_t version;
    uint16_t entryCount;
    PaletteColor entries[256];
    uint8_t* inverseTable;
};

struct PixelBlock {
    int32_t width;
    int32_t height;
    int32_t clipLeft;
    int32_t clipTop;
    int32_t clipRight;
    int32_t clipBottom;
    int32_t bitsPerPixel;
    int32_t depthIndex;
    uint32_t transparentColor;
    uint32_t transparentNative;
    uint32_t flags;  // low byte: CPU capability word; bit 0 selects the paired palette search
    PaletteView* palette;
    uint8_t* pixelMemory;
    uint8_t* firstRow;
    int32_t pitchAbs;
    int32_t pitch;
    int32_t bytesPerPixel;
    int32_t bottomUp;
    uint8_t* alphaMemory;
    uint8_t* alphaFirstRow;
    int32_t alphaPitchAbs;
    int32_t alphaPitch;
    const PixelRoutines* pixelRoutines;

    uint8_t* PixelAt(int32_t x, int32_t y) const {
        return firstRow + static_cast<intptr_t>(y) * pitch + static_cast<intptr_t>(x) * bytesPerPixel;
    }
};

// Capabilities that palette searches of this block follow.
inline uint32_t SearchCapabilities(const PixelBlock* block) { return block->flags & kCapabilityMMX; }

// The nearest index of a colour in a palette, as every conversion into 8
// bits finds it: black is 0; the entry at the colour's red byte when it holds
// exactly this colour; otherwise the inverse table (filled in on a miss) or,
// without one, a direct search. 0 without a palette.
int MatchPaletteIndex(PaletteView* palette, uint32_t rgb, uint32_t capabilities);

}  // namespace quarls
