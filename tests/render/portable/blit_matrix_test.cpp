// The block-transfer kernels of every depth against the plain model
// (blit_reference.h): every mode and effect over seeded random blocks, and
// whole small domains (every blend coefficient, every 16-bit value).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/render/portable/blit_reference.h"

namespace quarls {
namespace test {
namespace {

// kKeyedAlpha runs the same keyed routines as kKeyed. The only difference is that the source
// carries an alpha plane, which then decides each pixel instead of the key.
enum Mode { kOpaque, kKeyed, kKeyedAlpha };
// Indexed by Mode, for failure messages.
const char* const kModeNames[] = {"opaque", "keyed", "keyed+alpha"};

// Runs the table routine of a mode and effect, as Blit would pick it.
int32_t RunKernel(Mode mode, int code, uint32_t parameter, TestBlock& d, int dx, int dy,
                  const TestBlock& s, int sx, int sy, int w, int h) {
    const PixelRoutines& r = s.Routines();
    // As in the table, code 0 is the plain copy, and every other code goes to the ink variant with
    // its parameter.
    if (mode == kOpaque)
        return code == 0 ? r.CopyOpaque(&d.b, dx, dy, &s.b, sx, sy, w, h)
                         : r.CopyOpaqueInk(&d.b, dx, dy, &s.b, sx, sy, w, h, code, parameter);
    return code == 0 ? r.CopyKeyed(&d.b, dx, dy, &s.b, sx, sy, w, h)
                     : r.CopyKeyedInk(&d.b, dx, dy, &s.b, sx, sy, w, h, code, parameter);
}

// Builds the model's description of one call. The same palette serves as source and destination
// palette, so 8-bit mixes read and write one set of entries.
RefCall CallOf(int depth, Mode mode, bool mmx, int code, uint32_t parameter, const TestBlock& s,
               PaletteView* palette) {
    RefCall call;
    call.depth = depth;
    call.keyed = mode != kOpaque;
    call.sourceAlpha = mode == kKeyedAlpha;
    call.mmx = mmx;
    call.code = code;
    call.parameter = parameter;
    call.sourceKey = s.b.transparentNative;
    call.destPalette = palette;
    call.sourcePalette = palette;
    return call;
}

// A parameter for the effect that exercises it: blend weights (now and
// then out of range), keyed-blend colours that the destination holds.
uint32_t ParameterFor(int code, std::mt19937& random, int depth, const TestBlock& d, PaletteView* palette) {
    // In one draw of eight the weight is 129..255, past the 128 that the model clamps to.
    // Otherwise it is 0..128.
    const uint32_t weight = random() % 8 == 0 ? 129 + random() % 127 : random() % 129;
    if (code == INK_BLEND) return weight;
    // The keyed blends pack the weight into the top byte and the colour into the low 24 bits, with
    // red in the low byte.
    if (code == INK_BLEND_OVER_KEY || code == INK_BLEND_EXCEPT) {
        uint32_t colour = random() & 0xFFFFFF;
        if (random() % 2) {  // a colour that some destination pixel has
            // Uses the destination's pixel (0,0), which may lie outside the transferred rectangle.
            // At 15 and 16 bits, decoding and re-encoding give back the same value, so an exact
            // match is possible.
            const Channels c = RefDecode(depth, d.Raw(0, 0), palette);
            colour = RgbOfChannels(c);
        }
        return (weight << 24) | colour;
    }
    // The model reads no parameter for the other codes, so any word will do.
    return random();
}

// One random case: blocks of random layout, a sub-rectangle at an offset,
// the source's key sprinkled over the source and the destination.
void CheckRandomCase(int depth, Mode mode, bool mmx, int code, std::mt19937& random, PaletteView* palette) {
    // Each block is up to two pixels wider and taller than the rectangle, so both offsets and
    // untouched margins get exercised.
    const int w = 1 + random() % 17, h = 1 + random() % 4;
    const int sw = w + random() % 3, sh = h + random() % 3;
    const int dw = w + random() % 3, dh = h + random() % 3;
    // Row order and row padding are random. Only kKeyedAlpha gives the source an alpha plane.
    TestBlock s(depth, sw, sh, BlockOptions{random() % 2 == 0, random() % 2 == 0, mode == kKeyedAlpha});
    TestBlock d(depth, dw, dh, BlockOptions{random() % 2 == 0, random() % 2 == 0, false});
    s.FillRandom(random);
    d.FillRandom(random);
    s.UsePalette(palette);
    d.UsePalette(palette);
    d.b.flags = mmx ? kCapabilityMMX : 0;
    // The key is taken from an existing source pixel and then written over about a third of the
    // source, so keyed skips are frequent.
    const uint32_t key = s.Raw(random() % sw, random() % sh);
    s.b.transparentNative = key;
    for (int i = 0; i < sw * sh / 3; ++i) s.SetRaw(random() % sw, random() % sh, key);
    // The model compares the whole word with the key. A word that differs only in its fourth byte
    // must therefore be drawn, not skipped.
    if (depth == 4) s.SetRaw(random() % sw, random() % sh, key ^ 0xFF000000);  // same colour, other word
    // The destination gets key values too, so the over-key blend finds keyed destination pixels.
    // At 8 bits the model treats index 0 as the key for that test.
    for (int i = 0; i < dw * dh / 4; ++i) d.SetRaw(random() % dw, random() % dh, depth == 0 ? 0 : key);
    if (mode == kKeyedAlpha)
        for (int i = 0; i < sw * sh / 2; ++i) s.AlphaAt(random() % sw, random() % sh) = random() % 2 ? 0 : 255;
    // Rectangles that end at the blocks' last byte are the common case.
    const bool atEnd = random() % 2 == 0;
    // With atEnd, the rectangle touches the right and bottom edges of both blocks.
    const int sx = atEnd ? sw - w : random() % (sw - w + 1), sy = atEnd ? sh - h : random() % (sh - h + 1);
    const int dx = atEnd ? dw - w : random() % (dw - w + 1), dy = atEnd ? dh - h : random() % (dh - h + 1);
    // Drawn after the destination has been keyed, so a colour taken from it may be the key.
    const uint32_t parameter = ParameterFor(code, random, depth, d, palette);

    // The expected block is made from a copy before the kernel runs, because the kernel overwrites
    // d in place.
    TestBlock expected = d.Copy();
    RefTransfer(CallOf(depth, mode, mmx, code, parameter, s, palette), expected, dx, dy, s, sx, sy, w, h);
    ASSERT_EQ(RunKernel(mode, code, parameter, d, dx, dy, s, sx, sy, w, h), 1);
    // Compares every row byte by byte without the padding, so writes into the margins also fail
    // the test.
    ASSERT_EQ(d.Rows(), expected.Rows()) << "depth " << depth << ", " << kModeNames[mode] << ", code " << code
                                         << ", mmx " << mmx << ", " << w << "x" << h << ", parameter " << std::hex
                                         << parameter;
}

TEST(BlitKernels, EveryDepthModeAndEffectMatchesTheModel) {
    TestPalette palette;
    // The fixed seed makes a failing case repeat with the same blocks.
    std::mt19937 random(2024);
    for (int depth = 0; depth < 5; ++depth)
        for (int mode = kOpaque; mode <= kKeyedAlpha; ++mode)
            for (int code = 0; code <= INK_EFFECTEX; ++code)
                for (int mmx = 0; mmx < 2; ++mmx)
                    for (int trial = 0; trial < 12; ++trial) {
                        CheckRandomCase(depth, Mode(mode), mmx != 0, code, random, &palette.view);
                        // An ASSERT inside CheckRandomCase returns only from that helper. This
                        // check stops the whole sweep at the first failure.
                        if (HasFatalFailure()) return;
                    }
}

// Every blend coefficient over fixed colour pairs, on rows long enough for
// the vector paths and their tails.
TEST(BlitKernels, EveryBlendCoefficient) {
    const uint32_t pairs[][2] = {{0xC86400, 0x64C832}, {0xFFFFFF, 0x000000}, {0x000000, 0xFFFFFF},
                                 {0x123456, 0xFEDCBA}, {0x01FF80, 0x80FF01}};
    TestPalette palette;
    for (int depth = 0; depth < 5; ++depth)
        for (int mode = kOpaque; mode <= kKeyed; ++mode)
            for (int mmx = 0; mmx < 2; ++mmx)
                for (uint32_t p = 0; p <= 128; ++p) {
                    // A row of 19 pixels leaves a remainder after any power-of-two group of up to
                    // 16 pixels.
                    const int n = 19;
                    TestBlock s(depth, n, 1), d(depth, n, 1);
                    s.UsePalette(&palette.view);
                    d.UsePalette(&palette.view);
                    // mmx is 0 or 1, and bit 0 of the flags is the MMX capability.
                    d.b.flags = mmx;
                    // No source value below equals 0x7FFF at any depth, so keyed mode blends every
                    // pixel.
                    s.b.transparentNative = 0x7FFF;
                    for (int i = 0; i < n; ++i) {
                        const uint32_t* pair = pairs[i % 5];
                        // The source pixels set at depth 4 carry a fourth byte of 0x5A. With MMX
                        // it must come through, and without MMX it must become 0.
                        s.SetRaw(i, 0, depth == 0 ? (pair[0] & 0xFF) : pair[0] | (depth == 4 ? 0x5A000000 : 0));
                        d.SetRaw(i, 0, depth == 0 ? (pair[1] & 0xFF) : pair[1]);
                    }
                    TestBlock expected = d.Copy();
                    RefTransfer(CallOf(depth, Mode(mode), mmx != 0, INK_BLEND, p, s, &palette.view), expected, 0,
                                0, s, 0, 0, n, 1);
                    RunKernel(Mode(mode), INK_BLEND, p, d, 0, 0, s, 0, 0, n, 1);
                    ASSERT_EQ(d.Rows(), expected.Rows()) << "depth " << depth << " p " << p << " mmx " << mmx;
                }
}

// Every 16-bit value as source at 15 and 16 bits, over random destinations
// and over a few uniform ones.
TEST(BlitKernels, EverySixteenBitValue) {
    std::mt19937 random(16);
    for (int depth = 1; depth <= 2; ++depth) {
        TestBlock s(depth, 256, 256);
        // Pixel (x, y) holds the value y x 256 + x, so each 16-bit value appears once as a source.
        for (uint32_t v = 0; v < 65536; ++v) s.SetRaw(int(v & 255), int(v >> 8), v);
        s.b.transparentNative = 0x1234;
        // -1 stands for a random destination. The other values fill the destination uniformly.
        const int64_t uniform[] = {-1, 0x0000, 0xFFFF, 0x7FFF, 0x8421, 0x1234};
        for (int64_t fill : uniform)
            for (int code = 0; code <= INK_EFFECTEX; ++code)
                for (int mode = kOpaque; mode <= kKeyed; ++mode) {
                    // Uniform destinations are checked in opaque mode only.
                    if (fill >= 0 && mode == kKeyed) continue;
                    TestBlock d(depth, 256, 256);
                    if (fill < 0) d.FillRandom(random);
                    else
                        for (int i = 0; i < 65536; ++i) d.SetRaw(i & 255, i >> 8, uint32_t(fill));
                    d.b.flags = random() & 1;
                    // Blend uses weight 64. The keyed blends get a random weight up to 128 in the
                    // top byte and the colour 0xF81020.
                    const uint32_t parameter = code == INK_BLEND ? 64 : (uint32_t(random() % 129) << 24) | 0xF81020;
                    TestBlock expected = d.Copy();
                    // No palette is given, since decoding 15- and 16-bit values needs none.
                    RefTransfer(CallOf(depth, Mode(mode), d.b.flags != 0, code, parameter, s, nullptr), expected,
                                0, 0, s, 0, 0, 256, 256);
                    RunKernel(Mode(mode), code, parameter, d, 0, 0, s, 0, 0, 256, 256);
                    ASSERT_EQ(d.Rows(), expected.Rows())
                        << "depth " << depth << " code " << code << " " << kModeNames[mode] << " fill " << fill;
                }
    }
}

// The callback transfers against the model, keyed and opaque, every depth.
uint32_t MixCallback(uint32_t dest, uint32_t src, uintptr_t user) {
    // The model's ChannelsOfRgb reads only the low 24 bits of the returned word.
    return ((dest ^ src) + uint32_t(user)) | 0x5A000000;  // high bits must be ignored
}

TEST(BlitKernels, CallbackTransfersMatchTheModel) {
    TestPalette palette;
    std::mt19937 random(77);
    for (int depth = 0; depth < 5; ++depth)
        for (int keyed = 0; keyed < 2; ++keyed)
            for (int trial = 0; trial < 10; ++trial) {
                const int w = 1 + random() % 9, h = 1 + random() % 3;
                // On odd trials the source is stored bottom-up. The destination is one pixel wider
                // and receives the rectangle at x = 1.
                TestBlock s(depth, w, h, BlockOptions{trial % 2 == 1}), d(depth, w + 1, h);
                s.FillRandom(random);
                d.FillRandom(random);
                s.UsePalette(&palette.view);
                d.UsePalette(&palette.view);
                // Using the source's own first pixel as the key means keyed runs skip at least
                // that pixel.
                s.b.transparentNative = s.Raw(0, 0);
                TestBlock expected = d.Copy();
                RefCall call = CallOf(depth, keyed ? kKeyed : kOpaque, false, 0, 0, s, &palette.view);
                RefApply(call, expected, 1, 0, s, 0, 0, w, h, MixCallback, 0x010203);
                const PixelRoutines& r = s.Routines();
                const int32_t result = keyed ? r.ApplyKeyed(&d.b, 1, 0, &s.b, 0, 0, w, h, MixCallback, 0x010203)
                                             : r.ApplyOpaque(&d.b, 1, 0, &s.b, 0, 0, w, h, MixCallback, 0x010203);
                // A callback transfer with a callback reports 1.
                EXPECT_EQ(result, 1);
                ASSERT_EQ(d.Rows(), expected.Rows()) << "depth " << depth << " keyed " << keyed;
            }
}

}  // namespace
}  // namespace test
}  // namespace quarls
