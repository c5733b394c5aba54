// Choosing a decoder among a sound filter manager's plug-ins: three test
// plug-ins in priority order "BLND" (5, no "CanReadFile"), "GRDY" (10,
// claims every stream after reading 100 bytes, its Open reads 50 bytes and
// fails) and "RPCM" (20, decodes the raw PCM test format).
#include <gtest/gtest.h>

#include "filters/filter_mgr.h"
#include "tests/filters/filter_mgr_fixture.h"
#include "tests/sound/sound_test_support.h"

namespace {

using sound_test::Bytes;
using sound_test::Counters;

Bytes RawPcmFile(const WAVEFORMATEX& format, const Bytes& samples) {
    Bytes file = {'R', 'P', 'C', 'M'};
    const auto* f = reinterpret_cast<const uint8_t*>(&format);
    file.insert(file.end(), f, f + 16);
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

class DecoderChoice : public filter_test::PluginFolders {
protected:
    void SetUp() override {
        PluginFolders::SetUp();
        const std::wstring folder = NewFolder();
        greedy = Add(folder, L"sound_plugin_greedy", L"greedy.sft");
        rpcm = Add(folder, L"sound_plugin_rpcm", L"rpcm.sft");
        blind = Add(folder, L"sound_plugin_blind", L"blind.sft");
        manager.Initialize(folder.c_str(), intptr_t(0));
        ASSERT_EQ(filter_test::Order(manager), (std::vector<std::string>{"BLND", "GRDY", "RPCM"}));
    }
    void TearDown() override {
        manager.Free();
        PluginFolders::TearDown();
    }

    CSoundFilterMgr manager;
    std::wstring greedy, rpcm, blind;
};

// The stream starts at 0, or at 10 behind other bytes: the plug-ins see it
// where it started every time.
TEST_F(DecoderChoice, TheSecondClaimantDecodesAfterTheFirstFailsToOpen) {
    for (uint32_t start : {0u, 10u}) {
        SCOPED_TRACE(start);
        const WAVEFORMATEX format = sound_test::Pcm(2, 16, 22050);
        const Bytes samples = sound_test::Pattern(3000, start);
        Bytes bytes(start, 'z');
        const Bytes file = RawPcmFile(format, samples);
        bytes.insert(bytes.end(), file.begin(), file.end());
        const SoundPluginCounters rpcmBefore = Counters(rpcm), greedyBefore = Counters(greedy);

        CInputMemFile* stream = sound_test::Stream(bytes, start);
        CSoundFilter* decoder = manager.CreateDecoder(stream);
        ASSERT_NE(decoder, nullptr);
        const SoundPluginCounters p1 = Counters(greedy), p2 = Counters(rpcm), p3 = Counters(blind);
        EXPECT_EQ(p1.canReadFile - greedyBefore.canReadFile, 1);
        EXPECT_EQ(p1.opens - greedyBefore.opens, 1);
        EXPECT_EQ(p1.released - greedyBefore.released, 1);
        EXPECT_EQ(p2.opens - rpcmBefore.opens, 1);
        EXPECT_EQ(p2.openPosition, int32_t(start));
        EXPECT_EQ(p3.createFilter, 0);
        EXPECT_EQ(p3.opens, 0);

        EXPECT_EQ(0, memcmp(&decoder->sourceFormat, &format, sizeof format));
        EXPECT_EQ(0, memcmp(decoder->GetOutputFormat(), &format, sizeof format));
        EXPECT_EQ(decoder->converting, 0);
        EXPECT_EQ(sound_test::ReadAll(*decoder, 1024), samples);

        decoder->Close();
        decoder->Release();
        EXPECT_EQ(Counters(rpcm).released - rpcmBefore.released, 1);
        EXPECT_EQ(Counters(rpcm).closes - rpcmBefore.closes, 1);
        stream->Delete();
    }
}

TEST_F(DecoderChoice, AStreamNoPluginDecodesGivesNoDecoder) {
    const Bytes junk = {'J', 'U', 'N', 'K', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    CInputMemFile* stream = sound_test::Stream(junk, 2);
    EXPECT_EQ(manager.CreateDecoder(stream), nullptr);
    EXPECT_EQ(stream->GetPosition(), 2u);
    // The greedy plug-in's decoder was made and released; the raw PCM
    // plug-in looked and declined.
    EXPECT_EQ(Counters(greedy).released, 1);
    EXPECT_EQ(Counters(rpcm).canReadFile, 1);
    EXPECT_EQ(Counters(rpcm).createFilter, 0);
    stream->Delete();

    EXPECT_EQ(manager.CreateDecoder(nullptr), nullptr);
    CSoundFilterMgr empty;
    stream = sound_test::Stream(junk);
    EXPECT_EQ(empty.CreateDecoder(stream), nullptr);  // never initialised
    stream->Delete();
}

}  // namespace
