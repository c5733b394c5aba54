// The per-depth routine tables over small pixel blocks: encodings of single
// pixels, fills, mirrors, colour swaps and the run-length measure refusing a
// null out record.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/portable/routine_table.h"
#include "tests/support/pixel_access.h"

namespace quarls {
namespace {

// A zero-filled block of one of the five depth indices, with routines taken from the portable
// table for that index. Rows are padded to a multiple of 4 bytes, and a bottom-up block starts at
// its last row in memory and steps back with a negative pitch.
struct Block {
    PixelBlock b{};
    std::vector<uint8_t> memory;
    Block(int depthIndex, int w, int h, bool bottomUp = false) {
        const int bits[5] = {8, 15, 16, 24, 32}, bytes[5] = {1, 2, 2, 3, 4};
        b.width = w;
        b.height = h;
        b.bitsPerPixel = bits[depthIndex];
        b.depthIndex = depthIndex;
        b.bytesPerPixel = bytes[depthIndex];
        // Rounds the row size up to 4 bytes: five 24-bit pixels take 15 bytes and give (15 + 3) &
        // ~3 = 16.
        b.pitchAbs = (w * bytes[depthIndex] + 3) & ~3;
        memory.assign(size_t(b.pitchAbs) * h, 0);
        b.pixelMemory = memory.data();
        b.pitch = bottomUp ? -b.pitchAbs : b.pitchAbs;
        // With bottomUp, row y lies at firstRow + y * pitch, so row 0 sits at the end of memory.
        b.firstRow = bottomUp ? memory.data() + size_t(h - 1) * b.pitchAbs : memory.data();
        b.pixelRoutines = PortablePixelRoutines(depthIndex);
    }
    const PixelRoutines& r() const { return *b.pixelRoutines; }
    // Reads the stored bits through the test helper rather than FetchPixel, so a test sees the
    // exact encoding the routines wrote.
    uint32_t Raw(int x, int y) const {
        return test::ReadPixel(b.firstRow, b.pitch, b.bytesPerPixel, x, y);
    }
};

TEST(PixelRoutines, EncodingTable) {
    // Depth 1 keeps 5 bits per channel and depth 2 keeps 5-6-5, with red in the low byte of rgb.
    // FetchPixel returns the kept bits with the dropped low bits as zero, so 0xFFFFFF comes back
    // as 0xF8F8F8 and 0x070707 as 0. At 24 and 32 bits the raw value holds the channels in the
    // reverse order of the rgb value.
    struct Case { int depth; uint32_t rgb; uint32_t raw; uint32_t back; } cases[] = {
        {1, 0xFFFFFF, 0x7FFF, 0xF8F8F8}, {2, 0xFFFFFF, 0xFFFF, 0xF8FCF8},
        {1, 0x0000FF, 0x7C00, 0x0000F8}, {2, 0x00FF00, 0x07E0, 0x00FC00},
        {2, 0xFF0000, 0x001F, 0xF80000}, {1, 0x070707, 0x0000, 0x000000},
        {3, 0x030201, 0x010203, 0x030201}, {4, 0x030201, 0x010203, 0x030201},
    };
    for (const Case& c : cases) {
        Block k(c.depth, 2, 2);
        k.r().PutPixel(&k.b, 1, 1, c.rgb);
        EXPECT_EQ(k.Raw(1, 1), c.raw) << c.depth << " " << std::hex << c.rgb;
        EXPECT_EQ(k.r().FetchPixel(&k.b, 1, 1), c.back) << c.depth << " " << std::hex << c.rgb;
    }
}

// PutPixel leaves the 32-bit pixel's fourth byte as it was, while FillBlock writes it as zero.
TEST(PixelRoutines, ThirtyTwoBitPutKeepsTheFourthByteAndFillClearsIt) {
    Block k(4, 2, 1);
    k.memory[3] = 0x77;
    k.r().PutPixel(&k.b, 0, 0, 0x112233);
    EXPECT_EQ(k.Raw(0, 0), 0x77332211u);
    k.r().FillBlock(&k.b, 0, 0, k.b.pitch, 2, 1, 0x112233);
    EXPECT_EQ(k.Raw(0, 0), 0x00332211u);
}

// Palette entry i is red i, except entry 9, which is pure blue 250.
TEST(PixelRoutines, EightBitIndexFormAndPaletteMatch) {
    PaletteView pal{};
    for (int i = 0; i < 256; ++i) pal.entries[i] = PaletteColor{uint8_t(i), 0, 0, 0};
    pal.entries[9] = PaletteColor{0, 0, 250, 0};
    Block k(0, 4, 1);
    k.b.palette = &pal;
    // A value with 0x01 in its top byte is stored as the index in its low byte, not matched
    // against the palette.
    k.r().PutPixel(&k.b, 0, 0, 0x01000005);
    EXPECT_EQ(k.Raw(0, 0), 5u);
    k.r().PutPixel(&k.b, 1, 0, 0xF00000);  // blue 240: nearest is entry 9
    EXPECT_EQ(k.Raw(1, 0), 9u);
    k.b.palette = nullptr;
    k.r().PutPixel(&k.b, 2, 0, 0xF00000);
    EXPECT_EQ(k.Raw(2, 0), 0u) << "no palette: index 0";
    EXPECT_EQ(k.r().FetchPixel(&k.b, 0, 0), 5u);
}

TEST(PixelRoutines, FillsOnlyTheRectangleInEveryDepthAndOrientation) {
    for (int depth = 0; depth < 5; ++depth)
        for (bool bottomUp : {false, true}) {
            Block k(depth, 5, 4, bottomUp);
            // Without a palette a depth-0 colour maps to index 0 (see
            // EightBitIndexFormAndPaletteMatch), so depth 0 fills with a raw index that reads
            // nonzero.
            const uint32_t colour = depth == 0 ? 0x42 : 0xFFFFFF;
            k.r().FillBlock(&k.b, 1, 1, k.b.pitch, 3, 2, colour);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
                    EXPECT_EQ(k.Raw(x, y) != 0, inside) << depth << " " << x << "," << y;
                }
        }
}

TEST(PixelRoutines, MirrorAndSwap) {
    for (int depth = 0; depth < 5; ++depth) {
        Block k(depth, 3, 2);
        // 0xF8 in one channel survives the 5-bit depths unchanged, so FetchPixel returns a and c
        // exactly at every depth.
        const uint32_t a = depth == 0 ? 1 : 0x0000F8, c = depth == 0 ? 3 : 0xF80000;
        auto put = [&](int x, int y, uint32_t v) {
            // At depth 0 PutPixel without a palette writes index 0, so the indices go straight
            // into memory.
            if (depth == 0) *k.b.PixelAt(x, y) = uint8_t(v);
            else k.r().PutPixel(&k.b, x, y, v);
        };
        put(0, 0, a);
        put(2, 0, c);
        k.r().MirrorBlock(&k.b, 0, 0, k.b.pitch, 3, 1);
        EXPECT_EQ(k.r().FetchPixel(&k.b, 0, 0), c) << depth;
        EXPECT_EQ(k.r().FetchPixel(&k.b, 2, 0), a) << depth;
        // After the mirror, (0,0) holds c and (2,0) holds a. The expectations require pixels of c
        // to become a and pixels of a to stay a.
        k.r().SwapColor(&k.b, 0, 0, 3, 2, k.b.pitch, a, c);
        EXPECT_EQ(k.r().FetchPixel(&k.b, 0, 0), a) << depth;
        EXPECT_EQ(k.r().FetchPixel(&k.b, 2, 0), a) << depth;
    }
}

TEST(PixelRoutines, ConvertRowsAcrossBlocksAndTheEmptySlots) {
    // A bottom-up 24-bit source and a top-down 16-bit destination check that rows are matched by
    // y, not by memory order.
    Block src(3, 2, 2, true), dst(2, 2, 2);
    src.r().PutPixel(&src.b, 0, 0, 0xFFFFFF);
    src.r().PutPixel(&src.b, 1, 1, 0x030201);
    ASSERT_EQ(src.r().ConvertRows(&dst.b, 0, 0, dst.b.pitch, &src.b, 0, 0, 2, 2), 1);
    EXPECT_EQ(dst.Raw(0, 0), 0xFFFFu);
    EXPECT_EQ(dst.Raw(1, 1), 0x0001u);
    EXPECT_EQ(dst.Raw(1, 0), 0u);
    Block eight(0, 2, 2);
    EXPECT_EQ(eight.r().ConvertRows(&dst.b, 0, 0, dst.b.pitch, &eight.b, 0, 0, 2, 2), 0)
        << "an 8-bit source needs its palette";
    for (int depth = 0; depth < 5; ++depth) {
        const PixelRoutines& r = *PortablePixelRoutines(depth);
        // Each table's run measure returns 0 for a null out record.
        EXPECT_EQ(r.MeasureRuns(nullptr, nullptr, 0, 0, 0, 0), 0);
    }
    // Indices outside 0 to 4 have no table.
    EXPECT_EQ(PortablePixelRoutines(5), nullptr);
    EXPECT_EQ(PortablePixelRoutines(-1), nullptr);
}

}  // namespace
}  // namespace quarls
