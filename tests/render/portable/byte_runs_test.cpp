// Byte run-length coding: known streams, the literal token's look-aheads at
// the input's end, long runs and literals, decoding into a capacity and from
// a short source, and seeded round trips in every pixel size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "render/portable/byte_runs.h"

namespace quarls {
namespace {

using Bytes = std::vector<uint8_t>;

// Encodes into a block of exactly the measured size, so that a write past it
// shows under the sanitizers, and checks that both agree.
Bytes Encode(const Bytes& in, uint32_t mode) {
    // The block is sized from MeasureByteRuns alone, so an encoder that writes more than it
    // measured touches memory past the vector's end, and one that writes less leaves a shorter
    // stream after the resize below.
    const size_t measured = MeasureByteRuns(in.data(), in.size(), mode);
    Bytes out(measured);
    const size_t written = EncodeByteRuns(out.data(), in.data(), in.size(), mode);
    EXPECT_EQ(written, measured);
    // Keeping only the reported count makes a count that disagrees with the bytes also show in the
    // stream the tests compare.
    out.resize(written);
    return out;
}

Bytes Repeat(uint8_t byte, size_t n) { return Bytes(n, byte); }

// Joins the parts in order; used to spell expected streams token by token.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Per these cases only the low three bits count: 0 gives no pixel, 1 gives one byte, 2 and 3 give
// two, 4 to 7 give three, and 8 and 9 behave like 0 and 1.
TEST(ByteRuns, ModeBitsPickThePixelSize) {
    const struct {
        uint32_t mode;
        int bytes;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 0}, {9, 1}};
    for (const auto& c : cases) EXPECT_EQ(ByteRunPixelBytes(c.mode), c.bytes) << c.mode;
}

TEST(ByteRuns, KnownStreams) {
    // 300 equal bytes split into repeat tokens of 127, 127 and 46 (127 + 127 + 46 = 300), each a
    // count followed by the byte; the final 0 ends the stream.
    const Bytes runOf300 = Concat({{127, 9, 127, 9, 46, 9}, {0}});
    Bytes literal200;
    for (int i = 0; i < 200; ++i) literal200.push_back(uint8_t(i));
    // A literal token is 128 plus its pixel count, then those pixels: 255 carries the first 127
    // bytes and 128 + 73 the other 73 (127 + 73 = 200); 0 ends the stream.
    Bytes literal200Coded = {255};
    literal200Coded.insert(literal200Coded.end(), literal200.begin(), literal200.begin() + 127);
    literal200Coded.push_back(128 + 73);
    literal200Coded.insert(literal200Coded.end(), literal200.begin() + 127, literal200.end());
    literal200Coded.push_back(0);
    const struct {
        const char* name;
        uint32_t mode;
        Bytes in;
        Bytes coded;
    } cases[] = {
        {"5 5 5 1 2", 1, {5, 5, 5, 1, 2}, {3, 5, 130, 1, 2, 0}},
        {"7 7 1", 1, {7, 7, 1}, {2, 7, 129, 1, 0}},
        {"empty", 1, {}, {0}},
        {"a pair starts a repeat token", 1, {4, 4}, {2, 4, 0}},
        // One-byte literals stop only before three equal bytes; a pair rides along.
        {"pair inside a literal", 1, {1, 2, 2, 3}, {132, 1, 2, 2, 3, 0}},
        {"three equal end a literal", 1, {1, 2, 2, 2}, {129, 1, 3, 2, 0}},
        // Near the end the missing bytes never count as equal.
        {"pair at the end of a literal", 1, {1, 2, 2}, {131, 1, 2, 2, 0}},
        {"300 equal bytes split at 127", 1, Repeat(9, 300), runOf300},
        {"200 different bytes split at 127", 1, literal200, literal200Coded},
        {"two-byte pixels", 2, {1, 2, 1, 2, 3, 4}, {2, 1, 2, 129, 3, 4, 0}},
        {"two-byte literal stops before a pair", 2, {9, 9, 1, 2, 1, 2}, {129, 9, 9, 2, 1, 2, 0}},
        {"two-byte remainder dropped", 2, {1, 2, 3}, {129, 1, 2, 0}},
        {"bytes equal across pixels are no run", 2, {5, 5, 5, 6}, {130, 5, 5, 5, 6, 0}},
        {"three-byte pixels", 4, {1, 2, 3, 1, 2, 3, 1, 2, 4}, {2, 1, 2, 3, 129, 1, 2, 4, 0}},
        {"mode 7 codes three bytes", 7, {1, 2, 3, 1, 2, 3}, {2, 1, 2, 3, 0}},
        {"mode 3 codes two bytes", 3, {1, 2, 1, 2}, {2, 1, 2, 0}},
        {"shorter than a pixel", 4, {1, 2}, {0}},
        {"no mode codes nothing", 0, {1, 2, 3}, {}},
    };
    // Each case is encoded, then decoded into a block of exactly the whole-pixel length, which
    // must come back full with neither flag set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(c.in, c.mode), c.coded);
        // Mode 0 has a pixel size of 0, so the division below would be by zero; its empty stream
        // is only encoded.
        if (c.coded.empty()) continue;
        // Rounds the input down to whole pixels: in "two-byte remainder dropped", 3 / 2 * 2 = 2,
        // and only those 2 bytes are coded and compared.
        const size_t whole = c.in.size() / ByteRunPixelBytes(c.mode) * ByteRunPixelBytes(c.mode);
        Bytes back(whole);
        const ByteRunsDecoded d =
            DecodeByteRuns(back.data(), back.size(), c.coded.data(), c.coded.size(), c.mode);
        EXPECT_EQ(d.written, whole);
        EXPECT_FALSE(d.overrun);
        EXPECT_FALSE(d.truncated);
        EXPECT_EQ(back, Bytes(c.in.begin(), c.in.begin() + whole));
    }
}

