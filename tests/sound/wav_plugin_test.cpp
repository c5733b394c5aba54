// The "WAV " plug-in, found by a sound filter manager in bin/plugins beside
// the test program: byte-exact samples in every format it reads, also after
// seeks, from streams that start anywhere.
#include <gtest/gtest.h>

#include "filters/filter_mgr.h"
#include "tests/filters/filter_mgr_fixture.h"
#include "tests/sound/sound_test_support.h"

namespace {

using sound_test::Bytes;

void PutDWord(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes Chunk(const char* id, const Bytes& body, int64_t size = -1) {
    Bytes b(id, id + 4);
    PutDWord(b, size < 0 ? uint32_t(body.size()) : uint32_t(size));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}

// A wave file: a format chunk, an odd-sized chunk to skip, then the data.
Bytes WaveFile(const WAVEFORMATEX& format, const Bytes& samples, int64_t dataSize = -1) {
    const auto* f = reinterpret_cast<const uint8_t*>(&format);
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : {Chunk("fmt ", Bytes(f, f + 16)), Chunk("LIST", Bytes(5, 'i')),
                           Chunk("data", samples, dataSize)})
        body.insert(body.end(), c.begin(), c.end());
    Bytes file = {'R', 'I', 'F', 'F'};
    PutDWord(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

class WavPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        manager.Initialize((filter_test::ProgramFolder() + L"plugins").c_str(), intptr_t(0));
        ASSERT_GE(manager.GetFilterIndex(filter_test::Id("WAV ")), 0);
    }
    void TearDown() override { manager.Free(); }

    CSoundFilterMgr manager;
};

TEST_F(WavPlugin, DeliversTheSamplesOfEveryFormatItReads) {
    const struct {
        int channels, bits;
        uint32_t rate;
        uint32_t start;  // where the file starts in the stream
    } cases[] = {{1, 8, 8000, 0},   {2, 8, 11025, 3},  {1, 16, 22050, 0},
                 {2, 16, 44100, 7}, {2, 16, 96000, 0}, {1, 8, 1, 0}};
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.bits << "-bit " << c.rate);
        const WAVEFORMATEX format = sound_test::Pcm(c.channels, c.bits, c.rate);
        const Bytes samples = sound_test::Pattern(format.nBlockAlign * 5003u, seed++);
        Bytes bytes(c.start, 'q');
        const Bytes file = WaveFile(format, samples);
        bytes.insert(bytes.end(), file.begin(), file.end());
        CInputMemFile* stream = sound_test::Stream(bytes, c.start);
        CSoundFilter* decoder = manager.CreateDecoder(stream);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(0, memcmp(&decoder->sourceFormat, &format, sizeof format));
        EXPECT_EQ(decoder->GetLength(1), samples.size());
        EXPECT_EQ(sound_test::ReadAll(*decoder, 4096), samples);
        decoder->Close();
        decoder->Release();
        stream->Delete();
    }
}

// Seeks land on whole frames and reading goes on from there.
TEST_F(WavPlugin, SeeksInWholeFrames) {
    const WAVEFORMATEX format = sound_test::Pcm(2, 16, 44100);
    const Bytes samples = sound_test::Pattern(4 * 1000, 9);
    const Bytes file = WaveFile(format, samples);
    CInputMemFile* stream = sound_test::Stream(file);
    CSoundFilter* decoder = manager.CreateDecoder(stream);
    ASSERT_NE(decoder, nullptr);
    const struct {
        uint32_t offset, landsAt;
    } seeks[] = {{400, 400}, {0, 0}, {403, 400}, {3998, 3996}, {4000, 4000}, {90000, 4000}};
    for (const auto& s : seeks) {
        SCOPED_TRACE(s.offset);
        ASSERT_EQ(decoder->Seek(s.offset), 0);
        Bytes got(64);
        uint32_t delivered = 0;
        ASSERT_EQ(decoder->Read(got.data(), 64, &delivered), 0);
        const uint32_t want = std::min<uint32_t>(64, 4000 - s.landsAt);
        ASSERT_EQ(delivered, want);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + want, samples.begin() + s.landsAt));
    }
    // Another reader moving the stream does not disturb the decoder.
    ASSERT_EQ(decoder->Seek(800), 0);
    stream->Seek(0, FILE_SEEK_FROM_START);
    Bytes got(8);
    uint32_t delivered = 0;
    decoder->Read(got.data(), 8, &delivered);
    EXPECT_EQ(got, Bytes(samples.begin() + 800, samples.begin() + 808));
    decoder->Close();
    decoder->Release();
    stream->Delete();
}

TEST_F(WavPlugin, CutShortAndHostileFiles) {
    const WAVEFORMATEX format = sound_test::Pcm(2, 16, 44100);
    const Bytes samples = sound_test::Pattern(4 * 250 + 2, 4);
    // A data chunk that claims more than the file holds plays what is there,
    // in whole frames.
    const Bytes cut = WaveFile(format, samples, 1 << 20);
    CInputMemFile* stream = sound_test::Stream(cut);
    CSoundFilter* decoder = manager.CreateDecoder(stream);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetLength(0), 1000u);
    EXPECT_EQ(sound_test::ReadAll(*decoder, 300), Bytes(samples.begin(), samples.begin() + 1000));
    decoder->Close();
    decoder->Release();
    stream->Delete();

    Bytes hostile = WaveFile(format, samples);
    hostile[16] = 0xF0;  // the format chunk's size: past the end of the file
    hostile[19] = 0xFF;
    Bytes junk = {'J', 'U', 'N', 'K', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0, 0, 0};
    for (Bytes* bytes : {&hostile, &junk}) {
        stream = sound_test::Stream(*bytes);
        EXPECT_EQ(manager.CreateDecoder(stream), nullptr);
        stream->Delete();
    }
}

}  // namespace
