// The effect normalisation that every transfer runs before it picks a
// routine: blends that change nothing become plain copies, alpha-carrying
// parameters become blend coefficients, and fully transparent requests draw
// nothing.
#pragma once
#include <cstdint>

#include "render/portable/ink_effects.h"

namespace quarls {

struct InkChoice {
    int32_t code;        // effect code for the routines (0..13, never 13 after this)
    uint32_t parameter;  // the parameter the routines receive
    bool drawNothing;    // the request is complete without drawing (reported as success)
};

// The blend coefficient (weight on the destination) of an alpha value.
inline uint32_t BlendOfAlpha(uint32_t alpha) { return (255 - alpha) >> 1; }

// effectWord and parameter as the caller gave them; effectExColour is the
// colour word of the effect object the parameter points to (read by the
// caller, and only used for INK_EFFECTEX with a non-null parameter).
inline InkChoice NormaliseInk(uint32_t effectWord, uintptr_t parameter, uint32_t effectExColour) {
    InkChoice ink{int32_t(effectWord & INK_CODE_MASK), uint32_t(parameter), false};
    if (ink.code == INK_BLEND) {
        if (parameter == 0) ink.code = INK_NONE;
        else if (parameter == 128) ink.drawNothing = true;
    } else if (ink.code == INK_EFFECTEX) {
        if (parameter == 0) {
            ink.code = INK_NONE;
        } else {
            const uint32_t alpha = effectExColour >> 24;
            if (alpha == 0) ink.drawNothing = true;
            else if (alpha == 255) ink.code = INK_NONE;
            else ink = InkChoice{INK_BLEND, BlendOfAlpha(alpha), false};
        }
    } else if (ink.code == INK_NONE && (effectWord & INK_ALPHA_PARAM)) {
        // Alpha 255 still runs the blend, with coefficient 0.
        const uint32_t alpha = parameter >> 24;
        if (alpha == 0) ink.drawNothing = true;
        else ink = InkChoice{INK_BLEND, BlendOfAlpha(alpha), false};
    }
    return ink;
}

}  // namespace quarls
