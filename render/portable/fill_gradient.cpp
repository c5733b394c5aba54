/*
 * Splits a two-colour gradient into solid bands. The constructor takes the largest channel
 * difference as the band count and derives a per-channel step. BandColor evaluates a band's colour
 * from the start colour and those steps. RectBands and SurfaceBands cut a range into equal bands,
 * with SurfaceBands shifting the grid by the pattern origin.
 */
#include "render/portable/fill_gradient.h"

#include <cmath>
#include <cstdlib>

#include "render/portable/fill_colors.h"

namespace quarls {
namespace {

int32_t Channel(uint32_t rgb, int i) { return static_cast<int32_t>((rgb >> (8 * i)) & 0xFF); }

// Truncates toward zero, saturating far outside the 32-bit range so that no
// conversion is undefined.
int64_t Truncated(double v) {
    // NaN fails v == v and becomes 0.
    if (!(v == v)) return 0;
    if (v > 9.0e15) return 9000000000000000LL;
    if (v < -9.0e15) return -9000000000000000LL;
    return static_cast<int64_t>(v);
}

}  // namespace

Gradient::Gradient(uint32_t color1, uint32_t color2) {
    int32_t largest = 0;
    int32_t delta[3];
    for (int i = 0; i < 3; ++i) {
        start_[i] = Channel(color1, i);
        delta[i] = Channel(color2, i) - start_[i];
        if (std::abs(delta[i]) > largest) largest = std::abs(delta[i]);
    }
    // Equal colours still give one band; for example, (0,0,0) to (10,4,0) gives 10 steps with
    // increments 1, 0.4 and 0.
    steps_ = largest < 1 ? 1 : largest;
    for (int i = 0; i < 3; ++i) increment_[i] = static_cast<double>(delta[i]) / steps_;
}

uint32_t Gradient::BandColor(int64_t index, bool keepFromBlack) const {
    uint32_t rgb = 0;
    for (int i = 0; i < 3; ++i) {
        const int64_t value = Truncated(start_[i] + static_cast<double>(index) * increment_[i]);
        // Only the low byte is kept, so a channel value past 255 or below 0 wraps.
        rgb |= (static_cast<uint32_t>(value) & 0xFF) << (8 * i);
    }
    return keepFromBlack ? KeepAwayFromBlack(rgb) : rgb;
}

std::vector<GradientBand> Gradient::RectBands(int32_t start, int32_t end, bool keepFromBlack) const {
    std::vector<GradientBand> bands;
    const int64_t extent = static_cast<int64_t>(end) - start;
    if (extent <= 0) return bands;
    const double size = static_cast<double>(extent) / steps_;
    for (int32_t i = 0; i < steps_; ++i) {
        const int64_t from = Truncated(i * size);
        // The last band ends at the extent itself, so truncation never leaves pixels uncovered: an
        // extent of 10 over 3 steps gives [0,3), [3,6) and [6,10).
        const int64_t to = i + 1 == steps_ ? extent : Truncated((i + 1) * size);
        if (to > from)
            bands.push_back({static_cast<int32_t>(start + from), static_cast<int32_t>(start + to),
                             BandColor(i, keepFromBlack)});
    }
    return bands;
}

std::vector<GradientBand> Gradient::SurfaceBands(int32_t extent, int32_t origin,
                                                 bool keepFromBlack) const {
    std::vector<GradientBand> bands;
    if (extent <= 0) return bands;
    const double size = static_cast<double>(extent) / steps_;
    // For size 4 and origin 10, the phase is 2 and the first index is 2, so the first band is
    // [0,2) in colour 2, then [2,6) in colour 3.
    const double phase = std::fmod(static_cast<double>(origin), size);
    const int64_t firstIndex = Truncated(origin / size);
    int64_t from = 0;
    // Boundaries every `size` after the first; the band grid holds at most
    // steps + 2 bands inside the extent.
    for (int64_t k = 0; from < extent && k <= steps_ + 2; ++k) {
        int64_t to = Truncated(size - phase + static_cast<double>(k) * size);
        if (to > extent || k == steps_ + 2) to = extent;
        if (to > from) {
            bands.push_back({static_cast<int32_t>(from), static_cast<int32_t>(to),
                             BandColor(firstIndex + k, keepFromBlack)});
            from = to;
        }
    }
    return bands;
}

}  // namespace quarls
