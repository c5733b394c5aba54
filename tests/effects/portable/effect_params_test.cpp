// The platform-free half of effect descriptions, natively under the
// sanitizers: typed parameter conversions and the change test, name lookup,
// record sizes and the shared blocks behind effect copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "effects/portable/effect_params.h"
#include "effects/portable/shared_block.h"

namespace {

using namespace quarls;

EffectParameter Param(int32_t type) { return EffectParameter{type, 0}; }

TEST(EffectParams, IntegerWritesConvertToEachType) {
    struct Case {
        int32_t type;
        int32_t written;
        int32_t readInt;
        float readFloat;
    };
    const Case cases[] = {
        {EFFECT_PARAM_INT, -7, -7, -7.0f},
        {EFFECT_PARAM_COLOR, 0x00FF8040, 0x00FF8040, 16744512.0f},
        {EFFECT_PARAM_FLOAT, 3, 3, 3.0f},
        {EFFECT_PARAM_FLOAT, -5, -5, -5.0f},
        {EFFECT_PARAM_SURFACE, 9, 0, 0.0f},  // writes nothing, reads 0
        {7, 9, 0, 0.0f},                     // an unknown type likewise
    };
    for (const Case& c : cases) {
        EffectParameter p = Param(c.type);
        EffectParamStoreInt(p, c.written);
        EXPECT_EQ(EffectParamAsInt(p), c.readInt) << c.type;
        EXPECT_EQ(EffectParamAsFloat(p), c.readFloat) << c.type;
    }
    // A float parameter holds the float's own bits.
    EffectParameter f = Param(EFFECT_PARAM_FLOAT);
    EffectParamStoreInt(f, 3);
    float stored;
    uint32_t bits = static_cast<uint32_t>(f.value);
    std::memcpy(&stored, &bits, 4);
    EXPECT_EQ(stored, 3.0f);
}

TEST(EffectParams, FloatWritesTruncateIntoIntegers) {
    EffectParameter i = Param(EFFECT_PARAM_INT);
    EffectParamStoreFloat(i, 2.9f);
    EXPECT_EQ(EffectParamAsInt(i), 2);
    EffectParamStoreFloat(i, -2.9f);
    EXPECT_EQ(EffectParamAsInt(i), -2);
    EffectParameter f = Param(EFFECT_PARAM_FLOAT);
    EffectParamStoreFloat(f, 2.75f);
    EXPECT_EQ(EffectParamAsFloat(f), 2.75f);
    EXPECT_EQ(EffectParamAsInt(f), 2);
    EffectParameter s = Param(EFFECT_PARAM_SURFACE);
    EXPECT_FALSE(EffectParamStoreFloat(s, 1.0f));
    EXPECT_EQ(s.value, 0u);
}

// Values no 32-bit integer holds read as 0x80000000, as the processor's
// truncating conversion gives them, never as undefined behaviour.
TEST(EffectParams, UnrepresentableFloatsTruncateToTheIndefiniteInteger) {
    const float cases[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 2147483648.0f, -3e9f};
    for (float v : cases) EXPECT_EQ(TruncateFloatToInt(v), INT32_MIN) << v;
    EXPECT_EQ(TruncateFloatToInt(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(TruncateFloatToInt(2147483520.0f), 2147483520);
    EXPECT_EQ(TruncateFloatToInt(-0.99f), 0);
}

TEST(EffectParams, StoresReportOnlyRealChanges) {
    EffectParameter i = Param(EFFECT_PARAM_INT);
    EXPECT_FALSE(EffectParamStoreInt(i, 0));  // already 0
    EXPECT_TRUE(EffectParamStoreInt(i, 5));
    EXPECT_FALSE(EffectParamStoreInt(i, 5));
    EXPECT_FALSE(EffectParamStoreFloat(i, 5.4f));  // truncates to the same 5
    EXPECT_TRUE(EffectParamStoreFloat(i, 6.0f));

    EffectParameter f = Param(EFFECT_PARAM_FLOAT);
    EXPECT_TRUE(EffectParamStoreFloat(f, 1.5f));
    EXPECT_FALSE(EffectParamStoreFloat(f, 1.5f));
    EXPECT_TRUE(EffectParamStoreInt(f, 1));
    EXPECT_FALSE(EffectParamStoreInt(f, 1));
    EXPECT_FALSE(EffectParamStoreFloat(f, 1.0f));
    // The test is on the stored bits: the same NaN again is no change.
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(EffectParamStoreFloat(f, nan));
    EXPECT_FALSE(EffectParamStoreFloat(f, nan));
}

TEST(EffectParams, FindsNamesWithoutRegardToCase) {
    const char names[] = "alpha\0Beta\0\0gamma_2\0";  // the third name is empty
    EXPECT_EQ(FindEffectParamName(names, 4, "Alpha"), 0);
    EXPECT_EQ(FindEffectParamName(names, 4, "ALPHA"), 0);
    EXPECT_EQ(FindEffectParamName(names, 4, "beta"), 1);
    EXPECT_EQ(FindEffectParamName(names, 4, ""), 2);
    EXPECT_EQ(FindEffectParamName(names, 4, "GAMMA_2"), 3);
    EXPECT_EQ(FindEffectParamName(names, 4, "gamma"), -1);   // a prefix is not a match
    EXPECT_EQ(FindEffectParamName(names, 4, "alphas"), -1);
    EXPECT_EQ(FindEffectParamName(names, 1, "beta"), -1);    // beyond the count
    EXPECT_EQ(FindEffectParamName(names, 0, "alpha"), -1);
    EXPECT_EQ(FindEffectParamName(nullptr, 4, "alpha"), -1);
    EXPECT_EQ(FindEffectParamName(names, 4, nullptr), -1);
    // Only ASCII letters fold: '[' and '{' are not the same letter.
    const char odd[] = "a[\0";
    EXPECT_EQ(FindEffectParamName(odd, 1, "A{"), -1);
    EXPECT_EQ(FindEffectParamName(odd, 1, "A["), 0);
}

TEST(EffectParams, RecordCountsAreCheckedBeforeAnySize) {
    uint32_t bytes = 1;
    EXPECT_TRUE(EffectRecordBytes(0, &bytes));
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(EffectRecordBytes(3, &bytes));
    EXPECT_EQ(bytes, 84u);
    EXPECT_TRUE(EffectRecordBytes(kMaxEffectRecords, &bytes));
    EXPECT_LE(bytes, static_cast<uint32_t>(INT32_MAX));
    const int64_t bad[] = {-1, kMaxEffectRecords + 1, int64_t{0x9249249} + 1 /* wraps 32 bits */,
                           INT64_MAX, INT64_MIN};
    for (int64_t count : bad) EXPECT_FALSE(EffectRecordBytes(count, &bytes)) << count;
}

TEST(SharedBlock, LastHolderFreesAndContentsStartZeroed) {
    auto* block = static_cast<uint8_t*>(SharedBlockAlloc(100));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(SharedBlockHolders(block), 1u);
    SharedBlockRetain(block);
    SharedBlockRetain(block);
    EXPECT_EQ(SharedBlockHolders(block), 3u);
    block[99] = 7;  // the whole block is writable (the sanitizer checks)
    SharedBlockRelease(block);
    SharedBlockRelease(block);
    EXPECT_EQ(SharedBlockHolders(block), 1u);
    SharedBlockRelease(block);  // freed here; a further release would be caught

    SharedBlockRetain(nullptr);
    SharedBlockRelease(nullptr);
    EXPECT_EQ(SharedBlockHolders(nullptr), 0u);
    EXPECT_EQ(SharedBlockAlloc(0), nullptr);
    EXPECT_EQ(SharedBlockAlloc(SIZE_MAX), nullptr);
    EXPECT_EQ(SharedBlockAlloc(SIZE_MAX - 8), nullptr);
}

}  // namespace
