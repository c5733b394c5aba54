// What the sound output really plays, as the audio system receives it: the
// test run points the ALSA default device at its file plug-in (Wine mixes
// to 48 kHz stereo float32), and QUARLS_SOUND_CAPTURE names that file as
// this program sees it. Amplitude and pan, the passes of a counted loop and
// the continuity of a streamed sound are read from the captured samples.
// Wine's device runs faster than real time: data and counts are checked,
// never durations. Without the variable the tests are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/sound/output_test_support.h"

namespace {

using sound_test::Bytes;

constexpr double kCaptureRate = 48000;
constexpr float kSilence = 1.0f / 4096;  // below this a captured sample is silent

std::string CapturePath() {
    const char* path = std::getenv("QUARLS_SOUND_CAPTURE");
    return path ? path : "";
}

long CaptureSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// Captured stereo frames from byte `from` of the file on.
std::vector<float> CapturedSince(const std::string& path, long from) {
    std::vector<float> samples;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, from - from % 8, SEEK_SET);
        float buffer[4096];
        for (size_t n; (n = std::fread(buffer, sizeof(float), 4096, f)) > 0;)
            samples.insert(samples.end(), buffer, buffer + n);
        std::fclose(f);
    }
    samples.resize(samples.size() / 2 * 2);
    return samples;
}

// The sounding part of a capture: from the first to the last frame with a
// channel above silence; its peaks per channel and its longest silent run.
struct Sounding {
    size_t frames = 0;
    float peakLeft = 0, peakRight = 0;
    size_t longestGap = 0;
};

Sounding Measure(const std::vector<float>& samples) {
    Sounding s;
    const size_t total = samples.size() / 2;
    size_t first = total, last = 0;
    for (size_t i = 0; i < total; ++i)
        if (std::fabs(samples[2 * i]) > kSilence || std::fabs(samples[2 * i + 1]) > kSilence) {
            first = std::min(first, i);
            last = i;
        }
    if (first > last) return s;
    s.frames = last - first + 1;
    size_t gap = 0;
    for (size_t i = first; i <= last; ++i) {
        const float l = std::fabs(samples[2 * i]), r = std::fabs(samples[2 * i + 1]);
        s.peakLeft = std::max(s.peakLeft, l);
        s.peakRight = std::max(s.peakRight, r);
        gap = (l > kSilence || r > kSilence) ? 0 : gap + 1;
        s.longestGap = std::max(s.longestGap, gap);
    }
    return s;
}

// A 1 kHz sine on both channels, 16-bit at 44100 Hz, `seconds` long.
Bytes Sine(double seconds, int amplitude) {
    const size_t frames = size_t(seconds * 44100);
    Bytes b;
    for (size_t i = 0; i < frames; ++i) {
        const int16_t v = int16_t(amplitude * std::sin(2 * 3.14159265358979 * 1000 * i / 44100));
        for (int c = 0; c < 2; ++c) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(uint16_t(v) >> 8));
        }
    }
    return b;
}

class SoundCapture : public sound_test::SoundOutputTest {
protected:
    int32_t Backend() override { return quarls::kSoundBackendDirectSound; }
    // The fixture is made whole before a skip, so that its teardown runs on
    // what it made.
    void SetUp() override {
        SoundOutputTest::SetUp();
        path = CapturePath();
        if (path.empty()) GTEST_SKIP() << "QUARLS_SOUND_CAPTURE names no capture file";
        if (!activated) GTEST_SKIP() << "no audio device";
    }

    // Plays the sound to its end and returns what was captured meanwhile.
    Sounding PlayAndCapture(CSound* sound) {
        const long start = CaptureSize(path);
        EXPECT_EQ(sound->Play(), 1);
        for (int i = 0; i < 1000 && !sound->HasEnded() && sound->IsPlaying(); ++i) Sleep(10);
        EXPECT_FALSE(sound->IsPlaying());
        Sleep(300);  // the mixer's last periods reach the file
        return Measure(CapturedSince(path, start));
    }

    std::string path;
};

TEST_F(SoundCapture, AmplitudeAndPanReachTheDevice) {
    const WAVEFORMATEX format = sound_test::Pcm(2, 16, 44100);
    const Bytes tone = Sine(0.4, 16000);  // about 0.49 of full scale
    const struct {
        const char* name;
        int volume, pan;
        double left, right;  // expected peaks, of full scale
    } cases[] = {
        {"full volume, centre", 1000, 0, 0.488, 0.488},
        {"half amplitude (-6 dB)", 500, 0, 0.244, 0.244},
        {"panned hard left", 1000, -1000, 0.488, 0.0},
        {"panned hard right", 1000, 1000, 0.0, 0.488},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSound* sound = Load(format, tone);
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(sound->SetVolume(c.volume), 1);
        ASSERT_EQ(sound->SetPan(c.pan), 1);
        const Sounding s = PlayAndCapture(sound);
        ASSERT_GT(s.frames, 0u);
        EXPECT_NEAR(s.peakLeft, c.left, 0.05);
        EXPECT_NEAR(s.peakRight, c.right, 0.05);
        Forget(sound);
    }
}

// A streamed sound looped three times sounds for three lengths of its data
// without a break (the ring is refilled in time, the passes join).
TEST_F(SoundCapture, CountedLoopsPlayEachPassWithoutBreaks) {
    const WAVEFORMATEX format = sound_test::Pcm(2, 16, 44100);
    CSound* sound = Load(format, Sine(0.6, 12000));
    ASSERT_NE(sound, nullptr);
    sound->SetLoop(1, 3);
    const Sounding s = PlayAndCapture(sound);
    EXPECT_EQ(sound->whole, 0) << "a counted loop streams";
    const double expected = 3 * 0.6 * kCaptureRate;
    EXPECT_NEAR(double(s.frames), expected, 0.03 * expected);
    // A sine crosses zero a sample at a time; a refill that came late would
    // leave a run of silence.
    EXPECT_LE(s.longestGap, 4u);
    EXPECT_EQ(sound->HasEnded(), 1);
}

}  // namespace
