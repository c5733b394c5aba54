// The five per-depth routine tables: single pixels, fills, block transfers
// (blit_kernels.h), mirrors, colour swaps and row conversion, instantiated
// from one template per routine over the depth's traits (pixel_format.h).
// Everything that is fixed for a call (depth, native colour, converter) is
// decided before the pixel loops.
#include <cstring>

#include "render/portable/blit_kernels.h"
#include "render/portable/pixel_format.h"
#include "render/portable/routine_table.h"
#include "render/portable/row_convert.h"
#include "render/portable/run_length.h"

namespace quarls {

namespace {

// ---- 15, 16, 24 and 32 bits: colours as RGB values ----

template <class F>
void PutPixel(PixelBlock* d, int32_t x, int32_t y, uint32_t colour) {
    // The RGB colour becomes the format's native value first; nothing is clipped, so (x, y) must
    // lie inside the block.
    F::StoreColor(d->PixelAt(x, y), F::FromRgb(colour));
}

template <class F>
uint32_t FetchPixel(const PixelBlock* d, int32_t x, int32_t y) {
    return F::ToRgb(F::Load(d->PixelAt(x, y)));
}

template <class F>
void FillBlock(PixelBlock* d, int32_t x, int32_t y, int32_t rowStep, int32_t w, int32_t h,
               uint32_t colour) {
    // A non-positive width returns here, before size_t(w) could turn it into a huge byte count.
    if (w <= 0) return;
    // One row pattern, laid out once, then copied into every row.
    const uint32_t native = F::FromRgb(colour);
    uint8_t pattern[F::kBytes];
    F::Store(pattern, native);
    const size_t rowBytes = size_t(w) * F::kBytes;
    // The first row is addressed through rowStep, the same step that moves on to each later row.
    uint8_t* first = d->firstRow + static_cast<intptr_t>(y) * rowStep + intptr_t(x) * F::kBytes;
    for (size_t i = 0; i < rowBytes; i += F::kBytes) std::memcpy(first + i, pattern, F::kBytes);
    uint8_t* row = first;
    // Later rows are copied whole from the first, one memcpy of rowBytes each; with 2-byte pixels
    // and w = 3 every copy is 6 bytes.
    for (int32_t r = 1; r < h; ++r) {
        row += rowStep;
        std::memcpy(row, first, rowBytes);
    }
}

// Only the bits in kColourBits are compared, so other stored bits cannot block a match, while the
// new value is stored whole; the unnamed int32_t parameter is not read.
template <class F>
void SwapColor(PixelBlock* d, int32_t x, int32_t y, int32_t w, int32_t h, int32_t,
               uint32_t newColour, uint32_t oldColour) {
    constexpr uint32_t mask = F::kColourBits;
    const uint32_t from = F::FromRgb(oldColour) & mask, to = F::FromRgb(newColour);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = d->PixelAt(x, y + r);
        for (int32_t i = 0; i < w; ++i, p += F::kBytes)
            if ((F::Load(p) & mask) == from) F::Store(p, to);
    }
}

// ---- 8 bits: indices, taken as they are ----

constexpr uint32_t kIndexForm = 0x01000000;

// A colour whose top byte is 0x01 is an index in its low byte, so 0x01000007 writes 7; any other
// value is matched against the block's palette.
template <>
void PutPixel<Format8>(PixelBlock* d, int32_t x, int32_t y, uint32_t colour) {
    const uint32_t index =
        (colour & 0xFF000000) == kIndexForm
            ? (colour & 0xFF)
            : uint32_t(MatchPaletteIndex(d->palette, colour, SearchCapabilities(d)));
    *d->PixelAt(x, y) = uint8_t(index);
}

// Unlike the wider depths, this returns the stored index rather than an RGB value.
template <>
uint32_t FetchPixel<Format8>(const PixelBlock* d, int32_t x, int32_t y) {
    return *d->PixelAt(x, y);
}

// The colour's low byte is written as an index with no palette match, unlike PutPixel, one memset
// per row.
template <>
void FillBlock<Format8>(PixelBlock* d, int32_t x, int32_t y, int32_t rowStep, int32_t w, int32_t h,
                        uint32_t colour) {
    if (w <= 0) return;
    uint8_t* row = d->firstRow + static_cast<intptr_t>(y) * rowStep + x;
    for (int32_t r = 0; r < h; ++r, row += rowStep) std::memset(row, uint8_t(colour), size_t(w));
}

template <>
void SwapColor<Format8>(PixelBlock* d, int32_t x, int32_t y, int32_t w, int32_t h, int32_t,
                        uint32_t newColour, uint32_t oldColour) {
    const uint8_t from = uint8_t(oldColour), to = uint8_t(newColour);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* p = d->PixelAt(x, y + r);
        for (int32_t i = 0; i < w; ++i)
            if (p[i] == from) p[i] = to;
    }
}

// ---- depth-independent by pixel size ----

template <int Bytes>
void MirrorBlock(PixelBlock* d, int32_t x, int32_t y, int32_t rowStep, int32_t w, int32_t h) {
    // Each row is reversed by swapping pixels inward from both ends, w / 2 swaps per row; with w =
    // 5, pixels 0 and 4 and then 1 and 3 trade places, and pixel 2 stays.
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
    // A null converter means there is no conversion from the source depth to the destination's, so
    // 0 is returned with nothing written.
    const RowConverter convert = RowConverterFor(SourceDepthIndex, d->depthIndex);
    if (!convert) return 0;
    // An 8-bit source without a palette also returns 0 before any row is touched.
    if (SourceDepthIndex == 0 && !s->palette) return 0;
    const PaletteContext context{EntriesOf(s), d->palette, SearchCapabilities(d)};
    uint8_t* out = d->firstRow + static_cast<intptr_t>(dy) * destRowStep + intptr_t(dx) * d->bytesPerPixel;
    const uint8_t* in = s->PixelAt(sx, sy);
    for (int32_t r = 0; r < h; ++r, out += destRowStep, in += s->pitch) convert(out, in, w, context);
    return 1;
}

// The entries fill PixelRoutines in declaration order, so they must follow its field order.
template <class F>
constexpr PixelRoutines RoutinesOf() {
    constexpr int I = F::kDepthIndex;
    return PixelRoutines{PutPixel<F>,            FetchPixel<F>,     FillBlock<F>,
                         CopyKeyedAt<I>,         CopyKeyedInkAt<I>, CopyOpaqueRows,
                         CopyOpaqueInkAt<I>,     ApplyKeyedAt<I>,   ApplyOpaqueAt<I>,
                         MirrorBlock<F::kBytes>, SwapColor<F>,      ConvertRows<I>,
                         MeasureRunsAt<I>,       EncodeRunsAt<I>};
}

// There is one table per format, with static storage, so the returned pointers stay valid for the
// life of the program.
template <class F>
constexpr PixelRoutines kRoutines = RoutinesOf<F>();

}  // namespace

const PixelRoutines* PortablePixelRoutines(int depthIndex) {
    return WithDepth(depthIndex, [](auto format) { return &kRoutines<decltype(format)>; });
}

}  // namespace quarls
