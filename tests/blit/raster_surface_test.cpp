// Raster operations on one memory surface: moves, mirrors, scans, colour
// replacement, index remapping and alpha scaling, at every depth.
#include "tests/blit/blit_fixture.h"

namespace {

// The five depths that every per-depth test below walks through.
const int kDepths[] = {8, 15, 16, 24, 32};

TEST_F(Transfers, MoveRectEqualsACopyThroughASeparateSurface) {
    // Each shift overlaps the source rectangle with its destination, in every direction. The move
    // must not read pixels it has already overwritten; shift (1,0), for example, shares four
    // columns.
    struct Shift { int dx, dy; } shifts[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-3, -2}, {1, -3}};
    for (int bits : kDepths)
        for (const Shift& shift : shifts) {
            cSurfaceImplementation* s = Make(bits, 9, 7);
            std::mt19937 random(bits * 31 + shift.dx);
            FillRandom(s, random);
            cSurfaceImplementation* expect = Make(bits, 9, 7);
            cSurfaceImplementation* aside = Make(bits, 5, 3);
            // The expected surface starts as a full copy. The 5x3 block at (3,3) is saved aside,
            // then pasted at the shifted spot. Pixels the block leaves behind keep their old
            // values, so MoveRect must leave them alone too.
            s->Blit(expect, 0, 0, 0, 0, 9, 7, 0, 0, 0, 0);
            s->Blit(aside, 0, 0, 3, 3, 5, 3, 0, 0, 0, 0);
            aside->Blit(expect, 3 + shift.dx, 3 + shift.dy, 0, 0, 5, 3, 0, 0, 0, 0);
            // The arguments are destination x,y, source x,y, width and height. Every shift listed
            // keeps the 5x3 block inside the 9x7 surface, for example (4,0) to (8,2).
            EXPECT_EQ(s->MoveRect(3 + shift.dx, 3 + shift.dy, 3, 3, 5, 3), 1);
            EXPECT_EQ(Bytes(s), Bytes(expect)) << bits << " " << shift.dx << "," << shift.dy;
        }
}

