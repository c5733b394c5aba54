// The generic Blit on memory surfaces: argument checks, clipping, hand-over
// to rendering destinations, effect normalisation, cross-depth transfers,
// the alpha channel, edge smoothing and the failure paths.
#include "effects/effect.h"
#include "render/portable/ink_effects.h"
#include "tests/blit/blit_fixture.h"

namespace {

TEST_F(Transfers, RefusesBadArguments) {
    cSurfaceImplementation* s = Make(32, 4, 4);
    cSurfaceImplementation* d = Make(32, 4, 4);
    EXPECT_EQ(s->Blit(d, 0, 0, 0, 0, 4, 4, 2, 0, 0, 0), 0) << "mode 2";
    EXPECT_EQ(s->Blit(d, 0, 0, 0, 0, 4, 4, -1, 0, 0, 0), 0) << "negative mode";
    EXPECT_EQ(s->Blit(d, 0, 0, 0, 0, 4, 4, 0, 14, 0, 0), 0) << "effect 14";
    EXPECT_EQ(s->Blit(nullptr, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0), 0);
    EXPECT_EQ(s->Blit(d, 0, 0, 0, 0, 4, 4, 0, 13 | 0x8000, 0, 0), 1) << "flag bits above the code";
}

// Each case: source rectangle and destination position, and where the one
// marked source pixel (2, 1) must land (or nothing drawn).
TEST_F(Transfers, ClipsToTheSourceAndTheDestinationClipRectangle) {
    struct Case { int dx, dy, sx, sy, w, h; BOOL result; int landX, landY; } cases[] = {
        {0, 0, 0, 0, 4, 3, 1, 2, 1},
        {0, 5, -2, -1, 5, 3, 1, 4, 7},    // negative source moves the destination
        {0, 0, 1, 0, 100, 100, 1, 1, 1},  // larger than the source: cut
        {-1, 0, 0, 0, 4, 3, 1, 1, 1},     // left of the destination clip
        {3, 4, 0, 0, 4, 3, 1, -1, -1},    // marked pixel falls outside the clip (x 5)
        {6, 0, 0, 0, 4, 3, 0, -1, -1},    // wholly right of the clip
        {0, 0, 4, 0, 4, 3, 0, -1, -1},    // source x at the source's edge
    };
    for (const Case& c : cases) {
        cSurfaceImplementation* s = Make(24, 4, 3);
        cSurfaceImplementation* d = Make(24, 12, 12);
        d->SetClipRect(0, 0, 5, 10);
        SetRaw(s, 2, 1, 0xABCDEF);
        EXPECT_EQ(s->Blit(d, c.dx, c.dy, c.sx, c.sy, c.w, c.h, 0, 0, 0, 0), c.result) << c.dx << "," << c.sx;
        int found = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if (Raw(d, x, y) == 0xABCDEF) {
                    ++found;
                    EXPECT_EQ(x, c.landX);
                    EXPECT_EQ(y, c.landY);
                }
        EXPECT_EQ(found, c.landX >= 0 ? 1 : 0) << c.dx << "," << c.sx;
        for (int y = 0; y < 12; ++y) EXPECT_EQ(Raw(d, 5, y) | Raw(d, 6, y), 0u) << "outside the clip";
    }
}

TEST_F(Transfers, RenderingDestinationReceivesTheClippedRequest) {
    cSurfaceImplementation* s = Make(16, 8, 8);
    PlainSurface d(32, 10, 10);
    d.accepts = true;
    EXPECT_EQ(s->Blit(&d, -2, 3, 1, 0, 6, 20, 1, INK_BLEND | 0x4000, 128, 2), 7);
    EXPECT_EQ(d.receivedFrom, s);
    EXPECT_EQ(d.received, (std::vector<int32_t>{0, 3, 3, 0, 4, 7, 1, INK_BLEND | 0x4000, 128, 2}))
        << "clipped, effect word and parameter as given";
}

// The effect word and parameter, the colour the destination pixel gets from
// source (200, 100, 0) over destination (100, 200, 50), and the result.
TEST_F(Transfers, NormalisesEffectsBeforeDrawing) {
    const uint32_t src = Rgb(200, 100, 0), dst = Rgb(100, 200, 50);
    struct Case { uint32_t effect; uint32_t param; BOOL result; uint32_t expect; } cases[] = {
        {INK_BLEND, 64, 1, Rgb(150, 150, 25)},
        {INK_BLEND, 0, 1, src},
        {INK_BLEND, 128, 1, dst},  // nothing to draw, reported as done
        {INK_ALPHA_PARAM, 0x00FFFFFF, 1, dst},
        {INK_ALPHA_PARAM, 0xFF000000, 1, src},
        {INK_ALPHA_PARAM, 0x80000000, 1, Rgb(150, 149, 24)},  // coefficient 63
        {INK_EFFECTEX, 0, 1, src},
        {7, 0, 1, src},  // no operation of its own: a plain copy
    };
    for (const Case& c : cases) {
        cSurfaceImplementation* s = Make(24, 1, 1);
        cSurfaceImplementation* d = Make(24, 1, 1);
        s->SetPixelRGB(0, 0, src);
        d->SetPixelRGB(0, 0, dst);
        EXPECT_EQ(s->Blit(d, 0, 0, 0, 0, 1, 1, 0, c.effect, c.param, 0), c.result) << std::hex << c.effect;
        EXPECT_EQ(RgbAt(d, 0, 0), c.expect) << std::hex << c.effect << " " << c.param;
    }
}

TEST_F(Transfers, EffectObjectAlphaChoosesCopyBlendOrNothing) {
    CEffectEx* effect = CEffectEx::NewEffect();
    ASSERT_NE(effect, nullptr);
    struct Case { uint32_t colour; uint32_t expect; } cases[] = {
        {0x00000000, Rgb(100, 200, 50)},  // alpha 0: nothing drawn
        {0xFF000000, Rgb(200, 100, 0)},   // alpha 255: copy
        {0x7F000000, Rgb(150, 150, 25)},  // (255 - 127) >> 1 = 64
    };
    for (const Case& c : cases) {
        effect->SetColorWord(int32_t(c.colour));
        cSurfaceImplementation* s = Make(32, 1, 1);
        cSurfaceImplementation* d = Make(32, 1, 1);
        s->SetPixelRGB(0, 0, Rgb(200, 100, 0));
        d->SetPixelRGB(0, 0, Rgb(100, 200, 50));
        EXPECT_EQ(s->Blit(d, 0, 0, 0, 0, 1, 1, 0, INK_EFFECTEX, reinterpret_cast<InkParameter>(effect), 0), 1);
        EXPECT_EQ(RgbAt(d, 0, 0), c.expect) << std::hex << c.colour;
    }
    CEffectEx::DeleteEffect(effect);
}

TEST_F(Transfers, ThirtyTwoBitKeyedBlitComparesTheWholeWord) {
    cSurfaceImplementation* s = Make(32, 2, 1);
    cSurfaceImplementation* d = Make(32, 2, 1);
    SetRaw(s, 0, 0, 0x00000000);
    SetRaw(s, 1, 0, 0xFF000000);
    SetRaw(d, 0, 0, 0x00112233);
    SetRaw(d, 1, 0, 0x00445566);
    EXPECT_EQ(s->Blit(d, 0, 0, 0, 0, 2, 1, BLIT_TRANSPARENT, 0, 0, 0), 1);
    EXPECT_EQ(Raw(d, 0, 0), 0x00112233u) << "the key is skipped";
    EXPECT_EQ(Raw(d, 1, 0), 0xFF000000u) << "black with a fourth byte is not the key";
}

TEST_F(Transfers, CrossDepthBlits) {
    // Opaque: converted directly; a dark colour never becomes the key word 0.
    cSurfaceImplementation* s24 = Make(24, 2, 1);
    cSurfaceImplementation* d16 = Make(16, 2, 1);
    s24->SetPixelRGB(0, 0, Rgb(1, 2, 3));
    s24->SetPixelRGB(1, 0, Rgb(255, 255, 255));
    EXPECT_EQ(s24->Blit(d16, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0), 1);
    EXPECT_EQ(Raw(d16, 0, 0), 0x0001u);
    EXPECT_EQ(Raw(d16, 1, 0), 0xFFFFu);

    // Transparent with an effect: through a surface of the destination's
    // depth that takes the source's key.
    cSurfaceImplementation* s32 = Make(32, 3, 1);
    cSurfaceImplementation* d15 = Make(15, 3, 1);
    s32->SetTransparentColor(Rgb(255, 0, 255));
    s32->SetPixelRGB(0, 0, Rgb(255, 0, 255));
    s32->SetPixelRGB(1, 0, Rgb(200, 96, 0));
    s32->SetPixelRGB(2, 0, Rgb(0, 0, 0));
    for (int x = 0; x < 3; ++x) d15->SetPixelRGB(x, 0, Rgb(96, 200, 48));
    EXPECT_EQ(s32->Blit(d15, 0, 0, 0, 0, 3, 1, BLIT_TRANSPARENT, INK_BLEND, 64, 0), 1);
    EXPECT_EQ(RgbAt(d15, 0, 0), Rgb(96, 200, 48)) << "key skipped";
    EXPECT_EQ(RgbAt(d15, 1, 0), Rgb(144, 144, 24));
    EXPECT_EQ(RgbAt(d15, 2, 0), Rgb(48, 96, 24)) << "black is not the key here";
}

TEST_F(Transfers, EightBitDestinationsNeedAPaletteForEffects) {
    cSurfaceImplementation* s = Make(8, 2, 1);
    cSurfaceImplementation* d = Make(8, 2, 1);
    Row(s, 0)[0] = 5;
    Row(s, 0)[1] = 0xF0;
    Row(d, 0)[0] = 0x0F;
    Row(d, 0)[1] = 0x0F;
    EXPECT_EQ(s->Blit(d, 0, 0, 0, 0, 2, 1, 0, INK_XOR, 0, 0), 1);
    EXPECT_EQ(Row(d, 0)[0], 5 ^ 0x0F);
    EXPECT_EQ(Row(d, 0)[1], 0xF0 ^ 0x0F);
    PlainSurface noPalette(8, 2, 1);
    ReleasePalette(noPalette.palette);
    noPalette.palette = nullptr;
    EXPECT_EQ(s->Blit(&noPalette, 0, 0, 0, 0, 2, 1, 0, INK_XOR, 0, 0), 0);
    EXPECT_EQ(s->Blit(&noPalette, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0), 1) << "a plain copy needs none";
}

TEST_F(Transfers, WithAlphaCopiesTheAlphaRectangleOnOpaqueBlitsOnly) {
    cSurfaceImplementation* s = Make(32, 3, 3);
    ASSERT_NE(s->CreateAlpha(), nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) AlphaAt(s, x, y) = uint8_t(10 * (y * 3 + x) + 1);
    cSurfaceImplementation* d = Make(32, 4, 4);
    EXPECT_EQ(s->Blit(d, 1, 1, 1, 1, 2, 2, BLIT_TRANSPARENT, 0, 0, BLIT_WITH_ALPHA), 1);
    EXPECT_FALSE(d->HasAlpha()) << "transparent blits leave the destination's alpha alone";
    EXPECT_EQ(s->Blit(d, 1, 1, 1, 1, 2, 2, BLIT_OPAQUE, 0, 0, BLIT_WITH_ALPHA), 1);
    ASSERT_TRUE(d->HasAlpha());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(AlphaAt(d, x, y), inside ? AlphaAt(s, x, y) : 0) << x << "," << y;
        }
}

