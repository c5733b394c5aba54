// Base bodies of cSurfaceImplementation: fields, alpha plane management and
// the operations whose default behaviour needs no renderer.
#include "surface/surface_impl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/portable/coordinates.h"
#include "core/portable/sizes.h"
#include "surface/portable/cpu_caps.h"
#include "surface/pixel_routines.h"
#include "surface/portable/depth.h"
#include "surface/portable/pixel_overlap.h"
#include "surface/palette_remap.h"
#include "surface/shared_palette.h"
#include "render/portable/collision_mask.h"
#include "render/portable/pixel_format.h"

cSurfaceImplementation::cSurfaceImplementation() {
    width = height = 0;
    clipLeft = clipTop = clipRight = clipBottom = 0;
    bitsPerPixel = depthIndex = 0;
    transparentColor = transparentNative = 0;
    palette = nullptr;
    pixelMemory = firstRow = nullptr;
    pitchAbs = pitch = bytesPerPixel = bottomUp = 0;
    alphaMemory = alphaFirstRow = nullptr;
    alphaPitchAbs = alphaPitch = 0;
    pixelRoutines = nullptr;
    flags = quarls::CpuCapabilityWord();
}

// Shallow copies: pixel memory, alpha and the palette pointer are shared, not
// duplicated; classes that copy take their own references.
cSurfaceImplementation::cSurfaceImplementation(const cSurfaceImplementation& other) = default;
cSurfaceImplementation& cSurfaceImplementation::operator=(const cSurfaceImplementation& other) = default;

cSurfaceImplementation::~cSurfaceImplementation() {
    if (bitsPerPixel == 8 && palette) {
        ReleasePalette(palette);
        palette = nullptr;
    }
    FreeAlpha();
}

// ---- alpha plane ----

void cSurfaceImplementation::FreeAlpha() {
    if ((flags & SURFACE_FLAG_OWNS_ALPHA) && alphaMemory) std::free(alphaMemory);
    flags &= ~SURFACE_FLAG_OWNS_ALPHA;
    alphaMemory = alphaFirstRow = nullptr;
    alphaPitchAbs = alphaPitch = 0;
}

uint8_t* cSurfaceImplementation::CreateAlpha() {
    if (this == ErrorSurface()) return nullptr;
    FreeAlpha();
    if (width <= 0 || height <= 0) return nullptr;
    const auto rowStep = quarls::RowBytes(width, 8);
    const auto bytes = rowStep ? quarls::BlockBytes(*rowStep, height) : std::nullopt;
    if (!bytes) return nullptr;
    auto* block = static_cast<uint8_t*>(std::calloc(1, *bytes));
    if (!block) return nullptr;
    alphaMemory = alphaFirstRow = block;
    alphaPitchAbs = alphaPitch = static_cast<int32_t>(*rowStep);
    flags |= SURFACE_FLAG_OWNS_ALPHA;
    return block;
}

void cSurfaceImplementation::AttachAlpha(uint8_t* topRow, int32_t signedPitch) {
    if (this == ErrorSurface()) return;
    FreeAlpha();
    if (!topRow) return;
    alphaFirstRow = topRow;
    alphaPitch = signedPitch;
    alphaPitchAbs = signedPitch < 0 ? -signedPitch : signedPitch;
    // A bottom-up plane's allocation starts at its last row.
    alphaMemory = signedPitch < 0 && height > 1
                      ? topRow - static_cast<intptr_t>(height - 1) * alphaPitchAbs
                      : topRow;
}

uint8_t* cSurfaceImplementation::DetachAlpha(int32_t* outSignedPitch) {
    uint8_t* top = alphaFirstRow;
    if (outSignedPitch) *outSignedPitch = alphaPitch;
    flags &= ~SURFACE_FLAG_OWNS_ALPHA;
    alphaMemory = alphaFirstRow = nullptr;
    alphaPitchAbs = alphaPitch = 0;
    return top;
}

