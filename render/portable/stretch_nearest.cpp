#include "render/portable/stretch_nearest.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace quarls {

namespace {

constexpr uint64_t kOne = 0x10000;  // 1.0 in 16.16

// Steps are 16.16 values in 64 bits, so sizes of 65536 and more cannot
// overflow the shift.
uint64_t StepOf(int32_t to, int32_t from) { return (uint64_t(uint32_t(to)) << 16) / uint32_t(from); }

// Records the choices of the destination positions [first, first + count)
// out of a sequence that runs from position 0.
class Choices {
public:
    Choices(int32_t first, int32_t count, int32_t* out) : first_(first), end_(int64_t(first) + count), out_(out) {}
    bool Full() const { return written_ >= end_; }
    int64_t Written() const { return written_; }
    // The next n positions show source position `source`.
    void Run(int32_t source, uint64_t n) {
        const int64_t stop = n >= uint64_t(end_ - written_) ? end_ : written_ + int64_t(n);
        for (int64_t k = std::max<int64_t>(written_, first_); k < stop; ++k) out_[k - first_] = source;
        written_ = stop;
    }

private:
    int64_t first_;
    int64_t end_;
    int32_t* out_;
    int64_t written_ = 0;
};

template <int N>
void GatherRow(uint8_t* out, const uint8_t* row, const int32_t* offsets, int32_t n) {
    for (int32_t i = 0; i < n; ++i, out += N) std::memcpy(out, row + offsets[i], N);
}
using RowGather = void (*)(uint8_t*, const uint8_t*, const int32_t*, int32_t);
constexpr RowGather kGathers[4] = {GatherRow<1>, GatherRow<2>, GatherRow<3>, GatherRow<4>};

}  // namespace

void NearestColumns(int32_t sw, int32_t dw, int32_t first, int32_t count, int32_t* out) {
    if (sw <= 0 || dw <= 0 || count <= 0) return;
    Choices choices(first, count, out);
    const uint64_t step = StepOf(dw, sw);
    uint64_t counter = step;
    int32_t extra = sw - 1;
    if (step >= kOne) {
        // Each source column shows as often as the count's integer part.
        for (int32_t i = 0; i < sw && !choices.Full(); ++i) {
            choices.Run(i, counter >> 16);
            counter = (counter & (kOne - 1)) + step;
        }
    } else {
        // Columns gather into groups; a group ends where the count reaches
        // one and shows its first column.
        int32_t groupFirst = -1;
        for (int32_t i = 0; i < sw && !choices.Full(); ++i) {
            if (groupFirst < 0) groupFirst = i;
            if (counter >= kOne) {
                choices.Run(groupFirst, 1);
                counter -= kOne;
                groupFirst = -1;
            }
            counter += step;
        }
        if (groupFirst >= 0) extra = groupFirst;
    }
    // The rounding of the step leaves at most one column short for sizes
    // below 65536; longer sizes may leave more, which repeat the same choice.
    if (choices.Written() < dw) choices.Run(extra, uint64_t(dw - choices.Written()));
}

void NearestRows(int32_t sh, int32_t dh, int32_t first, int32_t count, int32_t* out) {
    if (sh <= 0 || dh <= 0 || count <= 0) return;
    Choices choices(first, count, out);
    const uint64_t step = StepOf(dh, sh);
    uint64_t counter = step;
    int32_t last = sh - 1;  // the row repeated when rows are short
    for (int32_t r = 0; r < sh && !choices.Full(); ++r) {
        if (counter >= kOne) {
            choices.Run(r, counter >> 16);
            last = r;
            counter &= kOne - 1;
        }
        counter += step;
    }
    if (choices.Written() < dh) choices.Run(last, uint64_t(dh - choices.Written()));
}

bool StretchNearest(PixelBlock* d, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    const PixelBlock* s, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                    const EdgeRect& window) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;
    const int32_t bytes = s->bytesPerPixel;
    if (bytes < 1 || bytes > 4 || d->bytesPerPixel != bytes) return false;
    const int64_t left = std::max<int64_t>(window.left, dx);
    const int64_t right = std::min<int64_t>(window.right, int64_t(dx) + dw);
    const int64_t top = std::max<int64_t>(window.top, dy);
    const int64_t bottom = std::min<int64_t>(window.bottom, int64_t(dy) + dh);
    if (left >= right || top >= bottom) return true;
    const int32_t columns = int32_t(right - left), rows = int32_t(bottom - top);

    std::unique_ptr<int32_t[]> columnOffsets(new (std::nothrow) int32_t[size_t(columns)]);
    std::unique_ptr<int32_t[]> sourceRows(new (std::nothrow) int32_t[size_t(rows)]);
    if (!columnOffsets || !sourceRows) return false;
    NearestColumns(sw, dw, int32_t(left - dx), columns, columnOffsets.get());
    for (int32_t i = 0; i < columns; ++i) columnOffsets[i] = (columnOffsets[i] + sx) * bytes;
    NearestRows(sh, dh, int32_t(top - dy), rows, sourceRows.get());

    const RowGather gather = kGathers[bytes - 1];
    const size_t spanBytes = size_t(columns) * size_t(bytes);
    for (int32_t k = 0; k < rows; ++k) {
        uint8_t* out = d->PixelAt(int32_t(left), int32_t(top) + k);
        if (k > 0 && sourceRows[k] == sourceRows[k - 1])
            std::memcpy(out, d->PixelAt(int32_t(left), int32_t(top) + k - 1), spanBytes);
        else
            gather(out, s->PixelAt(0, sy + sourceRows[k]), columnOffsets.get(), columns);
    }
    return true;
}

}  // namespace quarls
