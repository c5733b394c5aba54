// The smoothing resampler's arithmetic: a table of fixed-point weights per
// output position, built once per pass, and the pass over one line of 24-bit
// pixels (bytes blue, green, red) that sums integer products with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quarls {

// The taps of one output position: source positions first .. last
// (inclusive; none when first > last) and their weights, 16 fraction bits.
struct ResampleTaps {
    const int32_t* weights;
    int32_t first;
    int32_t last;
};

// One allocation holding every position's taps and weights.
class ResampleWeights {
public:
    int32_t count = 0;        // output positions
    int32_t tapCapacity = 0;  // weights per position
    const ResampleTaps& operator[](int32_t j) const { return taps_[j]; }

private:
    friend bool BuildResampleWeights(int32_t, int32_t, double, ResampleWeights*, int32_t);
    std::unique_ptr<uint8_t[]> block_;
    ResampleTaps* taps_ = nullptr;
};

// Weights of a cubic-shaped filter: output j is centred on input j / scale
// (output 0 on input 0); shrinking widens the filter to 1 / scale inputs and
// lowers its amplitude to scale. The table holds outCount positions from
// output firstOutput on (a window of a larger output). False when a count
// is not positive, firstOutput is negative, the table's size overflows or
// memory runs out.
bool BuildResampleWeights(int32_t outCount, int32_t inCount, double scale, ResampleWeights* table,
                          int32_t firstOutput = 0);

// One line of a pass: `step` bytes between neighbouring pixels (3 along a
// row, the row step down a column).
struct ResampleLine {
    const uint8_t* source;
    intptr_t sourceStep;
    // With alpha keying, the source's alpha byte of each tap: 0 marks a hole.
    const uint8_t* alpha;
    intptr_t alphaStep;
    uint8_t* dest;
    intptr_t destStep;
};

// Writes table.count pixels. Unkeyed: rounded weighted sums, clamped to 255.
// Keyed: taps that are holes (alpha 0 when line.alpha is set, else the key
// colour's bytes) only count by weight; where holes outweigh the rest the
// pixel becomes the key colour, otherwise the rest is renormalised. keyRgb
// has red in its low byte.
void ResampleLine24(const ResampleLine& line, const ResampleWeights& table, bool keyed,
                    uint32_t keyRgb);

// The unkeyed pass down whole rows at once: output row j of `bytes` bytes
// at dest + j * destPitch is the weighted sum of the source rows its taps
// name (source row i at source + i * sourcePitch), each byte on its own,
// rounded and clamped exactly as ResampleLine24 does. Runs a vector kernel
// across the row, so a pass down columns costs one such call per band.
void ResampleRows24(const uint8_t* source, intptr_t sourcePitch, uint8_t* dest, intptr_t destPitch,
                    int32_t bytes, const ResampleWeights& table);

}  // namespace quarls
