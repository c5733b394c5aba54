#include "render/portable/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/portable/pixel_format.h"

namespace quarls {

namespace {

constexpr double kPi = 3.141592653589;

// Exact values at multiples of 90 degrees, so quarter turns map pixel
// centres onto pixel centres instead of landing a rounding error away.
bool ExactTurn(float degrees, Turn* out) {
    if (!std::isfinite(degrees)) return false;
    double r = std::fmod(double(degrees), 360.0);
    if (r < 0) r += 360.0;
    if (r == 0) *out = Turn{1, 0};
    else if (r == 90) *out = Turn{0, 1};
    else if (r == 180) *out = Turn{-1, 0};
    else if (r == 270) *out = Turn{0, -1};
    else return false;
    return true;
}

template <int N>
inline void StoreValue(uint8_t* p, uint32_t value) {
    for (int i = 0; i < N; ++i) p[i] = uint8_t(value >> (8 * i));
}

// Walks the destination: visit(out, u, v) for every pixel.
template <int N, class Visit>
void WalkTurn(PixelBlock* d, const PixelBlock* s, Turn turn, Visit visit) {
    const float c = turn.cos, sn = turn.sin;
    const float halfSw = 0.5f * float(s->width), halfSh = 0.5f * float(s->height);
    const float halfDw = 0.5f * float(d->width), halfDh = 0.5f * float(d->height);
    float rowU = halfSw - halfDw * c + halfDh * sn;
    float rowV = halfSh - halfDw * sn - halfDh * c;
    for (int32_t y = 0; y < d->height; ++y) {
        uint8_t* out = d->PixelAt(0, y);
        float u = rowU, v = rowV;
        for (int32_t x = 0; x < d->width; ++x, out += N) {
            visit(out, u, v);
            u += c;
            v += sn;
        }
        rowU -= sn;
        rowV += c;
    }
}

// Rounds halves to even, as the default rounding mode does, without a
// library call: adding and taking away 1.5 x 2^23 leaves no fraction bits.
// Exact below 2^22; larger values go through the library.
inline float RoundHalfEven(float v) {
    constexpr float kMagic = 12582912.0f;
    return std::fabs(v) < 4194304.0f ? (v + kMagic) - kMagic : std::nearbyint(v);
}

template <int N>
void RotateNearestAt(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillNative) {
    const float sw = float(s->width), sh = float(s->height);
    WalkTurn<N>(d, s, turn, [&](uint8_t* out, float u, float v) {
        const float iu = RoundHalfEven(u), iv = RoundHalfEven(v);
        if (iu >= 0 && iu < sw && iv >= 0 && iv < sh)
            std::memcpy(out, s->PixelAt(int32_t(iu), int32_t(iv)), N);
        else
            StoreValue<N>(out, fillNative);
    });
}

// Source colours are read, and results matched, in the source's palette (an
// 8-bit source without one reads as black and matches to index 0).
template <class F>
void RotateBilinearAt(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillRgb,
                      uint32_t fillNative, bool fillKey) {
    const int32_t sw = s->width, sh = s->height;
    const PaletteContext palette = PaletteOf(s);
    // 24 and 32 bits compare stored values (32: the whole word), the others
    // the colours they stand for.
    auto isFill = [&](const uint8_t* p, uint32_t rgb) {
        return F::kBits >= 24 ? F::Load(p) == fillNative : rgb == fillRgb;
    };
    WalkTurn<F::kBytes>(d, s, turn, [&](uint8_t* out, float u, float v) {
        if (!(u >= 0 && v >= 0 && u < float(sw) && v < float(sh))) {
            StoreValue<F::kBytes>(out, fillNative);
            return;
        }
        const int32_t x0 = int32_t(u), y0 = int32_t(v);
        const float fx = u - float(x0), fy = v - float(y0);
        const uint8_t* p = s->PixelAt(x0, y0);
        const uint32_t centre = F::ToRgb(palette, F::Load(p));
        if (fillKey && isFill(p, centre)) {
            StoreValue<F::kBytes>(out, fillNative);
            return;
        }
        // A neighbour outside the source, or a keyed one, counts as the
        // pixel itself.
        auto neighbour = [&](int32_t x, int32_t y) {
            if (x >= sw || y >= sh) return centre;
            const uint8_t* q = s->PixelAt(x, y);
            const uint32_t rgb = F::ToRgb(palette, F::Load(q));
            return fillKey && isFill(q, rgb) ? centre : rgb;
        };
        const uint32_t n11 = neighbour(x0 + 1, y0 + 1), n01 = neighbour(x0, y0 + 1),
                       n10 = neighbour(x0 + 1, y0);
        const float w11 = fx * fy, w10 = fx - w11, w01 = fy - w11, w00 = 1 - fy - w10;
        uint32_t rgb = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            float sum = 0.5f + float((centre >> shift) & 0xFF) * w00;
            sum += float((n11 >> shift) & 0xFF) * w11;
            sum += float((n01 >> shift) & 0xFF) * w01;
            sum += float((n10 >> shift) & 0xFF) * w10;
            rgb |= (uint32_t(sum) & 0xFF) << shift;
        }
        F::StoreColor(out, F::FromRgb(palette, rgb));
    });
}

template <int N>
void RotateQuarterAt(PixelBlock* d, const PixelBlock* s, bool clockwise) {
    // One destination row per source column, written left to right.
    for (int32_t x = 0; x < s->width; ++x) {
        uint8_t* out = clockwise ? d->PixelAt(d->width - s->height, x) : d->PixelAt(0, d->height - 1 - x);
        const uint8_t* in = clockwise ? s->PixelAt(x, s->height - 1) : s->PixelAt(x, 0);
        const intptr_t step = clockwise ? -intptr_t(s->pitch) : intptr_t(s->pitch);
        for (int32_t i = 0; i < s->height; ++i, out += N, in += step) std::memcpy(out, in, N);
    }
}

}  // namespace

