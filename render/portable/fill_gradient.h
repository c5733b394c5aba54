// The two-colour linear gradient as solid bands: one band per step of the
// largest channel difference, each painted in one colour.
#pragma once

#include <cstdint>
#include <vector>

namespace quarls {

// [from, to) along the gradient's direction, in one colour (RGB).
struct GradientBand {
    int32_t from;
    int32_t to;
    uint32_t rgb;
};

class Gradient {
public:
    Gradient(uint32_t color1, uint32_t color2);

    // Number of bands: the largest channel difference, at least 1.
    int32_t Steps() const { return steps_; }
    // color1 + index x increment per channel, truncated, low byte kept;
    // indices past the last band continue the same arithmetic.
    uint32_t BandColor(int64_t index, bool keepFromBlack) const;

    // Bands over [start, end); nothing when the range is empty. The last
    // band always ends at `end`.
    std::vector<GradientBand> RectBands(int32_t start, int32_t end, bool keepFromBlack) const;
    // Bands over [0, extent) tied to the pattern origin: the band grid is
    // shifted by the origin and the colour index starts at the band the
    // origin falls in. Nothing for an empty extent.
    std::vector<GradientBand> SurfaceBands(int32_t extent, int32_t origin, bool keepFromBlack) const;

private:
    int32_t start_[3];
    double increment_[3];
    int32_t steps_;
};

}  // namespace quarls
