// cImageSurface and cSaveBufferSurface.
#include "render/image_surface.h"

#include <cstring>
#include <new>

#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "render/portable/image_entry.h"
#include "render/portable/image_pixels.h"
#include "render/portable/pixel_format.h"
#include "render/portable/routine_table.h"
#include "render/portable/run_length.h"
#include "surface/pixel_routines.h"
#include "surface/portable/depth.h"
#include "surface/shared_palette.h"

namespace {

// One byte per pixel, rounded up to a multiple of 4: w = 5 gives 8, w = 8 stays 8.
int32_t AlphaRowBytes(int32_t w) { return (w + 3) & ~3; }

// Packed-bitmap rows (a 15-bit depth counted as 16 bits) and the block of h
// of them; false when either does not fit.
bool PackedBlockSize(int32_t bits, int32_t w, int32_t h, int32_t* rowSize, uint32_t* blockSize) {
    const auto row = quarls::RowBytes(w, bits == 15 ? 16 : bits);
    const auto block = row ? quarls::BlockBytes(*row, h) : std::nullopt;
    // A block of 0 bytes counts as failure too, so CreateCompatible never allocates an empty
    // block.
    if (!block || *block == 0) return false;
    *rowSize = int32_t(*row);
    *blockSize = *block;
    return true;
}

}  // namespace

// ---- cImageSurface ----

cImageSurface::cImageSurface(uint32_t displayMode, SharedPalette* pal) {
    // The depth code is the low 4 bits of the display mode; the ordinary routine table of that
    // depth is chosen.
    SetImageFormat(quarls::ImageBitsOfDepthCode(int32_t(displayMode & 0xF)), pal);
    pixelRoutines = quarls::PixelRoutinesFor(depthIndex);
}

cImageSurface::cImageSurface(uint32_t displayMode, SharedPalette* pal, const ImageEntryHeader* entry)
    : cImageSurface(displayMode, pal) {
    // An entry made at another depth keeps the application's palette for
    // its 8-bit pixels.
    const int32_t bits = entry ? quarls::ImageBitsOfDepthCode(entry->depthCode) : 0;
    // When the entry is null, or its depth code yields 0 bits, the display format set by the
    // delegated constructor stays.
    if (bits) SetImageFormat(bits, pal);
    InitFromImage(entry);
}

cImageSurface::cImageSurface(uint32_t displayMode, SharedPalette* pal, int32_t w, int32_t h,
                             uint32_t transparentRgb, uint8_t* pixels, uint8_t* alphaPlane)
    : cImageSurface(displayMode, pal) {
    SetPixels(w, h, transparentRgb, pixels, alphaPlane, false);
}

cImageSurface::~cImageSurface() {
    FreeOwnedPixels();
    alphaMemory = alphaFirstRow = nullptr;
}

void cImageSurface::FreeOwnedPixels() {
    // Only owned blocks are freed, but every pointer is cleared, so caller memory is dropped
    // without being freed. The alpha plane sits inside the pixel block or in caller memory and is
    // never freed on its own.
    if (ownsPixels) MemFree(&pixelMemory);
    ownsPixels = 0;
    pixelMemory = firstRow = nullptr;
    alphaMemory = alphaFirstRow = nullptr;
    alphaPitchAbs = alphaPitch = 0;
}

void cImageSurface::SetImageFormat(int32_t bits, SharedPalette* pal) {
    depthIndex = quarls::DepthIndexOf(bits);
    bitsPerPixel = bits;
    bytesPerPixel = quarls::BytesPerPixelOf(bits);
    bottomUp = 0;
    SharedPalette* old = palette;
    // The new reference is taken before the old one is released, so passing the current palette
    // again, as InitFromImage does, never lets its count reach zero in between.
    palette = (bits <= 8 && pal) ? AddRefPalette(pal) : nullptr;
    if (old) ReleasePalette(old);
}

void cImageSurface::SetPixels(int32_t w, int32_t h, uint32_t rgb, uint8_t* pixels,
                              uint8_t* alphaPlane, bool runLength) {
    // A null pixel pointer leaves every field, including the old pixels, as it was.
    if (!pixels) return;
    const auto rowBytes = quarls::ImageRowBytes(w, bitsPerPixel);
    width = w;
    height = h;
    ResetClipRect();
    pixelMemory = firstRow = pixels;
    // A row size that does not fit leaves a pitch of 0.
    pitchAbs = pitch = rowBytes ? int32_t(*rowBytes) : 0;
    alphaMemory = alphaFirstRow = alphaPlane;
    alphaPitchAbs = alphaPitch = alphaPlane ? AlphaRowBytes(w) : 0;
    flags = 0;
    rgb &= 0xFFFFFF;
    // A colour that is 0 after dropping the top byte sets both forms to 0 without any conversion.
    if (rgb == 0) {
        transparentColor = transparentNative = 0;
    } else if (bitsPerPixel == 8) {
        // The entry keeps its exact colour; pixels hold the nearest index.
        transparentNative = palette ? uint32_t(GetPaletteIndex(palette, rgb)) : 0;
        transparentColor = rgb;
    } else {
        quarls::WithDepth(depthIndex, [&](auto format) {
            using F = decltype(format);
            if constexpr (!F::kPalette) {
                transparentNative = F::FromRgb(rgb);
                // The colour without the bits the depth drops.
                transparentColor = F::kBytes == 2 ? rgb & (F::kBits == 15 ? 0xF8F8F8u : 0xF8FCF8u)
                                                  : rgb;
            }
            return 0;
        });
    }
    // The run-length table differs from the ordinary one, which is what makes IsIndirect report
    // true.
    pixelRoutines = runLength ? quarls::RunLengthPixelRoutines(depthIndex)
                              : quarls::PixelRoutinesFor(depthIndex);
}