int32_t cSurfaceImplementation::SetAlpha(const uint8_t* source, int32_t sourcePitch) {
    if (this == ErrorSurface() || !source) return 0;
    if (!alphaFirstRow && !CreateAlpha()) return 0;
    // 0: the plane's own row step. Its magnitude: the source is read from its
    // first row downwards even when the plane is stored bottom-up.
    if (sourcePitch == 0) sourcePitch = alphaPitchAbs;
    // Only the width's bytes of each row: the source need not have padding.
    // The magnitude in 64 bits: that of INT32_MIN has no 32-bit value.
    const int64_t sourceAbs = sourcePitch < 0 ? -int64_t(sourcePitch) : sourcePitch;
    // A bottom-up plane has a negative row step: its magnitude bounds a row.
    const int64_t rowBytes = std::min<int64_t>({sourceAbs, width, alphaPitchAbs});
    if (rowBytes <= 0) return 1;  // no byte of any row to copy
    const uint8_t* from = source;
    uint8_t* to = alphaFirstRow;
    for (int32_t y = 0; y < height; ++y, from += sourcePitch, to += alphaPitch)
        std::memcpy(to, from, size_t(rowBytes));
    return 1;
}

BOOL cSurfaceImplementation::InitFrom(const cSurfaceImplementation* other, int32_t newWidth,
                                      int32_t newHeight, int32_t rowStep) {
    if (!other) return 0;
    width = newWidth;
    height = newHeight;
    clipLeft = clipTop = 0;
    clipRight = newWidth;
    clipBottom = newHeight;
    bitsPerPixel = other->bitsPerPixel;
    depthIndex = other->depthIndex;
    bytesPerPixel = other->bytesPerPixel;
    transparentColor = other->transparentColor;
    transparentNative = other->transparentNative;
    pixelRoutines = other->pixelRoutines;
    // The orientation of the other surface; the caller that installs the
    // pixel block places the first row to match (or chooses its own).
    bottomUp = other->bottomUp;
    pitchAbs = rowStep;
    pitch = other->bottomUp ? -rowStep : rowStep;
    pixelMemory = firstRow = nullptr;
    FreeAlpha();
    SharedPalette* old = palette;
    palette = other->palette ? AddRefPalette(other->palette) : nullptr;
    if (old && old != palette) ReleasePalette(old);
    return 1;
}

// ---- accessors ----

int32_t cSurfaceImplementation::GetAlphaPitch() { return alphaPitch; }
int32_t cSurfaceImplementation::GetBitsPerPixel() { return bitsPerPixel; }
int32_t cSurfaceImplementation::GetHeight() { return height; }
int32_t cSurfaceImplementation::GetPitch() { return pitch; }
int32_t cSurfaceImplementation::GetWidth() { return width; }
BOOL cSurfaceImplementation::HasAlpha() { return alphaFirstRow != nullptr; }
BOOL cSurfaceImplementation::HasPixelMemory() { return pixelMemory != nullptr; }
uint8_t* cSurfaceImplementation::GetAlphaTopRow() { return alphaFirstRow; }

BOOL cSurfaceImplementation::GetInfo(int32_t* w, int32_t* h, int32_t* bpp) {
    if (w) *w = width;
    if (h) *h = height;
    if (bpp) *bpp = bitsPerPixel;
    return 1;
}

uint32_t cSurfaceImplementation::GetPixelFast(int32_t x, int32_t y) {
    const uint32_t value = pixelRoutines->FetchPixel(quarls::BlockOf(this), x, y);
    if (bitsPerPixel != 8) return value;
    return palette ? quarls::RgbOf(quarls::PaletteColors(palette)[value & 0xFF]) : 0;
}

uint8_t cSurfaceImplementation::GetPixelIndexFast(int32_t x, int32_t y) {
    return firstRow[static_cast<intptr_t>(y) * pitch + x];
}

void cSurfaceImplementation::SetPixelFast(int32_t x, int32_t y, uint32_t rgb) {
    pixelRoutines->PutPixel(quarls::BlockOf(this), x, y, rgb);
}

void cSurfaceImplementation::SetPixelIndexFast(int32_t x, int32_t y, uint8_t index) {
    firstRow[static_cast<intptr_t>(y) * pitch + x] = index;
}
uint8_t* cSurfaceImplementation::LockBuffer() {
    Lock();
    return firstRow;
}
void cSurfaceImplementation::UnlockBuffer(uint8_t*) { Unlock(); }
void cSurfaceImplementation::DoNothing() {}

