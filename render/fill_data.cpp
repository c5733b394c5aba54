// CFillData: the base of the fill objects and the generic whole-surface
// forms.
#include "render/fill_objects.h"
#include "core/scalar_delete.h"
#include "surface/surface.h"
#include "core/vtable_exports.h"

CFillData::CFillData() {}
CFillData::CFillData(const CFillData&) {}
CFillData::~CFillData() {}

// Destroys this object, and frees it or not, as ScalarDelete decides from `deleteFlags`.
CFillData* CFillData::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

// The base fill takes no origin and reports 0.
uint32_t CFillData::SetFillOrigin(int32_t, int32_t) { return 0; }

// Only a value of FILL_WHOLE_EXTENT is replaced by the surface's width or height; any other extent
// passes through.
void CFillData::WholeExtent(cSurface* handle, int32_t* w, int32_t* h) {
    if (*w == FILL_WHOLE_EXTENT) *w = handle->GetWidth();
    if (*h == FILL_WHOLE_EXTENT) *h = handle->GetHeight();
}

// Paints from the top-left corner; a null handle returns 0 without painting.
BOOL CFillData::PaintSurface(cSurface* handle, int32_t w, int32_t h, BOOL keepFromBlack) {
    if (!handle) return 0;
    WholeExtent(handle, &w, &h);
    return PaintRect(handle, 0, 0, w, h, keepFromBlack);
}

// Same as PaintSurface, passing `arg1` and `coefficient` on to PaintRectEx.
BOOL CFillData::PaintSurfaceEx(cSurface* handle, int32_t w, int32_t h, int32_t arg1,
                               uint32_t coefficient, BOOL keepFromBlack) {
    if (!handle) return 0;
    WholeExtent(handle, &w, &h);
    return PaintRectEx(handle, 0, 0, w, h, arg1, coefficient, keepFromBlack);
}

QUARLS_EXPORT_VTABLE(quarls_vtable_CFillData, _ZTV9CFillData);
