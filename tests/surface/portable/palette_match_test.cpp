// The nearest-colour search with its tie rules, and the inverse table,
// against a plain brute-force search over random palettes and colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render/portable/palette_match.h"
#include "tests/support/nearest_color_reference.h"

namespace quarls {
namespace {

PaletteColor C(uint32_t rrggbb) {
    return PaletteColor{uint8_t(rrggbb >> 16), uint8_t(rrggbb >> 8), uint8_t(rrggbb), 0};
}
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

constexpr uint32_t kPlain = 0, kMMX = kCapabilityMMX;

std::vector<ReferenceColor> Plain(const std::vector<PaletteColor>& e) {
    std::vector<ReferenceColor> plain;
    for (const PaletteColor& c : e) plain.push_back({c.red, c.green, c.blue});
    return plain;
}

TEST(NearestPaletteIndex, BlackAndIndexZeroOverFullPalettes) {
    std::vector<PaletteColor> e(256, C(0x808080));
    e[0] = C(0xFFFFFF);  // entry 0 need not be black
    e[200] = C(0x010000);
    for (uint32_t caps : {kPlain, kMMX}) {
        EXPECT_EQ(NearestPaletteIndex(e.data(), 256, 0, caps), 0);
        EXPECT_EQ(NearestPaletteIndex(e.data(), 256, 0xFF000000u, caps), 0) << "top byte ignored";
        EXPECT_EQ(NearestPaletteIndex(e.data(), 256, Rgb(1, 0, 0), caps), 200);
        // Entry 0 is never chosen for a colour, even an exact one.
        EXPECT_NE(NearestPaletteIndex(e.data(), 256, 0xFFFFFF, caps), 0);
    }
    // Fewer than 256 entries: entry 0 takes part, black has no shortcut.
    EXPECT_EQ(NearestPaletteIndex(e.data(), 255, 0xFFFFFF, kPlain), 0);
    EXPECT_EQ(NearestPaletteIndex(e.data(), 255, 0, kPlain), 200);
    EXPECT_EQ(NearestPaletteIndex(e.data(), 0, 0x123456, kPlain), 0);
    EXPECT_EQ(NearestPaletteIndex(nullptr, 256, 0x123456, kPlain), 0);
}

TEST(NearestPaletteIndex, TieRules) {
    // Target 100, 0, 0 between 90 and 110 (distance 100 each), or exact.
    const PaletteColor lo = C(0x5A0000), hi = C(0x6E0000), far = C(0x000000FF), hit = C(0x640000);
    struct Case {
        std::vector<PaletteColor> entries;
        int plain, mmx;
    };
    const Case cases[] = {
        {{lo, hi}, 1, 0},                 // inside one pair: plain later, MMX first
        {{lo, far, hi, far}, 2, 2},       // across pairs: the later pair
        {{far, lo, hi, far}, 2, 2},       // second of one pair vs first of the next
        {{lo, hi, lo}, 2, 2},             // a lone last entry counts as a pair
        {{hit, hi, hit}, 0, 0},           // the first exact match ends the search
        {{far, lo, hit, hit}, 2, 2},
        {{lo, far, hi, lo}, 3, 2},        // the later pair, its first entry
        {{lo, lo, far, hi, hi}, 4, 4},
    };
    for (const Case& c : cases) {
        const int n = int(c.entries.size());
        EXPECT_EQ(NearestPaletteIndex(c.entries.data(), n, Rgb(100, 0, 0), kPlain), c.plain) << n;
        EXPECT_EQ(NearestPaletteIndex(c.entries.data(), n, Rgb(100, 0, 0), kMMX), c.mmx) << n;
    }
    // Over 256 entries, pairs start at entry 1.
    std::vector<PaletteColor> e(256, far);
    e[1] = lo;
    e[2] = hi;
    EXPECT_EQ(NearestPaletteIndex(e.data(), 256, Rgb(100, 0, 0), kMMX), 1);
    EXPECT_EQ(NearestPaletteIndex(e.data(), 256, Rgb(100, 0, 0), kPlain), 2);
}

TEST(NearestPaletteIndex, AgreesWithBruteForceOnRandomPalettes) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 150; ++round) {
        // Few distinct levels make ties and exact matches common.
        const int levels = round % 3 == 0 ? 4 : 256;
        const int count = round % 4 == 0 ? 256 : 1 + int(rng() % 256);
        std::vector<PaletteColor> e(count);
        auto level = [&] { return uint8_t(rng() % levels * (255 / (levels - 1))); };
        for (PaletteColor& c : e) c = PaletteColor{level(), level(), level(), 0};
        const std::vector<ReferenceColor> plain = Plain(e);
        for (int k = 0; k < 50; ++k) {
            const uint32_t rgb = k % 2 ? Rgb(level(), level(), level()) : uint32_t(rng() & 0xFFFFFF);
            for (bool mmx : {false, true}) {
                ASSERT_EQ(NearestPaletteIndex(e.data(), count, rgb, mmx ? kMMX : kPlain),
                          ReferenceNearestIndex(plain, rgb, mmx))
                    << "round " << round << " colour " << std::hex << rgb << " mmx " << mmx;
            }
        }
    }
}