// ---- lifecycle, kind and display ----

cSurfaceImplementation* cSurfaceImplementation::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

// May be called on null (through the exported body): does nothing then.
void cSurfaceImplementation::Delete() {
    if (this == nullptr) return;
    ScalarDeletingDestructor(1);
}

int32_t cSurfaceImplementation::DriverOp3() { return 0; }
int32_t cSurfaceImplementation::DriverOp4() { return 0; }
void cSurfaceImplementation::EnumDisplayModes(DisplayModeCallback, void*) {}
BOOL cSurfaceImplementation::SetDisplayMode(HWND, int32_t, int32_t, int32_t) { return 0; }
void cSurfaceImplementation::RestoreDisplayMode(HWND) {}
void cSurfaceImplementation::CopyDisplayState(cSurfaceImplementation*) {}
int32_t cSurfaceImplementation::WaitVerticalBlank() { return 0; }
int32_t cSurfaceImplementation::DriverOp10() { return -1; }
int32_t cSurfaceImplementation::DriverOp11(int32_t) { return 0; }
BOOL cSurfaceImplementation::Reallocate(int32_t, int32_t) { return 0; }

void cSurfaceImplementation::SetDepth(int32_t bpp) {
    depthIndex = quarls::DepthIndexOf(bpp);
    bitsPerPixel = quarls::BitsOfDepthIndex(depthIndex);
    bytesPerPixel = quarls::BytesPerPixelOf(bitsPerPixel);
    pixelRoutines = quarls::PixelRoutinesFor(depthIndex);
}

BOOL cSurfaceImplementation::InitPrototype(int32_t bpp) {
    SetDepth(bpp);
    bottomUp = 0;
    if (bitsPerPixel == 8) {
        SharedPalette* def = GetDefaultPalette();
        if (!def) return 0;
        if (palette) ReleasePalette(palette);
        palette = def;
    }
    return 1;
}

int32_t cSurfaceImplementation::GetKind() { return SURFACE_KIND_MEMORY; }
int32_t cSurfaceImplementation::DriverOp16(int32_t) { return 0; }
void cSurfaceImplementation::SetDCOrigin(int32_t, int32_t) {}
uint32_t cSurfaceImplementation::GetDCOrigin() { return 0; }
BOOL cSurfaceImplementation::HasDCOrigin() { return 0; }
BOOL cSurfaceImplementation::Lock() { return pixelMemory != nullptr; }
void cSurfaceImplementation::Unlock() {}
BOOL cSurfaceImplementation::IsDCOnly() { return 0; }
HDC cSurfaceImplementation::GetDC() { return nullptr; }
void cSurfaceImplementation::ReleaseDC(HDC) {}

// ---- clipping and single pixels ----

void cSurfaceImplementation::GetClipRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    if (x) *x = clipLeft;
    if (y) *y = clipTop;
    if (w) *w = clipRight - clipLeft;
    if (h) *h = clipBottom - clipTop;
}

void cSurfaceImplementation::SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Intersect with the surface in 64 bits so huge sizes cannot wrap.
    int64_t left = x < 0 ? 0 : x;
    int64_t top = y < 0 ? 0 : y;
    int64_t right = static_cast<int64_t>(x) + w;
    int64_t bottom = static_cast<int64_t>(y) + h;
    if (right > width) right = width;
    if (bottom > height) bottom = height;
    if (left > width) left = width;
    if (top > height) top = height;
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    clipLeft = static_cast<int32_t>(left);
    clipTop = static_cast<int32_t>(top);
    clipRight = static_cast<int32_t>(right);
    clipBottom = static_cast<int32_t>(bottom);
}

void cSurfaceImplementation::ResetClipRect() { SetClipRect(0, 0, width, height); }

namespace {
inline bool InsideClip(const cSurfaceImplementation* s, int32_t x, int32_t y) {
    return x >= s->clipLeft && x < s->clipRight && y >= s->clipTop && y < s->clipBottom;
}
}  // namespace

