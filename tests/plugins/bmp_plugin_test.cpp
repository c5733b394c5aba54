// The BMP plug-in on files built here: every layout it reads arrives in the
// output format asked for (conversion through ConvertLine included), 1- and
// 4-bit pictures report their own depth, hostile headers are refused.
#include "tests/plugins/plugin_support.h"
#include "tests/plugins/portable/bmp_file_builder.h"

namespace {

using namespace plugin_test;
using bmp_test::FileLayout;
using bmp_test::MakeFile;

// Target entries 1 and 2 are (1,2,3) and (4,8,12), the same colours as file entries 1 and 4. So
// the 8-bit remap gives 1 and 2 for those, and 24-bit pixel B,G,R 3,2,1 maps to 1. At 24 bits,
// file index 1 expands to B,G,R 3,2,1 and index 3 to 9,6,3.
TEST(BmpPlugin, ReadsEachLayoutInTheOutputFormat) {
    const std::vector<uint8_t> target = MakePalette({0x000000, 0x030201, 0x0C0804, 0xFFFFFF});
    const auto* targetPalette = reinterpret_cast<const LOGPALETTE*>(target.data());
    // depth is what the plug-in reports, which can differ from the file's bit count: a 16-bit file
    // without bit fields reports 15.
    const struct Case {
        const char* name;
        FileLayout layout;
        int32_t depth;              // reported by the plug-in
        int32_t outDepth;           // asked for
        const LOGPALETTE* palette;  // target at 8 bits (null: the picture's)
        bool bottomUp;              // read into rows with a negative pitch
        std::vector<uint8_t> rows;  // expected, top row first
    } cases[] = {
        // clang-format off
        // File palette entry i is (i, 2i, 3i).
        {"8 bits, own palette", {40, 2, 2, 8, 0, {}, 0, 256, {3, 4, 0, 0, 1, 2, 0, 0}},
         8, 8, nullptr, false, {1, 2, 3, 4}},
        {"8 bits as 24", {40, 2, 1, 8, 0, {}, 4, 4, {1, 3, 0, 0}},
         8, 24, nullptr, true, {3, 2, 1, 9, 6, 3}},
        {"8 bits onto another palette", {40, 3, 1, 8, 0, {}, 0, 256, {1, 4, 200, 0}},
         8, 8, targetPalette, false, {1, 2, 3}},
        {"24 bits top-down",
         {40, 2, -2, 24, 0, {}, 0, 0, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
         24, 24, nullptr, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"24 bits as 8 by nearest colour",
         {40, 3, 1, 24, 0, {}, 0, 0, {3, 2, 1, 12, 8, 4, 250, 250, 250, 0, 0, 0}},
         24, 8, targetPalette, false, {1, 2, 3}},
        {"32-bit bit fields as 24",
         {40, 1, 2, 32, 3, {0xFF, 0xFF00, 0xFF0000}, 0, 0, {1, 2, 3, 0, 4, 5, 6, 0}},
         32, 24, nullptr, false, {6, 5, 4, 3, 2, 1}},
        {"16-bit 5-6-5",
         {40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, 0, 0, {0x34, 0x12, 0x78, 0x56}},
         16, 16, nullptr, false, {0x34, 0x12, 0x78, 0x56}},
        {"16-bit 5-5-5 as 32", {40, 1, 1, 16, 0, {}, 0, 0, {0x1F, 0x7C, 0, 0}},
         15, 32, nullptr, false, {0xF8, 0, 0xF8, 0}},
        // clang-format on
    };
    // One module serves every case, and each Read creates and releases its own filter.
    const Plugin plugin(L"bmp.ift");
    ASSERT_NE(plugin.module(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened;
        const Picture picture =
            Read(plugin, MakeFile(c.layout), c.outDepth, c.palette, &opened, c.bottomUp);
        ASSERT_EQ(opened.code, IMG_OK);
        EXPECT_EQ(opened.depth, c.depth);
        // The plug-in reports a palette exactly when the file carries palette entries.
        EXPECT_EQ(opened.paletteBlock.empty(), c.layout.paletteEntries == 0);
        EXPECT_EQ(picture.pixels, c.rows);
    }
}

// For each depth, the palette holds 1 << bits entries, and entry 1 has blue 3 from the builder's
// (i, 2i, 3i) pattern. Open succeeds, but ReadFrame refuses with IMG_ERR_SOURCE_DEPTH.
TEST(BmpPlugin, OneAndFourBitPicturesReportTheirDepthAndAreNotDecoded) {
    const Plugin plugin(L"bmp.ift");
    ASSERT_NE(plugin.module(), nullptr);
    for (uint32_t bits : {1u, 4u}) {
        SCOPED_TRACE(bits);
        FileLayout s;
        s.width = 5;
        s.bits = bits;
        s.paletteEntries = 1u << bits;
        s.pixels.assign(8, 0);
        const std::vector<uint8_t> file = MakeFile(s);
        FilterPtr filter(plugin.Create());
        CInputMemFile in;
        in.Attach(file.data(), uint32_t(file.size()));
        ASSERT_EQ(filter->Open(&in), IMG_OK);
        EXPECT_EQ(filter->GetDepth(), int32_t(bits));
        ASSERT_NE(filter->GetPalette(), nullptr);
        EXPECT_EQ(filter->GetPalette()->palNumEntries, 1u << bits);
        EXPECT_EQ(filter->GetPalette()->palPalEntry[1].peBlue, 3);
        // The row size of the picture as the base class computes it.
        EXPECT_EQ(filter->GetPitch(), bits == 1 ? 2 : 3);
        uint8_t rows[16];
        EXPECT_EQ(filter->ReadFrame(&in, rows, 8, nullptr, 0), IMG_ERR_SOURCE_DEPTH);
    }
}

// Each case changes one field of a valid 3 by 2, 8-bit file. Open must then fail. Read returns
// right after a failed Open, so no palette can have been copied.
TEST(BmpPlugin, HostileHeadersAreRefusedAtOpen) {
    const FileLayout good{40, 3, 2, 8, 0, {}, 0, 256, std::vector<uint8_t>(8)};
    const struct Case {
        const char* name;
        void (*change)(FileLayout&);
    } cases[] = {
        {"too wide", [](FileLayout& s) { s.width = 1 << 20; }},
        {"too many pixels", [](FileLayout& s) { s.width = s.height = 20000; }},
        {"pixels past the end", [](FileLayout& s) { s.pixelOffsetDelta = 0x10000; }},
        {"pixels inside the header", [](FileLayout& s) { s.pixelOffsetDelta = -1000; }},
        {"rows cut short", [](FileLayout& s) { s.pixels.resize(5); }},
        {"palette larger than 8 bits index", [](FileLayout& s) { s.colorsUsed = 1000; }},
        {"compressed", [](FileLayout& s) { s.compression = 1; }},
    };
    const Plugin plugin(L"bmp.ift");
    ASSERT_NE(plugin.module(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLayout s = good;
        c.change(s);
        Opened opened;
        // Depth 0 and a null target: only the Open result matters here.
        Read(plugin, MakeFile(s), 0, nullptr, &opened);
        EXPECT_NE(opened.code, IMG_OK);
        EXPECT_TRUE(opened.paletteBlock.empty());
    }
}

}  // namespace