// The stream decodes to five bytes; a smaller capacity is filled to the byte and flags the
// overrun, even at 0, while a larger one gets just the five without the flag.
TEST(ByteRuns, DecodeStopsAtTheCapacityAndReportsTheOverrun) {
    const Bytes coded = {3, 5, 130, 1, 2, 0};
    const struct {
        size_t capacity;
        Bytes expect;
        bool overrun;
    } cases[] = {
        {5, {5, 5, 5, 1, 2}, false}, {4, {5, 5, 5, 1}, true}, {2, {5, 5}, true}, {0, {}, true},
        {9, {5, 5, 5, 1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        Bytes out(c.capacity);
        const ByteRunsDecoded d =
            DecodeByteRuns(out.data(), out.size(), coded.data(), coded.size(), 1);
        EXPECT_EQ(d.overrun, c.overrun);
        EXPECT_FALSE(d.truncated);
        ASSERT_EQ(d.written, c.expect.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + d.written), c.expect);
    }
    // A repeated three-byte pixel cut by the capacity still fills it.
    const Bytes wide = {3, 1, 2, 3, 0};
    // Three copies of the pixel 1, 2, 3 make 9 bytes; at capacity 7 two whole pixels and the first
    // byte of the third are written.
    Bytes out(7);
    const ByteRunsDecoded d = DecodeByteRuns(out.data(), out.size(), wide.data(), wide.size(), 4);
    EXPECT_TRUE(d.overrun);
    EXPECT_EQ(d.written, 7u);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 1, 2, 3, 1}));
}

