#include "render/portable/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/portable/pixel_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// n pixels of one value.
template <int N>
void FillRun(uint8_t* out, int32_t n, uint32_t value) {
    if (N == 1) {
        if (n > 0) std::memset(out, int(value & 0xFF), size_t(n));
        return;
    }
    int32_t i = 0;
#if defined(__SSE2__)
    if constexpr (N == 2 || N == 4) {
        const __m128i pixels =
            N == 2 ? _mm_set1_epi16(int16_t(value)) : _mm_set1_epi32(int32_t(value));
        for (; i + 16 / N <= n; i += 16 / N, out += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixels);
    }
#endif
    for (; i < n; ++i, out += N) StoreValue<N>(out, value);
}

// Destination rows are walked in bands of kBandRows rows and chunks of up to
// kChunk columns. Each row's source point is stepped in single precision
// exactly as a plain walk along the row would step it (u += cos, v += sin per
// pixel), but the rows of a band are stepped side by side, so that no
// addition waits on the one before it.
constexpr int kBandRows = 8;
constexpr int32_t kChunk = 128;

// The source points of one row segment: point i is (u[i], v[i]).
struct Points {
    const float* u;
    const float* v;
};

// span(out, points, n) for every row segment of the destination.
template <class Span>
void WalkTurn(PixelBlock* d, const PixelBlock* s, Turn turn, Span span) {
    const float c = turn.cos, sn = turn.sin;
    const float halfSw = 0.5f * float(s->width), halfSh = 0.5f * float(s->height);
    const float halfDw = 0.5f * float(d->width), halfDh = 0.5f * float(d->height);
    float rowU = halfSw - halfDw * c + halfDh * sn;
    float rowV = halfSh - halfDw * sn - halfDh * c;
    alignas(16) float us[kBandRows][kChunk], vs[kBandRows][kChunk];
    for (int32_t y = 0, rows = 0; y < d->height; y += rows) {
        rows = std::min<int32_t>(kBandRows, d->height - y);
        alignas(16) float u[kBandRows], v[kBandRows];
        for (int r = 0; r < kBandRows; ++r) {
            u[r] = rowU;
            v[r] = rowV;
            rowU -= sn;
            rowV += c;
        }
        for (int32_t x = 0, n = 0; x < d->width; x += n) {
            n = std::min<int32_t>(kChunk, d->width - x);
#if defined(__SSE2__)
            // Four rows in the lanes of a register take four steps, and a
            // transposition turns them into four steps of each row. A short
            // last chunk steps on to a multiple of four; the points past it
            // are never read, and the row ends there.
            static_assert(kBandRows % 4 == 0 && kChunk % 4 == 0, "whole registers");
            constexpr int kGroups = kBandRows / 4;
            const __m128 c4 = _mm_set1_ps(c), sn4 = _mm_set1_ps(sn);
            // Four steps of four rows from *at, stored from column i of rows.
            auto steps = [](__m128* at, __m128 step, float(*rows)[kChunk], int32_t i) {
                __m128 p0 = *at, p1 = _mm_add_ps(p0, step), p2 = _mm_add_ps(p1, step),
                       p3 = _mm_add_ps(p2, step);
                *at = _mm_add_ps(p3, step);
                _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
                _mm_storeu_ps(rows[0] + i, p0);
                _mm_storeu_ps(rows[1] + i, p1);
                _mm_storeu_ps(rows[2] + i, p2);
                _mm_storeu_ps(rows[3] + i, p3);
            };
            __m128 u4[kGroups], v4[kGroups];
            for (int g = 0; g < kGroups; ++g) {
                u4[g] = _mm_loadu_ps(u + 4 * g);
                v4[g] = _mm_loadu_ps(v + 4 * g);
            }
            for (int32_t i = 0; i < n; i += 4) {
                for (int g = 0; g < kGroups; ++g) {
                    steps(&u4[g], c4, us + 4 * g, i);
                    steps(&v4[g], sn4, vs + 4 * g, i);
                }
            }
            for (int g = 0; g < kGroups; ++g) {
                _mm_storeu_ps(u + 4 * g, u4[g]);
                _mm_storeu_ps(v + 4 * g, v4[g]);
            }
#else
            for (int r = 0; r < kBandRows; ++r) {
                for (int32_t i = 0; i < n; ++i) {
                    us[r][i] = u[r];
                    vs[r][i] = v[r];
                    u[r] += c;
                    v[r] += sn;
                }
            }
#endif
            for (int r = 0; r < rows; ++r) span(d->PixelAt(x, y + r), Points{us[r], vs[r]}, n);
        }
    }
}

