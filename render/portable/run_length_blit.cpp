// The run-length routine tables: block transfers (slots 3 to 6) whose source
// pixel block holds a run-length block (run_length.h) in place of rows. One
// walker, instantiated per depth and per pair of steps (what happens to
// skipped pixels, what happens to runs), reads the block in place: the row
// table starts each row at once; pairs left of the rectangle only move the
// pixel stream on, the pair across its left edge is split, runs are cut at
// its right edge and the rest of the row is never read.
//
// The results equal those of the plain routines on the decoded image, whose
// skipped pixels hold the transparent colour: where a plain routine would
// read such pixels (opaque copies, and keyed copies from a source with an
// alpha plane, where the plane decides and not the colour), the skipped
// pixels are read from a row of the transparent colour made once per call.
#include <algorithm>
#include <cstring>

#include "render/portable/blit_loops.h"
#include "render/portable/ink_table.h"
#include "render/portable/pixel_format.h"
#include "render/portable/routine_table.h"
#include "render/portable/run_length.h"

namespace quarls {

namespace {

// Pairs never count more than 255 pixels.
constexpr int32_t kLongestCount = 255;

// ---- what happens to skipped pixels ----

struct LeaveSkipped {
    void operator()(uint8_t*, int32_t, int32_t, int32_t) const {}
};

// The source's transparent colour, kLongestCount pixels of it at most.
template <class D>
struct KeyRow {
    uint8_t bytes[kLongestCount * D::kBytes];
    KeyRow(uint32_t key, int32_t width) {
        const int32_t n = std::min(width, kLongestCount);
        for (int32_t i = 0; i < n; ++i) D::Store(bytes + i * D::kBytes, key);
    }
};

// Skipped pixels go through a run step as pixels of the transparent colour.
template <class RunStep>
struct SkipAsKey {
    RunStep run;
    const uint8_t* keys;
    void operator()(uint8_t* dest, int32_t n, int32_t x, int32_t y) const {
        run(dest, keys, n, x, y);
    }
};

// ---- what happens to runs ----

// Copies n bytes between blocks that do not overlap. Runs are a few dozen
// bytes long, where a general copy spends more on its start than on the
// bytes: whole 16-byte blocks and a last one that overlaps the one before,
// shorter runs as two overlapping words.
inline void CopyRunBytes(uint8_t* dest, const uint8_t* src, size_t n) {
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i last = ink::Load16Bytes(src + n - 16);
        for (size_t i = 0; i + 16 < n; i += 16)
            ink::Store16Bytes(dest + i, ink::Load16Bytes(src + i));
        ink::Store16Bytes(dest + n - 16, last);
        return;
    }
#endif
    if (n >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, src, 8);
        std::memcpy(&tail, src + n - 8, 8);
        std::memcpy(dest, &head, 8);
        std::memcpy(dest + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, src, 4);
        std::memcpy(&tail, src + n - 4, 4);
        std::memcpy(dest, &head, 4);
        std::memcpy(dest + n - 4, &tail, 4);
    } else {
        for (size_t i = 0; i < n; ++i) dest[i] = src[i];
    }
}

template <class D>
struct CopyRun {
    void operator()(uint8_t* dest, const uint8_t* src, int32_t n, int32_t, int32_t) const {
        CopyRunBytes(dest, src, size_t(n) * D::kBytes);
    }
};

// A one-row span of an ink loop, with the source's alpha at (x, y) when the
// source has a plane.
struct SpanRun {
    ink::SpanLoop loop;
    const InkContext* context;
    const PixelBlock* source;
    void operator()(uint8_t* dest, const uint8_t* src, int32_t n, int32_t x, int32_t y) const {
        ink::Span span{dest, src, nullptr, 0, 0, 0, n, 1, source->transparentNative};
        if (source->alphaFirstRow)
            span.alpha = source->alphaFirstRow + intptr_t(y) * source->alphaPitch + x;
        loop(*context, span);
    }
};

// ---- the walker ----

template <class D, class SkipStep, class RunStep>
void WalkRuns(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx, int32_t sy,
              int32_t w, int32_t h, const SkipStep& skipStep, const RunStep& runStep) {
    const uint8_t* block = s->firstRow;
    uint8_t* destRow = d->PixelAt(dx, dy);
    for (int32_t y = sy; y < sy + h; ++y, destRow += d->pitch) {
        const uint8_t* entry = block + 4 + 8 * size_t(y);
        const uint8_t* control = block + 4 + Load32(entry);
        const uint8_t* pixels = block + 4 + Load32(entry + 4);
        // Pairs that end left of the rectangle.
        int32_t x = 0, skip, run;
        for (;;) {
            skip = control[0];
            run = control[1];
            control += 2;
            if (x + skip + run > sx) break;
            x += skip + run;
            pixels += intptr_t(run) * D::kBytes;
        }
        // The pair across the left edge loses its part before sx.
        const int32_t before = sx - x;
        if (before >= skip) {
            run -= before - skip;
            pixels += intptr_t(before - skip) * D::kBytes;
            skip = 0;
        } else {
            skip -= before;
        }
        // Pairs inside, the last one cut at the right edge; c counts the
        // pixels of the rectangle's row done.
        for (int32_t c = 0;;) {
            const int32_t skipped = std::min(skip, w - c);
            if (skipped > 0) skipStep(destRow + intptr_t(c) * D::kBytes, skipped, sx + c, y);
            c += skipped;
            if (c == w) break;
            const int32_t stored = std::min(run, w - c);
            if (stored > 0) runStep(destRow + intptr_t(c) * D::kBytes, pixels, stored, sx + c, y);
            c += stored;
            if (c == w) break;
            pixels += intptr_t(run) * D::kBytes;
            skip = control[0];
            run = control[1];
            control += 2;
        }
    }
}

