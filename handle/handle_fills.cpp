// The handle's fill-object members. The object paints the surface in
// implementation coordinates: the origin is set aside for the call (also on
// a device context that carries it) and put back afterwards.
#include "render/fill_objects.h"
#include "core/portable/coordinates.h"
#include "surface/surface.h"

namespace {

class OriginSetAside {
public:
    explicit OriginSetAside(cSurface* handle)
        : handle_(handle), x_(handle->originX), y_(handle->originY) {
        if (x_ == 0 && y_ == 0) return;
        handle_->originX = handle_->originY = 0;
        if (handle_->impl->HasDCOrigin()) handle_->impl->SetDCOrigin(0, 0);
    }
    ~OriginSetAside() {
        if (x_ == 0 && y_ == 0) return;
        if (handle_->impl->HasDCOrigin()) handle_->impl->SetDCOrigin(x_, y_);
        handle_->originX = x_;
        handle_->originY = y_;
    }

private:
    cSurface* handle_;
    int32_t x_, y_;
};

}  // namespace

// An empty rectangle (width or height 0 or negative) paints nothing, for
// every kind of fill.
BOOL cSurface::FillRectWith(int32_t x, int32_t y, int32_t w, int32_t h, CFillData* fill) {
    if (!fill || w <= 0 || h <= 0) return 0;
    const int32_t left = quarls::Unshifted(x, originX), top = quarls::Unshifted(y, originY);
    OriginSetAside aside(this);
    return fill->PaintRect(this, left, top, quarls::EdgeOf(left, w), quarls::EdgeOf(top, h), 0);
}

BOOL cSurface::FillWith(CFillData* fill) {
    if (!fill) return 0;
    OriginSetAside aside(this);
    return fill->PaintSurface(this, FILL_WHOLE_EXTENT, FILL_WHOLE_EXTENT, 0);
}
