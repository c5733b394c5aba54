// The pixel loops of the block transfers, instantiated per depth and per
// operation (ink_ops.h): keyed rows, rows blended by the source's alpha
// plane and opaque rows. SSE2 handles 16
// bytes at a time where the operation has a vector form; the scalar tail
// finishes the row. 24-bit pixels are read byte by byte, so no byte past a
// row's last pixel is ever touched.
#pragma once
#include <cstdint>

#include "render/portable/ink_ops.h"

namespace quarls {
namespace ink {

#if defined(__SSE2__)
inline __m128i Load16Bytes(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16Bytes(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Lanes of a vector that hold the key.
template <class D>
inline __m128i KeyMask(__m128i s, __m128i key) {
    if (D::kBytes == 1) return _mm_cmpeq_epi8(s, key);
    if (D::kBytes == 2) return _mm_cmpeq_epi16(s, key);
    return _mm_cmpeq_epi32(s, key);
}
template <class D>
inline __m128i Broadcast(uint32_t v) {
    if (D::kBytes == 1) return _mm_set1_epi8(int8_t(v));
    if (D::kBytes == 2) return _mm_set1_epi16(int16_t(v));
    return _mm_set1_epi32(int32_t(v));
}
#endif

// dest = Op(src, dest) over n pixels.
template <class D, class Op>
void OpaqueRow(const InkContext& c, uint8_t* dp, const uint8_t* sp, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    if constexpr (Op::kVector) {
        constexpr int kPerVector = 16 / D::kBytes;
        for (; i + kPerVector <= n; i += kPerVector, dp += 16, sp += 16)
            Store16Bytes(dp, Op::Apply16(c, Load16Bytes(sp), Load16Bytes(dp)));
    }
#endif
    for (; i < n; ++i, dp += D::kBytes, sp += D::kBytes) D::Store(dp, Op::Apply(c, D::Load(sp), D::Load(dp)));
}

// As OpaqueRow, skipping source pixels equal to key.
template <class D, class Op>
void KeyedRow(const InkContext& c, uint8_t* dp, const uint8_t* sp, int32_t n, uint32_t key) {
    int32_t i = 0;
#if defined(__SSE2__)
    if constexpr (Op::kVector) {
        constexpr int kPerVector = 16 / D::kBytes;
        const __m128i keys = Broadcast<D>(key);
        for (; i + kPerVector <= n; i += kPerVector, dp += 16, sp += 16) {
            const __m128i s = Load16Bytes(sp), d = Load16Bytes(dp);
            const __m128i skip = KeyMask<D>(s, keys);
            const __m128i out = Op::Apply16(c, s, d);
            Store16Bytes(dp, _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, out)));
        }
    }
#endif
    for (; i < n; ++i, dp += D::kBytes, sp += D::kBytes) {
        const uint32_t s = D::Load(sp);
        if (s != key) D::Store(dp, Op::Apply(c, s, D::Load(dp)));
    }
}

// The source's alpha decides: 0 skips, 255 writes the operation's value v,
// others write (v x a + d x (256 - a)) >> 8 per 8-bit channel.
template <class D, class Op>
void AlphaRow(const InkContext& c, uint8_t* dp, const uint8_t* sp, const uint8_t* ap, int32_t n) {
    for (int32_t i = 0; i < n; ++i, dp += D::kBytes, sp += D::kBytes) {
        const uint32_t a = ap[i];
        if (a == 0) continue;
        const uint32_t d = D::Load(dp);
        const uint32_t v = Op::Apply(c, D::Load(sp), d);
        if (a == 255) {
            D::Store(dp, v);
        } else {
            const uint32_t mixed =
                AlphaBlendChannels(AlphaChannels<D>(c, v), AlphaChannels<D>(c, d), a);
            D::Store(dp, D::FromChannels(c, mixed));
        }
    }
}

// ---- whole rectangles ----

template <class D, class Op>
void OpaqueSpan(const InkContext& c, const Span& r) {
    uint8_t* dp = r.dest;
    const uint8_t* sp = r.src;
    for (int32_t y = 0; y < r.height; ++y, dp += r.destPitch, sp += r.srcPitch) OpaqueRow<D, Op>(c, dp, sp, r.width);
}

template <class D, class Op>
void KeyedSpan(const InkContext& c, const Span& r) {
    uint8_t* dp = r.dest;
    const uint8_t* sp = r.src;
    for (int32_t y = 0; y < r.height; ++y, dp += r.destPitch, sp += r.srcPitch)
        KeyedRow<D, Op>(c, dp, sp, r.width, r.key);
}

template <class D, class Op>
void AlphaSpan(const InkContext& c, const Span& r) {
    uint8_t* dp = r.dest;
    const uint8_t* sp = r.src;
    const uint8_t* ap = r.alpha;
    for (int32_t y = 0; y < r.height; ++y, dp += r.destPitch, sp += r.srcPitch, ap += r.alphaPitch)
        AlphaRow<D, Op>(c, dp, sp, ap, r.width);
}

}  // namespace ink
}  // namespace quarls
