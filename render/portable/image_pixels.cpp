#include "render/portable/image_pixels.h"

#include <cstring>
#include <memory>
#include <new>

#include "render/portable/byte_runs.h"
#include "render/portable/image_entry.h"

namespace quarls {

namespace {

uint32_t RowBytes(const PixelBlock& image) {
    return ImageRowBytes(image.width, image.bitsPerPixel).value_or(0);
}
uint32_t PixelRowBytes(const PixelBlock& image) {
    return ImageDataSize(image.width, image.height, image.bitsPerPixel).value_or(0);
}
uint32_t AlphaBytes(const PixelBlock& image) {
    if (!image.alphaFirstRow) return 0;
    return AlphaPlaneSize(image.width, image.height).value_or(0);
}

// Copies height rows from rows `step` apart into packed rows of rowBytes;
// a source row shorter than that (a 24-bit row of one pixel holds 4 bytes,
// its image row 6) is padded with zeros, never read past.
uint8_t* CopyRows(uint8_t* dest, const uint8_t* row, intptr_t step, uint32_t rowBytes,
                  int32_t height) {
    const uint32_t stepBytes = uint32_t(step < 0 ? -step : step);
    const uint32_t copied = rowBytes < stepBytes ? rowBytes : stepBytes;
    for (int32_t y = 0; y < height; ++y, row += step, dest += rowBytes) {
        std::memcpy(dest, row, copied);
        std::memset(dest + copied, 0, rowBytes - copied);
    }
    return dest;
}

// Whether the rows and plane already lie as entries store them.
bool StoredAsEntry(const PixelBlock& image) {
    if (uint32_t(image.pitch) != RowBytes(image)) return false;
    if (!image.alphaFirstRow) return true;
    return image.alphaFirstRow == image.firstRow + PixelRowBytes(image) &&
           uint32_t(image.alphaPitch) == AlphaPlaneRowBytes(image.width).value_or(0);
}

// Runs body(bytes, size) over the rows and plane as one run of bytes: in
// place when the plane follows the rows directly (as in an entry), else
// gathered into a block of its own.
template <class Body>
uint32_t WithImageData(const PixelBlock& image, Body body) {
    const uint32_t size = ImagePixelDataSize(image);
    if (size == 0) return 0;
    if (StoredAsEntry(image)) return body(image.firstRow, size_t(size));
    std::unique_ptr<uint8_t[]> gathered(new (std::nothrow) uint8_t[size]);
    if (!gathered) return 0;
    CopyImagePixelData(image, gathered.get());
    return body(gathered.get(), size_t(size));
}

}  // namespace

uint32_t ImagePixelDataSize(const PixelBlock& image) {
    if (!image.firstRow) return 0;
    const uint64_t total = uint64_t(PixelRowBytes(image)) + AlphaBytes(image);
    return total <= uint64_t(kSizeLimit) ? uint32_t(total) : 0;
}

uint32_t CopyImagePixelData(const PixelBlock& image, uint8_t* dest) {
    const uint32_t size = ImagePixelDataSize(image);
    if (!dest || size == 0) return 0;
    // Row by row: a surface made by CreateCompatible has rows of its own
    // size, and its alpha plane lies apart.
    uint8_t* next = CopyRows(dest, image.firstRow, image.pitch, RowBytes(image), image.height);
    if (image.alphaFirstRow)
        CopyRows(next, image.alphaFirstRow, image.alphaPitch,
                 AlphaPlaneRowBytes(image.width).value_or(0), image.height);
    return size;
}

uint32_t MeasurePackedImageData(const PixelBlock& image, uint32_t mode) {
    return WithImageData(image, [&](const uint8_t* bytes, size_t size) {
        return uint32_t(MeasureByteRuns(bytes, size, mode));
    });
}

uint32_t PackImageData(const PixelBlock& image, uint8_t* dest, uint32_t mode) {
    if (!dest) return 0;
    return WithImageData(image, [&](const uint8_t* bytes, size_t size) {
        return uint32_t(EncodeByteRuns(dest, bytes, size, mode));
    });
}

}  // namespace quarls