// A stretch [first, end) of a row segment.
struct Range {
    int32_t first;
    int32_t end;
};

// Narrows r to the positions where `holds` is true, for a test that changes
// at most once along it: the source point moves monotonically along a row
// (adding a constant never reverses a rounded sum), so a comparison of
// either coordinate with a bound changes at most once. Found by bisection;
// a test that holds on no stretch empties r (a point that is not a number
// fails every test).
template <class Test>
void Narrow(Range* r, Test holds) {
    if (r->first >= r->end) return;
    const bool atFirst = holds(r->first), atLast = holds(r->end - 1);
    if (atFirst && atLast) return;
    if (!atFirst && !atLast) {
        r->end = r->first;
        return;
    }
    int32_t lo = r->first, hi = r->end - 1;  // holds(lo) == atFirst, holds(hi) == atLast
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        (holds(mid) == atFirst ? lo : hi) = mid;
    }
    if (atFirst)
        r->end = hi;
    else
        r->first = hi;
}

// Rounds halves to even, as the default rounding mode does, without a
// library call: adding and taking away 1.5 x 2^23 leaves no fraction bits.
// Exact below 2^22; larger values go through the library.
constexpr float kMagic = 12582912.0f;
constexpr float kMagicLimit = 4194304.0f;
inline float RoundHalfEven(float v) {
    return std::fabs(v) < kMagicLimit ? (v + kMagic) - kMagic : std::nearbyint(v);
}

constexpr uint32_t kMagicBits = 0x4B400000;  // the bits of kMagic

// The rounded value as an integer. With kSmall, v lies below 2^22 in size,
// and the sum with 1.5 x 2^23 holds the rounded value in its low bits.
template <bool kSmall>
inline int32_t RoundedIndex(float v) {
    if (!kSmall) return int32_t(RoundHalfEven(v));
    const float sum = v + kMagic;
    uint32_t bits;
    std::memcpy(&bits, &sum, 4);
    return int32_t(bits - kMagicBits);
}

struct NearestSource {
    const uint8_t* firstRow;
    intptr_t pitch;
    float width;
    float height;
    uint32_t fill;
};

// kPacked: the source's sizes and row step are below 2^15, so a rounded
// point is an index under 2^15 and its offset fits a 16-bit multiply-add.
template <int N, bool kPacked>
void NearestSpan(uint8_t* out, Points points, int32_t n, const NearestSource s) {
    Range inside{0, n};
    Narrow(&inside, [&](int32_t i) { return RoundHalfEven(points.u[i]) >= 0; });
    Narrow(&inside, [&](int32_t i) { return RoundHalfEven(points.u[i]) < s.width; });
    Narrow(&inside, [&](int32_t i) { return RoundHalfEven(points.v[i]) >= 0; });
    Narrow(&inside, [&](int32_t i) { return RoundHalfEven(points.v[i]) < s.height; });
    FillRun<N>(out, inside.first, s.fill);
    int32_t i = inside.first;
#if defined(__SSE2__)
    if constexpr (kPacked) {
        // Four points at a time: rounded through the same sum, then row
        // and column joined into 16-bit halves and multiplied by the row
        // step and the pixel size in one instruction.
        const __m128 magic = _mm_set1_ps(kMagic);
        const __m128i magicBits = _mm_set1_epi32(int32_t(kMagicBits));
        const __m128i steps =
            _mm_set1_epi32(int32_t((uint32_t(N) << 16) | (uint32_t(s.pitch) & 0xFFFF)));
        auto rounded = [&](const float* p) {
            return _mm_sub_epi32(_mm_castps_si128(_mm_add_ps(_mm_loadu_ps(p), magic)), magicBits);
        };
        for (; i + 4 <= inside.end; i += 4) {
            const __m128i pairs =
                _mm_or_si128(rounded(points.v + i), _mm_slli_epi32(rounded(points.u + i), 16));
            alignas(16) int32_t offsets[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets), _mm_madd_epi16(pairs, steps));
            for (int k = 0; k < 4; ++k)
                std::memcpy(out + intptr_t(i + k) * N, s.firstRow + offsets[k], N);
        }
    }
