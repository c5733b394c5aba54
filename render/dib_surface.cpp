// cDIBSurface: a temporary view of a packed bitmap. The header is checked
// by the platform-free parser; anything it refuses leaves the surface empty.
#include <climits>

#include "render/memory_surfaces.h"
#include "render/portable/dib_header.h"
#include "surface/default_palette.h"
#include "surface/shared_palette.h"

cDIBSurface::cDIBSurface(const BITMAPINFOHEADER* header, void* bits) {
    quarls::BitmapLayout layout;
    const auto* data = reinterpret_cast<const uint8_t*>(header);
    // The caller guarantees the header with its masks or colour table.
    if (quarls::ParseBitmapInfo(data, SIZE_MAX, &layout) != quarls::BitmapCheck::Ok) return;
    const int32_t depth = quarls::MemoryViewDepth(layout);
    if (depth == 0) return;

    if (depth == 8) {
        quarls::LogPalette256 logical;
        logical.palVersion = 0x300;
        logical.palNumEntries = 256;
        quarls::ReadDibPalette(data, layout, reinterpret_cast<quarls::PaletteColor*>(logical.palPalEntry));
        palette = GetSharedPalette(logical.get());
    }
    auto* start = bits ? static_cast<uint8_t*>(bits) : const_cast<uint8_t*>(data) + layout.bitsOffset;
    const int32_t rowSize = int32_t(layout.rowBytes);
    SetDepth(depth);
    width = layout.width;
    height = layout.height;
    ResetClipRect();
    pitchAbs = rowSize;
    pitch = layout.bottomUp ? -rowSize : rowSize;
    bottomUp = layout.bottomUp ? -1 : 0;
    pixelMemory = start;
    firstRow = layout.bottomUp ? start + static_cast<intptr_t>(height - 1) * rowSize : start;

    // The fourth bytes of a 32-bit bitmap are its alpha channel, unless they
    // are all 255 (an opaque image carries none).
    if (bitsPerPixel == 32 && CreateAlpha() && Lock()) {
        const bool opaque = quarls::ExtractAlphaBytes(firstRow, pitch, width, height, alphaFirstRow,
                                                      alphaPitch);
        Unlock();
        if (opaque) FreeAlpha();
    }
}

cDIBSurface::~cDIBSurface() { pixelMemory = firstRow = nullptr; }

cSurfaceImplementation* cDIBSurface::CreateCompatible(int32_t, int32_t) { return nullptr; }
BOOL cDIBSurface::InitPrototype(int32_t) { return 0; }