TEST(ColorKey15, FiveBitsPerChannelRedHighest) {
    EXPECT_EQ(ColorKey15(Rgb(255, 255, 255)), 0x7FFFu);
    EXPECT_EQ(ColorKey15(Rgb(8, 0, 0)), 1u << 10);
    EXPECT_EQ(ColorKey15(Rgb(0, 8, 0)), 1u << 5);
    EXPECT_EQ(ColorKey15(Rgb(0, 0, 15)), 1u);
    EXPECT_EQ(ColorKey15(0xFF000000u | Rgb(7, 7, 7)), 0u);
}

TEST(InverseTable, FilledWithEntriesAndCachedSearches) {
    std::mt19937 rng(99);
    std::vector<PaletteColor> e(256);
    for (PaletteColor& c : e) c = PaletteColor{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
    e[7] = e[3];  // same key twice: the later entry is stored
    std::vector<uint8_t> table(kInverseTableSize, 0xEE);
    FillInverseTable(table.data(), e.data());
    EXPECT_EQ(table[ColorKey15(RgbOf(e[3]))], 7);
    for (int i = 8; i < 256; ++i) {
        // A later entry with the same key may have taken the slot.
        const int stored = table[ColorKey15(RgbOf(e[i]))];
        EXPECT_EQ(ColorKey15(RgbOf(e[stored])), ColorKey15(RgbOf(e[i])));
        EXPECT_GE(stored, i);
    }

    // Each key is searched once, for the first colour that asks; later
    // colours with that key get the cached answer.
    const std::vector<ReferenceColor> plain = Plain(e);
    std::vector<int> firstAnswer(kInverseTableSize, -1);
    for (uint32_t caps : {kPlain, kMMX}) {
        FillInverseTable(table.data(), e.data());
        std::fill(firstAnswer.begin(), firstAnswer.end(), -1);
        for (int k = 0; k < 6000; ++k) {
            const uint32_t rgb = rng() & 0xFFFFFF;
            const uint32_t key = ColorKey15(rgb);
            const int preset = table[key];
            const int got = CachedPaletteIndex(table.data(), e.data(), rgb, caps);
            if (preset != 0) {
                ASSERT_EQ(got, preset);
            } else if (firstAnswer[key] < 0) {
                ASSERT_EQ(got, ReferenceNearestIndex(plain, rgb, caps == kMMX)) << std::hex << rgb;
                firstAnswer[key] = got;
            } else {
                ASSERT_EQ(got, firstAnswer[key]);
            }
        }
    }
}

}  // namespace
}  // namespace quarls
