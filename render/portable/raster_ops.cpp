// Depth-independent raster routines: overlap-safe move, vertical mirror,
// whole-block scans, colour scaling by the alpha plane, index remapping and
// the staircase-smoothing callbacks. Work that depends on the pixel size is
// instantiated once per size and chosen before the loops.
#include "render/portable/raster_ops.h"

#include <algorithm>
#include <cstring>

#include "render/portable/pixel_format.h"

namespace quarls {

namespace {

size_t RowBytes(const PixelBlock* d, int32_t w) { return size_t(w) * size_t(d->bytesPerPixel); }

}  // namespace

// ---- move and mirror ----

void MoveBlock(PixelBlock* d, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    const size_t n = RowBytes(d, w);
    // Rows run from last to first when the source lies before the destination
    // in reading order, so no source row is overwritten before it is read;
    // memmove takes care of the overlap inside one row.
    if (sy < dy) {
        for (int32_t r = h - 1; r >= 0; --r) std::memmove(d->PixelAt(dx, dy + r), d->PixelAt(sx, sy + r), n);
    } else {
        for (int32_t r = 0; r < h; ++r) std::memmove(d->PixelAt(dx, dy + r), d->PixelAt(sx, sy + r), n);
    }
}

void SwapRows(PixelBlock* d, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h < 2) return;
    const size_t n = RowBytes(d, w);
    uint8_t spare[256];
    for (int32_t k = 0; k < h / 2; ++k) {
        uint8_t* a = d->PixelAt(x, y + k);
        uint8_t* b = d->PixelAt(x, y + h - 1 - k);
        for (size_t done = 0; done < n; done += sizeof(spare)) {
            const size_t part = std::min(sizeof(spare), n - done);
            std::memcpy(spare, a + done, part);
            std::memcpy(a + done, b + done, part);
            std::memcpy(b + done, spare, part);
        }
    }
}

// ---- scans ----