// An 8-bit operation at every depth: x counts bytes, not pixels.
void cSurfaceImplementation::SetPixelNative(int32_t x, int32_t y, uint32_t value) {
    if (!InsideClip(this, x, y) || IsIndirect()) return;
    const bool locked = pixelMemory == nullptr;
    if (locked && !Lock()) return;
    SetPixelIndexFast(x, y, static_cast<uint8_t>(value));
    if (locked) Unlock();
}

void cSurfaceImplementation::SetPixelRGB(int32_t x, int32_t y, uint32_t rgb) {
    if (!InsideClip(this, x, y) || !pixelRoutines || IsIndirect()) return;
    const bool locked = pixelMemory == nullptr;
    if (locked && !Lock()) return;
    SetPixelFast(x, y, rgb);
    if (locked) Unlock();
}

namespace {

// Runs read(plain) on a 1 x 1 plain copy of the pixel (x, y) of an
// indirect surface; 0 when the copy cannot be made.
template <class Read>
BOOL ReadThroughPlainPixel(cSurfaceImplementation* s, int32_t x, int32_t y, Read read) {
    cSurfaceImplementation* one = s->CreateCompatible(1, 1);
    if (!one) return 0;
    const BOOL ok = s->Blit(one, 0, 0, x, y, 1, 1, BLIT_OPAQUE, 0, 0, 0) && read(one);
    one->Delete();
    return ok;
}

}  // namespace

// The index at 8 bits, the RGB value at other depths.
BOOL cSurfaceImplementation::GetPixelNative(int32_t x, int32_t y, uint32_t* value) {
    if (value && InsideClip(this, x, y) && IsIndirect())
        return ReadThroughPlainPixel(this, x, y, [&](cSurfaceImplementation* one) {
            return one->GetPixelNative(0, 0, value);
        });
    if (!value || !InsideClip(this, x, y) || !pixelRoutines || !Lock()) return 0;
    *value = pixelRoutines->FetchPixel(quarls::BlockOf(this), x, y);
    Unlock();
    return 1;
}

// At 8 bits the palette entry of the index; fails without a palette.
BOOL cSurfaceImplementation::GetPixelRGB(int32_t x, int32_t y, uint32_t* rgb) {
    if (rgb && InsideClip(this, x, y) && IsIndirect())
        return ReadThroughPlainPixel(this, x, y, [&](cSurfaceImplementation* one) {
            return one->GetPixelRGB(0, 0, rgb);
        });
    if (!rgb || !InsideClip(this, x, y) || !pixelRoutines) return 0;
    if (bitsPerPixel == 8 && !palette) return 0;
    if (!Lock()) return 0;
    *rgb = GetPixelFast(x, y);
    Unlock();
    return 1;
}

// ---- block transfers ----

BOOL cSurfaceImplementation::BlitFromDC(int32_t, int32_t, HDC, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, InkParameter) {
    return 0;
}

BOOL cSurfaceImplementation::BlitFloat(cSurfaceImplementation* dest, float dx, float dy,
                                       int32_t a0, int32_t a1, int32_t sx, int32_t sy, int32_t a4,
                                       int32_t a5, int32_t a6, int32_t a7, int32_t a8, int32_t a9,
                                       int32_t a10, int32_t a11) {
    if (!dest) return 0;
    return dest->ReceiveBlitFloat(this, dx, dy, a0, a1, sx, sy, a4, a5, a6, a7, a8, a9, a10, a11);
}

BOOL cSurfaceImplementation::StretchFromDC(int32_t, int32_t, int32_t, int32_t, HDC, int32_t,
                                           int32_t, int32_t, int32_t, int32_t, int32_t, InkParameter) {
    return 0;
}

// ---- fills and text ----

