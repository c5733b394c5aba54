// The image filter base class: the defaults of its slots, the picture
// fields' helpers and the row conversion, which runs in the platform-free
// layer on a state read from and written back to the object's fields.
#include "sdk/filter_impl.h"

#include <cstring>
#include <new>

#include "core/memory_blocks.h"
#include "core/vtable_exports.h"
#include "render/portable/filter_conversion.h"

namespace {

// Conversion buffers come from HeapBlock and go back through MemFreeBlock, the same pair the
// picture palette uses.
const quarls::ConversionAllocator kHeap = {quarls::HeapBlock, MemFreeBlock};

// Reads the Windows palette as the portable layer's palette type in place; no copy is made.
const quarls::LogicalPalette* Logical(const LOGPALETTE* palette) {
    return reinterpret_cast<const quarls::LogicalPalette*>(palette);
}

// The object's conversion fields as the portable layer's state, and back.
quarls::FilterConversion StateOf(const CFilterImpl& f) {
    // Each conversion method copies the fields into this state, calls the portable layer, then
    // writes the results back with Keep.
    quarls::FilterConversion s;
    s.pictureDepth = f.depth;
    s.picturePalette = Logical(f.palette);
    s.convert = f.convert;
    s.paletteChanged = f.paletteChanged;
    s.outDepth = f.outDepth;
    s.outBytes = f.outBytes;
    s.outPalette = reinterpret_cast<quarls::LogicalPalette*>(f.outPalette);
    s.lastPalette = reinterpret_cast<quarls::LogicalPalette*>(f.lastPalette);
    s.remap = f.remap;
    s.cache = f.cache;
    return s;
}

// Only the conversion fields are written back; the picture's depth and palette are inputs only.
void Keep(CFilterImpl& f, const quarls::FilterConversion& s) {
    f.convert = s.convert;
    f.paletteChanged = s.paletteChanged;
    f.outDepth = s.outDepth;
    f.outBytes = s.outBytes;
    f.outPalette = reinterpret_cast<LOGPALETTE*>(s.outPalette);
    f.lastPalette = reinterpret_cast<LOGPALETTE*>(s.lastPalette);
    f.remap = s.remap;
    f.cache = s.cache;
}

}  // namespace

// frameCount starts at 1; every other field starts at zero or null.
CFilterImpl::CFilterImpl()
    : width(0), height(0), depth(0), rowBytes(0), pitch(0), pixelBytes(0), hasAlpha(0),
      pluginFields{0, 0, 0}, frameCount(1), currentFrame(0), property34(0), property33(0),
      palette(nullptr), convert(0), paletteChanged(0), outDepth(0), outBytes(0),
      outPalette(nullptr), lastPalette(nullptr), remap(nullptr), cache(nullptr) {}

CFilterImpl::~CFilterImpl() {
    // The conversion buffers are released through the portable layer before the picture palette is
    // freed.
    quarls::FilterConversion state = StateOf(*this);
    quarls::ReleaseConversion(state, kHeap);
    Keep(*this, state);
    MemFreeBlock(palette);
    palette = nullptr;
}

CFilterImpl* CFilterImpl::ScalarDeletingDestructor(uint32_t deleteFlags) {
    this->~CFilterImpl();
    // Bit 0 of the flags decides whether the memory is freed after destruction; either way the
    // object is destroyed and its address returned.
    if (deleteFlags & 1) ::operator delete(this);
    return this;
}

void CFilterImpl::Reserved2(intptr_t, intptr_t) {}
uint32_t CFilterImpl::GetWriteDepths() {
    return WRITE_DEPTH_8 | WRITE_DEPTH_15 | WRITE_DEPTH_16 | WRITE_DEPTH_24 | WRITE_DEPTH_32;
}
int32_t CFilterImpl::Reserved6() { return 1; }
void CFilterImpl::SetOption7(intptr_t) {}
// By default the filter declares no reading or writing ability, and the write slots report
// IMG_ERR_NOT_SUPPORTED.
int32_t CFilterImpl::CanReadImages() { return 0; }
int32_t CFilterImpl::CanReadAnimations() { return 0; }
int32_t CFilterImpl::CanWriteImages() { return 0; }
int32_t CFilterImpl::CanWriteAnimations() { return 0; }
int32_t CFilterImpl::WriteImage(COutputFile*, const uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                const LOGPALETTE*, const uint8_t*, int32_t) {
    return IMG_ERR_NOT_SUPPORTED;
}
void CFilterImpl::EndRead(CInputFile*) {}
void CFilterImpl::EndWrite(COutputFile*) {}
int32_t CFilterImpl::GetWidth() { return width; }
int32_t CFilterImpl::GetHeight() { return height; }
int32_t CFilterImpl::GetPitch() { return pitch; }
int32_t CFilterImpl::GetDepth() { return depth; }
// Pitch times height in unsigned 32-bit arithmetic: a pitch of 4000 and a height of 1000 give
// 4000000.
uint32_t CFilterImpl::GetImageSize() { return uint32_t(pitch) * uint32_t(height); }
LOGPALETTE* CFilterImpl::GetPalette() { return palette; }
int32_t CFilterImpl::GetTransparentColor(uint32_t*) { return 0; }
int32_t CFilterImpl::HasAlpha() { return hasAlpha; }