namespace {

// The stored value of every pixel size, read without touching a byte after
// the pixel.
template <int Bytes>
uint32_t StoredAt(const uint8_t* p) {
    if (Bytes == 1) return p[0];
    if (Bytes == 2) return Load16(p);
    if (Bytes == 3) return Load24(p);
    return Load32(p);
}

uint32_t StoredMask(int bytes) { return bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1; }

// A run of the key laid out as stored pixels; 192 bytes hold a whole number
// of pixels of every size, so rows compare against it chunk by chunk with
// memcmp, which tests every pixel and never a word made of two.
struct KeyPattern {
    static constexpr size_t kBytes = 192;
    uint8_t bytes[kBytes];
    KeyPattern(uint32_t key, int pixelBytes) {
        for (size_t i = 0; i < kBytes; i += size_t(pixelBytes))
            for (int b = 0; b < pixelBytes; ++b) bytes[i + b] = uint8_t(key >> (8 * b));
    }
    // Byte offset of the first pixel that differs from the key, or n.
    template <int Bytes>
    size_t FirstDifferent(const uint8_t* row, size_t n, uint32_t key) const {
        size_t at = 0;
        while (at < n) {
            const size_t part = std::min(kBytes, n - at);
            if (std::memcmp(row + at, bytes, part) != 0) break;
            at += part;
        }
        for (; at < n; at += Bytes)
            if (StoredAt<Bytes>(row + at) != key) return at;
        return n;
    }
};

template <int Bytes>
bool EveryPixelIsOf(const PixelBlock* d, uint32_t key) {
    key &= StoredMask(Bytes);
    const KeyPattern pattern(key, Bytes);
    const size_t n = RowBytes(d, d->width);
    for (int32_t y = 0; y < d->height; ++y)
        if (pattern.FirstDifferent<Bytes>(d->PixelAt(0, y), n, key) != n) return false;
    return true;
}

template <int Bytes>
bool AnyPixelIsOf(const PixelBlock* d, uint32_t key) {
    key &= StoredMask(Bytes);
    const int32_t w = d->width;
    // Chunks of pixels are tested without a branch per pixel, so the
    // compiler can compare several at once; the scan stops after the chunk
    // that holds the first match.
    constexpr int32_t kChunk = 32;
    for (int32_t y = 0; y < d->height; ++y) {
        const uint8_t* row = d->PixelAt(0, y);
        if (Bytes == 1) {
            if (std::memchr(row, int(key), size_t(w))) return true;
            continue;
        }
        for (int32_t x = 0; x < w; x += kChunk) {
            const int32_t end = std::min(w, x + kChunk);
            bool hit = false;
            for (int32_t i = x; i < end; ++i) hit |= StoredAt<Bytes>(row + size_t(i) * Bytes) == key;
            if (hit) return true;
        }
    }
    return false;
}

template <int Bytes>
bool BoundsOf(const PixelBlock* d, uint32_t key, int32_t box[4]) {
    key &= StoredMask(Bytes);
    const KeyPattern pattern(key, Bytes);
    const size_t n = RowBytes(d, d->width);
    int32_t left = d->width, top = d->height, right = 0, bottom = 0;
    for (int32_t y = 0; y < d->height; ++y) {
        const uint8_t* row = d->PixelAt(0, y);
        const size_t first = pattern.FirstDifferent<Bytes>(row, n, key);
        if (first == n) continue;
        size_t last = n - Bytes;
        while (last > first && StoredAt<Bytes>(row + last) == key) last -= Bytes;
        left = std::min(left, int32_t(first / Bytes));
        right = std::max(right, int32_t(last / Bytes) + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (bottom == 0) return false;
    box[0] = left;
    box[1] = top;
    box[2] = right;
    box[3] = bottom;
    return true;
}

template <template <int> class Op, class... Args>
auto BySize(int bytes, Args... args) {
    switch (bytes) {
        case 1: return Op<1>::Run(args...);
        case 2: return Op<2>::Run(args...);
        case 3: return Op<3>::Run(args...);
        default: return Op<4>::Run(args...);
    }
}

template <int B> struct Every { static bool Run(const PixelBlock* d, uint32_t k) { return EveryPixelIsOf<B>(d, k); } };
template <int B> struct Any { static bool Run(const PixelBlock* d, uint32_t k) { return AnyPixelIsOf<B>(d, k); } };
template <int B> struct Bounds {
    static bool Run(const PixelBlock* d, uint32_t k, int32_t* box) { return BoundsOf<B>(d, k, box); }
};

bool HasPixels(const PixelBlock* d) {
    return d->width > 0 && d->height > 0 && d->bytesPerPixel >= 1 && d->bytesPerPixel <= 4;
}

}  // namespace

bool EveryPixelIs(const PixelBlock* d, uint32_t key) {
    return !HasPixels(d) || BySize<Every>(d->bytesPerPixel, d, key);
}

bool AnyPixelIs(const PixelBlock* d, uint32_t key) {
    return HasPixels(d) && BySize<Any>(d->bytesPerPixel, d, key);
}

bool BoundsOfPixelsNot(const PixelBlock* d, uint32_t key, int32_t box[4]) {
    return HasPixels(d) && BySize<Bounds>(d->bytesPerPixel, d, key, box);
}

// ---- colour scaling by alpha ----

namespace {

// Channel positions and widths of the stored pixel of each depth above 8
// bits; the channels are scaled in their own width.
struct Channel {
    int shift, bits;
};
struct Layout {
    int bytes;
    Channel channels[3];
};
constexpr Layout kLayouts[5] = {
    {1, {{0, 0}, {0, 0}, {0, 0}}},
    {2, {{10, 5}, {5, 5}, {0, 5}}},
    {2, {{11, 5}, {5, 6}, {0, 5}}},
    {3, {{16, 8}, {8, 8}, {0, 8}}},
    {4, {{16, 8}, {8, 8}, {0, 8}}},
};

uint32_t LoadStored(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}
void StoreStored(uint8_t* p, int bytes, uint32_t v) {
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

// c x a / 255 in the channel's own width.
uint32_t Premultiplied(uint32_t c, int, uint32_t a) { return c * a / 255; }

// The channel taken as an 8-bit value (narrow channels shifted up), scaled
// by 255 / a, saturated at 255 (the colour may not have been premultiplied),
// then reduced to the channel's top bits again.
uint32_t Unpremultiplied(uint32_t c, int bits, uint32_t a) {
    const uint32_t wide = c << (8 - bits);
    return std::min<uint32_t>(wide * 255 / a, 255) >> (8 - bits);
}

template <uint32_t (*Scale)(uint32_t, int, uint32_t), bool ZeroWholePixel>
void ScaleByAlpha(PixelBlock* d) {
    if (!d->alphaFirstRow || d->depthIndex < 1 || d->depthIndex > 4) return;
    const Layout& layout = kLayouts[d->depthIndex];
    uint32_t colourMask = 0;
    for (const Channel& c : layout.channels) colourMask |= ((1u << c.bits) - 1) << c.shift;
    for (int32_t y = 0; y < d->height; ++y) {
        uint8_t* p = d->PixelAt(0, y);
        const uint8_t* alpha = d->alphaFirstRow + intptr_t(y) * d->alphaPitch;
        for (int32_t x = 0; x < d->width; ++x, p += layout.bytes) {
            const uint32_t a = alpha[x];
            if (a == 255) continue;
            const uint32_t v = LoadStored(p, layout.bytes);
            uint32_t out = v & ~colourMask;
            if (a == 0) {
                StoreStored(p, layout.bytes, ZeroWholePixel ? 0 : out);
                continue;
            }
            for (const Channel& c : layout.channels) {
                const uint32_t value = (v >> c.shift) & ((1u << c.bits) - 1);
                out |= Scale(value, c.bits, a) << c.shift;
            }
            StoreStored(p, layout.bytes, out);
        }
    }
}

}  // namespace

void PremultiplyBlock(PixelBlock* d) { ScaleByAlpha<Premultiplied, false>(d); }

void UnpremultiplyBlock(PixelBlock* d) { ScaleByAlpha<Unpremultiplied, true>(d); }

// ---- index remapping ----

void RemapBlockIndices(PixelBlock* d, const uint8_t* table) {
    if (!table || d->bytesPerPixel != 1) return;
    for (int32_t y = 0; y < d->height; ++y) {
        uint8_t* row = d->PixelAt(0, y);
        for (int32_t x = 0; x < d->width; ++x) row[x] = table[row[x]];
    }
}

// ---- staircase smoothing ----

namespace {

// Index 4 is the centre; 1, 3, 5, 7 the edge neighbours; 0, 2, 6, 8 the
// corners.
constexpr uint32_t kWeights[9] = {1, 2, 1, 2, 12, 2, 1, 2, 1};

uint32_t SmoothOver(const uint32_t* dest, const uint32_t* src, uint32_t key) {
    const bool insideCorner = src[4] == key && !(src[1] == key && src[7] == key) &&
                              !(src[3] == key && src[5] == key);
    if (!insideCorner) return dest[4];
    // Neighbours that are transparent in the source count as the centre.
    uint32_t red = 0, green = 0, blue = 0;
    for (int i = 0; i < 9; ++i) {
        const uint32_t n = src[i] == key ? dest[4] : dest[i];
        red += kWeights[i] * RedOf(n);
        green += kWeights[i] * GreenOf(n);
        blue += kWeights[i] * BlueOf(n);
    }
    return MakeRgb(red / 24, green / 24, blue / 24);
}

}  // namespace

uint32_t SmoothKeyEdge(const uint32_t* destBlock, const uint32_t* srcBlock, uintptr_t key) {
    return SmoothOver(destBlock, srcBlock, uint32_t(key));
}

uint32_t SmoothBlackEdge(const uint32_t* destBlock, const uint32_t* srcBlock, uintptr_t keyColour) {
    uint32_t dest[9];
    for (int i = 0; i < 9; ++i) dest[i] = destBlock[i] == 0 ? uint32_t(keyColour) : destBlock[i];
    return SmoothOver(dest, srcBlock, 0);
}

}  // namespace quarls