// Every source stops early: even a complete repeat without its end byte counts as truncated. Whole
// repeats are written, a repeat whose pixel is cut writes nothing, and a cut literal writes all
// the bytes present, even part of a pixel.
TEST(ByteRuns, DecodeNeverReadsPastTheSource) {
    const struct {
        const char* name;
        Bytes coded;
        uint32_t mode;
        Bytes expect;
    } cases[] = {
        {"no end byte", {2, 7}, 1, {7, 7}},
        {"empty source", {}, 1, {}},
        {"repeat without its pixel", {3}, 1, {}},
        {"repeat with half a pixel", {3, 1}, 2, {}},
        {"literal cut short", {130, 4}, 1, {4}},
        {"literal cut mid-pixel", {130, 1, 2, 3}, 2, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 0xEE fill lets the last check see that nothing was written after the reported count;
        // 16 bytes exceed every expected length, so that index stays inside.
        Bytes out(16, 0xEE);
        // An exact-size copy lets the sanitizers see a read past the end.
        const Bytes source = c.coded;
        const ByteRunsDecoded d =
            DecodeByteRuns(out.data(), out.size(), source.data(), source.size(), c.mode);
        EXPECT_TRUE(d.truncated);
        EXPECT_FALSE(d.overrun);
        ASSERT_EQ(d.written, c.expect.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + d.written), c.expect);
        EXPECT_EQ(out[d.written], 0xEE);
    }
}

TEST(ByteRuns, TokenOf128CarriesNoPixel) {
    const Bytes coded = {128, 2, 6, 128, 0};
    Bytes out(4);
    // A source length of SIZE_MAX leaves only the end byte to stop decoding. Each 128 token
    // carries no pixel, so the output is just the two 6s of the repeat between them, with neither
    // flag set.
    const ByteRunsDecoded d = DecodeByteRuns(out.data(), out.size(), coded.data(), SIZE_MAX, 1);
    EXPECT_EQ(d.written, 2u);
    EXPECT_FALSE(d.overrun || d.truncated);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[1], 6);
}

// Rows of runs of random length broken by noise, over a small alphabet so
// that chance repeats land at every position of literals.
Bytes RunsAndNoise(std::mt19937& rng, size_t pixels, int pixelBytes) {
    // Each step picks one pixel from values 0 to 3; a third of the time it repeats 1 to 300 times,
    // otherwise once, until the row holds at least pixels * pixelBytes bytes.
    Bytes data;
    std::uniform_int_distribution<int> alphabet(0, 3), runLength(1, 300), kind(0, 2);
    while (data.size() < pixels * pixelBytes) {
        Bytes pixel(pixelBytes);
        for (uint8_t& b : pixel) b = uint8_t(alphabet(rng));
        const int n = kind(rng) == 0 ? runLength(rng) : 1;
        for (int i = 0; i < n; ++i) data.insert(data.end(), pixel.begin(), pixel.end());
    }
    // Cuts the row back and adds 0 to pixelBytes - 1 extra bytes; a row grown this way gets zero
    // bytes. With one-byte pixels the remainder is always empty.
    data.resize(pixels * pixelBytes + rng() % pixelBytes);  // a ragged remainder too
    return data;
}

TEST(ByteRuns, SeededRoundTripsInEveryPixelSize) {
    // A fixed seed makes each trial repeatable; modes 1, 2 and 4 give pixels of one, two and three
    // bytes.
    std::mt19937 rng(18);
    for (uint32_t mode : {1u, 2u, 4u}) {
        const int n = ByteRunPixelBytes(mode);
        for (int trial = 0; trial < 200; ++trial) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " trial " << trial);
            // Up to 1999 pixels, including none.
            const Bytes in = RunsAndNoise(rng, rng() % 2000, n);
            const Bytes coded = Encode(in, mode);
            // Even an empty input codes to a lone end byte, so every stream is non-empty and ends
            // in 0.
            ASSERT_FALSE(coded.empty());
            EXPECT_EQ(coded.back(), 0);
            // The ragged remainder is not coded, so only the input's whole-pixel prefix is
            // compared.
            const size_t whole = in.size() / n * n;
            Bytes back(whole);
            const ByteRunsDecoded d =
                DecodeByteRuns(back.data(), back.size(), coded.data(), coded.size(), mode);
            ASSERT_EQ(d.written, whole);
            EXPECT_FALSE(d.overrun || d.truncated);
            EXPECT_TRUE(std::equal(back.begin(), back.end(), in.begin()));
        }
    }
}

}  // namespace
}  // namespace quarls
