// Ink effect codes of the effect word that block transfers take, and the
// bit that turns the parameter into a colour word with an alpha byte.
#pragma once
#include <cstdint>

enum InkEffect : int32_t {
    INK_NONE = 0,
    INK_BLEND = 1,
    INK_INVERT = 2,
    INK_XOR = 3,
    INK_AND = 4,
    INK_OR = 5,
    INK_BLEND_OVER_KEY = 6,
    // Code 7 names no operation; transfers treat it as a plain copy.
    INK_ANDNOT = 8,
    INK_ADD = 9,
    INK_MONO = 10,
    INK_SUB = 11,
    INK_BLEND_EXCEPT = 12,
    INK_EFFECTEX = 13,
    INK_EFFECT_COUNT = 14,
};

// Low 12 bits of the effect word: the code; the other bits are flags.
constexpr uint32_t INK_CODE_MASK = 0xFFF;
constexpr uint32_t INK_ALPHA_PARAM = 0x1000;
