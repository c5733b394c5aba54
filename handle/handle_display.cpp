// The handle's display-mode and display-driver forwards.
#include "surface/surface.h"

BOOL cSurface::AttachWindow(HWND window) { return impl->AttachWindow(window); }

// Display state only moves between surfaces of the same type and driver.
void cSurface::CopyDisplayStateFrom(cSurface& other) {
    // When the type or the driver differs, nothing is copied and no error is reported.
    if (GetType() == other.GetType() && GetDriver() == other.GetDriver())
        impl->CopyDisplayState(other.impl);
}

// The callback and userData go through untouched; the implementation decides when and how often it
// is called.
void cSurface::EnumDisplayModes(DisplayModeCallback callback, void* userData) {
    impl->EnumDisplayModes(callback, userData);
}

BOOL cSurface::SetDisplayMode(HWND window, int32_t w, int32_t h, int32_t bpp) {
    return impl->SetDisplayMode(window, w, h, bpp);
}

void cSurface::RestoreDisplayMode(HWND window) { impl->RestoreDisplayMode(window); }
int32_t cSurface::WaitVerticalBlank() { return impl->WaitVerticalBlank(); }
int32_t cSurface::Present() { return impl->Present(); }
// BeginRender and EndRender are used in pairs elsewhere in this code, around painting into a
// temporary surface.
int32_t cSurface::BeginRender(int32_t a, int32_t b) { return impl->BeginRender(a, b); }
int32_t cSurface::EndRender() { return impl->EndRender(); }
// Each numbered driver operation passes its arguments straight to the implementation and returns
// its answer as it comes.
int32_t cSurface::DriverOp4() { return impl->DriverOp4(); }
int32_t cSurface::DriverOp11(int32_t a) { return impl->DriverOp11(a); }
int32_t cSurface::DriverOp16(int32_t a) { return impl->DriverOp16(a); }
void cSurface::DriverOp75() { impl->DriverOp75(); }
void cSurface::DriverOp83() { impl->DriverOp83(); }
void cSurface::DriverOp85(int32_t a) { impl->DriverOp85(a); }
void cSurface::DriverOp86(int32_t a) { impl->DriverOp86(a); }
void cSurface::DriverOp102(int32_t a, int32_t b) { impl->DriverOp102(a, b); }