BOOL cSurfaceImplementation::FillRectExShort(int32_t x, int32_t y, int32_t w, int32_t h,
                                             void* data, int32_t a) {
    if (GetKind() > 20) return FillRectEx(x, y, w, h, data, a, 0, static_cast<uint32_t>(-1));
    return 0;
}
namespace {
// Clips a rectangle to the clip rectangle; false when nothing is left. With
// xUnit > 1, x and w count bytes and the clip rectangle's columns are
// widened to the bytes of their pixels.
bool ClipToSurface(const cSurfaceImplementation* s, int32_t& x, int32_t& y, int32_t& w, int32_t& h,
                   int64_t xUnit) {
    return quarls::ClipToEdges(x, y, w, h, s->clipLeft * xUnit, s->clipTop, s->clipRight * xUnit,
                               s->clipBottom);
}

// Fills with the routine of the given depth index; colour as that routine
// takes it. The 8-bit routine on a deeper surface fills bytes: x and width
// count bytes there.
BOOL FillWith(cSurfaceImplementation* s, int depthIndex, int32_t x, int32_t y, int32_t w, int32_t h,
              uint32_t colour) {
    const PixelRoutines* routines = quarls::PixelRoutinesFor(depthIndex);
    if (!routines || s->IsIndirect() || !s->Lock()) return 0;
    const int64_t xUnit = depthIndex == 0 ? quarls::BytesPerPixelOf(s->bitsPerPixel) : 1;
    const bool filled = ClipToSurface(s, x, y, w, h, xUnit);
    if (filled) routines->FillBlock(quarls::BlockOf(s), x, y, s->pitch, w, h, colour);
    s->Unlock();
    return filled;
}
}  // namespace

BOOL cSurfaceImplementation::FillRectNative(int32_t x, int32_t y, int32_t w, int32_t h,
                                            uint32_t value) {
    return FillWith(this, 0, x, y, w, h, value);
}

// The index form of an RGB value is not honoured here: at 8 bits the colour
// is always matched in the palette.
BOOL cSurfaceImplementation::FillRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
    if (bitsPerPixel == 8)
        return FillWith(this, 0, x, y, w, h, static_cast<uint32_t>(GetColorIndex(rgb & 0xFFFFFF)));
    if (bitsPerPixel != 15 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return 0;
    return FillWith(this, depthIndex, x, y, w, h, rgb);
}
// The text members are the text layer's.

// ---- palette and colour ----

namespace {
// Rewrites every index of an 8-bit surface from one palette's colours to the
// nearest index of another; only index 0 may map to 0. Indices beyond the
// source palette's entries stay.
void RemapBetween(cSurfaceImplementation* s, SharedPalette* from, SharedPalette* to) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
    if (MakeRemapTable(table, reinterpret_cast<const LOGPALETTE*>(to),
                       reinterpret_cast<const LOGPALETTE*>(from), 1))
        s->RemapIndices(table);
}
}  // namespace

// The pixels are indices of `from`; they become the nearest indices of the
// surface's own palette, which stays.
void cSurfaceImplementation::RemapPalette(SharedPalette* from) {
    if (bitsPerPixel != 8 || !from || !palette || from == palette) return;
    RemapBetween(this, from, palette);
}

BOOL cSurfaceImplementation::SetPalette(SharedPalette* pal, BOOL remap) {
    if (pal == palette) return 1;
    if (bitsPerPixel != 8) return 0;
    // The pixels keep their colours: each index becomes the nearest index
    // of the new palette.
    if (remap == 1 && width > 0 && height > 0 && palette && pal) RemapBetween(this, palette, pal);
    AddRefPalette(pal);
    if (palette) ReleasePalette(palette);
    palette = pal;
    return 1;
}

BOOL cSurfaceImplementation::SetPaletteFromLogPalette(const LOGPALETTE* logical, BOOL remap) {
    SharedPalette* shared = GetSharedPalette(logical);
    if (!shared) return 0;
    const BOOL result = SetPalette(shared, remap);
    ReleasePalette(shared);
    return result;
}

BOOL cSurfaceImplementation::CopyPalette(cSurfaceImplementation* other, BOOL remap) {
    if (!other || other->bitsPerPixel != 8 || !other->palette) return 0;
    return SetPalette(other->palette, remap);
}

int32_t cSurfaceImplementation::GetPaletteEntries(PALETTEENTRY* out, int32_t first, int32_t count) {
    if (bitsPerPixel > 8 || !palette) return 0;
    int32_t entries = palette->entryCount;
    if (!out) return entries;
    if (first < 0 || count < 0 || first >= entries) return 0;
    int32_t n = count < entries - first ? count : entries - first;
    std::memcpy(out, &palette->entries[first], static_cast<size_t>(n) * sizeof(PALETTEENTRY));
    return count;
}

SharedPalette* cSurfaceImplementation::GetPalette() { return palette; }