TEST_F(Transfers, SourceAlphaDecidesKeyedBlits) {
    cSurfaceImplementation* s = Make(24, 3, 1);
    cSurfaceImplementation* d = Make(24, 3, 1);
    s->CreateAlpha();
    const uint8_t alpha[3] = {0, 128, 255};
    for (int x = 0; x < 3; ++x) {
        s->SetPixelRGB(x, 0, Rgb(200, 0, 0));
        d->SetPixelRGB(x, 0, Rgb(0, 0, 100));
        AlphaAt(s, x, 0) = alpha[x];
    }
    EXPECT_EQ(s->Blit(d, 0, 0, 0, 0, 3, 1, BLIT_TRANSPARENT, 0, 0, 0), 1);
    EXPECT_EQ(RgbAt(d, 0, 0), Rgb(0, 0, 100));
    EXPECT_EQ(RgbAt(d, 1, 0), Rgb(100, 0, 50));
    EXPECT_EQ(RgbAt(d, 2, 0), Rgb(200, 0, 0));
}

// A 3x3 source with a transparent top-left corner: smoothing recomputes the
// corner pixel from its opaque neighbours, and only around the rectangle
// that was blitted.
TEST_F(Transfers, SmoothingRunsOverTheBlittedRectangle) {
    const uint32_t key = Rgb(255, 0, 255);
    cSurfaceImplementation* s = Make(24, 6, 3);
    s->SetTransparentColor(key);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) s->SetPixelRGB(x, y, Rgb(240, 240, 240));
    s->SetPixelRGB(3, 0, key);  // the inside corner of a step
    s->SetPixelRGB(4, 0, key);
    s->SetPixelRGB(3, 1, key);
    cSurfaceImplementation* d = Make(24, 8, 8);
    EXPECT_EQ(s->Blit(d, 2, 2, 3, 0, 3, 3, BLIT_TRANSPARENT, 0, 0, BLIT_SMOOTH_EDGES), 1);
    // Destination (3, 2) shows source (4, 0): S[3]=(3,0) key, S[5]=(5,0) opaque, S[1] outside = key,
    // S[7]=(4,1) opaque: not both key on either axis, so it is smoothed:
    // 12*D4 + 2*(edges) + corners over 24, with key cells taking D4 (0).
    // Edges: up (outside) key -> 0, down (4,1) = 240, left key -> 0,
    // right (5,0) = 240; corners: (3,-1),(5,-1) outside key -> 0,
    // (3,1) key -> 0, (5,1) = 240. (2*480 + 240) / 24 = 50.
    EXPECT_EQ(RgbAt(d, 3, 2), Rgb(50, 50, 50));
    // Nothing left of the blitted rectangle's border was touched, although
    // the source has opaque pixels there.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(RgbAt(d, 0, y), 0u) << y;
}

