// The sound filter base class in the DLL: its exported table, the output
// format and the conversion Read runs through it.
#include <gtest/gtest.h>

#include <vector>

#include "sdk/sound_filter.h"
#include "tests/sound/sound_test_support.h"
#include "tests/support/abi_checks.h"

namespace {

using sound_test::BlockDecoder;
using sound_test::Bytes;
using sound_test::Pcm;

TEST(SoundFilter, ExportedTableAndMembers) {
    HMODULE library = GetModuleHandleA("quarls.dll");
    // Slots 1 to 7 are the plug-in's own.
    const int slots[9] = {1180, 0, 0, 0, 0, 0, 0, 0, 738};
    EXPECT_EQ(abi_check::VtableMismatches(library, 1179, slots, 9), std::vector<std::string>{});
    for (int ordinal : {259, 283, 661, 522, 543, 379})
        EXPECT_NE(abi_check::ByOrdinal(library, ordinal), nullptr) << ordinal;
}

TEST(SoundFilter, StartsWithoutConversionAndGivesItsFormats) {
    BlockDecoder decoder(Pcm(2, 16, 44100), Bytes(8));
    EXPECT_EQ(decoder.converting, 0);
    EXPECT_EQ(decoder.ratio, 1.0f);
    EXPECT_EQ(decoder.convertBuffer, nullptr);
    EXPECT_EQ(decoder.GetSourceFormat(), &decoder.sourceFormat);
    EXPECT_EQ(decoder.GetOutputFormat(), &decoder.outputFormat);
}

// 44100 Hz stereo 16-bit read as 22050 Hz mono 8-bit.
TEST(SoundFilter, ConvertsToHalfRateMonoBytes) {
    Bytes samples;
    for (int16_t v : {0, 0x1234, 0x7FFF, 5, -32768, 7, -1, 9})
        for (int ch = 0; ch < 2; ++ch) {
            samples.push_back(uint8_t(v & 0xFF));
            samples.push_back(uint8_t(uint16_t(v) >> 8));
        }
    BlockDecoder decoder(Pcm(2, 16, 44100), samples);
    const WAVEFORMATEX out = Pcm(1, 8, 22050);
    ASSERT_NE(decoder.SetOutputFormat(&out), 0);
    EXPECT_EQ(decoder.converting, 1);
    EXPECT_EQ(decoder.down, 2u);
    EXPECT_EQ(decoder.up, 1u);
    EXPECT_EQ(decoder.ratio, 0.125f);
    EXPECT_NE(decoder.convertBuffer, nullptr);
    EXPECT_EQ(0, memcmp(decoder.GetOutputFormat(), &out, sizeof out));

    uint8_t got[4] = {};
    uint32_t written = 0;
    EXPECT_EQ(decoder.Read(got, 4, &written), 0);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(Bytes(got, got + 4), (Bytes{0x80, 0xFF, 0x00, 0x7F}));
}

// A request far larger than the 1.2-second buffer: filled in pieces that
// fit it, every byte converted, the bytes written reported.
TEST(SoundFilter, LargeConvertedReadsGoInPieces) {
    const Bytes samples = sound_test::Pattern(20000, 3);  // 2.5 s of 8000 Hz mono 8-bit
    BlockDecoder decoder(Pcm(1, 8, 8000), samples);
    const WAVEFORMATEX out = Pcm(2, 16, 16000);
    ASSERT_NE(decoder.SetOutputFormat(&out), 0);
    EXPECT_EQ(decoder.up, 2u);
    Bytes got(100000 + 4, 0xEE);
    uint32_t written = 0;
    ASSERT_EQ(decoder.Read(got.data(), 100000, &written), 0);
    EXPECT_EQ(written, 100000u);
    EXPECT_EQ(got[100000], 0xEE);
    EXPECT_GT(decoder.reads, 1);
    EXPECT_LE(decoder.largestRequest, 9600u);
    for (uint32_t frame = 0; frame < 100000 / 4; ++frame) {
        const int16_t want = int16_t((samples[frame / 2] - 128) * 256);
        int16_t left, right;
        memcpy(&left, &got[frame * 4], 2);
        memcpy(&right, &got[frame * 4 + 2], 2);
        ASSERT_EQ(left, want) << frame;
        ASSERT_EQ(right, want) << frame;
    }
    // The rest of the data, then a short count at its end.
    written = 0;
    ASSERT_EQ(decoder.Read(got.data(), 100000, &written), 0);
    EXPECT_EQ(written, 20000u * 8 - 100000);
}

TEST(SoundFilter, RefusesFormatsWithoutConverterAndReadsNothing) {
    BlockDecoder decoder(Pcm(2, 16, 44100), sound_test::Pattern(4000, 1));
    for (const WAVEFORMATEX& out : {Pcm(2, 24, 44100), Pcm(6, 16, 44100), Pcm(2, 16, 0)}) {
        EXPECT_EQ(decoder.SetOutputFormat(&out), 0);
        uint8_t buffer[64];
        uint32_t written = 7;
        EXPECT_NE(decoder.Read(buffer, sizeof buffer, &written), 0);
        EXPECT_EQ(written, 0u);
    }
    EXPECT_EQ(decoder.reads, 0);
    EXPECT_EQ(decoder.SetOutputFormat(nullptr), 0);

    // Its own format again: samples pass straight through.
    const WAVEFORMATEX own = decoder.sourceFormat;
    EXPECT_NE(decoder.SetOutputFormat(&own), 0);
    EXPECT_EQ(decoder.converting, 0);
    EXPECT_EQ(decoder.ratio, 1.0f);
    EXPECT_EQ(decoder.convertBuffer, nullptr);
    EXPECT_EQ(sound_test::ReadAll(decoder, 1000), sound_test::Pattern(4000, 1));
}

}  // namespace
