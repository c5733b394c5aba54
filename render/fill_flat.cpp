// CFillFlat: one colour, through the handle's rectangle fills.
#include "render/fill_objects.h"
#include "render/portable/fill_colors.h"
#include "core/portable/coordinates.h"
#include "core/scalar_delete.h"
#include "surface/surface.h"
#include "core/vtable_exports.h"

CFillFlat::CFillFlat(uint32_t rgb) : color(quarls::StoredFillColor(rgb)) {}
CFillFlat::CFillFlat(const CFillFlat& other) : CFillData(other), color(other.color) {}
CFillFlat::~CFillFlat() {}

CFillData* CFillFlat::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

namespace {
// With keepFromBlack, the colour already stored by the constructor goes through StoredFillColor
// once more; otherwise it is painted exactly as stored.
inline uint32_t PaintColor(uint32_t color, BOOL keepFromBlack) {
    return keepFromBlack ? quarls::StoredFillColor(color) : color;
}
}  // namespace

BOOL CFillFlat::PaintRect(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          BOOL keepFromBlack) {
    if (!handle) return 0;
    // The inclusive-exclusive edges become a start and a size per axis for the handle's fill.
    const quarls::Span xs = quarls::SpanBetween(x1, x2), ys = quarls::SpanBetween(y1, y2);
    return handle->FillRectRGB(xs.start, ys.start, xs.size, ys.size,
                               PaintColor(color, keepFromBlack));
}

BOOL CFillFlat::PaintRectEx(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t arg1, uint32_t coefficient, BOOL keepFromBlack) {
    if (!handle) return 0;
    const quarls::Span xs = quarls::SpanBetween(x1, x2), ys = quarls::SpanBetween(y1, y2);
    // arg1 and the coefficient, including FILL_NO_COEFFICIENT, reach the handle unchanged; this
    // object gives them no meaning of its own.
    return handle->FillRectModulated(xs.start, ys.start, xs.size, ys.size,
                                     PaintColor(color, keepFromBlack),
                                     arg1, coefficient);
}

QUARLS_EXPORT_VTABLE(quarls_vtable_CFillFlat, _ZTV9CFillFlat);