TEST_F(Transfers, MoveRectRefusesRectanglesLeavingTheSurface) {
    cSurfaceImplementation* s = Make(24, 4, 4);
    std::mt19937 random(3);
    FillRandom(s, random);
    const std::vector<uint8_t> before = Bytes(s);
    // Each call is refused and writes nothing. A 4-wide rectangle moved to x 1 ends past column 3;
    // a source x of -1 starts outside; rows 3..4 run past the last row; a zero width has no area.
    EXPECT_EQ(s->MoveRect(1, 0, 0, 0, 4, 1), 0);
    EXPECT_EQ(s->MoveRect(0, 0, -1, 0, 2, 1), 0);
    EXPECT_EQ(s->MoveRect(0, 0, 0, 3, 1, 2), 0);
    EXPECT_EQ(s->MoveRect(0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(Bytes(s), before);
}

TEST_F(Transfers, MirrorsSwapPixelsAndTheirAlpha) {
    for (int bits : kDepths) {
        cSurfaceImplementation* s = Make(bits, 3, 2);
        s->CreateAlpha();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Each pixel gets a distinct word built from multiples of 0x01020304, with bits 15
                // and 31 cleared.
                SetRaw(s, x, y, uint32_t(0x01020304u * (y * 3 + x + 1)) & 0x7FFF7FFF);
                // Alpha holds the pixel's index, 0..5, so moved alpha can be traced.
                AlphaAt(s, x, y) = uint8_t(y * 3 + x);
            }
        const uint32_t a = Raw(s, 0, 0), b = Raw(s, 1, 0), c = Raw(s, 2, 0), e = Raw(s, 0, 1);
        EXPECT_EQ(s->ReverseX(1, 0, 1, 2), 1) << "width 1: nothing to do";
        EXPECT_EQ(s->ReverseX(0, 0, 3, 1), 1);
        EXPECT_EQ(Raw(s, 0, 0), c);
        EXPECT_EQ(Raw(s, 1, 0), b);
        EXPECT_EQ(Raw(s, 2, 0), a);
        // After reversing row 0, (0,0) carries the alpha of old (2,0), which is 2.
        EXPECT_EQ(AlphaAt(s, 0, 0), 2);
        // Column 0 is two rows high. Reversing it swaps (0,0), which now holds c, with (0,1),
        // which holds e; alpha 3 comes along from (0,1).
        EXPECT_EQ(s->ReverseY(0, 0, 1, 2), 1);
        EXPECT_EQ(Raw(s, 0, 0), e) << bits;
        EXPECT_EQ(Raw(s, 0, 1), c) << bits;
        EXPECT_EQ(AlphaAt(s, 0, 0), 3);
        EXPECT_EQ(s->ReverseX(5, 0, 2, 2), 0) << "wholly outside";
        // The clip rectangle covers column 0 only, so columns 1..2 are wholly clipped away.
        s->SetClipRect(0, 0, 1, 2);
        EXPECT_EQ(s->ReverseX(1, 0, 2, 2), 0) << "nothing inside the clip rectangle";
    }
}

TEST_F(Transfers, TransparencyScans) {
    for (int bits : kDepths) {
        cSurfaceImplementation* s = Make(bits, 10, 10);
        RECT box{};
        EXPECT_TRUE(s->IsTransparent()) << bits;
        EXPECT_FALSE(s->IsOpaque()) << bits;
        // With no opaque pixel the call still returns 1, but the box comes back inverted: left and
        // top 9, right and bottom 1 on a 10x10 surface.
        EXPECT_EQ(s->GetOpaqueRect(&box), 1);
        EXPECT_EQ(box.left, 9);
        EXPECT_EQ(box.top, 9);
        EXPECT_EQ(box.right, 1);
        EXPECT_EQ(box.bottom, 1);
        SetRaw(s, 2, 3, 1);
        SetRaw(s, 6, 5, 1);
        EXPECT_FALSE(s->IsTransparent());
        // Two pixels set to raw 1 make the box span (2,3) to (6,5). Right and bottom are
        // exclusive, giving 7 and 6.
        EXPECT_EQ(s->GetOpaqueRect(&box), 1);
        EXPECT_EQ(box.left, 2);
        EXPECT_EQ(box.top, 3);
        EXPECT_EQ(box.right, 7);
        EXPECT_EQ(box.bottom, 6);
        EXPECT_EQ(Make(bits, 2, 2)->GetOpaqueRect(&box), 0) << "too small";
    }
}

// With the key 0, pixels are tested, not raw words: here no 24-bit pixel is
// 0 although two neighbours' bytes together form a zero word.
TEST_F(Transfers, OpaqueScanWithKeyZeroTestsPixels) {
    cSurfaceImplementation* s = Make(24, 4, 1);
    SetRaw(s, 0, 0, 0x000001);
    SetRaw(s, 1, 0, 0x010000);
    SetRaw(s, 2, 0, 0x000100);
    SetRaw(s, 3, 0, 0x010101);
    EXPECT_TRUE(s->IsOpaque());
    SetRaw(s, 3, 0, 0);
    EXPECT_FALSE(s->IsOpaque());
}

TEST_F(Transfers, AlphaChannelDecidesTheScans) {
    cSurfaceImplementation* s = Make(32, 4, 4);
    s->CreateAlpha();
    // A newly created alpha channel tests as fully transparent here.
    EXPECT_TRUE(s->IsTransparent());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) AlphaAt(s, x, y) = 1;
    // An alpha of 1 already counts as opaque, and a single 0 breaks it.
    EXPECT_TRUE(s->IsOpaque()) << "alpha 1 counts as opaque";
    EXPECT_FALSE(s->IsTransparent());
    AlphaAt(s, 1, 2) = 0;
    EXPECT_FALSE(s->IsOpaque());
}

TEST_F(Transfers, ReplaceColorMatchesStoredValues) {
    cSurfaceImplementation* s15 = Make(15, 2, 1);
    s15->SetPixelRGB(0, 0, Rgb(250, 3, 4));
    s15->SetPixelRGB(1, 0, Rgb(0, 250, 0));
    // The first colour is the replacement and the second the one sought. Both are compared as
    // stored: at 15 bits, (250,3,4) and (255,0,0) both store as (248,0,0), so the first pixel
    // matches. The replacement blue stores as 248.
    EXPECT_EQ(s15->ReplaceColor(Rgb(0, 0, 255), Rgb(255, 0, 0)), 1);
    EXPECT_EQ(RgbAt(s15, 0, 0), Rgb(0, 0, 248)) << "(250,3,4) stores as pure red";
    EXPECT_EQ(RgbAt(s15, 1, 0), Rgb(0, 248, 0));

    cSurfaceImplementation* s32 = Make(32, 1, 1);
    SetRaw(s32, 0, 0, 0xFF0000FF);
    EXPECT_EQ(s32->ReplaceColor(Rgb(1, 2, 3), Rgb(0, 0, 255)), 1);
    EXPECT_EQ(Raw(s32, 0, 0), 0x00010203u) << "low 24 bits compared, fourth byte cleared";

    cSurfaceImplementation* s8 = Make(8, 1, 1);
    // The index of white is written directly, then white is replaced with red taken from the
    // palette.
    Row(s8, 0)[0] = uint8_t(s8->GetColorIndex(Rgb(255, 255, 255)));
    EXPECT_EQ(s8->ReplaceColor(Rgb(255, 0, 0), Rgb(255, 255, 255)), 1);
    EXPECT_EQ(RgbAt(s8, 0, 0), Rgb(255, 0, 0));
}

