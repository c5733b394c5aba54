// The pixels of an image surface as plain entries store them: rows of the
// image row size, then the alpha plane (rows of the width rounded up to 4).
// The image surfaces hand them out as they are or packed in byte runs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/portable/pixel_block.h"

namespace quarls {

// Bytes of pixel rows plus alpha plane; 0 without pixels or when the size
// does not fit 31 bits.
uint32_t ImagePixelDataSize(const PixelBlock& image);

// Copies the rows, then the alpha plane, to dest (which holds
// ImagePixelDataSize bytes); the bytes copied, 0 without pixels.
uint32_t CopyImagePixelData(const PixelBlock& image, uint8_t* dest);

// The same bytes coded as byte runs of the mode: the size coded, and the
// bytes written to dest (which holds MeasurePackedImageData bytes). 0 when
// there are no pixels or a gathering block cannot be had.
uint32_t MeasurePackedImageData(const PixelBlock& image, uint32_t mode);
uint32_t PackImageData(const PixelBlock& image, uint8_t* dest, uint32_t mode);

}  // namespace quarls
