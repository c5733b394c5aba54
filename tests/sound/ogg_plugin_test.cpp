// The "OGG " plug-in against stb_vorbis called directly on the same file: the
// format, the length and every sample, read in pieces that cut frames and
// after seeks to exact frames; streams that are not Vorbis are left to other
// plug-ins.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "filters/filter_mgr.h"
#include "tests/filters/filter_mgr_fixture.h"
#include "tests/sound/sound_test_support.h"

#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace {

using sound_test::Bytes;

// Gives an empty result when the file cannot be opened; SetUp treats that as a failure.
Bytes ReadFileBytes(const std::wstring& path) {
    Bytes bytes;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(f);
    }
    return bytes;
}

// The whole stream decoded by stb_vorbis itself, 16-bit interleaved.
Bytes Reference(const Bytes& file, int* channels, int* rate) {
    // An open failure returns empty, which SetUp also rejects.
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(file.data(), int(file.size()), &error, nullptr);
    if (!v) return {};
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    *channels = info.channels >= 2 ? 2 : 1;
    *rate = int(info.sample_rate);
    Bytes out;
    short frames[4096];
    // The buffer size is in shorts and got counts frames per channel: stereo fills at most 2048
    // frames, 8192 bytes, per call.
    for (int got; (got = stb_vorbis_get_samples_short_interleaved(v, *channels, frames, 4096)) > 0;) {
        const auto* b = reinterpret_cast<const uint8_t*>(frames);
        out.insert(out.end(), b, b + got * *channels * 2);
    }
    stb_vorbis_close(v);
    return out;
}

class OggPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        // Loads the plug-ins from the program's plugins folder; every test needs the "OGG " filter
        // among them.
        manager.Initialize((filter_test::ProgramFolder() + L"plugins").c_str(), intptr_t(0));
        ASSERT_GE(manager.GetFilterIndex(filter_test::Id("OGG ")), 0);
        file = ReadFileBytes(filter_test::ProgramFolder() + L"sounds\\tone.ogg");
        ASSERT_FALSE(file.empty());
        expected = Reference(file, &channels, &rate);
        ASSERT_FALSE(expected.empty());
    }
    void TearDown() override { manager.Free(); }

    CSoundFilterMgr manager;
    Bytes file, expected;
    int channels = 0, rate = 0;
};

TEST_F(OggPlugin, DeliversWhatStbVorbisDecodes) {
    // Pieces of 4096 bytes, and of 1001 and 3 bytes, which end inside frames.
    for (uint32_t piece : {4096u, 1001u, 3u}) {
        SCOPED_TRACE(piece);
        CInputMemFile* stream = sound_test::Stream(file);
        CSoundFilter* decoder = manager.CreateDecoder(stream);
        ASSERT_NE(decoder, nullptr);
        const WAVEFORMATEX format = sound_test::Pcm(channels, 16, uint32_t(rate));
        EXPECT_EQ(0, memcmp(&decoder->sourceFormat, &format, sizeof format));
        // The reported length is the decoded byte count, not the file size.
        EXPECT_EQ(decoder->GetLength(1), expected.size());
        EXPECT_TRUE(sound_test::ReadAll(*decoder, piece) == expected);
        decoder->Close();
        decoder->Release();
        stream->Delete();
    }
}

TEST_F(OggPlugin, SeeksLandOnExactFrames) {
    CInputMemFile* stream = sound_test::Stream(file);
    CSoundFilter* decoder = manager.CreateDecoder(stream);
    ASSERT_NE(decoder, nullptr);
    // Bytes per 16-bit frame: 4 for stereo, 2 for mono.
    const uint32_t frame = uint32_t(channels) * 2, length = uint32_t(expected.size());
    // The offsets cover the start, a mid-frame byte, the last frame, the exact end and a point
    // past the end.
    const uint32_t offsets[] = {0, 40000, 4 * 12345 + 3, length / 2, 8, length - frame, length,
                                length + 999};
    for (uint32_t offset : offsets) {
        SCOPED_TRACE(offset);
        ASSERT_EQ(decoder->Seek(offset), 0);
        // The offset is clamped to the length and rounded down to a frame start: in stereo, 49383
        // lands at 49380, and length + 999 lands at length, leaving nothing to read.
        const uint32_t landsAt = std::min(offset, length) / frame * frame;
        Bytes got(2000);
        uint32_t delivered = 0;
        ASSERT_EQ(decoder->Read(got.data(), 2000, &delivered), 0);
        // 2000 bytes unless fewer remain; at the end the read must still succeed and deliver 0.
        const uint32_t want = std::min<uint32_t>(2000, length - landsAt);
        ASSERT_EQ(delivered, want);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + want, expected.begin() + landsAt));
    }
    decoder->Close();
    decoder->Release();
    stream->Delete();
}

TEST_F(OggPlugin, OtherStreamsAreNotTaken) {
    Bytes notVorbis = file;
    notVorbis[29] = 'x';  // "Xorbis": an Ogg stream of another codec
    const Bytes cut(file.begin(), file.begin() + 20);
    // The three streams are an Ogg stream of another codec, a stream cut off after 20 bytes, and
    // bytes that are not Ogg at all.
    const Bytes junk = sound_test::Pattern(5000, 3);
    const Bytes* const streams[] = {&notVorbis, &cut, &junk};
    for (const Bytes* bytes : streams) {
        CInputMemFile* stream = sound_test::Stream(*bytes);
        // No plug-in takes the stream, so no decoder is made and the stream stays the test's to
        // delete.
        EXPECT_EQ(manager.CreateDecoder(stream), nullptr);
        stream->Delete();
    }
}

}  // namespace
