// The smoothing resampler: its weight tables and the 24-bit line pass,
// plain and keyed (by colour and by alpha).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/portable/resample_weights.h"

namespace quarls {
namespace {

struct Taps {
    int32_t first, last;
    std::vector<int32_t> weights;
    bool operator==(const Taps& o) const { return first == o.first && last == o.last && weights == o.weights; }
};

std::vector<Taps> TableOf(int32_t out, int32_t in, double scale) {
    ResampleWeights table;
    EXPECT_TRUE(BuildResampleWeights(out, in, scale, &table));
    std::vector<Taps> result;
    for (int32_t j = 0; j < table.count; ++j) {
        const ResampleTaps& t = table[j];
        result.push_back(Taps{t.first, t.last, std::vector<int32_t>(t.weights, t.weights + (t.last - t.first + 1))});
    }
    return result;
}

TEST(ResampleWeightsTable, CasesTable) {
    struct Case { int32_t out, in; double scale; int32_t capacity; std::vector<Taps> taps; } cases[] = {
        // Shrinking 4 -> 2: 3/4, 1/4 and 1/5, 3/5, 1/5.
        {2, 4, 0.5, 5, {{0, 1, {49152, 16384}}, {1, 3, {13107, 39321, 13107}}}},
        // Enlarging 2 -> 4: output 0 on input 0, then halfway, then the last input twice.
        {4, 2, 2.0, 3, {{0, 0, {65536}}, {0, 1, {32768, 32768}}, {1, 1, {65536}}, {1, 1, {65536}}}},
        {1, 1, 1.0, 3, {{0, 0, {65536}}}},
        // A centre past the last input has no taps.
        {3, 1, 1.0, 3, {{0, 0, {65536}}, {1, 0, {}}, {1, 0, {}}}},
    };
    for (const Case& c : cases) {
        ResampleWeights table;
        ASSERT_TRUE(BuildResampleWeights(c.out, c.in, c.scale, &table));
        EXPECT_EQ(table.tapCapacity, c.capacity);
        EXPECT_TRUE(TableOf(c.out, c.in, c.scale) == c.taps) << c.in << "->" << c.out;
    }
}

TEST(ResampleWeightsTable, RefusesBadCountsAndHugeTables) {
    ResampleWeights table;
    EXPECT_FALSE(BuildResampleWeights(0, 4, 1.0, &table));
    EXPECT_FALSE(BuildResampleWeights(4, 0, 1.0, &table));
    EXPECT_FALSE(BuildResampleWeights(4, 4, 0.0, &table));
    // 2^31 inputs onto one output: over four billion taps of capacity.
    EXPECT_FALSE(BuildResampleWeights(1, INT32_MAX, 1.0 / INT32_MAX, &table));
    EXPECT_FALSE(BuildResampleWeights(INT32_MAX, INT32_MAX, 1e-9, &table));
}

// Pixels as RGB values (red low), stored as 24-bit bytes blue, green, red.
std::vector<uint8_t> Bytes(const std::vector<uint32_t>& rgb) {
    std::vector<uint8_t> out;
    for (uint32_t c : rgb) out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    return out;
}
std::vector<uint32_t> Colours(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        out.push_back(bytes[i + 2] | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i]) << 16);
    return out;
}

std::vector<uint32_t> Resampled(const std::vector<uint32_t>& in, int32_t outCount, bool keyed,
                                uint32_t key, const std::vector<uint8_t>& alpha = {}) {
    ResampleWeights table;
    EXPECT_TRUE(BuildResampleWeights(outCount, int32_t(in.size()), double(outCount) / in.size(), &table));
    const std::vector<uint8_t> source = Bytes(in);
    std::vector<uint8_t> dest(size_t(outCount) * 3, 0xEE);
    ResampleLine24(ResampleLine{source.data(), 3, alpha.empty() ? nullptr : alpha.data(), 1, dest.data(), 3},
                   table, keyed, key);
    return Colours(dest);
}

