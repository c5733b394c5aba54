// The handle's direct pixel access and alpha channel members.
#include "surface/surface.h"

uint8_t* cSurface::LockBuffer() {
    impl->Lock();  // the top row is handed out whatever Lock says
    return impl->firstRow;
}

void cSurface::UnlockBuffer(uint8_t*) { impl->Unlock(); }
void cSurface::DoNothing() {}

BOOL cSurface::HasAlpha() { return impl->alphaFirstRow != nullptr; }
uint8_t* cSurface::GetAlphaBuffer() { return impl->alphaFirstRow; }
int32_t cSurface::GetAlphaPitch() { return impl->alphaPitch; }
uint8_t* cSurface::CreateAlpha() { return impl->CreateAlpha(); }

void cSurface::AttachAlpha(uint8_t* topRow, int32_t signedPitch) {
    impl->AttachAlpha(topRow, signedPitch);
}

// The shared error surface is never written, not even with its own nulls.
uint8_t* cSurface::DetachAlpha(int32_t* outSignedPitch) {
    if (!IsValid()) {
        if (outSignedPitch) *outSignedPitch = 0;
        return nullptr;
    }
    return impl->DetachAlpha(outSignedPitch);
}

int32_t cSurface::SetAlpha(const uint8_t* source, int32_t sourcePitch) {
    return impl->SetAlpha(source, sourcePitch);
}

void cSurface::PremultiplyAlpha() { impl->PremultiplyAlpha(); }
void cSurface::UnpremultiplyAlpha() { impl->UnpremultiplyAlpha(); }
