// The default palette, the normal form and equality of shared palettes, and
// the arrangement of the static colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "surface/portable/default_palette.h"
#include "surface/portable/palette_form.h"
#include "surface/portable/static_colors.h"

namespace quarls {
namespace {

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::vector<PaletteColor> Default() {
    std::vector<PaletteColor> e(256);
    FillDefaultPalette(e.data());
    return e;
}

PaletteColor C(uint32_t rrggbb) {
    return PaletteColor{uint8_t(rrggbb >> 16), uint8_t(rrggbb >> 8), uint8_t(rrggbb), 0};
}

TEST(DefaultPalette, ColoursAndFlags) {
    const std::vector<PaletteColor> e = Default();
    std::vector<uint8_t> rgb;
    for (const PaletteColor& c : e) rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    EXPECT_EQ(Crc32(rgb), 0x5712DB6Eu);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(e[i].flags, i >= 10 && i <= 245 ? 4 : 0) << i;
    EXPECT_TRUE(SameColor(e[9], C(0xA6CAF0)));
    EXPECT_TRUE(SameColor(e[246], C(0xFFFBF0)));
}

TEST(PaletteForm, BlackOnlyAtEntryZeroAndNoFlags) {
    std::vector<PaletteColor> e = Default();
    e[0] = PaletteColor{0, 0, 0, 4};
    e[5] = PaletteColor{0, 0, 0, 1};
    e[255] = C(0);
    NormalisePalette(e.data());
    EXPECT_TRUE(SameColor(e[0], C(0)));
    EXPECT_TRUE(SameColor(e[5], kNearBlack));
    EXPECT_TRUE(SameColor(e[255], kNearBlack));
    for (const PaletteColor& c : e) EXPECT_EQ(c.flags, 0);
}

TEST(PaletteForm, Equality) {
    const std::vector<PaletteColor> base = Default();
    auto with = [&](int i, PaletteColor c) {
        std::vector<PaletteColor> e = base;
        e[i] = c;
        return e;
    };
    struct Case {
        std::vector<PaletteColor> a, b;
        bool equal;
    };
    const Case cases[] = {
        {base, base, true},
        {base, with(20, PaletteColor{base[20].red, base[20].green, base[20].blue, 7}), true},
        {with(5, C(0)), with(5, kNearBlack), true},     // black stands for (8, 0, 0)
        {with(0, C(0)), with(0, kNearBlack), false},    // entry 0 matches exactly
        {base, with(255, C(0x123456)), false},
        {base, with(10, C(0x123456)), false},
        {base, with(1, C(0x810000)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PalettesEqual(c.a.data(), c.b.data()), c.equal);
        EXPECT_EQ(PalettesEqual(c.b.data(), c.a.data()), c.equal);
    }
}

// Every source colour ends up where the map says.
void ExpectMapHolds(const std::vector<PaletteColor>& source, const std::vector<PaletteColor>& out,
                    const uint8_t* map) {
    for (int s = 0; s < 256; ++s)
        EXPECT_TRUE(SameColor(out[map[s]], source[s])) << "source " << s << " at " << int(map[s]);
}

TEST(StaticColors, AlreadyInPlaceMovesNothing) {
    const std::vector<PaletteColor> ref = Default();
    std::vector<PaletteColor> out(256);
    uint8_t map[256];
    ArrangeStaticColors(out.data(), ref.data(), map, ref.data());
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(map[i], i);
        EXPECT_TRUE(SameColor(out[i], ref[i]));
    }
}

TEST(StaticColors, ReversedPaletteGetsItsStaticColoursBack) {
    const std::vector<PaletteColor> ref = Default();
    std::vector<PaletteColor> source(256);
    for (int i = 0; i < 256; ++i) source[i] = ref[255 - i];
    std::vector<PaletteColor> out = source;
    uint8_t map[256];
    ArrangeStaticColors(out.data(), out.data(), map, ref.data());  // in place
    for (int i : {0, 1, 5, 9, 246, 250, 255}) EXPECT_TRUE(SameColor(out[i], ref[i])) << i;
    ExpectMapHolds(source, out, map);
    EXPECT_EQ(map[255], 0);
    EXPECT_EQ(map[0], 255);
}

TEST(StaticColors, NearestColourAndDuplicates) {
    const std::vector<PaletteColor> ref = Default();
    // A palette of one grey with a few chosen entries.
    std::vector<PaletteColor> source(256, C(0x404040));
    source[100] = C(0x7E0000);  // nearest to static 1 (800000)
    source[101] = C(0x820000);  // as near: the lower position wins
    source[30] = C(0xFEFEFE);   // nearest to static 255 (FFFFFF), found in the middle range
    std::vector<PaletteColor> out(256);
    uint8_t map[256];
    ArrangeStaticColors(out.data(), source.data(), map, ref.data());
    // Position 1 held grey, which other positions hold too: the map points
    // at one of them and nothing moves.
    EXPECT_TRUE(SameColor(out[1], C(0x404040)));
    EXPECT_NE(map[1], 1);
    EXPECT_TRUE(SameColor(out[map[1]], C(0x404040)));
    ExpectMapHolds(source, out, map);

    // Without duplicates the nearest colours are swapped in: the default
    // palette with two static colours replaced and near ones elsewhere.
    source = ref;
    source[1] = C(0x123456);
    source[255] = C(0x654321);
    source[100] = C(0x7E0000);
    source[101] = C(0x820000);
    source[30] = C(0xFEFEFE);
    ArrangeStaticColors(out.data(), source.data(), map, ref.data());
    EXPECT_TRUE(SameColor(out[1], C(0x7E0000)));
    EXPECT_EQ(map[100], 1);
    EXPECT_TRUE(SameColor(out[255], C(0xFEFEFE)));
    EXPECT_EQ(map[30], 255);
    ExpectMapHolds(source, out, map);
}

TEST(StaticColors, TheMapFollowsAColourMovedTwice) {
    const std::vector<PaletteColor> ref = Default();
    std::vector<PaletteColor> source = ref;
    source[0] = C(0x7F0000);  // nearest to static 1 once it has moved
    source[1] = C(0x123456);
    source[100] = C(0x000000);
    std::vector<PaletteColor> out(256);
    uint8_t map[256];
    ArrangeStaticColors(out.data(), source.data(), map, ref.data());
    // Black comes to 0, sending 7F0000 to 100; then 7F0000 comes to 1.
    EXPECT_TRUE(SameColor(out[0], C(0)));
    EXPECT_TRUE(SameColor(out[1], C(0x7F0000)));
    EXPECT_TRUE(SameColor(out[100], C(0x123456)));
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[1], 100);
    EXPECT_EQ(map[100], 0);
    ExpectMapHolds(source, out, map);
}

TEST(StaticColors, NullMapIsAllowed) {
    const std::vector<PaletteColor> ref = Default();
    std::vector<PaletteColor> source(256);
    for (int i = 0; i < 256; ++i) source[i] = ref[255 - i];
    std::vector<PaletteColor> out(256);
    ArrangeStaticColors(out.data(), source.data(), nullptr, ref.data());
    EXPECT_TRUE(SameColor(out[0], ref[0]));
}

}  // namespace
}  // namespace quarls