int32_t CFilterImpl::SetOutputFormat(int32_t newDepth, const LOGPALETTE* target) {
    quarls::FilterConversion state = StateOf(*this);
    // The target palette is read-only input; the new output fields come back through Keep.
    const int32_t result = quarls::SetOutputFormat(state, kHeap, newDepth, Logical(target));
    Keep(*this, state);
    return result;
}

int32_t CFilterImpl::IsAnimation() { return 0; }
int32_t CFilterImpl::GetFrameCount() { return frameCount; }
int32_t CFilterImpl::GetCurrentFrame() { return currentFrame; }

int32_t CFilterImpl::GetFrameRect(RECT* rect) {
    // The rect is optional; the return is the height whether or not it was filled.
    if (rect) *rect = RECT{0, 0, width, height};
    return height;
}

int32_t CFilterImpl::Property31() { return 0; }
int32_t CFilterImpl::Property32() { return 0; }
int32_t CFilterImpl::Property33() { return property33; }
int32_t CFilterImpl::Property34(intptr_t) { return property34; }
int32_t CFilterImpl::Property35() { return 1; }
int32_t CFilterImpl::Property36() { return 0; }
void CFilterImpl::Rewind() {}
int32_t CFilterImpl::BeginWrite(COutputFile*, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                intptr_t, intptr_t, intptr_t, intptr_t) {
    return IMG_ERR_NOT_SUPPORTED;
}
int32_t CFilterImpl::WriteFrame(COutputFile*, const uint8_t*, const uint8_t*, intptr_t, intptr_t,
                                intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                intptr_t, intptr_t) {
    return IMG_ERR_NOT_SUPPORTED;
}
void CFilterImpl::SetOption40(COutputFile*, intptr_t) {}

int32_t CFilterImpl::SetPaletteSize(int32_t count) {
    // The palette block is allocated zeroed once, with room for 256 entries, and reused on later
    // calls.
    if (!palette) {
        palette = static_cast<LOGPALETTE*>(
            quarls::HeapBlock(sizeof(quarls::LogicalPalette), /*zeroed=*/true));
        if (!palette) return 0;
    } else {
        // Reuse clears only the entries; version and count are set below in both cases.
        std::memset(palette->palPalEntry, 0, sizeof(quarls::LogicalPalette::entries));
    }
    palette->palVersion = quarls::kLogicalPaletteVersion;
    // A palette holds 256 entries: larger counts are 256.
    palette->palNumEntries = WORD(count < 0 ? 0 : count > 256 ? 256 : count);
    // Returns 0 only when the first allocation fails; a negative count sets no entries.
    return 1;
}

int32_t CFilterImpl::ComputeRowSize() {
    // Whole bytes per pixel: 15 and 16 give 2, 24 gives 3, 32 gives 4, 8 gives 1, and 1 and 4 give
    // 0.
    pixelBytes = (depth + 1) / 8;
    // In 64 bits so that a huge width cannot wrap; callers limit sizes.
    const int64_t w = width < 0 ? 0 : width;
    int64_t bytes;
    switch (depth) {
        // One-bit rows round up to 16 pixels, two bytes each, so width 17 gives 4 bytes; four-bit
        // rows hold two pixels a byte, so width 5 gives 3.
        case 1: bytes = 2 * ((w + 15) / 16); break;
        case 4: bytes = (w + 1) / 2; break;
        case 8: bytes = w; break;
        case 15:
        case 16: bytes = 2 * w; break;
        case 24: bytes = 3 * w; break;
        case 32: bytes = 4 * w; break;
        // Unknown depths give a row size of 0.
        default: bytes = 0; break;
    }
    // A size beyond the 32-bit range also gives 0; pitch is not set here.
    rowBytes = bytes > INT32_MAX ? 0 : int32_t(bytes);
    return rowBytes;
}

int32_t CFilterImpl::SetHasAlpha(int32_t value) { return hasAlpha = value; }

void CFilterImpl::ConvertLine(uint8_t* dest, const uint8_t* src, int32_t count) {
    quarls::FilterConversion state = StateOf(*this);
    quarls::ConvertLine(state, dest, src, count);
    Keep(*this, state);
}

int32_t CFilterImpl::PrepareConversion() {
    quarls::FilterConversion state = StateOf(*this);
    const bool done = quarls::PrepareConversion(state, kHeap);
    Keep(*this, state);
    // The portable layer's result comes back as 1 or 0.
    return done;
}

int32_t CFilterImpl::BuildIndexMap() {
    quarls::FilterConversion state = StateOf(*this);
    const bool done = quarls::BuildIndexMap(state, kHeap);
    Keep(*this, state);
    return done;
}

QUARLS_EXPORT_VTABLE(quarls_vtable_CFilterImpl, _ZTV11CFilterImpl);
