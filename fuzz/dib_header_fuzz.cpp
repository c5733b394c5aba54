// Packed bitmap headers from untrusted bytes, as the memory-surface view
// sees them: the parser and the view must refuse or describe a layout whose
// rows, when they are present in the input, can be read in full (palette,
// alpha bytes and every pixel through the routines).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/portable/dib_header.h"
#include "render/portable/routine_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quarls::BitmapLayout layout;
    if (quarls::ParseBitmapInfo(data, size, &layout) != quarls::BitmapCheck::Ok) return 0;
    const int32_t depth = quarls::MemoryViewDepth(layout);
    if (depth == 0) return 0;
    const int32_t rowSize = int32_t(layout.rowBytes);
    if (rowSize <= 0 || layout.height <= 0 || layout.width <= 0) abort();
    if (uint64_t(rowSize) * 8 < uint64_t(layout.width) * depth) abort();
    if (size < layout.bitsOffset) abort();  // the view reads masks and table only when present

    quarls::PaletteView palette{};
    if (depth == 8) quarls::ReadDibPalette(data, layout, palette.entries);
    if (size - layout.bitsOffset < layout.imageBytes) return 0;

    auto* start = const_cast<uint8_t*>(data) + layout.bitsOffset;
    quarls::PixelBlock block{};
    const int depthIndex = depth == 8    ? 0
                           : depth == 15 ? 1
                           : depth == 16 ? 2
                           : depth == 24 ? 3
                                         : 4;
    block.width = layout.width;
    block.height = layout.height;
    block.bitsPerPixel = depth;
    block.depthIndex = depthIndex;
    block.bytesPerPixel = (depth + 7) / 8;
    block.palette = &palette;
    block.pixelMemory = start;
    block.pitch = layout.bottomUp ? -rowSize : rowSize;
    block.firstRow = layout.bottomUp ? start + intptr_t(layout.height - 1) * rowSize : start;
    const PixelRoutines* routines = quarls::PortablePixelRoutines(depthIndex);

    uint32_t sum = 0;
    for (int32_t y = 0; y < layout.height; ++y)
        for (int32_t x = 0; x < layout.width; ++x) sum += routines->FetchPixel(&block, x, y);
    if (depth == 32) {
        std::vector<uint8_t> alpha(size_t(layout.width) * layout.height);
        quarls::ExtractAlphaBytes(block.firstRow, block.pitch, layout.width, layout.height, alpha.data(),
                                  layout.width);
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
