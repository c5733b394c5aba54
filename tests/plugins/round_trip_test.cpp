// Each plug-in reads back what it writes, at every depth it writes: the
// same pixels (JPEG within its loss), the palette at 8 bits, alpha in PNG.
#include <cstdlib>

#include "tests/plugins/plugin_support.h"

namespace {

using namespace plugin_test;

// A picture whose neighbouring pixels differ little (JPEG keeps those
// closely) or random bytes (everything else must keep them exactly).
Picture MakePicture(int32_t width, int32_t height, int32_t depth, bool withAlpha, bool smooth,
                    uint32_t seed) {
    Picture p;
    p.width = width;
    p.height = height;
    p.depth = depth;
    p.pitch = RowBytes(width, depth);
    p.pixels = RandomBytes(size_t(p.pitch) * height, seed);
    if (smooth) {
        const int32_t bytes = (depth + 1) / 8;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < p.pitch; ++x)
                p.pixels[size_t(y) * p.pitch + x] =
                    uint8_t(40 + 3 * y + 2 * (x / bytes) + x % bytes * 50);
    }
    if (depth == 32)
        for (size_t i = 3; i < p.pixels.size(); i += 4) p.pixels[i] = 0;  // the unused byte
    if (depth == 8) {
        std::vector<uint32_t> colours(256);
        const std::vector<uint8_t> random = RandomBytes(256 * 3, seed + 1);
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = random[3 * i] | random[3 * i + 1] << 8 | random[3 * i + 2] << 16;
        p.paletteBlock = MakePalette(colours);
    }
    if (withAlpha) p.alpha = RandomBytes(size_t(width) * height, seed + 2);
    return p;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

TEST(PluginRoundTrip, ReadsBackWhatItWritesAtEveryDepth) {
    const struct Case {
        const wchar_t* plugin;
        int32_t depth;
        bool withAlpha;
        int32_t readDepth;  // the depth the file reports
        int tolerance;      // 0: exact
        bool bottomUp;      // rows given and read with a negative pitch
    } cases[] = {
        {L"bmp.ift", 8, false, 8, 0, false},   {L"bmp.ift", 24, false, 24, 0, true},
        {L"bmp.ift", 32, false, 32, 0, false}, {L"png.ift", 8, false, 8, 0, true},
        {L"png.ift", 24, false, 24, 0, false}, {L"png.ift", 32, true, 32, 0, true},
        {L"png.ift", 32, false, 24, 0, false}, {L"jpeg.ift", 24, false, 24, 8, false},
        {L"jpeg.ift", 32, false, 24, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "plug-in " << std::string(c.plugin, c.plugin + 4) << ", depth " << c.depth);
        const Plugin plugin(c.plugin);
        ASSERT_NE(plugin.module(), nullptr);
        FilterPtr probe(plugin.Create());
        ASSERT_NE(probe->GetWriteDepths() & (1u << (c.depth == 8 ? 2 : c.depth == 24 ? 5 : 6)), 0u);

        const Picture source = MakePicture(37, 11, c.depth, c.withAlpha, c.tolerance > 0, 7);
        int32_t code;
        const std::vector<uint8_t> file = Write(plugin, source, &code, c.bottomUp);
        ASSERT_EQ(code, IMG_OK);
        ASSERT_FALSE(file.empty());

        // The plug-in recognises its own file, and opens it at the depth it
        // wrote, with the palette it was given.
        CInputMemFile in;
        in.Attach(file.data(), uint32_t(file.size()));
        EXPECT_NE(probe->CanRead(&in), 0);

        Opened opened;
        const Picture back = Read(plugin, file, c.depth, source.palette(), &opened, c.bottomUp);
        ASSERT_EQ(opened.code, IMG_OK);
        EXPECT_EQ(opened.width, source.width);
        EXPECT_EQ(opened.height, source.height);
        EXPECT_EQ(opened.depth, c.readDepth);
        EXPECT_EQ(opened.hasAlpha, c.withAlpha ? 1 : 0);
        if (c.depth == 8) {
            ASSERT_FALSE(opened.paletteBlock.empty());
            EXPECT_EQ(opened.paletteBlock, source.paletteBlock);
        }
        EXPECT_LE(MaxDifference(back.pixels, source.pixels), c.tolerance);
        if (c.withAlpha) {
            EXPECT_EQ(back.alpha, source.alpha);
        }
    }
}

// The 32-bit pictures that a PNG holds with alpha also read into 24-bit
// rows and an 8-bit palette: the conversion runs on every decoded row.
TEST(PluginRoundTrip, ConvertsDecodedRowsToTheOutputFormat) {
    const Plugin png(L"png.ift");
    ASSERT_NE(png.module(), nullptr);
    // Two colours, each matching one entry of the target palette exactly.
    Picture source = MakePicture(4, 2, 32, true, false, 3);
    const uint32_t colours[2] = {0x102030, 0xF0E0D0};  // RGB values
    for (int32_t i = 0; i < 8; ++i) {
        const uint32_t c = colours[(i + i / 4) % 2];
        source.pixels[4 * i] = uint8_t(c >> 16);  // blue, green, red, unused
        source.pixels[4 * i + 1] = uint8_t(c >> 8);
        source.pixels[4 * i + 2] = uint8_t(c);
    }
    int32_t code;
    const std::vector<uint8_t> file = Write(png, source, &code);
    ASSERT_EQ(code, IMG_OK);

    Opened opened;
    const Picture rgb = Read(png, file, 24, nullptr, &opened);
    ASSERT_EQ(opened.code, IMG_OK);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(0, std::memcmp(&rgb.pixels[3 * i], &source.pixels[4 * i], 3)) << i;
    EXPECT_EQ(rgb.alpha, source.alpha);

    const std::vector<uint8_t> target = MakePalette({0, 0x102030, 0x808080, 0xF0E0D0});
    const Picture indexed =
        Read(png, file, 8, reinterpret_cast<const LOGPALETTE*>(target.data()), &opened, true);
    ASSERT_EQ(opened.code, IMG_OK);
    const std::vector<uint8_t> expected = {1, 3, 1, 3, 3, 1, 3, 1};
    EXPECT_EQ(indexed.pixels, expected);
}

}  // namespace
