// Palette-to-palette remapping and the absolute-distance search.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "render/portable/remap_table.h"
#include "tests/support/nearest_color_reference.h"

namespace quarls {
namespace {

// Colours come only from the seed, so each run draws the same palette, and flags are always 0.
std::vector<PaletteColor> RandomPalette(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<PaletteColor> p(n);
    for (PaletteColor& c : p) c = PaletteColor{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
    return p;
}

// Entries that differ only in flags count as equal. The build then returns false and writes
// nothing to the table.
TEST(RemapTable, IdenticalFullPalettesLeaveTheTable) {
    std::vector<PaletteColor> a = RandomPalette(256, 1), b = a;
    for (PaletteColor& c : b) c.flags = 4;  // flags do not count
    uint8_t table[256];
    std::memset(table, 0xEE, sizeof table);
    EXPECT_FALSE(BuildRemapTable(table, a.data(), 256, b.data(), 256, true, 0));
    EXPECT_EQ(table[0], 0xEE);
    EXPECT_EQ(table[255], 0xEE);
}

TEST(RemapTable, AgainstBruteForceWithAndWithoutKeepZero) {
    std::vector<PaletteColor> target = RandomPalette(256, 2), source = RandomPalette(200, 3);
    std::vector<ReferenceColor> plain, rest;
    for (const PaletteColor& c : target) plain.push_back({c.red, c.green, c.blue});
    // With the keep-zero flag, sources after the first are matched only against entries 1 to 255.
    // That is why the brute-force index over this list is offset by 1 below.
    rest.assign(plain.begin() + 1, plain.end());
    uint8_t table[256];
    std::memset(table, 0xEE, sizeof table);
    ASSERT_TRUE(BuildRemapTable(table, target.data(), 256, source.data(), 200, false, 0));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(table[i], ReferenceNearestIndex(plain, RgbOf(source[i]), false)) << i;
    EXPECT_EQ(table[200], 0xEE) << "one byte per source entry";
    ASSERT_TRUE(BuildRemapTable(table, target.data(), 256, source.data(), 200, true, 0));
    // Source entry 0 is still matched against the whole target, entry 0 included.
    EXPECT_EQ(table[0], ReferenceNearestIndex(plain, RgbOf(source[0]), false));
    for (int i = 1; i < 200; ++i) {
        EXPECT_EQ(table[i], 1 + ReferenceNearestIndex(rest, RgbOf(source[i]), false)) << i;
        EXPECT_NE(table[i], 0) << i;
    }
}

// With a single target entry, every source maps to 0, even with keep-zero on.
TEST(RemapTable, TinyTargetsStayInside) {
    std::vector<PaletteColor> target = RandomPalette(1, 4), source = RandomPalette(10, 5);
    uint8_t table[256] = {};
    ASSERT_TRUE(BuildRemapTable(table, target.data(), 1, source.data(), 10, true, 0));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table[i], 0);
}

TEST(NearestEntryByAbsDistance, EarliestWinsTiesAndExactEnds) {
    const PaletteColor p[4] = {{10, 10, 10, 0}, {20, 20, 20, 0}, {0, 0, 0, 0}, {20, 20, 20, 0}};
    // (15,15,15) is 5 from both entries 0 and 1 in each channel, a total of 15 for each, and the
    // earlier entry wins. An exact match with the duplicate entry 3 likewise returns 1.
    EXPECT_EQ(NearestEntryByAbsDistance(p, 4, 15, 15, 15), 0);  // 0 and 1 tie: the earliest
    EXPECT_EQ(NearestEntryByAbsDistance(p, 4, 20, 20, 20), 1);
    EXPECT_EQ(NearestEntryByAbsDistance(p, 4, 1, 0, 0), 2);
    // An empty palette yields 0.
    EXPECT_EQ(NearestEntryByAbsDistance(p, 0, 1, 0, 0), 0);
}

}  // namespace
}  // namespace quarls
