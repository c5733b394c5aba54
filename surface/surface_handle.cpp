// cSurface lifecycle: construction, copies, heap handles and attachment.
#include <new>

#include "core/portable/file_errors.h"
#include "surface/factories.h"
#include "surface/surface.h"

namespace {
// The error surface is not owned by the handle and must never be deleted. Null is treated as not
// owned as well.
inline bool IsOwned(cSurfaceImplementation* impl) { return impl && impl != ErrorSurface(); }

// Sends the destruction notice, then releases what the handle owns.
void ReleaseHandle(cSurface* handle) {
    // The notice goes out while the implementation still exists. This includes the error surface.
    handle->impl->NotifyHandleDestroyed(0, handle, 0);
    if (IsOwned(handle->impl)) handle->impl->Delete();
    // Resetting to the error surface keeps impl from ever pointing at a deleted implementation.
    handle->impl = ErrorSurface();
}
}  // namespace

// impl is never null, so every forward through impl needs no null check.
cSurface::cSurface() : impl(ErrorSurface()), originX(0), originY(0), lastError(0) {}

cSurface::~cSurface() { ReleaseHandle(this); }

void cSurface::AttachOwned(cSurfaceImplementation* newImpl) {
    impl = newImpl ? newImpl : ErrorSurface();
}

// Copying duplicates the pixels at the source's size. An empty source, or a copy that cannot be
// made, leaves this handle on the error surface.
cSurface& cSurface::operator=(const cSurface& source) {
    Clone(source, -1, -1);
    return *this;
}

// Only w == h == -1 gives a Blit at the source's size. Any other pair is stretched, and each side
// is at least 1, so (-1, 40) gives a 1 x 40 surface.
cSurfaceImplementation* cSurface::Clone(const cSurface& source, int32_t w, int32_t h) {
    cSurfaceImplementation* src = source.impl;
    cSurfaceImplementation* made = nullptr;
    if (src != ErrorSurface()) {
        if (w != -1 && h != -1) {
            if (w < 1) w = 1;
            if (h < 1) h = 1;
            made = src->CreateCompatible(w, h);
            if (made) {
                src->Stretch(made, 0, 0, made->width, made->height, 0, 0, src->width, src->height,
                             0, 0, 0, STRETCH_WITH_ALPHA);
            }
        } else {
            made = src->CreateCompatible(src->width, src->height);
            if (made) src->Blit(made, 0, 0, 0, 0, src->width, src->height, BLIT_OPAQUE, 0, 0,
                                      BLIT_WITH_ALPHA);
        }
        // lastError is set only when allocation fails. An empty source leaves lastError as it was
        // but still empties this handle.
        if (!made) lastError = FILE_ERR_NOMEM;
    }
    // The old implementation goes only now, so a handle can clone itself.
    if (IsOwned(impl)) impl->Delete();
    AttachOwned(made);
    return made;
}

// nothrow: a failed allocation returns null instead of throwing.
cSurface* cSurface::NewSurface() { return new (std::nothrow) cSurface(); }

void cSurface::DeleteSurface(cSurface* handle) {
    if (!handle) return;
    // The storage is freed without running the destructor, which would call ReleaseHandle and send
    // the notice a second time.
    ReleaseHandle(handle);
    ::operator delete(static_cast<void*>(handle));
}

void cSurface::FreeSurface(cSurface* handle) { DeleteSurface(handle); }

void cSurface::DisposeSurface(cSurface* other) {
    // A handle never frees itself this way; null is ignored.
    if (other && other != this) DeleteSurface(other);
}

// Unlike destruction, Delete sends no destroyed notice, and it keeps the origin and lastError.
void cSurface::Delete() {
    if (IsOwned(impl)) impl->Delete();
    impl = ErrorSurface();
}

int32_t cSurface::Clear() {
    Delete();
    lastError = 0;
    return 0;
}

BOOL cSurface::IsValid() { return impl != ErrorSurface(); }

cSurfaceImplementation* cSurface::GetImplementation(cSurface& handle) { return handle.impl; }

// Setting the current implementation again must not delete it. Otherwise the old implementation is
// deleted, the handle owns newImpl, and null becomes the error surface.
void cSurface::SetImplementation(cSurface& handle, cSurfaceImplementation* newImpl) {
    if (newImpl == handle.impl) return;
    if (IsOwned(handle.impl)) handle.impl->Delete();
    handle.AttachOwned(newImpl);
}

cSurface* cSurface::GetUnderlyingSurface() {
    cSurfaceImplementation* under = impl->GetUnderlying();
    // When the implementation is its own underlying surface, the call returns this handle.
    // Otherwise it returns a new heap handle that owns under, which the caller frees with
    // DeleteSurface.
    if (under == impl) return this;
    cSurface* handle = NewSurface();
    if (handle) handle->AttachOwned(under);
    return handle;
}

cSurface* cSurface::CreateAlphaSurface() {
    // There is no view without an alpha plane. The view is deleted if no handle can hold it.
    if (!impl->alphaFirstRow) return nullptr;
    cSurfaceImplementation* view = quarls::NewAlphaView(impl);
    if (!view) return nullptr;
    cSurface* handle = NewSurface();
    if (!handle) {
        view->Delete();
        return nullptr;
    }
    handle->AttachOwned(view);
    return handle;
}

void cSurface::NotifyHandle(intptr_t code, cSurface* second) { impl->NotifyHandle(code, this, second); }

void cSurface::NotifyHandleDestroyed(int32_t code, int32_t extra) {
    impl->NotifyHandleDestroyed(code, this, extra);
}

// ---- information ----

int32_t cSurface::GetWidth() { return impl->width; }
int32_t cSurface::GetHeight() { return impl->height; }
int32_t cSurface::GetDepth() { return impl->bitsPerPixel; }
int32_t cSurface::GetPitch() { return impl->pitch; }

// The outputs are written even on an empty handle, which then returns 0.
BOOL cSurface::GetInfo(int32_t* w, int32_t* h, int32_t* bpp) {
    if (w) *w = impl->width;
    if (h) *h = impl->height;
    if (bpp) *bpp = impl->bitsPerPixel;
    return IsValid();
}

// A depth of 0 also counts as paletted.
BOOL cSurface::IsPaletted() { return impl->bitsPerPixel < 9; }
uint32_t cSurface::GetErrorCode() { return lastError; }