int32_t cSurfaceImplementation::GetLogPalette(LOGPALETTE* out) {
    if (bitsPerPixel > 8 || !palette || !out) return 0;
    out->palVersion = palette->version;
    out->palNumEntries = palette->entryCount;
    std::memcpy(out->palPalEntry, palette->entries, sizeof(palette->entries));
    return 1;
}

// The palette search follows bit 0 of the surface's flags (the paired form).
int32_t cSurfaceImplementation::GetColorIndex(uint32_t rgb) {
    return quarls::MatchPaletteIndex(quarls::BlockOf(this)->palette, rgb,
                                     quarls::SearchCapabilities(quarls::BlockOf(this)));
}

uint32_t cSurfaceImplementation::GetIndexColor(int32_t index) {
    if (!palette || index < 0 || index >= palette->entryCount) return 0;
    const PALETTEENTRY& e = palette->entries[index];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

int32_t cSurfaceImplementation::GetColorCount() { return palette ? palette->usedColors : 4; }

// ---- transparency, window and files ----

BOOL cSurfaceImplementation::AttachWindow(HWND) { return 1; }
BOOL cSurfaceImplementation::IsIndirect() { return 0; }
BOOL cSurfaceImplementation::LoadPixels(HANDLE) { return 0; }
BOOL cSurfaceImplementation::SavePixels(HANDLE) { return 0; }

void cSurfaceImplementation::SetTransparentColor(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (rgb == 0) {
        transparentColor = 0;
        transparentNative = 0;
        return;
    }
    if (bitsPerPixel == 8) {
        int32_t index = GetColorIndex(rgb);
        transparentNative = static_cast<uint32_t>(index);
        transparentColor = palette ? GetIndexColor(index) : rgb;
        return;
    }
    // The value in the surface's encoding and the colour it stands for; 24
    // and 32 bits, and a surface without pixels yet, take the 24-bit form.
    const int encoding = bitsPerPixel == 15 ? 1 : bitsPerPixel == 16 ? 2 : 3;
    quarls::WithTrueColourDepth(encoding, [&](auto format) {
        using F = decltype(format);
        transparentNative = F::FromRgb(rgb);
        transparentColor = F::ToRgb(transparentNative);
    });
}

BOOL cSurfaceImplementation::Collides(cSurfaceImplementation* other, int32_t otherX,
                                      int32_t otherY, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!other || bytesPerPixel != other->bytesPerPixel || IsIndirect() || other->IsIndirect())
        return 1;
    if (!Lock()) return 1;
    if (!other->Lock()) {
        Unlock();
        return 1;
    }
    const bool hit =
        quarls::OpaqueOverlap(*quarls::BlockOf(this), x, y, *quarls::BlockOf(other), otherX,
                              otherY, w, h);
    other->Unlock();
    Unlock();
    return hit ? 1 : 0;
}

uint32_t cSurfaceImplementation::GetTransparentColor() { return transparentColor; }
uint32_t cSurfaceImplementation::GetTransparentNative() { return transparentNative; }
void cSurfaceImplementation::SetOpaque(BOOL) {}
// The size a mask record needs, or the mask itself built from the locked
// pixels: a run-length image's runs, the alpha plane, or the values against
// the transparent one. A surface without a format yet (the error surface
// among them) has no mask: 0.
uint32_t cSurfaceImplementation::CreateMask(CollisionMask* mask, uint32_t maskFlags) {
    if (bitsPerPixel == 0) return 0;
    if (!mask) return quarls::MaskRecordBytes(width, height);
    if (!Lock()) return 0;
    const uint32_t size =
        quarls::BuildCollisionMask(*quarls::BlockOf(this), IsIndirect() != 0, maskFlags, mask);
    Unlock();
    return size;
}

// ---- operations that only display drivers give a meaning ----

