/*
 * Reads and writes typed effect parameters, converting between integer and float as the entry's
 * type demands, finds a name in a packed list of zero-terminated names, and sizes the record
 * block. Values move as raw 32-bit patterns: FloatBits and BitsFloat reinterpret the bits without
 * converting, and StoreBits reports whether the stored pattern changed.
 */
#include "effects/portable/effect_params.h"

#include <cstring>

namespace quarls {
namespace {

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t LowBits(const EffectParameter& param) { return static_cast<uint32_t>(param.value); }

bool StoreBits(EffectParameter& param, uint32_t bits) {
    // Equal low patterns count as no change; a write replaces the whole field, so any upper bits
    // become zero.
    if (LowBits(param) == bits) return false;
    param.value = bits;
    return true;
}

bool IsInteger(int32_t type) { return type == EFFECT_PARAM_INT || type == EFFECT_PARAM_COLOR; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The terminator test comes after the comparison, so a name that ends early differs from a longer
// one; only A to Z are folded.
bool EqualIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
        if (*a == '\0') return true;
    }
}

}  // namespace

int32_t TruncateFloatToInt(float value) {
    // The comparison is false for NaN too.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t EffectParamAsInt(const EffectParameter& param) {
    if (IsInteger(param.type)) return static_cast<int32_t>(LowBits(param));
    if (param.type == EFFECT_PARAM_FLOAT) return TruncateFloatToInt(BitsFloat(LowBits(param)));
    return 0;
}

float EffectParamAsFloat(const EffectParameter& param) {
    // Integers beyond 2^24 round to the nearest float: 16777217 reads as 16777216.0f.
    if (IsInteger(param.type)) return static_cast<float>(static_cast<int32_t>(LowBits(param)));
    if (param.type == EFFECT_PARAM_FLOAT) return BitsFloat(LowBits(param));
    return 0.0f;
}

bool EffectParamStoreInt(EffectParameter& param, int32_t value) {
    if (IsInteger(param.type)) return StoreBits(param, static_cast<uint32_t>(value));
    if (param.type == EFFECT_PARAM_FLOAT) return StoreBits(param, FloatBits(static_cast<float>(value)));
    return false;
}

bool EffectParamStoreFloat(EffectParameter& param, float value) {
    // Integer entries keep the truncated value: 2.9f stores 2, and NaN or 3e9f store 0x80000000.
    if (IsInteger(param.type))
        return StoreBits(param, static_cast<uint32_t>(TruncateFloatToInt(value)));
    if (param.type == EFFECT_PARAM_FLOAT) return StoreBits(param, FloatBits(value));
    return false;
}

int32_t FindEffectParamName(const char* names, int32_t count, const char* name) {
    if (!names || !name) return -1;
    for (int32_t i = 0; i < count; ++i) {
        if (EqualIgnoringCase(names, name)) return i;
        // Steps past the current name and its terminator: for the names Gain and Mix packed in
        // turn, searching "mix" gives 1.
        names += std::strlen(names) + 1;
    }
    return -1;
}

bool EffectRecordBytes(int64_t count, uint32_t* bytes) {
    // Two records give 56 bytes; the largest accepted count, 76695842, gives 2147483576.
    if (count < 0 || count > kMaxEffectRecords) return false;
    *bytes = static_cast<uint32_t>(count) * kEffectRecordSize;
    return true;
}

}  // namespace quarls
