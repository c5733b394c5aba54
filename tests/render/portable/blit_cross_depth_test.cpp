// Transfers between any two depths, as the library runs them: the source is
// converted into the destination's depth by the row conversion, then the
// same-depth routine of that depth does the transfer. Every pair of depths
// (the same depth too) in every mode with no effect, blend, XOR and add,
// against the plain model: its conversion, then its transfer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>

#include "render/portable/row_convert.h"
#include "tests/render/portable/blit_reference.h"

namespace quarls {
namespace test {
namespace {

enum Mode { kOpaque, kKeyed, kKeyedAlpha };
const char* const kModeNames[] = {"Opaque", "Keyed", "KeyedAlpha"};

struct Effect {
    const char* name;
    int code;
};
const Effect kEffects[] = {
    {"NoEffect", INK_NONE}, {"Blend", INK_BLEND}, {"Xor", INK_XOR}, {"Add", INK_ADD}};

// Source depth, destination depth, mode, index into kEffects.
using CrossDepthCase = std::tuple<int, int, int, int>;

std::string CaseName(const testing::TestParamInfo<CrossDepthCase>& info) {
    const auto [from, to, mode, effect] = info.param;
    return std::to_string(kBitsOfDepth[from]) + "To" + std::to_string(kBitsOfDepth[to]) +
           kModeNames[mode] + kEffects[effect].name;
}

// Runs the routine of a mode and effect from the table of the source's
// depth, as Blit picks it.
int32_t RunRoutine(Mode mode, int code, uint32_t parameter, TestBlock& d, const TestBlock& s) {
    const PixelRoutines& r = s.Routines();
    const int w = s.b.width, h = s.b.height;
    if (mode == kOpaque)
        return code == INK_NONE ? r.CopyOpaque(&d.b, 0, 0, &s.b, 0, 0, w, h)
                                : r.CopyOpaqueInk(&d.b, 0, 0, &s.b, 0, 0, w, h, code, parameter);
    return code == INK_NONE ? r.CopyKeyed(&d.b, 0, 0, &s.b, 0, 0, w, h)
                            : r.CopyKeyedInk(&d.b, 0, 0, &s.b, 0, 0, w, h, code, parameter);
}

// The palette of an 8-bit destination (none at other depths). The model and
// the library each get their own copy, so both fill their inverse table in
// the same order.
struct DestPalette {
    TestPalette palette{23};
    PaletteView* For(int to) { return to == 0 ? &palette.view : nullptr; }
};

class CrossDepth : public testing::TestWithParam<CrossDepthCase> {};

TEST_P(CrossDepth, ConversionThenSameDepthRoutineMatchesTheModel) {
    const auto [from, to, modeIndex, effectIndex] = GetParam();
    const Mode mode = Mode(modeIndex);
    const int code = kEffects[effectIndex].code;
    std::mt19937 random(uint32_t(((from * 5 + to) * 3 + modeIndex) * 4 + effectIndex));
    TestPalette sourcePalette(11);
    DestPalette model, library;

    for (int trial = 0; trial < 8; ++trial) {
        // Up to 19 pixels: the vector bodies of every depth and their tails.
        const int w = 1 + random() % 19, h = 1 + random() % 3;
        const bool mmx = random() % 2 != 0;
        const BlockOptions sourceLayout{random() % 2 == 0, random() % 2 == 0, mode == kKeyedAlpha};
        const BlockOptions destLayout{random() % 2 == 0, random() % 2 == 0, false};

        TestBlock source(from, w, h, sourceLayout);
        source.FillRandom(random);
        source.UsePalette(&sourcePalette.view);
        const uint32_t key = source.Raw(random() % w, random() % h);
        for (int i = 0; i < w * h / 3; ++i) source.SetRaw(random() % w, random() % h, key);
        if (mode == kKeyedAlpha)
            for (int i = 0; i < w * h / 2; ++i)
                source.AlphaAt(random() % w, random() % h) = random() % 2 ? 0 : 255;
        const uint32_t weight = random() % 8 == 0 ? 129 + random() % 127 : random() % 129;
        const uint32_t parameter = code == INK_BLEND ? weight : random();

        TestBlock dest(to, w, h, destLayout);
        dest.FillRandom(random);
        dest.b.flags = mmx ? kCapabilityMMX : 0;
        TestBlock expected = dest.Copy();
        dest.UsePalette(library.For(to));
        expected.UsePalette(model.For(to));

        // The source in the destination's depth, with the source's alpha
        // plane and its key converted; at the same depth it keeps its own
        // palette, otherwise it takes the destination's.
        const BlockOptions convertedLayout{false, false, mode == kKeyedAlpha};
        TestBlock modelConverted(to, w, h, convertedLayout), converted(to, w, h, convertedLayout);
        modelConverted.UsePalette(from == to ? &sourcePalette.view : model.For(to));
        converted.UsePalette(from == to ? &sourcePalette.view : library.For(to));
        converted.b.flags = modelConverted.b.flags = dest.b.flags;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                modelConverted.SetRaw(x, y,
                                      RefConvert(from, to, source.Raw(x, y), &sourcePalette.view,
                                                 model.For(to), mmx));
                if (mode == kKeyedAlpha)
                    modelConverted.AlphaAt(x, y) = converted.AlphaAt(x, y) = source.AlphaAt(x, y);
            }
        ASSERT_EQ(source.Routines().ConvertRows(&converted.b, 0, 0, converted.b.pitch, &source.b, 0,
                                                0, w, h),
                  1);
        ASSERT_EQ(converted.Rows(), modelConverted.Rows()) << "conversion, trial " << trial;

        uint8_t keyIn[4], keyOut[4] = {};
        WritePixel(keyIn, 0, kBytesOfDepth[from], 0, 0, key);
        RowConverterFor(from, to)(keyOut, keyIn, 1,
                                  PaletteContext{sourcePalette.view.entries, library.For(to),
                                                 SearchCapabilities(&converted.b)});
        converted.b.transparentNative = ReadPixel(keyOut, 0, kBytesOfDepth[to], 0, 0);
        modelConverted.b.transparentNative =
            RefConvert(from, to, key, &sourcePalette.view, model.For(to), mmx);

        RefCall call;
        call.depth = to;
        call.keyed = mode != kOpaque;
        call.sourceAlpha = mode == kKeyedAlpha;
        call.mmx = mmx;
        call.code = code;
        call.parameter = parameter;
        call.sourceKey = modelConverted.b.transparentNative;
        call.destPalette = model.For(to);
        call.sourcePalette = modelConverted.b.palette;
        RefTransfer(call, expected, 0, 0, modelConverted, 0, 0, w, h);

        ASSERT_EQ(RunRoutine(mode, code, parameter, dest, converted), 1);
        ASSERT_EQ(dest.Rows(), expected.Rows())
            << "trial " << trial << ", " << w << "x" << h << ", mmx " << mmx << ", key " << std::hex
            << key << ", parameter " << parameter;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPair, CrossDepth,
                         testing::Combine(testing::Range(0, 5), testing::Range(0, 5),
                                          testing::Range(0, 3), testing::Range(0, 4)),
                         CaseName);

}  // namespace
}  // namespace test
}  // namespace quarls
