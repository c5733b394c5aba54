// Transfers that let the caller compute each pixel: BlitRaster (one
// callback per pixel) and BlitKernel (one callback per pixel over blocks of
// neighbours), with the two block readers they use.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "surface/shared_palette.h"
#include "render/portable/pixel_format.h"
#include "render/transfer_support.h"
#include "render/work_surface.h"

using quarls::BlockOf;
using quarls::TransferRect;

namespace {

// Reads RGB values of a locked surface inside its bounds. The depth's
// reading (at 8 bits through the palette; without one every index reads as
// black) is chosen once.
class RgbReader {
public:
    // The depth is dispatched once here: WithDepth hands over a format tag whose type picks the
    // ReadAt instance, and only that function pointer is kept, so each read skips a per-pixel
    // depth switch.
    explicit RgbReader(cSurfaceImplementation* s)
        : block_(BlockOf(s)), palette_(quarls::PaletteOf(block_)),
          read_(quarls::WithDepth(s->depthIndex,
                                  [](auto format) { return &ReadAt<decltype(format)>; })) {}
    // Coordinates are not checked; callers clamp them or test them against the clip rectangle
    // first, and the surface must stay locked while the reader is used.
    uint32_t operator()(int32_t x, int32_t y) const { return read_(block_, palette_, x, y); }

private:
    template <class F>
    static uint32_t ReadAt(const quarls::PixelBlock* b, const quarls::PaletteContext& palette,
                           int32_t x, int32_t y) {
        // Loads the raw pixel in format F and turns it into RGB through the palette context taken
        // when the reader was built.
        return F::ToRgb(palette, F::Load(b->PixelAt(x, y)));
    }

    const quarls::PixelBlock* block_;
    quarls::PaletteContext palette_;
    uint32_t (*read_)(const quarls::PixelBlock*, const quarls::PaletteContext&, int32_t, int32_t);
};

// Saturates a 64-bit coordinate into [low, high]: Clamp(-5, 0, 99) gives 0 and Clamp(150, 0, 99)
// gives 99. Callers pass the clip edge minus one as high, because right and bottom are exclusive.
int32_t Clamp(int64_t v, int32_t low, int32_t high) {
    return v < low ? low : v > high ? high : int32_t(v);
}

// Rejects destinations that cannot take a same-depth pixel transfer.
bool SameDepthDestination(cSurfaceImplementation* source, cSurfaceImplementation* dest) {
    // The depths must match because the source's pixel routines are applied to both blocks.
    if (!dest || dest->IsDCOnly() || dest->bitsPerPixel != source->bitsPerPixel) return false;
    if (!source->pixelRoutines || !dest->pixelRoutines) return false;
    // An 8-bit destination also needs a palette that is ready for matching.
    return dest->bitsPerPixel != 8 || quarls::PaletteReadyForMatching(dest);
}

}  // namespace

// Both readers take the direct path when the block lies inside the clip
// rectangle and read cell by cell otherwise.
void cSurfaceImplementation::ReadBlockClamped(int32_t x, int32_t y, int32_t w, int32_t h,
                                              uint32_t* out) {
    // A null output or an empty size returns at once and writes nothing to out.
    if (!out || w <= 0 || h <= 0 || !pixelRoutines) return;
    if (IsIndirect()) {
        const bool read = quarls::WithPlainCopy(this, [&](cSurfaceImplementation* plain) {
            plain->ReadBlockClamped(x, y, w, h, out);
            return true;
        });
        // The plain copy could not be made, so every cell reads as 0 (black).
        if (!read)
            for (int64_t i = 0; i < int64_t(w) * h; ++i) out[i] = 0;
        return;
    }
    // With an empty clip rectangle there is no pixel to clamp to, and without a lock there is
    // nothing to read, so every cell reads 0.
    if (clipRight <= clipLeft || clipBottom <= clipTop || !Lock()) {
        for (int64_t i = 0; i < int64_t(w) * h; ++i) out[i] = 0;
        return;
    }
    const RgbReader rgbAt(this);
    for (int32_t row = 0; row < h; ++row) {
        // Rows outside the clip rectangle repeat the nearest row inside it. With clipTop 0 and y =
        // -2, rows -2, -1 and 0 all read row 0.
        const int32_t cy = Clamp(int64_t(y) + row, clipTop, clipBottom - 1);
        for (int32_t col = 0; col < w; ++col)
            *out++ = rgbAt(Clamp(int64_t(x) + col, clipLeft, clipRight - 1), cy);
    }
    Unlock();
}

