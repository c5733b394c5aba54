// The image filter base class as plug-ins see it: a class derived in this
// program (as a plug-in derives it) answers through the library's defaults,
// its palette and row helpers, and the row conversion; the library's
// exported table holds the exported bodies slot by slot.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/filter_impl.h"
#include "tests/support/abi_checks.h"

namespace {

// The smallest filter: the pure slots only.
class PlainFilter : public CFilterImpl {
public:
    // Release deletes the object, so the test calls it only for objects made with new.
    void Release() override { delete this; }
    uint32_t GetFilterID() override { return 0x54534554; }  // "TEST"
    int32_t Reserved4() override { return 0; }
    int32_t CanRead(CInputFile*) override { return 0; }
    int32_t Open(CInputFile*) override { return IMG_OK; }
    int32_t ReadFrame(CInputFile*, uint8_t*, int32_t, uint8_t*, int32_t) override { return IMG_OK; }
};

// Through the table, the way the library calls a plug-in's object.
template <class Fn, class... Args>
auto Slot(CFilterImpl* f, int slot, Args... args) {
    // This reads the object's first pointer as its virtual table and calls entry slot with the
    // object as this. Fn must carry ABI_THISCALL so the call matches how the library calls it.
    auto table = *reinterpret_cast<void* const* const*>(f);
    return reinterpret_cast<Fn>(table[slot])(f, args...);
}

TEST(FilterBase, NewObjectAnswersTheDefaults) {
    PlainFilter f;
    const struct {
        int slot;
        int32_t expected;
    } cases[] = {
        {5, 124}, {6, 1},  {9, 0},  {10, 0}, {11, 0}, {12, 0}, {18, 0}, {19, 0},
        {20, 0},  {21, 0}, {22, 0}, {25, 0}, {27, 0}, {28, 1}, {29, 0}, {31, 0},
        {32, 0},  {33, 0}, {35, 1}, {36, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ((Slot<int32_t(ABI_THISCALL*)(CFilterImpl*)>(&f, c.slot)), c.expected)
            << "slot " << c.slot;
    EXPECT_EQ(f.GetPalette(), nullptr);
    uint32_t colour = 0x123456;
    // When no transparent colour exists, the out value is left as the caller set it.
    EXPECT_EQ(f.GetTransparentColor(&colour), 0);
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(f.Property34(7), 0);
    // Writing is for plug-ins that say so.
    const uint8_t pixel[4] = {};
    EXPECT_EQ(f.WriteImage(nullptr, pixel, 1, 1, 32, 4, nullptr, nullptr, 0), IMG_ERR_NOT_SUPPORTED);
    EXPECT_EQ(f.BeginWrite(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0), IMG_ERR_NOT_SUPPORTED);
    EXPECT_EQ(f.WriteFrame(nullptr, nullptr, pixel, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
              IMG_ERR_NOT_SUPPORTED);
}

TEST(FilterBase, GettersReportThePictureFields) {
    PlainFilter f;
    f.width = 7;
    f.height = 5;
    f.depth = 24;
    f.pitch = 24;
    f.hasAlpha = 1;
    f.frameCount = 3;
    f.currentFrame = -1;
    f.property34 = 11;
    f.property33 = 22;
    EXPECT_EQ(f.GetWidth(), 7);
    EXPECT_EQ(f.GetHeight(), 5);
    EXPECT_EQ(f.GetDepth(), 24);
    EXPECT_EQ(f.GetPitch(), 24);
    // The image size is pitch times height, 24 * 5 = 120, rather than width times depth.
    EXPECT_EQ(f.GetImageSize(), 120u);
    EXPECT_EQ(f.HasAlpha(), 1);
    EXPECT_EQ(f.GetFrameCount(), 3);
    EXPECT_EQ(f.GetCurrentFrame(), -1);
    EXPECT_EQ(f.Property34(0), 11);
    EXPECT_EQ(f.Property33(), 22);
    RECT r = {9, 9, 9, 9};
    // The rectangle becomes 0, 0, width, height. The call returns 5 whether or not a rectangle is
    // given.
    EXPECT_EQ(f.GetFrameRect(&r), 5);
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 7 && r.bottom == 5);
    EXPECT_EQ(f.GetFrameRect(nullptr), 5);
    EXPECT_EQ(f.SetHasAlpha(0), 0);
    EXPECT_EQ(f.hasAlpha, 0);
}

TEST(FilterBase, RowSizeByDepth) {
    const struct {
        int32_t depth, width, rowBytes, pixelBytes;
    } cases[] = {
        {1, 17, 4, 0},  {1, 16, 2, 0},  {1, 0, 0, 0},    {4, 3, 2, 0},    {4, 4, 2, 0},
        {8, 7, 7, 1},   {15, 3, 6, 2},  {16, 3, 6, 2},   {24, 5, 15, 3},  {32, 2, 8, 4},
        {12, 9, 0, 1},  {32, -4, 0, 4}, {32, 0x7FFFFFFF, 0, 4},
    };
    for (const auto& c : cases) {
        PlainFilter f;
        f.depth = c.depth;
        f.width = c.width;
        EXPECT_EQ(f.ComputeRowSize(), c.rowBytes) << c.depth << " bits, " << c.width;
        EXPECT_EQ(f.rowBytes, c.rowBytes);
        EXPECT_EQ(f.pixelBytes, c.pixelBytes);
    }
}

TEST(FilterBase, PaletteSizeMakesThenClearsOnePalette) {
    PlainFilter f;
    // The first call allocates the palette and returns 1.
    ASSERT_EQ(f.SetPaletteSize(16), 1);
    LOGPALETTE* palette = f.GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->palVersion, 0x300);
    EXPECT_EQ(palette->palNumEntries, 16);
    // The whole block is 256 entries, zeroed.
    EXPECT_GE(HeapSize(GetProcessHeap(), 0, palette), SIZE_T(1028));
    const std::vector<uint8_t> zeros(1024, 0);
    EXPECT_EQ(std::memcmp(palette->palPalEntry, zeros.data(), 1024), 0);

    palette->palPalEntry[3] = {1, 2, 3, 0};
    palette->palPalEntry[255] = {4, 5, 6, 0};
    // A second call reuses the same block and zeroes all 256 entries, including those past the new
    // count.
    ASSERT_EQ(f.SetPaletteSize(8), 1);
    EXPECT_EQ(f.GetPalette(), palette);
    EXPECT_EQ(palette->palNumEntries, 8);
    EXPECT_EQ(std::memcmp(palette->palPalEntry, zeros.data(), 1024), 0);

    // A logical palette holds 256 entries at most.
    ASSERT_EQ(f.SetPaletteSize(1000), 1);
    EXPECT_EQ(palette->palNumEntries, 256);
    ASSERT_EQ(f.SetPaletteSize(-3), 1);
    EXPECT_EQ(palette->palNumEntries, 0);
}

// A 1028-byte logical palette of the given colours.
std::vector<uint8_t> Palette(const std::vector<uint32_t>& rgb) {
    // The header holds palVersion and palNumEntries (4 bytes), followed by room for 256 entries.
    std::vector<uint8_t> block(1028, 0);
    auto* p = reinterpret_cast<LOGPALETTE*>(block.data());
    p->palVersion = 0x300;
    p->palNumEntries = WORD(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        p->palPalEntry[i] = {BYTE(rgb[i] >> 16), BYTE(rgb[i] >> 8), BYTE(rgb[i]), 0};
    return block;
}

const LOGPALETTE* AsPalette(const std::vector<uint8_t>& block) {
    return reinterpret_cast<const LOGPALETTE*>(block.data());
}

TEST(FilterBase, RowsConvertIntoTheOutputFormat) {
    // A 24-bit picture (blue, green, red bytes) read as 8 bits onto a
    // four-colour palette, then as 16 bits.
    PlainFilter f;
    f.width = 4;
    f.depth = 24;
    f.ComputeRowSize();
    // The target entries are 0 black, 1 red, 2 green and 3 blue.
    const auto target = Palette({0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
    ASSERT_EQ(f.SetOutputFormat(8, AsPalette(target)), IMG_OK);
    EXPECT_EQ(f.convert, 1);
    EXPECT_EQ(f.outDepth, 8);
    EXPECT_EQ(f.outBytes, 1);
    EXPECT_NE(f.outPalette, nullptr);
    EXPECT_NE(f.cache, nullptr);
    // The bytes are in blue, green, red order. Red 250, green 240 and blue 230 map to entries 1, 2
    // and 3, and (10, 10, 10) maps to black at 0.
    const uint8_t row[12] = {0, 0, 250, 0, 240, 0, 230, 0, 0, 10, 10, 10};
    uint8_t out8[4] = {};
    f.ConvertLine(out8, row, 4);
    EXPECT_EQ(std::vector<uint8_t>(out8, out8 + 4), (std::vector<uint8_t>{1, 2, 3, 0}));

    ASSERT_EQ(f.SetOutputFormat(16, nullptr), IMG_OK);
    EXPECT_EQ(f.outPalette, nullptr);
    uint16_t out16[4] = {};
    f.ConvertLine(reinterpret_cast<uint8_t*>(out16), row, 4);
    // The 16-bit output is 5-6-5: red 250 >> 3 = 31 shifted up 11, green 240 >> 2 = 60 shifted up
    // 5, and blue 230 >> 3 = 28.
    EXPECT_EQ(out16[0], (250 >> 3) << 11);
    EXPECT_EQ(out16[1], (240 >> 2) << 5);
    EXPECT_EQ(out16[2], 230 >> 3);

    // Refused formats leave the object as it was.
    EXPECT_EQ(f.SetOutputFormat(12, nullptr), IMG_ERR_PARAM);
    EXPECT_EQ(f.SetOutputFormat(8, nullptr), IMG_ERR_PARAM);
    EXPECT_EQ(f.outDepth, 16);
}

TEST(FilterBase, PalettedPictureMapsThroughItsIndexMap) {
    PlainFilter f;
    f.width = 3;
    f.depth = 8;
    ASSERT_EQ(f.SetPaletteSize(3), 1);
    // Source entry 0 is blue, 1 is red and 2 is black. Against the target's black, red and blue,
    // this gives the map 0 to 2, 1 to 1 and 2 to 0.
    f.palette->palPalEntry[0] = {0, 0, 255, 0};
    f.palette->palPalEntry[1] = {255, 0, 0, 0};
    f.palette->palPalEntry[2] = {0, 0, 0, 0};
    const auto target = Palette({0x000000, 0xFF0000, 0x0000FF});
    ASSERT_EQ(f.SetOutputFormat(8, AsPalette(target)), IMG_OK);
    ASSERT_NE(f.remap, nullptr);
    const uint8_t row[3] = {0, 1, 2};
    uint8_t out[3] = {};
    f.ConvertLine(out, row, 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{2, 1, 0}));
    // Both calls return 1 again once the conversion is already set up.
    EXPECT_EQ(f.PrepareConversion(), 1);
    EXPECT_EQ(f.BuildIndexMap(), 1);

    // The picture's own palette: indices pass unchanged, no tables kept.
    ASSERT_EQ(f.SetOutputFormat(8, f.GetPalette()), IMG_OK);
    EXPECT_EQ(f.convert, 0);
    EXPECT_EQ(f.remap, nullptr);
    f.ConvertLine(out, row, 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0, 1, 2}));
}

TEST(FilterBase, NearestEntryPrefersTheEarliestOfEqualDistance) {
    const auto palette = Palette({0x101010, 0x202020, 0x000000, 0x202020});
    // 0x18 is equally far from 0x10 and 0x20, so the earlier entry 0 wins. 0x20 matches entries 1
    // and 3 exactly, and 1 wins. (0, 0, 1) is nearest to black at entry 2.
    EXPECT_EQ(FindNearestEntry(AsPalette(palette), 0x18, 0x18, 0x18), 0);
    EXPECT_EQ(FindNearestEntry(AsPalette(palette), 0x20, 0x20, 0x20), 1);
    EXPECT_EQ(FindNearestEntry(AsPalette(palette), 0, 0, 1), 2);
    EXPECT_EQ(FindNearestEntry(nullptr, 1, 2, 3), 0);
    // A count past 256 reads 256 entries, no more.
    auto big = Palette({});
    // The count of 5000 exceeds the block, but only 256 entries are read. Entry 255's red byte
    // sits at offset 4 + 255 * 4, and it is the only red match.
    reinterpret_cast<LOGPALETTE*>(big.data())->palNumEntries = 5000;
    big[4 + 255 * 4] = 200;
    EXPECT_EQ(FindNearestEntry(AsPalette(big), 200, 0, 0), 255);
}

TEST(FilterBase, ExportedTableHoldsTheDefaultsSlotBySlot) {
    // GetModuleHandleA finds the library only if it is already loaded in the test process; it does
    // not load it.
    HMODULE library = GetModuleHandleA("quarls.dll");
    // 0 marks the slots a plug-in must implement.
    const int slots[41] = {1143, 0,    1144, 0,    0,    1145, 1146, 1147, 0,    1148, 1149,
                           1150, 1151, 0,    0,    1152, 1153, 1154, 1155, 1156, 1157, 1158,
                           1159, 1160, 1161, 1162, 729,  1163, 1164, 1165, 1166, 1167, 1168,
                           1169, 1170, 1171, 1172, 1173, 1174, 1175, 331};
    // The table at ordinal 1139 is compared entry by entry against the 41 expected ordinals, and
    // an empty result means every slot matches.
    EXPECT_EQ(abi_check::VtableMismatches(library, 1139, slots, 41), std::vector<std::string>{});
    // The members plug-ins call resolve.
    for (int ordinal : {237, 270, 334, 357, 749, 360, 635, 654, 656})
        EXPECT_NE(abi_check::ByOrdinal(library, ordinal), nullptr) << ordinal;
}

TEST(FilterBase, ReleaseThroughTheTableFreesTheObject) {
    // The plug-in's Release destroys the object with the tables the library
    // made for it; a heap check afterwards catches a double or foreign free.
    auto* f = new PlainFilter;
    f->width = 2;
    f->depth = 32;
    ASSERT_EQ(f->SetPaletteSize(2), 1);
    const auto target = Palette({0, 0xFFFFFF});
    ASSERT_EQ(f->SetOutputFormat(8, AsPalette(target)), IMG_OK);
    // Slot 1 is the Release entry. Calling it through the table frees the object along with its
    // palette and conversion tables.
    Slot<void(ABI_THISCALL*)(CFilterImpl*)>(f, 1);
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
}

}  // namespace