#endif
    for (; i < inside.end; ++i) {
        const intptr_t x = RoundedIndex<kPacked>(points.u[i]),
                       y = RoundedIndex<kPacked>(points.v[i]);
        std::memcpy(out + intptr_t(i) * N, s.firstRow + y * s.pitch + x * N, N);
    }
    FillRun<N>(out + intptr_t(inside.end) * N, n - inside.end, s.fill);
}

template <int N>
void RotateNearestAt(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillNative) {
    const NearestSource source{s->firstRow, s->pitch, float(s->width), float(s->height),
                               fillNative};
    constexpr int32_t kPackedLimit = 1 << 15;
    if (s->width < kPackedLimit && s->height < kPackedLimit && s->pitch < kPackedLimit &&
        s->pitch > -kPackedLimit) {
        WalkTurn(d, s, turn, [&](uint8_t* out, Points points, int32_t n) {
            NearestSpan<N, true>(out, points, n, source);
        });
    } else {
        WalkTurn(d, s, turn, [&](uint8_t* out, Points points, int32_t n) {
            NearestSpan<N, false>(out, points, n, source);
        });
    }
}

// The four colours of a source square, in memory order: (x0, y0), (x0 + 1,
// y0), (x0, y0 + 1), (x0 + 1, y0 + 1); three 8-bit channels each (a fourth
// byte is carried along and dropped by the mix).
#if defined(__SSE2__)
using Square = __m128i;
inline Square SquareOf(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11) {
    return _mm_set_epi32(int(c11), int(c01), int(c10), int(c00));
}
// Two 32-bit pixels of each row in one load.
inline Square LoadSquare32(const uint8_t* p, intptr_t pitch) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + pitch)));
}
#else
struct Square {
    uint32_t c00, c10, c01, c11;
};
inline Square SquareOf(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11) {
    return Square{c00, c10, c01, c11};
}
inline Square LoadSquare32(const uint8_t* p, intptr_t pitch) {
    return Square{Load32(p), Load32(p + 4), Load32(p + pitch), Load32(p + pitch + 4)};
}
#endif

// The bilinear mix of a square, each channel
// 0.5 + c00 w00 + c11 w11 + c01 w01 + c10 w10 summed in single precision in
// that order and truncated.
inline uint32_t Mix(Square square, float fx, float fy) {
    const float w11 = fx * fy, w10 = fx - w11, w01 = fy - w11, w00 = 1 - fy - w10;
#if defined(__SSE2__)
    // One lane per channel: the same single-precision operations in the
    // same order as the channel loop below.
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(square, zero), bottom = _mm_unpackhi_epi8(square, zero);
    auto term = [&](__m128i channels, float w) {
        return _mm_mul_ps(_mm_cvtepi32_ps(channels), _mm_set1_ps(w));
    };
    __m128 sum = _mm_add_ps(_mm_set1_ps(0.5f), term(_mm_unpacklo_epi16(top, zero), w00));
    sum = _mm_add_ps(sum, term(_mm_unpackhi_epi16(bottom, zero), w11));
    sum = _mm_add_ps(sum, term(_mm_unpacklo_epi16(bottom, zero), w01));
    sum = _mm_add_ps(sum, term(_mm_unpackhi_epi16(top, zero), w10));
    // Sums lie in [0, 256): truncation and packing keep them as they are.
    const __m128i words = _mm_cvttps_epi32(sum);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, zero), zero);
    return uint32_t(_mm_cvtsi128_si32(bytes)) & 0xFFFFFF;
#else
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        float sum = 0.5f + float((square.c00 >> shift) & 0xFF) * w00;
        sum += float((square.c11 >> shift) & 0xFF) * w11;
        sum += float((square.c01 >> shift) & 0xFF) * w01;
        sum += float((square.c10 >> shift) & 0xFF) * w10;
        mixed |= (uint32_t(sum) & 0xFF) << shift;
    }
    return mixed;
#endif
}

// Colours are read, and results matched, in the source's palette (an 8-bit
// source without one reads as black and matches to index 0). The mix works
// on the channel form of each depth (stored bytes at 24 and 32 bits), whose
// channels are mixed independently, so the order of the bytes does not
// matter.
template <class F>
struct BilinearSource {
    const uint8_t* firstRow;
    intptr_t pitch;
    int32_t width;
    int32_t height;
    PaletteContext palette;
    uint32_t fillRgb;
    uint32_t fillNative;