Turn TurnOfAngle(float degrees) {
    Turn turn;
    if (ExactTurn(degrees, &turn)) return turn;
    const double theta = double(degrees) * kPi / 180;
    return Turn{float(std::cos(theta)), float(std::sin(theta))};
}

Turn BoxTurnOfAngle(float degrees) {
    Turn turn;
    if (ExactTurn(degrees, &turn)) return turn;
    const float theta = float(double(degrees) * kPi / 180);
    return Turn{float(std::cos(double(theta))), float(std::sin(double(theta)))};
}

void TurnBox(int32_t* w, int32_t* h, int32_t* hot, int32_t* action, float degrees) {
    const Turn t = BoxTurnOfAngle(degrees);
    const int32_t hx = hot ? hot[0] : 0, hy = hot ? hot[1] : 0;
    // Single-precision turn about the hot spot, truncated toward zero.
    auto turnX = [&](int64_t x, int64_t y) { return int64_t(float(x) * t.cos + float(y) * t.sin); };
    auto turnY = [&](int64_t x, int64_t y) { return int64_t(float(y) * t.cos - float(x) * t.sin); };
    const int64_t x0 = -int64_t(hx), y0 = -int64_t(hy);
    const int64_t x1 = int64_t(*w) - hx, y2 = int64_t(*h) - hy;
    const int64_t p0[2] = {turnX(x0, y0), turnY(x0, y0)};
    const int64_t p1[2] = {turnX(x1, y0), turnY(x1, y0)};
    const int64_t p2[2] = {turnX(x1, y2), turnY(x1, y2)};
    const int64_t p3[2] = {p2[0] - p1[0] + p0[0], p2[1] - p1[1] + p0[1]};
    const int64_t minX = std::min({p0[0], p1[0], p2[0], p3[0]}), maxX = std::max({p0[0], p1[0], p2[0], p3[0]});
    const int64_t minY = std::min({p0[1], p1[1], p2[1], p3[1]}), maxY = std::max({p0[1], p1[1], p2[1], p3[1]});
    *w = int32_t(maxX - minX);
    *h = int32_t(maxY - minY);
    if (action) {
        const int64_t b = int64_t(action[0]) - hx, c = int64_t(action[1]) - hy;
        action[0] = int32_t(turnX(b, c) - minX);
        action[1] = int32_t(turnY(b, c) - minY);
    }
    if (hot) {
        hot[0] = int32_t(-minX);
        hot[1] = int32_t(-minY);
    }
}

uint32_t FillValueOf(const PixelBlock* block, uint32_t rgb) {
    return WithDepth(block->depthIndex, [&](auto format) {
        return decltype(format)::FromRgb(PaletteOf(block), rgb & 0xFFFFFF);
    });
}

// Nearest pixels and quarter turns move stored values as bytes.
void RotateNearest(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillNative) {
    WithDepth(s->depthIndex, [&](auto format) {
        RotateNearestAt<decltype(format)::kBytes>(d, s, turn, fillNative);
    });
}

void RotateBilinear(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillRgb,
                    uint32_t fillNative, bool fillKey) {
    WithDepth(s->depthIndex, [&](auto format) {
        RotateBilinearAt<decltype(format)>(d, s, turn, fillRgb, fillNative, fillKey);
    });
}

void RotateQuarter(PixelBlock* d, const PixelBlock* s, bool clockwise) {
    if (d->width < s->height || d->height < s->width) return;
    WithDepth(s->depthIndex, [&](auto format) {
        RotateQuarterAt<decltype(format)::kBytes>(d, s, clockwise);
    });
}

}  // namespace quarls
