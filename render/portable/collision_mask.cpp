// Building a collision mask from pixels: one row packer per kind of source
// (run-length block, alpha plane, stored values against the key at each
// depth), chosen once per call, and the platform variant's column counters
// applied to each packed row.
#include "render/portable/collision_mask.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "render/portable/pixel_format.h"

namespace quarls {

namespace {

// Sets pixels [from, to) of a row.
void SetBitRange(uint8_t* row, int32_t from, int32_t to) {
    if (from >= to) return;
    const int32_t firstByte = from >> 3, lastByte = (to - 1) >> 3;
    const uint8_t head = uint8_t(0xFF << (from & 7));
    const uint8_t tail = uint8_t(0xFF >> (7 - ((to - 1) & 7)));
    if (firstByte == lastByte) {
        row[firstByte] |= head & tail;
        return;
    }
    row[firstByte] |= head;
    std::memset(row + firstByte + 1, 0xFF, size_t(lastByte - firstByte - 1));
    row[lastByte] |= tail;
}

// Packs w decisions, eight to a byte, the first into bit 0.
template <class IsSolid>
void PackRow(uint8_t* out, int32_t w, IsSolid isSolid) {
    for (int64_t x = 0; x < w; x += 8) {
        const int32_t n = int32_t(std::min<int64_t>(8, w - x));
        uint32_t byte = 0;
        for (int32_t i = 0; i < n; ++i) byte |= uint32_t(isSolid(int32_t(x) + i)) << i;
        out[x >> 3] = uint8_t(byte);
    }
}

// Stored values against the key, whole.
template <class D>
struct KeyedRows {
    const PixelBlock& b;
    void operator()(int32_t y, uint8_t* out) const {
        const uint8_t* p = b.firstRow + intptr_t(y) * b.pitch;
        const uint32_t key = b.transparentNative;
        PackRow(out, b.width,
                [&](int32_t x) { return D::Load(p + intptr_t(x) * D::kBytes) != key; });
    }
};

struct AlphaRows {
    const PixelBlock& b;
    void operator()(int32_t y, uint8_t* out) const {
        const uint8_t* a = b.alphaFirstRow + intptr_t(y) * b.alphaPitch;
        PackRow(out, b.width, [&](int32_t x) { return a[x] != 0; });
    }
};

// The (skip, run) pairs of each row of a run-length block: runs are solid.
struct RunRows {
    const PixelBlock& b;
    void operator()(int32_t y, uint8_t* out) const {
        const uint8_t* block = b.firstRow;
        const uint8_t* control = block + 4 + Load32(block + 4 + 8 * size_t(y));
        for (int32_t x = 0; x < b.width; control += 2) {
            x += control[0];
            const int32_t end = std::min(b.width, x + control[1]);
            SetBitRange(out, x, end);
            x = std::max(x, end);
        }
    }
};

// Keeps, in a packed row, only the solid pixels whose column still counts
// above 0, and counts them down.
void KeepFirstPerColumn(uint8_t* row, int32_t rowBytes, uint8_t* counters) {
    for (int32_t i = 0; i < rowBytes; ++i) {
        uint32_t bits = row[i];
        while (bits) {
            const int bit = __builtin_ctz(bits);
            bits &= bits - 1;
            uint8_t& left = counters[i * 8 + bit];
            if (left > 0)
                --left;
            else
                row[i] &= uint8_t(~(1u << bit));
        }
    }
}

template <class Rows>
void BuildRows(CollisionMask* mask, Rows rows, uint8_t* counters) {
    uint8_t* row = MaskBits(mask);
    for (int32_t y = 0; y < mask->height; ++y, row += mask->rowBytes) {
        std::memset(row, 0, size_t(mask->rowBytes));
        rows(y, row);
        if (counters) KeepFirstPerColumn(row, mask->rowBytes, counters);
    }
}

}  // namespace

uint32_t BuildCollisionMask(const PixelBlock& pixels, bool runLength, uint32_t flags,
                            CollisionMask* mask) {
    const uint32_t size = MaskRecordBytes(pixels.width, pixels.height);
    if (!mask || !pixels.firstRow || size == 0 || pixels.depthIndex < 0 || pixels.depthIndex > 4)
        return 0;
    std::unique_ptr<uint8_t[]> counters;
    if (flags & kMaskPlatformVariant) {
        // One counter per column of whole bytes, so that padding bits index
        // inside the block (they are never set).
        const size_t columns = size_t(MaskRowBytes(pixels.width)) * 8;
        counters.reset(new (std::nothrow) uint8_t[columns]);
        if (!counters) return 0;
        std::memset(counters.get(), kPlatformDepth, columns);
    }
    *mask = CollisionMask{
        kMaskBitsOffset, pixels.width, pixels.height, MaskRowBytes(pixels.width), 0, 0,
        {0, 0, 0, 0, 0}};
    if (runLength) {
        BuildRows(mask, RunRows{pixels}, counters.get());
    } else if (pixels.alphaFirstRow) {
        BuildRows(mask, AlphaRows{pixels}, counters.get());
    } else {
        WithDepth(pixels.depthIndex, [&](auto format) {
            BuildRows(mask, KeyedRows<decltype(format)>{pixels}, counters.get());
            return 0;
        });
    }
    return size;
}

}  // namespace quarls