// The keyed reader shows what lies outside the clip rectangle as transparentColor instead of
// repeating the edge.
void cSurfaceImplementation::ReadBlockKeyed(int32_t x, int32_t y, int32_t w, int32_t h,
                                            uint32_t* out) {
    if (!out || w <= 0 || h <= 0 || !pixelRoutines) return;
    if (IsIndirect()) {
        const bool read = quarls::WithPlainCopy(this, [&](cSurfaceImplementation* plain) {
            plain->ReadBlockKeyed(x, y, w, h, out);
            return true;
        });
        // The plain copy could not be made, so the whole block reads as the key colour.
        if (!read)
            for (int64_t i = 0; i < int64_t(w) * h; ++i) out[i] = transparentColor;
        return;
    }
    // A failed lock does not return early; every cell then reads as transparentColor and the
    // reader is never called.
    const bool locked = Lock() != 0;
    const RgbReader rgbAt(this);
    for (int32_t row = 0; row < h; ++row) {
        const int64_t py = int64_t(y) + row;
        // With clipLeft 0 and x = -1, the first column of each row reads as transparentColor.
        const bool rowInside = locked && py >= clipTop && py < clipBottom;
        for (int32_t col = 0; col < w; ++col) {
            const int64_t px = int64_t(x) + col;
            *out++ = rowInside && px >= clipLeft && px < clipRight
                         ? rgbAt(int32_t(px), int32_t(py))
                         : transparentColor;
        }
    }
    // Unlocks only when the lock above succeeded.
    if (locked) Unlock();
}

BOOL cSurfaceImplementation::BlitRaster(cSurfaceImplementation* dest, int32_t dx, int32_t dy,
                                        int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t mode,
                                        RasterCallback callback, uintptr_t userValue) {
    if (!callback) return 0;
    // An indirect source is first copied into a plain work surface that holds only (sx, sy, w, h).
    // The recursive call then reads from (0, 0) of that copy and does its own clipping.
    if (IsIndirect()) {
        quarls::OwnedSurface plain =
            quarls::WorkCopy(this, sx, sy, w, h, this, quarls::WorkKey::Source, 0);
        return plain && plain->BlitRaster(dest, dx, dy, 0, 0, w, h, mode, callback, userValue);
    }
    if (!SameDepthDestination(this, dest)) return 0;
    TransferRect r{dx, dy, sx, sy, w, h};
    // ClipTransfer shrinks the destination and source rectangles together so they stay aligned,
    // and returns false when nothing is left.
    if (!quarls::ClipTransfer(this, dest, r)) return 0;
    quarls::LockedPair locked(this, dest);
    if (!locked.Ok()) return 0;
    // The source's routine table serves both blocks, which is why SameDepthDestination requires
    // equal depths.
    const auto apply = mode == BLIT_TRANSPARENT ? pixelRoutines->ApplyKeyed : pixelRoutines->ApplyOpaque;
    return apply(BlockOf(dest), r.dx, r.dy, BlockOf(this), r.sx, r.sy, r.w, r.h, callback,
                 userValue) != 0;
}