// Runs and skipped pixels through the same span loop, the skipped ones read
// from a row of the transparent colour.
template <class D>
void WalkAllThrough(ink::SpanLoop loop, const InkContext& c, PixelBlock* d, int32_t dx, int32_t dy,
                    const PixelBlock* s, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    const KeyRow<D> keys(s->transparentNative, w);
    const SpanRun step{loop, &c, s};
    WalkRuns<D>(d, dx, dy, s, sx, sy, w, h, SkipAsKey<SpanRun>{step, keys.bytes}, step);
}

// ---- the four routines ----

template <class D>
int32_t RunCopyKeyed(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                     int32_t sy, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return 1;
    InkContext c;
    const bool havePalette = PrepareInkContext(c, d, s);
    if (!s->alphaFirstRow) {
        WalkRuns<D>(d, dx, dy, s, sx, sy, w, h, LeaveSkipped{}, CopyRun<D>{});
        return 1;
    }
    if (!havePalette) return 0;  // 8-bit alpha blends match in the destination palette
    WalkAllThrough<D>(ink::AlphaSpan<D, ink::OpCopy<D>>, c, d, dx, dy, s, sx, sy, w, h);
    return 1;
}

template <class D>
int32_t RunCopyOpaque(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                      int32_t sy, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return 1;
    const KeyRow<D> keys(s->transparentNative, w);
    WalkRuns<D>(d, dx, dy, s, sx, sy, w, h, SkipAsKey<CopyRun<D>>{{}, keys.bytes}, CopyRun<D>{});
    return 1;
}

template <class D>
int32_t RunCopyKeyedInk(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                        int32_t sy, int32_t w, int32_t h, int32_t effect, uint32_t parameter) {
    InkContext c;
    bool failed;
    const InkRow* row =
        PrepareInkRow(c, D::kDepthIndex, d, s, effect, parameter, s->alphaFirstRow != nullptr,
                      &failed);
    if (failed) return 0;
    if (!row) return RunCopyKeyed<D>(d, dx, dy, s, sx, sy, w, h);
    if (w <= 0 || h <= 0) return 1;
    if (s->alphaFirstRow)
        WalkAllThrough<D>(row->alpha, c, d, dx, dy, s, sx, sy, w, h);
    else
        WalkRuns<D>(d, dx, dy, s, sx, sy, w, h, LeaveSkipped{}, SpanRun{row->keyed, &c, s});
    return 1;
}

// Skipped pixels are combined with the destination as the opaque step
// combines a source pixel of the transparent colour, so the fourth byte at
// 32 bits follows the opaque inversion as in every other opaque copy.
template <class D>
int32_t RunCopyOpaqueInk(PixelBlock* d, int32_t dx, int32_t dy, const PixelBlock* s, int32_t sx,
                         int32_t sy, int32_t w, int32_t h, int32_t effect, uint32_t parameter) {
    InkContext c;
    bool failed;
    const InkRow* row = PrepareInkRow(c, D::kDepthIndex, d, s, effect, parameter, false, &failed);
    if (failed) return 0;
    if (!row) return RunCopyOpaque<D>(d, dx, dy, s, sx, sy, w, h);
    if (w <= 0 || h <= 0) return 1;
    WalkAllThrough<D>(row->opaque, c, d, dx, dy, s, sx, sy, w, h);
    return 1;
}

// Only the block transfers read a run-length source; every other slot stays
// empty.
template <class D>
constexpr PixelRoutines RunLengthRoutinesOf() {
    PixelRoutines r{};
    r.CopyKeyed = RunCopyKeyed<D>;
    r.CopyKeyedInk = RunCopyKeyedInk<D>;
    r.CopyOpaque = RunCopyOpaque<D>;
    r.CopyOpaqueInk = RunCopyOpaqueInk<D>;
    return r;
}

template <class D>
constexpr PixelRoutines kRunLengthRoutines = RunLengthRoutinesOf<D>();

}  // namespace

const PixelRoutines* RunLengthPixelRoutines(int depthIndex) {
    return WithDepth(depthIndex, [](auto format) { return &kRunLengthRoutines<decltype(format)>; });
}

}  // namespace quarls