TEST(ResampleLinePass, ResultsTable) {
    const uint32_t key = 0x00FF00;  // green
    struct Case { std::vector<uint32_t> in; int32_t out; bool keyed; std::vector<uint8_t> alpha; std::vector<uint32_t> want; } cases[] = {
        // p0, the rounded mean, p1, p1 in every channel.
        {{0x0A1400, 0x0B15FF}, 4, false, {}, {0x0A1400, 0x0B1580, 0x0B15FF, 0x0B15FF}},
        // 3/4 p0 + 1/4 p1 and 1/5 p1 + 3/5 p2 + 1/5 p3, rounded.
        {{100, 200, 0, 50}, 2, false, {}, {125, 50}},
        // Saturated sums stay at 255.
        {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 2, false, {}, {0xFFFFFF, 0xFFFFFF}},
        // Keyed: the key outweighs the rest -> exactly the key; otherwise the
        // rest is renormalised (p0 alone at 3/4 against the key's 1/4).
        {{0x102030, key, key, key}, 2, true, {}, {0x102030, key}},
        {{key, 0x102030, 0x102030, 0x102030}, 2, true, {}, {key, 0x102030}},
        // Keyed without holes: the plain sums.
        {{100, 200, 0, 50}, 2, true, {}, {125, 50}},
        // Alpha keying: alpha 0 marks the holes, whatever their colour.
        {{0x102030, 0x405060, 0x405060, 0x405060}, 2, true, {255, 0, 0, 0}, {0x102030, key}},
    };
    for (const Case& c : cases) EXPECT_EQ(Resampled(c.in, c.out, c.keyed, key, c.alpha), c.want);
}

TEST(ResampleLinePass, ColumnStepsAndNoTapsGiveBlack) {
    // A column: taps one row step (6 bytes) apart, outputs 4 bytes apart;
    // the third output lies past the last input and has no taps.
    const std::vector<uint8_t> source = Bytes({0x000010, 0, 0x000030, 0});
    std::vector<uint8_t> dest(12, 0xEE);
    ResampleWeights table;
    ASSERT_TRUE(BuildResampleWeights(3, 2, 1.0, &table));
    ResampleLine24(ResampleLine{source.data(), 6, nullptr, 0, dest.data(), 4}, table, false, 0);
    EXPECT_EQ(dest, (std::vector<uint8_t>{0, 0, 0x10, 0xEE, 0, 0, 0x30, 0xEE, 0, 0, 0, 0xEE}));
}

// The pass down whole rows gives exactly what the line pass gives down each
// column, for enlargements, reductions, windows of a larger output and row
// widths around the vector kernel's 16 bytes; the bytes past each output
// row stay as they were.
TEST(ResampleRowsPass, MatchesTheLinePassColumnByColumn) {
    std::mt19937 random(21);
    const struct { int32_t in, out, total, first; } cases[] = {
        {5, 9, 9, 0}, {9, 5, 5, 0}, {40, 7, 7, 0}, {1, 4, 4, 0}, {6, 6, 6, 0}, {8, 3, 12, 5}, {3, 1, 1, 0},
    };
    for (const auto& c : cases) {
        ResampleWeights table;
        ASSERT_TRUE(BuildResampleWeights(c.out, c.in, double(c.total) / c.in, &table, c.first));
        for (int32_t columns : {1, 5, 6, 16, 17, 33}) {
            SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << ", " << columns << " columns");
            const int32_t bytes = 3 * columns, pitch = bytes + 7;
            std::vector<uint8_t> source(size_t(c.in) * pitch);
            for (uint8_t& b : source) b = uint8_t(random());
            // Extremes make the clamp and the one-tap weight of 65536 work.
            for (int32_t x = 0; x < bytes; x += 4) source[x] = 255;
            std::vector<uint8_t> want(size_t(c.out) * pitch, 0xA5), got = want;
            for (int32_t x = 0; x < columns; ++x)
                ResampleLine24({&source[size_t(x) * 3], pitch, nullptr, 0, &want[size_t(x) * 3], pitch},
                               table, false, 0);
            ResampleRows24(source.data(), pitch, got.data(), pitch, bytes, table);
            ASSERT_EQ(got, want);
        }
    }
}

}  // namespace
}  // namespace quarls