TEST_F(Transfers, FailuresAreReportedAsFailures) {
    cSurfaceImplementation* s24 = Make(24, 4, 4);
    PlainSurface locked(24, 4, 4);
    locked.failLock = true;
    EXPECT_EQ(s24->Blit(&locked, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0), 0) << "destination lock";
    EXPECT_EQ(locked.Blit(s24, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0), 0) << "source lock";

    PlainSurface noTemp(16, 4, 4);
    noTemp.failCreate = true;
    EXPECT_EQ(s24->Blit(&noTemp, 0, 0, 0, 0, 4, 4, BLIT_TRANSPARENT, 0, 0, 0), 0)
        << "the conversion surface cannot be made";
    EXPECT_EQ(noTemp.created, 1);

    PlainSurface indirect(24, 4, 4);
    indirect.indirect = true;
    indirect.failCreate = true;
    cSurfaceImplementation* d16 = Make(16, 4, 4);
    EXPECT_EQ(indirect.Blit(d16, 0, 0, 0, 0, 4, 4, 0, 0, 0, 0), 0);
}

TEST_F(Transfers, IndirectSourcesConvertThroughAPlainCopy) {
    PlainSurface source(24, 3, 2);
    source.SetPixelRGB(2, 1, Rgb(10, 20, 30));  // before it turns indirect: then it is read-only
    source.indirect = true;
    cSurfaceImplementation* d = Make(32, 3, 2);
    EXPECT_EQ(source.Blit(d, 0, 0, 0, 0, 3, 2, 0, 0, 0, 0), 1);
    EXPECT_EQ(source.created, 1);
    EXPECT_EQ(RgbAt(d, 2, 1), Rgb(10, 20, 30));
}

TEST_F(Transfers, BlitOntoItselfReadsBeforeWriting) {
    for (int bits : {8, 16, 24, 32}) {
        cSurfaceImplementation* s = Make(bits, 6, 6);
        std::mt19937 random(bits);
        FillRandom(s, random);
        cSurfaceImplementation* expect = Make(bits, 6, 6);
        s->Blit(expect, 0, 0, 0, 0, 6, 6, 0, 0, 0, 0);
        s->Blit(expect, 1, 1, 0, 0, 4, 4, 0, 0, 0, 0);
        EXPECT_EQ(s->Blit(s, 1, 1, 0, 0, 4, 4, 0, 0, 0, 0), 1);
        EXPECT_EQ(Bytes(s), Bytes(expect)) << bits;
    }
}

}  // namespace
