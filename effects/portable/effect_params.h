// The platform-free half of effect descriptions: typed parameter entries and
// their conversions, case-insensitive name lookup in a packed name list, and
// the size checks of the record block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarls {

// Parameter types, one byte each in the caller's type list.
enum EffectParamType : int32_t {
    EFFECT_PARAM_INT = 0,
    EFFECT_PARAM_FLOAT = 1,
    EFFECT_PARAM_COLOR = 2,  // an integer holding a colour
    EFFECT_PARAM_SURFACE = 3,  // the value is a pointer
};

// One entry of the parameter table that display drivers read: the type and
// a 32-bit value (integer or float bits) in the low bits of `value`. The
// value field is pointer-sized so a surface parameter fits: 8 bytes on
// 32-bit Windows, 16 on x86-64.
struct EffectParameter {
    int32_t type;
    uintptr_t value;
};

// Float to integer as the x86 truncating conversion does it: toward zero,
// and 0x80000000 for NaN and values outside the 32-bit range.
int32_t TruncateFloatToInt(float value);

// Reads: integers and colours as stored, floats converted; a surface or an
// unknown type reads 0.
int32_t EffectParamAsInt(const EffectParameter& param);
float EffectParamAsFloat(const EffectParameter& param);

// Writes converted to the entry's type; surface and unknown types are left
// alone. True when the stored 32 bits changed.
bool EffectParamStoreInt(EffectParameter& param, int32_t value);
bool EffectParamStoreFloat(EffectParameter& param, float value);

// Index of `name` in `count` consecutive zero-terminated names, compared
// without regard to ASCII case; -1 when absent or when either list is null.
int32_t FindEffectParamName(const char* names, int32_t count, const char* name);

// Records that drivers attach to an effect: 28 bytes each.
constexpr uint32_t kEffectRecordSize = 28;
// Largest record count whose block size stays a positive 32-bit value.
constexpr int64_t kMaxEffectRecords = (INT32_MAX - 64) / kEffectRecordSize;
// Byte size of `count` records; false for a negative or oversized count.
bool EffectRecordBytes(int64_t count, uint32_t* bytes);

}  // namespace quarls
