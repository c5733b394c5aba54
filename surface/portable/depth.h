// Bit depths: every per-depth table is indexed by a depth index 0..4 for
// 8, 15, 16, 24 and 32 bits. Plain C++, shared with the native build.
#pragma once
#include <cstdint>

namespace quarls {

constexpr int kDepthCount = 5;

// Depth index of a requested bit count: up to 8 (also 0 and negative) -> 0,
// 9..15 -> 1, 16 -> 2, 17..24 -> 3, 25 and above -> 4.
int DepthIndexOf(int bitsPerPixel);

// The bit count of a depth index (8, 15, 16, 24, 32); index is 0..4.
int BitsOfDepthIndex(int depthIndex);

// The normalised bit count of a request (one of 8, 15, 16, 24, 32).
inline int NormalisedBits(int bitsPerPixel) { return BitsOfDepthIndex(DepthIndexOf(bitsPerPixel)); }

// Bytes a pixel occupies: (bits + 7) / 8.
inline int BytesPerPixelOf(int bitsPerPixel) { return (bitsPerPixel + 7) / 8; }

}  // namespace quarls