void cSurfaceImplementation::DriverOp75() {}
int32_t cSurfaceImplementation::BeginRender(int32_t, int32_t) { return 0; }
int32_t cSurfaceImplementation::EndRender() { return 0; }
int32_t cSurfaceImplementation::Present() { return 0; }
int32_t cSurfaceImplementation::DriverOp79() { return 0; }
void cSurfaceImplementation::DriverOp80() {}
void cSurfaceImplementation::DriverOp81() {}
void cSurfaceImplementation::DriverOp82() {}
void cSurfaceImplementation::DriverOp83() {}
cSurfaceImplementation* cSurfaceImplementation::GetUnderlying() { return this; }
void cSurfaceImplementation::DriverOp85(int32_t) {}
void cSurfaceImplementation::DriverOp86(int32_t) {}
BOOL cSurfaceImplementation::CanDrawLine() { return 0; }
BOOL cSurfaceImplementation::DrawLine(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {
    return 0;
}
BOOL cSurfaceImplementation::AcceptsBlit() { return 0; }
BOOL cSurfaceImplementation::ReceiveBlit(cSurfaceImplementation*, int32_t, int32_t, int32_t,
                                         int32_t, int32_t, int32_t, int32_t, int32_t, InkParameter,
                                         uint32_t) {
    return 0;
}
BOOL cSurfaceImplementation::AcceptsStretch() { return 0; }
BOOL cSurfaceImplementation::ReceiveStretch(cSurfaceImplementation*, int32_t, int32_t, int32_t,
                                            int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                            int32_t, InkParameter, uint32_t) {
    return 0;
}
BOOL cSurfaceImplementation::ReceiveBlitFloat(cSurfaceImplementation*, float, float, int32_t,
                                              int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                              int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t cSurfaceImplementation::DriverOp94(const void*, int32_t) { return 0; }
BOOL cSurfaceImplementation::CopyFrom(cSurfaceImplementation*) { return 0; }
void cSurfaceImplementation::AttachEffect(CEffectEx*) {}
void cSurfaceImplementation::DetachEffect(CEffectEx*) {}
int32_t cSurfaceImplementation::EffectCall(CEffectEx*, int32_t, int32_t) { return 0; }
void cSurfaceImplementation::EffectParameterChanged(CEffectEx*, int32_t) {}
void cSurfaceImplementation::NotifyHandle(intptr_t, cSurface*, void*) {}
void cSurfaceImplementation::NotifyHandleDestroyed(int32_t, cSurface*, int32_t) {}
void cSurfaceImplementation::DriverOp102(int32_t, int32_t) {}
cSurfaceImplementation* cSurfaceImplementation::DriverOp104(const void*, int32_t, int32_t,
                                                             int32_t, int32_t, void*) {
    return nullptr;
}
cSurfaceImplementation* cSurfaceImplementation::DriverOp105(cSurfaceImplementation*, void*) {
    return nullptr;
}
void cSurfaceImplementation::DriverOp106(int32_t) {}
int32_t cSurfaceImplementation::DriverOp107(int32_t) { return 0; }

BOOL cSurfaceImplementation::FillRectModulatedEx(int32_t x, int32_t y, int32_t w, int32_t h,
                                                 uint32_t rgb, int32_t ignored,
                                                 uint32_t coefficient) {
    return FillRectModulated(x, y, w, h, rgb, ignored, coefficient);
}

BOOL cSurfaceImplementation::FillRectEx(int32_t, int32_t, int32_t, int32_t, void*, int32_t,
                                        int32_t, uint32_t) {
    return 0;
}

// The coefficient is an ARGB word (blue in its low byte); -1 leaves the
// colour as it is.
BOOL cSurfaceImplementation::FillRectModulated(int32_t x, int32_t y, int32_t w, int32_t h,
                                               uint32_t rgb, int32_t, uint32_t coefficient) {
    if (coefficient != 0xFFFFFFFFu) {
        uint32_t r = (rgb & 0xFF) * ((coefficient >> 16) & 0xFF) / 255;
        uint32_t g = ((rgb >> 8) & 0xFF) * ((coefficient >> 8) & 0xFF) / 255;
        uint32_t b = ((rgb >> 16) & 0xFF) * (coefficient & 0xFF) / 255;
        rgb = r | (g << 8) | (b << 16) | (coefficient & 0xFF000000u);
    }
    return FillRectRGB(x, y, w, h, rgb);
}


#include "core/vtable_exports.h"
QUARLS_EXPORT_VTABLE(quarls_vtable_cSurfaceImplementation, _ZTV22cSurfaceImplementation);
