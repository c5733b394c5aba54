// Pieces shared by the generic transfers: clipping of a transfer rectangle,
// locking a pair of surfaces, palette readiness at 8 bits and the 8-bit view
// of an alpha plane as a pixel block.
#pragma once

#include <cstdint>

#include "surface/pixel_routines.h"
#include "surface/surface_impl.h"
#include "render/work_surface.h"

namespace quarls {

struct TransferRect {
    int32_t dx, dy, sx, sy, w, h;
};

// Cuts the rectangle to the source's bounds, then to the destination's clip
// rectangle, moving the other corner along. False when nothing is left.
bool ClipTransfer(const cSurfaceImplementation* source, const cSurfaceImplementation* dest,
                  TransferRect& r);

// True when x, y, w, h lies wholly inside the surface's bounds (w, h >= 1).
bool InsideBounds(const cSurfaceImplementation* s, int64_t x, int64_t y, int64_t w, int64_t h);

// The colour word of the effect object an INK_EFFECTEX parameter points to
// (0 for other effects or a null parameter).
uint32_t EffectExColour(uint32_t effectWord, InkParameter parameter);

// Locks the source, then the destination; on failure nothing stays locked.
// Unlocks the destination first. An indirect destination is refused: its
// block does not hold plain rows to write.
class LockedPair {
public:
    LockedPair(cSurfaceImplementation* source, cSurfaceImplementation* dest);
    ~LockedPair();
    LockedPair(const LockedPair&) = delete;
    LockedPair& operator=(const LockedPair&) = delete;
    bool Ok() const { return ok_; }

private:
    cSurfaceImplementation* source_;
    cSurfaceImplementation* dest_;
    bool ok_ = false;
};

// An 8-bit surface's palette has (or now has) its inverse colour table.
bool PaletteReadyForMatching(cSurfaceImplementation* s);

// The alpha plane of a surface seen as an 8-bit pixel block; its clip
// rectangle is the whole plane.
PixelBlock AlphaBlockOf(const cSurfaceImplementation* s);

// Copies the source's alpha bytes of a rectangle into the destination's
// alpha channel, creating a zero-filled one first when it has none.
bool CopyAlphaRect(cSurfaceImplementation* source, cSurfaceImplementation* dest,
                   const TransferRect& r);

}  // namespace quarls
