// The five per-depth routine tables: single pixels, fills, block transfers
// (blit_kernels.h), mirrors, colour swaps and row conversion, instantiated
// from one template per routine over the depth's format. Everything that is fixed for a call (depth, native
// colour, converter) is decided before the pixel loops.
#include <cstring>

#include "render/portable/blit_kernels.h"
#include "render/portable/pixel_format.h"
#include "render/portable/routine_table.h"
#include "render/portable/row_convert.h"

namespace quarls {

namespace {

constexpr uint32_t kIndexForm = 0x01000000;

// ---- 8 bits ----

void PutPixel8(PixelBlock* d, int32_t x, int32_t y, uint32_t colour) {
    const uint32_t index = (colour & 0xFF000000) == kIndexForm
                               ? (colour & 0xFF)
                               : uint32_t(MatchPaletteIndex(d->palette, colour, SearchCapabilities(d)));
    *d->PixelAt(x, y) = uint8_t(index);
}

uint32_t FetchPixel8(const PixelBlock* d, int32_t x, int32_t y) { return *d->PixelAt(x, y); }

void FillBlock8(PixelBlock* d, int32_t x, int32_t y, int32_t rowStep, int32_t w, int32_t h,
                uint32_t colour) {
    if (w <= 0) return;
    uint8_t* row = d->firstRow + static_cast<intptr_t>(y) * rowStep + x;
    for (int32_t r = 0; r < h; ++r, row += rowStep) std::memset(row, uint8_t(colour), size_t(w));
}

void SwapColor8(PixelBlock* d, int32_t x, int32_t y, int32_t w, int32_t h, int32_t,
                uint32_t newColour, uint32_t oldColour) {
    const uint8_t from = uint8_t(oldColour), to = uint8_t(newColour);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = d->PixelAt(x, y + r);
        for (int32_t i = 0; i < w; ++i)
            if (p[i] == from) p[i] = to;
    }
}

// ---- 15, 16, 24 and 32 bits ----

template <class F>
void PutPixelTrue(PixelBlock* d, int32_t x, int32_t y, uint32_t colour) {
    F::StoreColor(d->PixelAt(x, y), F::FromRgb(colour));
}

template <class F>
uint32_t FetchPixelTrue(const PixelBlock* d, int32_t x, int32_t y) {
    return F::ToRgb(F::Load(d->PixelAt(x, y)));
}

template <class F>
void FillBlockTrue(PixelBlock* d, int32_t x, int32_t y, int32_t rowStep, int32_t w, int32_t h,
                   uint32_t colour) {
    if (w <= 0) return;
    // One row pattern, laid out once, then copied into every row.
    const uint32_t native = F::FromRgb(colour);
    uint8_t pattern[F::kBytes];
    F::StoreWhole(pattern, native);
    const size_t rowBytes = size_t(w) * F::kBytes;
    uint8_t* first = d->firstRow + static_cast<intptr_t>(y) * rowStep + intptr_t(x) * F::kBytes;
    for (size_t i = 0; i < rowBytes; i += F::kBytes) std::memcpy(first + i, pattern, F::kBytes);
    uint8_t* row = first;
    for (int32_t r = 1; r < h; ++r) {
        row += rowStep;
        std::memcpy(row, first, rowBytes);
    }
}

template <class F>
void SwapColorTrue(PixelBlock* d, int32_t x, int32_t y, int32_t w, int32_t h, int32_t,
                   uint32_t newColour, uint32_t oldColour) {
    const uint32_t mask = F::kBytes == 2 ? 0xFFFF : 0xFFFFFF;
    const uint32_t from = F::FromRgb(oldColour) & mask, to = F::FromRgb(newColour);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = d->PixelAt(x, y + r);
        for (int32_t i = 0; i < w; ++i, p += F::kBytes)
            if ((F::Load(p) & mask) == from) F::StoreWhole(p, to);
    }
}

// ---- depth-independent by pixel size ----

template <int Bytes>
void MirrorBlock(PixelBlock* d, int32_t x, int32_t y, int32_t rowStep, int32_t w, int32_t h) {
    uint8_t* row = d->firstRow + static_cast<intptr_t>(y) * rowStep + intptr_t(x) * Bytes;
    for (int32_t r = 0; r < h; ++r, row += rowStep) {
        uint8_t* left = row;
        uint8_t* right = row + intptr_t(w - 1) * Bytes;
        for (int32_t i = 0; i < w / 2; ++i, left += Bytes, right -= Bytes) {
            uint8_t t[Bytes];
            std::memcpy(t, left, Bytes);
            std::memcpy(left, right, Bytes);
            std::memcpy(right, t, Bytes);
        }
    }
}

// The converter is chosen once by the destination's depth; 8-bit sources
// need their palette.
template <int SourceDepthIndex>
int32_t ConvertRows(PixelBlock* d, int32_t dx, int32_t dy, int32_t destRowStep, const PixelBlock* s,
                    int32_t sx, int32_t sy, int32_t w, int32_t h) {
    const RowConverter convert = RowConverterFor(SourceDepthIndex, d->depthIndex);
    if (!convert) return 0;
    if (SourceDepthIndex == 0 && !s->palette) return 0;
    const RowConvertContext context{s->palette ? s->palette->entries : nullptr, d->palette,
                                    SearchCapabilities(d)};
    uint8_t* out = d->firstRow + static_cast<intptr_t>(dy) * destRowStep + intptr_t(dx) * d->bytesPerPixel;
    const uint8_t* in = s->PixelAt(sx, sy);
    for (int32_t r = 0; r < h; ++r, out += destRowStep, in += s->pitch) convert(out, in, w, context);
    return 1;
}

// ---- slots filled by the image-surface work ----

int32_t NoMeasure(uint32_t*, const uint8_t*, int32_t, int32_t, int32_t, uint32_t) { return 0; }
int32_t NoEncode(uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, uint32_t) { return 0; }

template <class F>
constexpr PixelRoutines TrueColourTable() {
    constexpr int I = F::kDepthIndex;
    return PixelRoutines{PutPixelTrue<F>,        FetchPixelTrue<F>,  FillBlockTrue<F>,
                         CopyKeyedAt<I>,         CopyKeyedInkAt<I>,  CopyOpaqueRows,
                         CopyOpaqueInkAt<I>,     ApplyKeyedAt<I>,    ApplyOpaqueAt<I>,
                         MirrorBlock<F::kBytes>, SwapColorTrue<F>,   ConvertRows<I>,
                         NoMeasure,              NoEncode};
}

const PixelRoutines kTables[5] = {
    {PutPixel8, FetchPixel8, FillBlock8, CopyKeyedAt<0>, CopyKeyedInkAt<0>, CopyOpaqueRows,
     CopyOpaqueInkAt<0>, ApplyKeyedAt<0>, ApplyOpaqueAt<0>, MirrorBlock<1>, SwapColor8,
     ConvertRows<0>, NoMeasure, NoEncode},
    TrueColourTable<Format15>(),
    TrueColourTable<Format16>(),
    TrueColourTable<Format24>(),
    TrueColourTable<Format32>(),
};

}  // namespace

const PixelRoutines* PortablePixelRoutines(int depthIndex) {
    return depthIndex >= 0 && depthIndex < 5 ? &kTables[depthIndex] : nullptr;
}

}  // namespace quarls