    uint32_t ChannelsAt(const uint8_t* p) const { return F::Channels(palette, F::Load(p)); }
    // 24 and 32 bits compare stored values (32: the whole word), the others
    // the colours they stand for.
    bool IsFill(const uint8_t* p, uint32_t channels) const {
        return F::kBits >= 24 ? F::Load(p) == fillNative : channels == fillRgb;
    }
};

// One destination pixel from the source point (u, v) inside the source.
// kEdge: the point may lie in the last column or row, whose missing
// neighbours count as the pixel itself. kKeyed: source pixels of the fill
// colour are not mixed (the pixel stays the fill colour; as a neighbour it
// counts as the pixel itself).
template <class F, bool kKeyed, bool kEdge>
inline void MixPixel(uint8_t* out, float u, float v, const BilinearSource<F>& s) {
    const int32_t x0 = int32_t(u), y0 = int32_t(v);
    const float fx = u - float(x0), fy = v - float(y0);
    const uint8_t* p = s.firstRow + intptr_t(y0) * s.pitch + intptr_t(x0) * F::kBytes;
    Square square;
    if constexpr (F::kBytes == 4 && !kKeyed && !kEdge) {
        square = LoadSquare32(p, s.pitch);
    } else {
        const uint32_t centre = s.ChannelsAt(p);
        if (kKeyed && s.IsFill(p, centre)) {
            StoreValue<F::kBytes>(out, s.fillNative);
            return;
        }
        auto neighbour = [&](intptr_t dx, intptr_t dy) {
            if (kEdge && ((dx && x0 + 1 >= s.width) || (dy && y0 + 1 >= s.height))) return centre;
            const uint8_t* q = p + dy * s.pitch + dx * F::kBytes;
            const uint32_t channels = s.ChannelsAt(q);
            return kKeyed && s.IsFill(q, channels) ? centre : channels;
        };
        square = SquareOf(centre, neighbour(1, 0), neighbour(0, 1), neighbour(1, 1));
    }
    const uint32_t mixed = F::FromChannels(s.palette, Mix(square, fx, fy));
    // The colour bytes only: at 32 bits the fourth byte stays.
    if constexpr (F::kBytes == 4)
        Store32(out, (Load32(out) & 0xFF000000) | mixed);
    else
        F::StoreColor(out, mixed);
}

template <class F, bool kKeyed>
void BilinearSpan(uint8_t* out, Points points, int32_t n, const BilinearSource<F> s) {
    constexpr int N = F::kBytes;
    const float sw = float(s.width), sh = float(s.height);
    Range inside{0, n};
    Narrow(&inside, [&](int32_t i) { return points.u[i] >= 0; });
    Narrow(&inside, [&](int32_t i) { return points.u[i] < sw; });
    Narrow(&inside, [&](int32_t i) { return points.v[i] >= 0; });
    Narrow(&inside, [&](int32_t i) { return points.v[i] < sh; });
    // Points with all four neighbours inside the source.
    Range whole = inside;
    Narrow(&whole, [&](int32_t i) { return int32_t(points.u[i]) + 1 < s.width; });
    Narrow(&whole, [&](int32_t i) { return int32_t(points.v[i]) + 1 < s.height; });
    FillRun<N>(out, inside.first, s.fillNative);
    for (int32_t i = inside.first; i < whole.first; ++i)
        MixPixel<F, kKeyed, true>(out + intptr_t(i) * N, points.u[i], points.v[i], s);
    for (int32_t i = whole.first; i < whole.end; ++i)
        MixPixel<F, kKeyed, false>(out + intptr_t(i) * N, points.u[i], points.v[i], s);
    for (int32_t i = whole.end; i < inside.end; ++i)
        MixPixel<F, kKeyed, true>(out + intptr_t(i) * N, points.u[i], points.v[i], s);
    FillRun<N>(out + intptr_t(inside.end) * N, n - inside.end, s.fillNative);
}

template <class F>
void RotateBilinearAt(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillRgb,
                      uint32_t fillNative, bool fillKey) {
    const BilinearSource<F> source{s->firstRow,  s->pitch, s->width,  s->height,
                                   PaletteOf(s), fillRgb,  fillNative};
    if (fillKey) {
        WalkTurn(d, s, turn, [&](uint8_t* out, Points points, int32_t n) {
            BilinearSpan<F, true>(out, points, n, source);
        });
    } else {
        WalkTurn(d, s, turn, [&](uint8_t* out, Points points, int32_t n) {
            BilinearSpan<F, false>(out, points, n, source);
        });
    }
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
