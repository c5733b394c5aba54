// Row converters between every pair of depths against a plain per-pixel
// model written from the conversion table: exhaustively for 15- and 16-bit
// sources, over seeded random rows for the others.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render/portable/row_convert.h"
#include "tests/support/nearest_color_reference.h"

namespace quarls {
namespace {

// Depth index, as passed to RowConverterFor and used throughout this file, to bits per pixel:
// index 0 is 8 bits, 1 is 15, 2 is 16, 3 is 24 and 4 is 32; kBytes gives the stored size, so the
// 15- and 16-bit depths both take two bytes.
const int kBits[5] = {8, 15, 16, 24, 32};
const int kBytes[5] = {1, 2, 2, 3, 4};

// Two palettes drawn from one seed, so a failing run can be repeated, with a few entries fixed
// after the random fill: entry 0 is black in both, so black has an exact match on either side.
struct Palettes {
    PaletteView source{};
    PaletteView dest{};
    std::vector<ReferenceColor> destPlain;
    explicit Palettes(uint32_t seed) {
        std::mt19937 rng(seed);
        for (int i = 0; i < 256; ++i) {
            source.entries[i] = PaletteColor{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
            dest.entries[i] = PaletteColor{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
        }
        source.entries[0] = PaletteColor{0, 0, 0, 0};
        source.entries[1] = PaletteColor{4, 2, 3, 0};  // reduces to 0 at 15 and 16 bits
        dest.entries[0] = PaletteColor{0, 0, 0, 0};
        dest.entries[200] = PaletteColor{200, 10, 10, 0};  // found through the red byte
        // The destination palette again, in the same index order, as the plain colours
        // ReferenceNearestIndex searches.
        for (const PaletteColor& c : dest.entries) destPlain.push_back({c.red, c.green, c.blue});
    }
};

// Assembles a stored pixel low byte first, so the bytes {1, 2, 3} read as 0x030201; at 2 or 3
// bytes the upper bits stay 0.
uint32_t ReadPixel(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// The conversion table, one pixel at a time.
uint32_t Model(int from, int to, uint32_t s, const Palettes& pal) {
    // The source is first widened to 8-bit channels plus a flag for true black: 15-bit channels
    // are multiplied by 8 (31 gives 248), 16-bit green by 4; 15-bit ignores bit 15 when testing
    // black, 24-bit ignores the fourth byte, and 32-bit counts it, so 0xFF000000 is not black.
    uint32_t r, g, b;
    bool black;
    switch (kBits[from]) {
        case 8: {
            const PaletteColor& c = pal.source.entries[s];
            r = c.red, g = c.green, b = c.blue;
            black = r == 0 && g == 0 && b == 0;
            break;
        }
        case 15: r = ((s >> 10) & 31) * 8, g = ((s >> 5) & 31) * 8, b = (s & 31) * 8, black = (s & 0x7FFF) == 0; break;
        case 16: r = (s >> 11) * 8, g = ((s >> 5) & 63) * 4, b = (s & 31) * 8, black = s == 0; break;
        default: r = (s >> 16) & 255, g = (s >> 8) & 255, b = s & 255, black = kBits[from] == 32 ? s == 0 : (s & 0xFFFFFF) == 0;
    }
    // Red in the low byte and blue in bits 16 to 23, the packing this model hands to
    // ReferenceNearestIndex.
    const uint32_t rgb = r | g << 8 | b << 16;
    switch (kBits[to]) {
        case 8:
            // Order of the 8-bit lookup: black goes to index 0 with no search; a colour equal to
            // the destination entry whose index is its own red byte returns that index, so (200,
            // 10, 10) gives 200; anything else takes the nearest match.
            if (rgb == 0) return 0;
            if (pal.dest.entries[r].red == r && pal.dest.entries[r].green == g && pal.dest.entries[r].blue == b) return r;
            return uint32_t(ReferenceNearestIndex(pal.destPlain, rgb, false));
        case 15: {
            // Each channel keeps its top five bits; a result of 0 from a source that is not black
            // becomes 1, so only true black ends as 0: palette colour (4, 2, 3) shifts to 0 and is
            // stored as 1.
            uint32_t w = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
            return w == 0 && !black ? 1 : w;
        }
        case 16: {
            uint32_t w = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
            return w == 0 && !black ? 1 : w;
        }
        default: return b | g << 8 | r << 16;  // 32 bits: fourth byte 0
    }
}

// Packs the values low byte first into a row of the source depth, converts it in one call,
// compares each pixel with Model and reports at most five mismatches, so a broken converter does
// not flood the log over 65536 pixels.
void CheckRow(int from, int to, const std::vector<uint32_t>& sources, const Palettes& pal) {
    std::vector<uint8_t> in(sources.size() * kBytes[from]);
    for (size_t i = 0; i < sources.size(); ++i)
        for (int k = 0; k < kBytes[from]; ++k) in[i * kBytes[from] + k] = uint8_t(sources[i] >> (8 * k));
    // One byte past the last pixel, preset to 0xAB, shows any write beyond the row.
    std::vector<uint8_t> out(sources.size() * kBytes[to] + 1, 0xAB);
    PaletteView dest = pal.dest;  // no inverse table: every colour searched exactly
    PaletteContext context{pal.source.entries, &dest, 0};
    RowConverterFor(from, to)(out.data(), in.data(), int32_t(sources.size()), context);
    int wrong = 0;
    for (size_t i = 0; i < sources.size() && wrong < 5; ++i) {
        const uint32_t got = ReadPixel(&out[i * kBytes[to]], kBytes[to]);
        const uint32_t want = Model(from, to, sources[i], pal);
        if (got != want) {
            ++wrong;
            ADD_FAILURE() << kBits[from] << " -> " << kBits[to] << " source " << std::hex << sources[i]
                          << " gave " << got << " expected " << want;
        }
    }
    EXPECT_EQ(out.back(), 0xAB) << "wrote past the row";
}

TEST(RowConvert, Every15And16BitValueIntoEveryDepth) {
    const Palettes pal(7);
    // Every 16-bit value, including 15-bit values with bit 15 set, which Model ignores when
    // testing black.
    std::vector<uint32_t> all(65536);
    for (uint32_t v = 0; v < 65536; ++v) all[v] = v;
    // Sources at 15 and 16 bits into each other depth; the same depth is skipped.
    for (int from : {1, 2})
        for (int to = 0; to < 5; ++to)
            if (to != from) CheckRow(from, to, all, pal);
}

TEST(RowConvert, EightTwentyFourAndThirtyTwoBitSourcesAgainstTheModel) {
    const Palettes pal(11);
    std::mt19937 rng(3);
    for (int from : {0, 3, 4}) {
        std::vector<uint32_t> values;
        // Source values are masked to the width the depth stores: one, three or four bytes.
        const uint32_t mask = from == 0 ? 0xFF : from == 3 ? 0xFFFFFF : 0xFFFFFFFF;
        for (int i = 0; i < 20000; ++i) values.push_back(rng() & mask);
        // Black, near-black and black with a fourth byte.
        for (uint32_t v : {0u, 1u, 0x010203u, 0x070307u, 0xFF000000u, 0x01000000u}) values.push_back(v & mask);
        for (int to = 0; to < 5; ++to)
            if (to != from) CheckRow(from, to, values, pal);
    }
}

// The narrowing conversions run sixteen pixels a step, then eight, and
// finish pixel by pixel: every width up to 67 at every misalignment of source
// and destination, in buffers that end where the row ends (the sanitizer sees
// a read or write past it), with pixels that reduce to 0 among the others.
TEST(RowConvert, NarrowingAtEveryShortWidthAndAlignment) {
    const Palettes pal(5);
    // No destination palette: every narrowing pair here ends at 15 or 16 bits, where none is read.
    PaletteContext context{pal.source.entries, nullptr, 0};
    // Values that are black or whose channels can shift to 0 at 15 or 16 bits, so the rule that
    // only true black may give 0 is met on every path; 0xFF000000 keeps its fourth byte only at 32
    // bits.
    const uint32_t reduceToZero[] = {0, 1, 0x070307, 0x070707, 0x01000000, 0xFF000000, 0x000400};
    std::mt19937 rng(19);
    const int pairs[][2] = {{4, 2}, {4, 1}, {3, 2}, {3, 1}};
    for (const auto& pair : pairs)
        for (int width = 0; width <= 67; ++width)
            for (int sourceOffset = 0; sourceOffset < 4; ++sourceOffset)
                for (int destOffset = 0; destOffset < 4; ++destOffset) {
                    const int from = pair[0], to = pair[1];
                    const uint32_t mask = from == 3 ? 0xFFFFFF : 0xFFFFFFFF;
                    std::vector<uint32_t> sources(width);
                    for (uint32_t& v : sources)
                        v = (rng() % 8 ? rng() : reduceToZero[rng() % 7]) & mask;
                    // The source buffer is the offset plus the row and nothing more; the leading
                    // bytes hold 0x5A and only shift where the row starts.
                    std::vector<uint8_t> in(sourceOffset + width * kBytes[from], 0x5A);
                    for (int i = 0; i < width; ++i)
                        for (int k = 0; k < kBytes[from]; ++k)
                            in[sourceOffset + i * kBytes[from] + k] =
                                uint8_t(sources[i] >> (8 * k));
                    // Every destination here is two bytes a pixel; the offset bytes keep 0xAB and
                    // are checked for writes before the row.
                    std::vector<uint8_t> out(destOffset + width * 2, 0xAB);
                    RowConverterFor(from, to)(out.data() + destOffset, in.data() + sourceOffset,
                                              width, context);
                    for (int i = 0; i < destOffset; ++i)
                        ASSERT_EQ(out[i], 0xAB) << "wrote before the row";
                    for (int i = 0; i < width; ++i)
                        ASSERT_EQ(ReadPixel(&out[destOffset + i * 2], 2),
                                  Model(from, to, sources[i], pal))
                            << kBits[from] << " -> " << kBits[to] << " width " << width
                            << " offsets " << sourceOffset << ", " << destOffset << " pixel " << i
                            << std::hex << " source " << sources[i];
                }
}

// Single pixels whose narrowed value would be 0: stored as 1 unless the source is true black;
// input bytes are written low first, so {3, 2, 1} at 24 bits is red 1, green 2, blue 3.
TEST(RowConvert, NeverZeroCases) {
    const Palettes pal(1);
    PaletteView dest = pal.dest;
    PaletteContext c{pal.source.entries, &dest, 0};
    struct Case { int from, to; std::vector<uint8_t> in; uint32_t want; } cases[] = {
        {3, 2, {3, 2, 1}, 0x0001},        // 24-bit (1, 2, 3) into 16 bits
        {3, 2, {0, 0, 0}, 0x0000},        // black stays 0
        {2, 1, {0x20, 0x00}, 0x0001},     // green 1 at 16 bits into 15
        {4, 1, {0, 0, 0, 0xFF}, 0x0001},  // black with fourth byte 255
        {4, 2, {0, 0, 0, 0}, 0x0000},
        {0, 1, {1}, 0x0001},              // palette colour (4, 2, 3)
    };
    for (const Case& k : cases) {
        // Zeroed, and four bytes hold a pixel of any depth; ReadPixel then takes only the
        // destination's bytes.
        uint8_t out[4] = {};
        RowConverterFor(k.from, k.to)(out, k.in.data(), 1, c);
        EXPECT_EQ(ReadPixel(out, kBytes[k.to]), k.want) << kBits[k.from] << " -> " << kBits[k.to];
    }
}

TEST(RowConvert, ThirtyTwoBitDestinationsGetFourthByteZero) {
    const Palettes pal(2);
    PaletteContext c{pal.source.entries, nullptr, 0};
    const uint8_t in[3] = {1, 2, 3};
    // Preset to 9, so a fourth byte left unwritten would show.
    uint8_t out[4] = {9, 9, 9, 9};
    RowConverterFor(3, 4)(out, in, 1, c);
    EXPECT_EQ(ReadPixel(out, 4), 0x00030201u);
}

TEST(RowConvert, EightBitDestinationUsesAndFillsTheInverseTable) {
    // Entry 0 stays black, entry 1 is pure red and every other entry pure blue, so any reddish
    // colour has entry 1 as its nearest match.
    PaletteView pal{};
    pal.entries[1] = PaletteColor{255, 0, 0, 0};
    pal.entries[2] = PaletteColor{0, 0, 255, 0};
    for (int i = 3; i < 256; ++i) pal.entries[i] = PaletteColor{0, 0, 255, 0};
    std::vector<uint8_t> inverse(kInverseTableSize);
    FillInverseTable(inverse.data(), pal.entries);
    pal.inverseTable = inverse.data();
    // No source entries: neither source here is 8-bit.
    PaletteContext c{nullptr, &pal, 0};
    const uint8_t pureRed[4] = {0, 0, 255, 0};  // blue, green, red, fourth
    uint8_t out = 0;
    RowConverterFor(4, 0)(&out, pureRed, 1, c);
    EXPECT_EQ(out, 1);
    const uint8_t darkRed[3] = {0, 0, 200};
    // Dark red (200, 0, 0) has no exact entry; its nearest is entry 1, at 55 from red against 200
    // from blue.
    RowConverterFor(3, 0)(&out, darkRed, 1, c);
    EXPECT_EQ(out, 1);
    // The table slot of a colour is its top five red bits at bits 10 to 14 with green and blue
    // below, so red 200 takes slot 25 << 10 = 25600.
    EXPECT_EQ(inverse[(200 >> 3) << 10], 1) << "the miss was cached";
}

TEST(RowConvert, EightBitDestinationWithoutPaletteGivesZero) {
    PaletteContext c{nullptr, nullptr, 0};
    const uint8_t in[3] = {10, 20, 30};
    // Preset to 7, so a call that left the pixel alone would fail the check.
    uint8_t out = 7;
    RowConverterFor(3, 0)(&out, in, 1, c);
    EXPECT_EQ(out, 0);
}

}  // namespace
}  // namespace quarls
