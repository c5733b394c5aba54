// The run-length block (run_length.h): measuring and encoding, one walk over
// the rows instantiated per depth and per writer, and the check of blocks
// that arrive from outside.
#include <cstring>

#include "render/portable/pixel_format.h"
#include "render/portable/run_length.h"

namespace quarls {

namespace {

// Pixels from p on, at most n, whose stored value is (Equal) or is not the
// key. Values are compared whole, so a 32-bit pixel whose fourth byte is not
// 0 never matches a key made from a colour.
template <class D, bool Equal>
int32_t CountWhile(const uint8_t* p, int32_t n, uint32_t key) {
    int32_t i = 0;
    while (i < n && (D::Load(p) == key) == Equal) {
        ++i;
        p += D::kBytes;
    }
    return i;
}

// What MeasureRuns counts: the bytes of both streams.
struct StreamSizes {
    uint64_t control = 0;
    uint64_t pixels = 0;
    void BeginRow(int32_t) {}
    bool Pair(uint32_t, uint32_t) {
        control += 2;
        return true;
    }
    bool Pixels(const uint8_t*, size_t bytes) {
        pixels += bytes;
        return true;
    }
};

// What EncodeRuns writes: the row table and both streams, each stream
// refusing to pass its end (the control stream ends where the pixels start).
struct StreamWriter {
    uint8_t* block;
    uint8_t* control;
    uint8_t* controlEnd;
    uint8_t* pixels;
    uint8_t* pixelsEnd;
    void BeginRow(int32_t y) {
        uint8_t* entry = block + 4 + 8 * size_t(y);
        Store32(entry, uint32_t(control - (block + 4)));
        Store32(entry + 4, uint32_t(pixels - (block + 4)));
    }
    bool Pair(uint32_t skip, uint32_t run) {
        if (controlEnd - control < 2) return false;
        control[0] = uint8_t(skip);
        control[1] = uint8_t(run);
        control += 2;
        return true;
    }
    bool Pixels(const uint8_t* from, size_t bytes) {
        if (size_t(pixelsEnd - pixels) < bytes) return false;
        std::memcpy(pixels, from, bytes);
        pixels += bytes;
        return true;
    }
};

// Each row as (skip, run) segments, counts above 255 split: a skip into
// (255, 0) pairs while 256 or more remain, a run into (..., 255) and then
// (0, ...) pairs the same way. False when the writer refused.
template <class D, class Writer>
bool WalkRows(Writer& out, const uint8_t* firstRow, int32_t w, int32_t h, intptr_t rowStep,
              uint32_t key) {
    const uint8_t* row = firstRow;
    for (int32_t y = 0; y < h; ++y, row += rowStep) {
        out.BeginRow(y);
        const uint8_t* p = row;
        for (int32_t left = w; left > 0;) {
            int32_t skip = CountWhile<D, true>(p, left, key);
            p += intptr_t(skip) * D::kBytes;
            left -= skip;
            const int32_t run = CountWhile<D, false>(p, left, key);
            for (; skip >= 256; skip -= 255)
                if (!out.Pair(255, 0)) return false;
            int32_t rest = run;
            for (; rest >= 256; rest -= 255, skip = 0)
                if (!out.Pair(uint32_t(skip), 255)) return false;
            if (!out.Pair(uint32_t(skip), uint32_t(rest))) return false;
            if (!out.Pixels(p, size_t(run) * D::kBytes)) return false;
            p += intptr_t(run) * D::kBytes;
            left -= run;
        }
    }
    return true;
}

}  // namespace

template <int DepthIndex>
int32_t MeasureRunsAt(uint32_t* outSizes, const uint8_t* firstRow, int32_t w, int32_t h,
                      int32_t rowStep, uint32_t key) {
    if (!outSizes || !firstRow || w < 0 || h < 0) return 0;
    StreamSizes sizes;
    WalkRows<FormatAt<DepthIndex>>(sizes, firstRow, w, h, rowStep, key);
    const uint64_t table = 8 * uint64_t(h);
    const uint64_t total = 4 + table + sizes.control + sizes.pixels;
    if (total > uint64_t(INT32_MAX)) return 0;
    outSizes[0] = uint32_t(total);
    outSizes[1] = uint32_t(table);
    outSizes[2] = uint32_t(table + sizes.control);
    return int32_t(total);
}

template <int DepthIndex>
int32_t EncodeRunsAt(uint8_t* outBlock, const uint8_t* firstRow, int32_t w, int32_t h,
                     int32_t rowStep, uint32_t key) {
    if (!outBlock || !firstRow || w < 0 || h < 0) return 0;
    if (h == 0) return 1;  // the total word is all there is
    const uint64_t total = Load32(outBlock);
    const uint64_t control = 4 + uint64_t(Load32(outBlock + 4));
    const uint64_t pixels = 4 + uint64_t(Load32(outBlock + 8));
    if (control < RunLengthHeaderBytes(h) || pixels < control || total < pixels) return 0;
    StreamWriter out{outBlock, outBlock + control, outBlock + pixels, outBlock + pixels,
                     outBlock + total};
    return WalkRows<FormatAt<DepthIndex>>(out, firstRow, w, h, rowStep, key) ? 1 : 0;
}

bool ValidateRunLengthBlock(const uint8_t* block, size_t available, int32_t width, int32_t height,
                            int32_t bytesPerPixel) {
    if (!block || available < 4 || width < 0 || height < 0 || bytesPerPixel < 1 ||
        bytesPerPixel > 4)
        return false;
    // All positions below count from the block's first byte and stay within
    // 64 bits: the total is at most 2^32, a row adds at most 4 x 2^31.
    const uint64_t total = Load32(block);
    const uint64_t header = RunLengthHeaderBytes(height);
    if (total > available || total < header) return false;
    if (height == 0) return true;
    uint64_t control = 4 + uint64_t(Load32(block + 4));
    const uint64_t pixelStart = 4 + uint64_t(Load32(block + 8));
    if (control < header || pixelStart < control || pixelStart > total) return false;
    uint64_t pixels = pixelStart;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* entry = block + 4 + 8 * size_t(y);
        if (4 + uint64_t(Load32(entry)) != control || 4 + uint64_t(Load32(entry + 4)) != pixels)
            return false;
        uint64_t covered = 0, stored = 0;
        while (covered < uint64_t(width)) {
            if (pixelStart - control < 2) return false;
            const uint32_t skip = block[control], run = block[control + 1];
            control += 2;
            covered += skip + run;
            stored += run;
        }
        if (covered != uint64_t(width)) return false;
        pixels += stored * uint64_t(bytesPerPixel);
        if (pixels > total) return false;
    }
    return true;
}

#define QUARLS_INSTANTIATE(I)                                                               \
    template int32_t MeasureRunsAt<I>(uint32_t*, const uint8_t*, int32_t, int32_t, int32_t, \
                                      uint32_t);                                            \
    template int32_t EncodeRunsAt<I>(uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, uint32_t);
QUARLS_INSTANTIATE(0)
QUARLS_INSTANTIATE(1)
QUARLS_INSTANTIATE(2)
QUARLS_INSTANTIATE(3)
QUARLS_INSTANTIATE(4)
#undef QUARLS_INSTANTIATE

}  // namespace quarls
