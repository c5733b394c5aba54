// Rotation of pixel blocks: turned box geometry, the exact quarter-turn
// values, nearest and bilinear mapping, and quarter turns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "block_fixture.h"
#include "render/portable/pixel_format.h"
#include "render/portable/rotate.h"

namespace quarls {
namespace {

using test::BlockOptions;
using test::TestBlock;

TEST(RotatedBoundsGeometry, CasesTable) {
    struct Case {
        int32_t w, h;
        bool withHot;
        int32_t hotX, hotY;
        float degrees;
        int32_t wantW, wantH, wantHotX, wantHotY;
    } cases[] = {
        {20, 10, true, 0, 0, 90, 10, 20, 0, 20},
        {10, 10, false, 0, 0, 45, 14, 14, 0, 0},
        {10, 10, true, 0, 0, 45, 14, 14, 0, 7},
        {20, 10, true, 0, 0, 180, 20, 10, 20, 10},
        {20, 10, true, 0, 0, 270, 10, 20, 10, 0},
        {20, 10, true, 0, 0, -90, 10, 20, 10, 0},
        {20, 10, true, 10, 5, 90, 10, 20, 5, 10},
        {20, 10, true, 3, 4, 0, 20, 10, 3, 4},
        {20, 10, true, 0, 0, 450, 10, 20, 0, 20},
    };
    for (const Case& c : cases) {
        int32_t w = c.w, h = c.h, hot[2] = {c.hotX, c.hotY};
        TurnBox(&w, &h, c.withHot ? hot : nullptr, nullptr, c.degrees);
        EXPECT_EQ(w, c.wantW) << c.degrees;
        EXPECT_EQ(h, c.wantH) << c.degrees;
        if (c.withHot) {
            EXPECT_EQ(hot[0], c.wantHotX) << c.degrees;
            EXPECT_EQ(hot[1], c.wantHotY) << c.degrees;
        }
    }
}

TEST(RotatedBoundsGeometry, ActionPointFollowsTheTurnAroundTheOldHotSpot) {
    int32_t w = 20, h = 10, hot[2] = {0, 0}, action[2] = {20, 10};
    TurnBox(&w, &h, hot, action, 90);
    EXPECT_EQ(action[0], 10);
    EXPECT_EQ(action[1], 0);
    int32_t noHotW = 20, noHotH = 10, action2[2] = {0, 0};
    TurnBox(&noHotW, &noHotH, nullptr, action2, 90);
    EXPECT_EQ(action2[0], 0);
    EXPECT_EQ(action2[1], 20);
}

TEST(RotationTurn, ExactAtEveryMultipleOfNinety) {
    struct Case { float degrees, cos, sin; } cases[] = {
        {0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {360, 1, 0}, {-90, 0, -1}, {450, 0, 1}, {-720, 1, 0},
    };
    for (const Case& c : cases) {
        for (Turn t : {TurnOfAngle(c.degrees), BoxTurnOfAngle(c.degrees)}) {
            EXPECT_EQ(t.cos, c.cos) << c.degrees;
            EXPECT_EQ(t.sin, c.sin) << c.degrees;
        }
    }
    const Turn thirty = TurnOfAngle(30);
    EXPECT_EQ(thirty.cos, float(std::cos(30 * 3.141592653589 / 180)));
    EXPECT_EQ(thirty.sin, float(std::sin(30 * 3.141592653589 / 180)));
}

constexpr uint32_t kFill = 0x5A;  // a fill value that fits every pixel size

// The turn is about the point (w/2, h/2), a pixel corner rather than a pixel
// centre, so a turn by 90 degrees onto h x w moves the image by one pixel:
// destination row y shows source column w - y, and the top row is fill.
TEST(RotateNearestBlocks, NinetyDegreesShowsTheOnePixelShift) {
    std::mt19937 random(21);
    TestBlock s(3, 5, 3);
    s.FillRandom(random);
    TestBlock d(3, 3, 5);
    RotateNearest(&d.b, &s.b, TurnOfAngle(90), kFill);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(d.Raw(x, y), y == 0 ? kFill : s.Raw(5 - y, x)) << x << "," << y;
}

// Each turn by 90 degrees drops the source's column 0 (and, seen from the
// next turn, row 0) and fills the opposite edge, so after four turns row 0
// and column 0 are fill and the rest is back in place. A source whose top
// row and left column already hold the fill value therefore comes back
// unchanged, at any size, odd or even: with exact quarter-turn values every
// mapped coordinate is a whole number. Any rounding error in cos or sin
// would put some pixel half a step from a pixel centre, and round it away.
TEST(RotateNearestBlocks, FourQuarterTurnsGiveBackAFillBorderedSource) {
    std::mt19937 random(22);
    for (int depth = 0; depth < 5; ++depth) {
        for (auto [w, h] : {std::pair{6, 4}, {7, 5}, {1, 1}, {8, 13}}) {
            TestBlock s(depth, w, h, BlockOptions{depth == 2, true});
            s.FillRandom(random);
            for (int x = 0; x < w; ++x) s.SetRaw(x, 0, kFill);
            for (int y = 0; y < h; ++y) s.SetRaw(0, y, kFill);
            TestBlock a(depth, h, w), b(depth, w, h), c(depth, h, w), e(depth, w, h);
            RotateNearest(&a.b, &s.b, TurnOfAngle(90), kFill);
            RotateNearest(&b.b, &a.b, TurnOfAngle(90), kFill);
            RotateNearest(&c.b, &b.b, TurnOfAngle(90), kFill);
            RotateNearest(&e.b, &c.b, TurnOfAngle(90), kFill);
            EXPECT_EQ(e.Rows(), s.Rows()) << "depth " << depth << " " << w << "x" << h;
        }
    }
}

TEST(RotateNearestBlocks, FullTurnsAreTheIdentityAndMinusNinetyIsTwoSeventy) {
    std::mt19937 random(23);
    TestBlock s(4, 7, 4);
    s.FillRandom(random);
    for (float degrees : {360.0f, -360.0f, 720.0f}) {
        TestBlock d(4, 7, 4);
        RotateNearest(&d.b, &s.b, TurnOfAngle(degrees), kFill);
        EXPECT_EQ(d.Rows(), s.Rows()) << degrees;
    }
    TestBlock minus(4, 4, 7), plus(4, 4, 7);
    RotateNearest(&minus.b, &s.b, TurnOfAngle(-90), kFill);
    RotateNearest(&plus.b, &s.b, TurnOfAngle(270), kFill);
    EXPECT_EQ(minus.Rows(), plus.Rows());
}

TEST(RotateNearestBlocks, UncoveredPixelsGetTheFillValueInEveryByte) {
    TestBlock s(4, 2, 2);
    TestBlock d(4, 6, 6);
    d.SetRaw(0, 0, 0xFFFFFFFF);
    RotateNearest(&d.b, &s.b, TurnOfAngle(30), 0x00ABCDEF);
    EXPECT_EQ(d.Raw(0, 0), 0x00ABCDEFu);  // the fourth byte written as 0
}

// With a destination one pixel wider, the mapping samples halfway between
// source columns: bilinear weights of one half each.
TEST(RotateBilinearBlocks, HalfwaySamplesAverageWithRounding) {
    TestBlock s(3, 3, 1), d(3, 4, 1);
    const uint32_t row[3] = {0x000000, 0x0A14FF, 0x0B15FF};
    for (int x = 0; x < 3; ++x) s.SetRaw(x, 0, row[x]);
    RotateBilinear(&d.b, &s.b, TurnOfAngle(360), 0x123456, FillValueOf(&s.b, 0x123456), false);
    EXPECT_EQ(d.Raw(0, 0), FillValueOf(&s.b, 0x123456));  // u = -0.5 lies outside
    EXPECT_EQ(d.Raw(1, 0), 0x050A80u);  // (0 + 0x0A14FF) / 2 per channel, rounded
    EXPECT_EQ(d.Raw(2, 0), 0x0B15FFu);  // 0x0A + 0x0B -> 10.5 + 0.5 = 11; 0x14 + 0x15 -> 21
    EXPECT_EQ(d.Raw(3, 0), 0x0B15FFu);  // the last column has no right neighbour
}

TEST(RotateBilinearBlocks, FillKeyKeepsFillPixelsAndDoesNotBlendThem) {
    const uint32_t fillRgb = 0x0000FF;  // red
    TestBlock s(3, 3, 1), d(3, 4, 1);
    const uint32_t fillNative = FillValueOf(&s.b, fillRgb);
    s.SetRaw(0, 0, 0x202020);
    s.SetRaw(1, 0, fillNative);
    s.SetRaw(2, 0, 0x404040);
    RotateBilinear(&d.b, &s.b, TurnOfAngle(360), fillRgb, fillNative, true);
    EXPECT_EQ(d.Raw(1, 0), 0x202020u);   // its keyed neighbour counts as itself
    EXPECT_EQ(d.Raw(2, 0), fillNative);  // a keyed pixel stays the fill colour
    RotateBilinear(&d.b, &s.b, TurnOfAngle(360), fillRgb, fillNative, false);
    EXPECT_EQ(d.Raw(1, 0), 0x901010u);  // blended without the key: red 0.5 + 16 + 127.5
}

TEST(RotateBilinearBlocks, EightBitResultsAreMatchedInTheSourcePalette) {
    test::TestPalette palette;
    TestBlock s(0, 2, 1), d(0, 3, 1);
    s.UsePalette(&palette.view);
    d.UsePalette(&palette.view);
    s.At(0, 0)[0] = 7;
    s.At(1, 0)[0] = 7;
    RotateBilinear(&d.b, &s.b, TurnOfAngle(360), 0, 0, false);
    EXPECT_EQ(d.At(1, 0)[0], 7);  // the blend of a colour with itself is that colour
}

// The plain form of the turn, kept as the model the fast walk must match
// pixel for pixel: every destination pixel steps the source point by one
// single-precision addition and decides inside or outside on its own.
namespace model {

template <int N>
void StoreValue(uint8_t* p, uint32_t value) {
    for (int i = 0; i < N; ++i) p[i] = uint8_t(value >> (8 * i));
}

inline float RoundHalfEven(float v) {
    constexpr float kMagic = 12582912.0f;
    return std::fabs(v) < 4194304.0f ? (v + kMagic) - kMagic : std::nearbyint(v);
}

template <int N, class Visit>
void WalkTurn(PixelBlock* d, const PixelBlock* s, Turn turn, Visit visit) {
    const float c = turn.cos, sn = turn.sin;
    const float halfSw = 0.5f * float(s->width), halfSh = 0.5f * float(s->height);
    const float halfDw = 0.5f * float(d->width), halfDh = 0.5f * float(d->height);
    float rowU = halfSw - halfDw * c + halfDh * sn;
    float rowV = halfSh - halfDw * sn - halfDh * c;
    for (int32_t y = 0; y < d->height; ++y) {
        uint8_t* out = d->PixelAt(0, y);
        float u = rowU, v = rowV;
        for (int32_t x = 0; x < d->width; ++x, out += N) {
            visit(out, u, v);
            u += c;
            v += sn;
        }
        rowU -= sn;
        rowV += c;
    }
}

template <int N>
void Nearest(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillNative) {
    const float sw = float(s->width), sh = float(s->height);
    WalkTurn<N>(d, s, turn, [&](uint8_t* out, float u, float v) {
        const float iu = RoundHalfEven(u), iv = RoundHalfEven(v);
        if (iu >= 0 && iu < sw && iv >= 0 && iv < sh)
            std::memcpy(out, s->PixelAt(int32_t(iu), int32_t(iv)), N);
        else
            StoreValue<N>(out, fillNative);
    });
}

template <class F>
void Bilinear(PixelBlock* d, const PixelBlock* s, Turn turn, uint32_t fillRgb, uint32_t fillNative,
              bool fillKey) {
    const int32_t sw = s->width, sh = s->height;
    const PaletteContext palette = PaletteOf(s);
    auto isFill = [&](const uint8_t* p, uint32_t rgb) {
        return F::kBits >= 24 ? F::Load(p) == fillNative : rgb == fillRgb;
    };
    WalkTurn<F::kBytes>(d, s, turn, [&](uint8_t* out, float u, float v) {
        if (!(u >= 0 && v >= 0 && u < float(sw) && v < float(sh))) {
            StoreValue<F::kBytes>(out, fillNative);
            return;
        }
        const int32_t x0 = int32_t(u), y0 = int32_t(v);
        const float fx = u - float(x0), fy = v - float(y0);
        const uint8_t* p = s->PixelAt(x0, y0);
        const uint32_t centre = F::ToRgb(palette, F::Load(p));
        if (fillKey && isFill(p, centre)) {
            StoreValue<F::kBytes>(out, fillNative);
            return;
        }
        auto neighbour = [&](int32_t x, int32_t y) {
            if (x >= sw || y >= sh) return centre;
            const uint8_t* q = s->PixelAt(x, y);
            const uint32_t rgb = F::ToRgb(palette, F::Load(q));
            return fillKey && isFill(q, rgb) ? centre : rgb;
        };
        const uint32_t n11 = neighbour(x0 + 1, y0 + 1), n01 = neighbour(x0, y0 + 1),
                       n10 = neighbour(x0 + 1, y0);
        const float w11 = fx * fy, w10 = fx - w11, w01 = fy - w11, w00 = 1 - fy - w10;
        uint32_t rgb = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            float sum = 0.5f + float((centre >> shift) & 0xFF) * w00;
            sum += float((n11 >> shift) & 0xFF) * w11;
            sum += float((n01 >> shift) & 0xFF) * w01;
            sum += float((n10 >> shift) & 0xFF) * w10;
            rgb |= (uint32_t(sum) & 0xFF) << shift;
        }
        F::StoreColor(out, F::FromRgb(palette, rgb));
    });
}

}  // namespace model

// The fast turn against the model over seeded random sizes (destination
// widths 0 to 67), angles, depths and row layouts, with and without the
// fill key. Blocks are allocated to their exact size, so a read or write
// past any row's pixels is caught under the address sanitizer; unpadded
// rows of odd widths start at odd addresses.
TEST(RotateMatchesModel, RandomSizesAnglesAndDepths) {
    std::mt19937 random(26);
    test::TestPalette palette;
    std::uniform_real_distribution<float> anyAngle(-720.0f, 720.0f);
    // Exact quarter turns, turns close to them, a huge angle, and angles
    // whose turn is not a number.
    const float special[] = {0,      30,       45,    90,    -90,      180, 270,
                             0.001f, 359.999f, 1e-6f, 1e30f, INFINITY, NAN};
    constexpr int kSpecial = int(sizeof special / sizeof special[0]);
    for (int round = 0; round < 600; ++round) {
        const int depth = round % 5;
        const int dw = round % 68, dh = int(random() % 40);
        const int sw = 1 + int(random() % 67), sh = 1 + int(random() % 40);
        const float degrees = round % 4 == 0 ? special[(round / 4) % kSpecial] : anyAngle(random);
        const BlockOptions layout{random() % 2 == 0, random() % 2 == 0};
        TestBlock s(depth, sw, sh, layout);
        s.FillRandom(random);
        if (depth == 0) s.UsePalette(&palette.view);
        // Seed some source pixels with the fill colour, for the key.
        const uint32_t fillRgb = random() & 0xFFFFFF;
        const uint32_t fillNative = FillValueOf(&s.b, fillRgb);
        for (int k = 0; k < sw * sh / 4; ++k)
            s.SetRaw(int(random() % sw), int(random() % sh), fillNative);
        const Turn turn = TurnOfAngle(degrees);
        const std::string where = "depth " + std::to_string(depth) + " " + std::to_string(sw) +
                                  "x" + std::to_string(sh) + " -> " + std::to_string(dw) + "x" +
                                  std::to_string(dh) + " at " + std::to_string(degrees);

        TestBlock fast(depth, dw, dh, BlockOptions{random() % 2 == 0, random() % 2 == 0});
        if (depth == 0) fast.UsePalette(&palette.view);
        fast.FillRandom(random);
        TestBlock want = fast.Copy();
        RotateNearest(&fast.b, &s.b, turn, fillNative);
        WithDepth(depth, [&](auto format) {
            model::Nearest<decltype(format)::kBytes>(&want.b, &s.b, turn, fillNative);
        });
        ASSERT_EQ(fast.Rows(), want.Rows()) << "nearest, " << where;

        for (bool fillKey : {false, true}) {
            fast.FillRandom(random);
            TestBlock want2 = fast.Copy();
            RotateBilinear(&fast.b, &s.b, turn, fillRgb, fillNative, fillKey);
            WithDepth(depth, [&](auto format) {
                model::Bilinear<decltype(format)>(&want2.b, &s.b, turn, fillRgb, fillNative,
                                                  fillKey);
            });
            ASSERT_EQ(fast.Rows(), want2.Rows()) << "bilinear, key " << fillKey << ", " << where;
        }
    }
}

// The destinations of the benchmark's turn and of wide rows, whose walk
// spans several column chunks and row bands, and sources of 2^15 columns,
// rows or row bytes and more, against the model.
TEST(RotateMatchesModel, LargeTurnedPictures) {
    std::mt19937 random(27);
    struct Case {
        int depth, sw, sh;
        float degrees;
    } cases[] = {
        {4, 320, 240, 30},    {3, 301, 77, -12.5f},  {1, 129, 200, 200},   {0, 257, 9, 89.9f},
        {0, 33000, 2, 0.01f}, {4, 3, 33000, 90.01f}, {4, 8200, 2, -0.02f},
    };
    test::TestPalette palette;
    for (const Case& c : cases) {
        int32_t dw = c.sw, dh = c.sh;
        TurnBox(&dw, &dh, nullptr, nullptr, c.degrees);
        TestBlock s(c.depth, c.sw, c.sh);
        s.FillRandom(random);
        if (c.depth == 0) s.UsePalette(&palette.view);
        const Turn turn = TurnOfAngle(c.degrees);
        TestBlock fast(c.depth, dw, dh), want(c.depth, dw, dh);
        RotateNearest(&fast.b, &s.b, turn, 1);
        WithDepth(c.depth, [&](auto format) {
            model::Nearest<decltype(format)::kBytes>(&want.b, &s.b, turn, 1);
        });
        EXPECT_EQ(fast.Rows(), want.Rows()) << "nearest " << c.degrees;
        RotateBilinear(&fast.b, &s.b, turn, 0, 0, false);
        WithDepth(c.depth, [&](auto format) {
            model::Bilinear<decltype(format)>(&want.b, &s.b, turn, 0, 0, false);
        });
        EXPECT_EQ(fast.Rows(), want.Rows()) << "bilinear " << c.degrees;
    }
}

TEST(RotateQuarterBlocks, BothDirectionsAndBackAgain) {
    std::mt19937 random(24);
    for (int depth = 0; depth < 5; ++depth) {
        TestBlock s(depth, 5, 3, BlockOptions{true, true});
        s.FillRandom(random);
        TestBlock cw(depth, 3, 5), ccw(depth, 3, 5), back(depth, 5, 3), back2(depth, 5, 3);
        RotateQuarter(&cw.b, &s.b, true);
        RotateQuarter(&ccw.b, &s.b, false);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                ASSERT_EQ(cw.Raw(3 - 1 - y, x), s.Raw(x, y));
                ASSERT_EQ(ccw.Raw(y, 5 - 1 - x), s.Raw(x, y));
            }
        RotateQuarter(&back.b, &cw.b, false);
        RotateQuarter(&back2.b, &ccw.b, true);
        EXPECT_EQ(back.Rows(), s.Rows()) << depth;
        EXPECT_EQ(back2.Rows(), s.Rows()) << depth;
    }
}

TEST(RotateQuarterBlocks, LargerDestinationsKeepTheRestAndSmallerOnesAreLeftAlone) {
    std::mt19937 random(25);
    TestBlock s(3, 4, 2);
    s.FillRandom(random);
    TestBlock big(3, 5, 6);
    big.FillRandom(random);
    const TestBlock before = big.Copy();
    RotateQuarter(&big.b, &s.b, true);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool written = y < 4 && x >= 5 - 2;
            EXPECT_EQ(big.Raw(x, y), written ? s.Raw(y, 5 - 1 - x) : before.Raw(x, y)) << x << "," << y;
        }
    TestBlock small(3, 2, 3);  // exact allocation: any write past it is caught
    const std::vector<uint8_t> untouched = small.Rows();
    RotateQuarter(&small.b, &s.b, false);
    EXPECT_EQ(small.Rows(), untouched);
}

}  // namespace
}  // namespace quarls