void cImageSurface::InitFromImage(const ImageEntryHeader* entry) {
    // The old pixels go first, so an entry that fails any check below leaves the surface without
    // pixels.
    FreeOwnedPixels();
    if (!entry) return;
    // Entries come from callers: nothing is shown unless the data holds what
    // the header claims. The entry is read at its own depth, whatever the
    // display shows now.
    quarls::ImageEntryLayout layout;
    // A negative dataSize is passed as 0 bytes available.
    if (!quarls::DescribeImageEntry(entry, size_t(entry->dataSize > 0 ? entry->dataSize : 0), &layout))
        return;
    // Switches to the entry's own depth while keeping the current palette.
    if (layout.bitsPerPixel != bitsPerPixel) SetImageFormat(layout.bitsPerPixel, palette);
    uint8_t* data = const_cast<uint8_t*>(layout.data);
    switch (layout.form) {
        case quarls::ImageDataForm::kLz4: {
            uint8_t* block = nullptr;
            // The unpacked block is the only one this surface allocates. If unpacking fails, it is
            // freed and the surface stays empty.
            if (!MemAlloc(layout.unpackCapacity, &block)) return;
            if (!quarls::UnpackImageBody(layout, block, layout.unpackCapacity)) {
                MemFree(&block);
                return;
            }
            SetPixels(layout.width, layout.height, layout.transparentRgb, block,
                      layout.hasAlpha ? block + layout.alphaOffset : nullptr, false);
            // Set after SetPixels, which does not touch ownsPixels, so the destructor frees the
            // block.
            ownsPixels = 1;
            return;
        }
        case quarls::ImageDataForm::kRunLength:
            // The run-length data is checked against the size and depth before the surface shows
            // it in place.
            if (!quarls::ValidateRunLengthBlock(data, layout.runLengthBytes, layout.width,
                                                layout.height, bytesPerPixel))
                return;
            break;
        case quarls::ImageDataForm::kPlain: break;
    }
    // Plain and run-length data are shown in the entry's own memory and are not owned, so the
    // entry must outlive the surface.
    SetPixels(layout.width, layout.height, layout.transparentRgb, data,
              layout.hasAlpha ? data + layout.alphaOffset : nullptr,
              layout.form == quarls::ImageDataForm::kRunLength);
}

cSurfaceImplementation* cImageSurface::CreateCompatible(int32_t w, int32_t h) {
    int32_t rowSize = 0;
    uint32_t blockSize = 0;
    if (!PackedBlockSize(bitsPerPixel, w, h, &rowSize, &blockSize)) return nullptr;
    auto* made = new (std::nothrow) cImageSurface(*this, w, h, rowSize);
    if (!made) return nullptr;
    if (!MemAllocZero(blockSize, &made->pixelMemory)) {  // no stale bytes in row padding
        made->Delete();
        return nullptr;
    }
    // First row and block start coincide because the copy is top-down.
    made->firstRow = made->pixelMemory;
    made->ownsPixels = 1;
    return made;
}

cImageSurface::cImageSurface(const cImageSurface& like, int32_t w, int32_t h, int32_t rowSize) {
    InitFrom(&like, w, h, rowSize);
    // After InitFrom, the copy is forced top-down with the new pitch and the ordinary routines, so
    // a copy made from a run-length image is not indirect.
    bottomUp = 0;
    pitch = rowSize;
    pixelRoutines = quarls::PixelRoutinesFor(depthIndex);
}

// Image surfaces refuse prototype initialisation.
BOOL cImageSurface::InitPrototype(int32_t) { return 0; }

BOOL cImageSurface::IsIndirect() {
    // A null table counts as direct; only a table other than the ordinary one for this depth marks
    // the surface indirect.
    return pixelRoutines != nullptr && pixelRoutines != quarls::PixelRoutinesFor(depthIndex);
}

// ---- pixel data as stored in entries ----

int32_t cImageSurface::GetPixelDataSize() {
    // This and the three methods after it return 0 for indirect surfaces and read the pixel block
    // only otherwise.
    return IsIndirect() ? 0 : int32_t(quarls::ImagePixelDataSize(*quarls::BlockOf(this)));
}

int32_t cImageSurface::CopyPixelData(uint8_t* dest) {
    return IsIndirect() ? 0 : int32_t(quarls::CopyImagePixelData(*quarls::BlockOf(this), dest));
}

int32_t cImageSurface::GetPackedSize(int32_t packing) {
    if (IsIndirect()) return 0;
    return int32_t(quarls::MeasurePackedImageData(*quarls::BlockOf(this), uint32_t(packing)));
}

int32_t cImageSurface::PackPixelData(uint8_t* dest, int32_t packing) {
    if (IsIndirect()) return 0;
    return int32_t(quarls::PackImageData(*quarls::BlockOf(this), dest, uint32_t(packing)));
}

int32_t cImageSurface::GetRunLengthSize(uint32_t* sizes) {
    // Needs an output array, pixels and the ordinary row layout; otherwise it reports 0.
    if (!sizes || !firstRow || IsIndirect()) return 0;
    return pixelRoutines->MeasureRuns(sizes, firstRow, width, height, pitchAbs, transparentNative);
}

void cImageSurface::WriteRunLength(uint8_t* block) {
    if (!block || !firstRow || IsIndirect()) return;
    pixelRoutines->EncodeRuns(block, firstRow, width, height, pitchAbs, transparentNative);
}
