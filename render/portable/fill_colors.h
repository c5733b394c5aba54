// Colour rules of the fill objects: fills never produce the black that is
// the usual transparent colour, and the pattern origin packs into one word.
#pragma once

#include <cstdint>

namespace quarls {

// The dark red that stands in for black.
constexpr uint32_t kFillNearBlack = 8;

// A colour as the value constructors store it: black becomes (8, 0, 0).
inline uint32_t StoredFillColor(uint32_t rgb) { return rgb == 0 ? kFillNearBlack : rgb; }

// The gradient's rule: when red, green and blue are all below 8, the largest
// becomes 8 (blue when it beats both others, else green when it beats both,
// else red).
uint32_t KeepAwayFromBlack(uint32_t rgb);

// y in the high half, the low 16 bits of x in the low half.
inline uint32_t PackFillOrigin(int32_t x, int32_t y) {
    return (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu);
}

}  // namespace quarls