BOOL cSurfaceImplementation::BlitKernel(cSurfaceImplementation* dest, int32_t dx, int32_t dy,
                                        int32_t sx, int32_t sy, int32_t w, int32_t h,
                                        int32_t kernelWidth, int32_t kernelHeight, int32_t anchorX,
                                        int32_t anchorY, int32_t marginX, int32_t marginY,
                                        KernelCallback callback, uintptr_t userValue) {
    if (!callback || !SameDepthDestination(this, dest)) return 0;
    if (bitsPerPixel == 8 && !palette) return 0;
    // The call keeps the same coordinates, so the plain copy stands for the whole surface,
    // including the neighbours that the kernels read around the rectangle.
    if (IsIndirect())
        return quarls::WithPlainCopy(this, [&](cSurfaceImplementation* plain) {
            return plain->BlitKernel(dest, dx, dy, sx, sy, w, h, kernelWidth, kernelHeight, anchorX,
                                     anchorY, marginX, marginY, callback, userValue) != 0;
        });
    TransferRect r{dx, dy, sx, sy, w, h};
    // The kernel size is checked only after clipping has succeeded.
    if (!quarls::ClipTransfer(this, dest, r) || kernelWidth <= 0 || kernelHeight <= 0) return 0;

    // The area recomputed (the rectangle and its margins) and the work block
    // of destination pixels it reads, all sized in 64 bits.
    const int64_t areaWidth = int64_t(r.w) + 2 * int64_t(marginX);
    const int64_t areaHeight = int64_t(r.h) + 2 * int64_t(marginY);
    // A negative margin shrinks the area; if the area becomes empty or negative, nothing is done
    // and 0 is returned.
    if (areaWidth <= 0 || areaHeight <= 0) return 0;
    // The work block adds a kernel's size in each direction so that every kernel window fits
    // inside it. For example, r.w 10, marginX 1 and kernelWidth 3 give areaWidth 12 and workWidth
    // 15.
    const int64_t workWidth = areaWidth + kernelWidth;
    const int64_t workHeight = areaHeight + kernelHeight;
    const int64_t cells = int64_t(kernelWidth) * kernelHeight;
    // 2^28 cells of 4 bytes is 1 GiB; the limit applies to both the kernel and the work block.
    constexpr int64_t kMaxCells = int64_t(1) << 28;  // 1 GiB of RGB values
    if (workWidth > INT32_MAX || workHeight > INT32_MAX || cells > kMaxCells ||
        workWidth * workHeight > kMaxCells)
        return 0;

    quarls::LockedPair locked(this, dest);
    if (!locked.Ok()) return 0;
    // A snapshot of the destination before any pixel changes, read with its
    // coordinates clamped to the clip rectangle so every cell is defined.
    const int64_t workLeft = int64_t(r.dx) - anchorX - marginX;
    const int64_t workTop = int64_t(r.dy) - anchorY - marginY;
    std::vector<uint32_t> work, destBlock, srcBlock;
    // If allocation fails, 0 is returned before any pixel is read or written.
    try {
        work.resize(size_t(workWidth * workHeight));
        destBlock.resize(size_t(cells));
        srcBlock.resize(size_t(cells));
    } catch (...) {
        return 0;
    }
    // The snapshot is taken before any SetPixelRGB call, so every kernel sees the destination as
    // it was and never values already written in this pass.
    uint32_t* cell = work.data();
    const RgbReader destRgbAt(dest);
    for (int64_t row = 0; row < workHeight; ++row) {
        // Cells outside the destination's clip rectangle repeat its edge pixels.
        const int32_t cy = Clamp(workTop + row, dest->clipTop, dest->clipBottom - 1);
        for (int64_t col = 0; col < workWidth; ++col)
            *cell++ = destRgbAt(Clamp(workLeft + col, dest->clipLeft, dest->clipRight - 1), cy);
    }

    // The source blocks use the same margin and anchor offsets, so srcBlock cell (k, m) lines up
    // with destBlock cell (k, m).
    const int64_t srcLeft = int64_t(r.sx) - marginX - anchorX;
    const int64_t srcTop = int64_t(r.sy) - marginY - anchorY;
    for (int64_t i = 0; i < areaHeight; ++i) {
        const int64_t outY = int64_t(r.dy) - marginY + i;
        for (int64_t j = 0; j < areaWidth; ++j) {
            const int64_t outX = int64_t(r.dx) - marginX + j;
            for (int32_t k = 0; k < kernelHeight; ++k) {
                // Copies the kernel window out of the snapshot, row by row, into destBlock,
                // kernelWidth values per row.
                const uint32_t* from = &work[size_t((i + k) * workWidth + j)];
                for (int32_t m = 0; m < kernelWidth; ++m) destBlock[size_t(k) * kernelWidth + m] = from[m];
            }
            // Source cells outside the source's clip rectangle arrive as transparentColor, not
            // clamped like the destination's cells.
            ReadBlockKeyed(int32_t(srcLeft + j), int32_t(srcTop + i), kernelWidth, kernelHeight,
                           srcBlock.data());
            // SetPixelRGB drops results outside the clip rectangle.
            dest->SetPixelRGB(int32_t(outX), int32_t(outY),
                              callback(destBlock.data(), srcBlock.data(), userValue));
        }
    }
    // Returns 1 once every area pixel has been handled; pixels dropped outside the clip rectangle
    // are not reported.
    return 1;
}
