// CFillMosaic: the rectangle covered with copies of a tile image, the tile
// grid anchored by the pattern origin.
#include "render/fill_objects.h"
#include "render/portable/fill_colors.h"
#include "render/portable/fill_tiles.h"
#include "render/portable/ink_effects.h"
#include "core/portable/coordinates.h"
#include "core/scalar_delete.h"
#include "surface/surface.h"
#include "core/vtable_exports.h"

CFillMosaic::CFillMosaic(cSurface* tile, int32_t x, int32_t y)
    : image(tile), originX(x), originY(y) {}
CFillMosaic::CFillMosaic(const CFillMosaic& other)
    : CFillData(other), image(other.image), originX(other.originX), originY(other.originY) {}
CFillMosaic::~CFillMosaic() {}

CFillData* CFillMosaic::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

uint32_t CFillMosaic::SetFillOrigin(int32_t x, int32_t y) {
    originX = x;
    originY = y;
    return quarls::PackFillOrigin(x, y);
}

// Whole-image blits cut at the rectangle's right and bottom edges. Only the
// part inside the target's clip rectangle is visited: pieces outside it
// would draw nothing. No image, or an image of no size, paints nothing.
BOOL CFillMosaic::Tile(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t mode, int32_t effect, uintptr_t effectParam) {
    if (!handle || !image) return 0;
    const int32_t w = image->GetWidth(), h = image->GetHeight();
    if (w <= 0 || h <= 0) return 0;
    int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    handle->GetClipRect(&cx, &cy, &cw, &ch);
    const auto columns = quarls::TileSpans(x1, x2, originX, w, cx, quarls::EdgeOf(cx, cw));
    const auto rows = quarls::TileSpans(y1, y2, originY, h, cy, quarls::EdgeOf(cy, ch));
    for (const quarls::TileSpan& row : rows)
        for (const quarls::TileSpan& column : columns)
            image->Blit(*handle, column.dest, row.dest, column.src, row.src, column.length,
                        row.length, mode, effect, effectParam, 0);
    return 1;
}

BOOL CFillMosaic::PaintRect(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            BOOL) {
    return Tile(handle, x1, y1, x2, y2, BLIT_OPAQUE, INK_NONE, 0);
}

// Argument 1 is the blit mode; a coefficient draws the tiles with its alpha.
BOOL CFillMosaic::PaintRectEx(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t arg1, uint32_t coefficient, BOOL) {
    if (coefficient == FILL_NO_COEFFICIENT) return Tile(handle, x1, y1, x2, y2, arg1, INK_NONE, 0);
    return Tile(handle, x1, y1, x2, y2, arg1, INK_NONE | INK_ALPHA_PARAM, coefficient);
}

QUARLS_EXPORT_VTABLE(quarls_vtable_CFillMosaic, _ZTV11CFillMosaic);