TEST_F(Transfers, RemapIndicesOnEightBitsOnly) {
    uint8_t table[256];
    // Index i maps to 255 - i, so 7 becomes 248 and the untouched 0 becomes 255. Every pixel goes
    // through the table, written or not.
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
    cSurfaceImplementation* s8 = Make(8, 3, 2);
    Row(s8, 1)[2] = 7;
    s8->RemapIndices(table);
    EXPECT_EQ(Row(s8, 1)[2], 248);
    EXPECT_EQ(Row(s8, 0)[0], 255);
    cSurfaceImplementation* s16 = Make(16, 1, 1);
    // At 16 bits the call changes nothing, and the zero word stays.
    s16->RemapIndices(table);
    EXPECT_EQ(Raw(s16, 0, 0), 0u);
}

TEST_F(Transfers, PremultiplyAndBack) {
    // Eight bits are left out: those surfaces hold palette indices.
    for (int bits : {15, 16, 24, 32}) {
        cSurfaceImplementation* s = Make(bits, 3, 1);
        s->CreateAlpha();
        const uint8_t alpha[3] = {255, 0, 128};
        for (int x = 0; x < 3; ++x) {
            s->SetPixelRGB(x, 0, Rgb(200, 100, 48));
            AlphaAt(s, x, 0) = alpha[x];
        }
        // The expectation is the colour as stored at this depth, not the requested one, because
        // lower depths round it.
        const uint32_t stored = RgbAt(s, 0, 0);
        s->PremultiplyAlpha();
        EXPECT_EQ(RgbAt(s, 0, 0), stored) << bits;
        EXPECT_EQ(RgbAt(s, 1, 0), 0u) << bits;
        s->UnpremultiplyAlpha();
        EXPECT_EQ(RgbAt(s, 0, 0), stored) << bits;
        EXPECT_EQ(RgbAt(s, 1, 0), 0u) << bits;
        if (bits == 24) {
            // Both directions truncate. 200, 100 and 48 times 128 / 255 give 100, 50 and 24. Times
            // 255 / 128 these give 199.2, 99.6 and 47.8, which truncate to 199, 99 and 47.
            EXPECT_EQ(RgbAt(s, 2, 0), Rgb(199, 99, 47)) << "100 * 128 / 255 = 50, back to 99";
            // A colour brighter than its alpha allows saturates on the way back.
            s->SetPixelRGB(2, 0, Rgb(200, 10, 0));
            s->UnpremultiplyAlpha();
            // 200 * 255 / 128 = 398 saturates at 255, and 10 * 255 / 128 = 19.9 truncates to 19.
            EXPECT_EQ(RgbAt(s, 2, 0), Rgb(255, 19, 0));
        }
    }
}

}  // namespace

namespace {

// A 256-entry shared palette whose entry i is red(i) (and black at 0).
SharedPalette* RedPalette(int (*red)(int)) {
    // LOGPALETTE carries one entry of its own, so 255 more are added to reach 256.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    // 0x300 is the version GDI expects in a logical palette.
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) logical->palPalEntry[i] = PALETTEENTRY{BYTE(i ? red(i) : 0), 0, 0, 0};
    return GetSharedPalette(logical);
}

TEST_F(Transfers, PalettesRemapIndicesToKeepColours) {
    // In the rising palette, entry i is red i. In the falling one it is red 256 - i, so red 10
    // sits at entry 246 there.
    SharedPalette* rising = RedPalette([](int i) { return i; });
    SharedPalette* falling = RedPalette([](int i) { return 256 - i; });
    ASSERT_NE(rising, nullptr);
    ASSERT_NE(falling, nullptr);
    cSurfaceImplementation* s = Make(8, 2, 1);
    ASSERT_TRUE(s->SetPalette(rising, 0));
    Row(s, 0)[0] = 10;
    Row(s, 0)[1] = 0;
    EXPECT_TRUE(s->SetPalette(falling, 1)) << "colour (10, 0, 0) is entry 246 of the new palette";
    EXPECT_EQ(Row(s, 0)[0], 246);
    EXPECT_EQ(Row(s, 0)[1], 0) << "black stays at 0";
    EXPECT_TRUE(s->SetPalette(rising, 0)) << "without remapping the indices stay";
    EXPECT_EQ(Row(s, 0)[0], 246);
    // The indices are read as entries of the falling palette and brought
    // back to the surface's own.
    s->RemapPalette(falling);
    // Entry 246 of the falling palette is red 10, which is entry 10 of the surface's rising
    // palette. The surface's own palette stays the rising one.
    EXPECT_EQ(Row(s, 0)[0], 10);
    EXPECT_EQ(s->GetPalette(), rising);
    // Both palettes are released once the test is done with them.
    ReleasePalette(rising);
    ReleasePalette(falling);
}

}  // namespace
