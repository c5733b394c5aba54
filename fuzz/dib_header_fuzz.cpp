// Packed bitmap headers from untrusted bytes: the parser must refuse or
// describe a layout whose rows, when they are present in the input, can be
// read in full (palette, alpha bytes and every pixel through the routines).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/portable/dib_header.h"
#include "render/portable/routine_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quarls::DibLayout layout;
    if (!quarls::ParseDibHeader(data, size, &layout)) return 0;
    if (layout.rowSize <= 0 || layout.height <= 0 || layout.width <= 0) abort();
    if (uint64_t(layout.rowSize) * 8 < uint64_t(layout.width) * layout.bitsPerPixel) abort();

    quarls::PaletteView palette{};
    if (layout.bitsPerPixel == 8) quarls::ReadDibPalette(data, layout, palette.entries);
    if (size < layout.bitsOffset || size - layout.bitsOffset < layout.imageBytes) return 0;

    auto* start = const_cast<uint8_t*>(data) + layout.bitsOffset;
    quarls::PixelBlock block{};
    const int depthIndex = layout.bitsPerPixel == 8    ? 0
                           : layout.bitsPerPixel == 15 ? 1
                           : layout.bitsPerPixel == 16 ? 2
                           : layout.bitsPerPixel == 24 ? 3
                                                       : 4;
    block.width = layout.width;
    block.height = layout.height;
    block.bitsPerPixel = layout.bitsPerPixel;
    block.depthIndex = depthIndex;
    block.bytesPerPixel = (layout.bitsPerPixel + 7) / 8;
    block.palette = &palette;
    block.pixelMemory = start;
    block.pitch = layout.bottomUp ? -layout.rowSize : layout.rowSize;
    block.firstRow = layout.bottomUp ? start + intptr_t(layout.height - 1) * layout.rowSize : start;
    const PixelRoutines* routines = quarls::PortablePixelRoutines(depthIndex);

    uint32_t sum = 0;
    for (int32_t y = 0; y < layout.height; ++y)
        for (int32_t x = 0; x < layout.width; ++x) sum += routines->FetchPixel(&block, x, y);
    if (layout.bitsPerPixel == 32) {
        std::vector<uint8_t> alpha(size_t(layout.width) * layout.height);
        quarls::ExtractAlphaBytes(block.firstRow, block.pitch, layout.width, layout.height, alpha.data(),
                                  layout.width);
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
