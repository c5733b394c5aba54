// Volume, pan and frequency as the buffer receives them, on the fake device
// and on DirectSound (skipped where the machine has no audio device); the
// choice between a whole buffer and the streaming ring; positions and
// milliseconds; the primary buffer.
#include <gtest/gtest.h>

#include "tests/sound/output_test_support.h"

namespace {

using sound_test::Bytes;
using sound_test::Pcm;

class SoundSettings : public sound_test::SoundOutputTest,
                      public ::testing::WithParamInterface<int32_t> {
protected:
    int32_t Backend() override { return GetParam(); }
};

// One second of 44100 Hz stereo 16-bit sound; every call returns 1 and the
// buffer holds the converted value.
TEST_P(SoundSettings, ConversionsReachTheBuffer) {
    if (!activated) GTEST_SKIP() << "no audio device";
    CSound* sound = Load(Pcm(2, 16, 44100), sound_test::Ramp(176400));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(), 1);
    quarls::SoundBuffer* buffer = sound_test::Ds(sound)->buffer;
    ASSERT_NE(buffer, nullptr);

    const struct {
        int32_t set, kept, attenuation;
    } volumes[] = {{1000, 1000, 0}, {100, 100, -2000}, {10, 10, -4000}, {500, 500, -602},
                   {0, 0, -10000},  {-5, 0, -10000},   {1500, 1000, 0}};
    for (const auto& v : volumes) {
        SCOPED_TRACE(v.set);
        EXPECT_EQ(sound->SetVolume(v.set), 1);
        EXPECT_EQ(sound->GetVolume(), v.kept);
        int32_t attenuation = 1;
        ASSERT_TRUE(buffer->GetVolume(&attenuation));
        EXPECT_EQ(attenuation, v.attenuation);
    }

    const struct {
        int32_t set, kept, device;
    } pans[] = {{-50, -50, -500}, {-2000, -1000, -10000}, {1000, 1000, 10000}, {0, 0, 0}};
    for (const auto& p : pans) {
        SCOPED_TRACE(p.set);
        EXPECT_EQ(sound->SetPan(p.set), 1);
        EXPECT_EQ(sound->GetPan(), p.kept);
        int32_t pan = 1;
        ASSERT_TRUE(buffer->GetPan(&pan));
        EXPECT_EQ(pan, p.device);
    }

    const struct {
        uint32_t set, reported, device;
    } rates[] = {
        {50, 100, 100}, {200000, 100000, 100000}, {0, 44100, 44100}, {22050, 22050, 22050}};
    for (const auto& r : rates) {
        SCOPED_TRACE(r.set);
        EXPECT_EQ(sound->SetFrequency(r.set), 1);
        EXPECT_EQ(sound->GetFrequency(), r.reported);
        uint32_t hertz = 0;
        ASSERT_TRUE(buffer->GetFrequency(&hertz));
        EXPECT_EQ(hertz, r.device);
    }
}

// Settings made before Play reach the buffer Play makes.
TEST_P(SoundSettings, SettingsMadeBeforePlayApply) {
    if (!activated) GTEST_SKIP() << "no audio device";
    CSound* sound = Load(Pcm(1, 16, 22050), sound_test::Ramp(44100));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->SetVolume(100), 1);
    EXPECT_EQ(sound->SetPan(300), 1);
    EXPECT_EQ(sound->SetFrequency(11025), 1);
    ASSERT_EQ(sound->Play(), 1);
    quarls::SoundBuffer* buffer = sound_test::Ds(sound)->buffer;
    int32_t attenuation = 0, pan = 0;
    uint32_t hertz = 0;
    ASSERT_TRUE(buffer->GetVolume(&attenuation) && buffer->GetPan(&pan) &&
                buffer->GetFrequency(&hertz));
    EXPECT_EQ(attenuation, -2000);
    EXPECT_EQ(pan, 3000);
    EXPECT_EQ(hertz, 11025u);
}

// Under 2.4 seconds without a loop count the sound is whole; a counted loop
// or a longer sound streams through 1.2 seconds of ring.
TEST_P(SoundSettings, WholeOrStreamed) {
    if (!activated) GTEST_SKIP() << "no audio device";
    const WAVEFORMATEX format = Pcm(2, 16, 44100);
    const uint32_t ring = 211680;
    const struct {
        uint32_t bytes;
        int32_t loop, count;
        int32_t whole;
        uint32_t bufferSize;
    } cases[] = {
        {176400, 0, 0, 1, 176400},  // 1 s
        {176400, 1, 3, 0, ring},    // 1 s, three passes
        {2 * ring - 4, 0, 0, 1, 2 * ring - 4},
        {2 * ring, 0, 0, 0, ring},  // 2.4 s
        {176400, 1, 0, 0, ring},    // looping for ever streams
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " " << c.loop << " " << c.count);
        CSound* sound = Load(format, Bytes(c.bytes, 1));
        ASSERT_NE(sound, nullptr);
        sound->SetLoop(c.loop, c.count);
        ASSERT_EQ(sound->Play(), 1);
        EXPECT_EQ(sound->whole, c.whole);
        EXPECT_EQ(sound->GetBufferSize(), c.bufferSize);
        EXPECT_EQ(sound->IsPlaying(), 1);
        Forget(sound);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundSettings,
                         ::testing::Values(quarls::kSoundBackendFake,
                                           quarls::kSoundBackendDirectSound),
                         [](const auto& info) {
                             return std::string(
                                 info.param == quarls::kSoundBackendFake ? "Fake" : "DirectSound");
                         });

class DirectSoundStreaming : public sound_test::SoundOutputTest {
protected:
    int32_t Backend() override { return quarls::kSoundBackendDirectSound; }
};

// On the real device the timer refills the ring as the cursor runs, and the
// sound ends by itself after its data (the device's cursor may run faster
// than real time, so only the outcome is checked; the wait is capped).
TEST_F(DirectSoundStreaming, AStreamedSoundPlaysToItsEnd) {
    if (!activated) GTEST_SKIP() << "no audio device";
    CSound* sound = Load(Pcm(1, 8, 8000), sound_test::Ramp(8000 * 3));  // 3 s
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(), 1);
    ASSERT_EQ(sound->whole, 0);
    uint32_t lastPosition = 0;
    bool forward = true;
    for (int i = 0; i < 3000 && !sound->HasEnded(); ++i) {
        const uint32_t position = sound->GetPosition();
        forward = forward && position >= lastPosition;
        lastPosition = position;
        Sleep(10);
    }
    EXPECT_TRUE(forward);
    EXPECT_EQ(sound->HasEnded(), 1);
    EXPECT_EQ(sound->IsPlaying(), 0);
    EXPECT_EQ(sound->GetPosition(), 24000u);
    EXPECT_EQ(sound_test::Ds(sound)->dataEnded, 1);
}

using FakeSound = sound_test::SoundOutputTest;

// A whole sound reports the play cursor as its position; milliseconds come
// from the format's whole bytes per millisecond (176 for 176400 a second, so
// one second of sound reads as 1002 ms); SetPositionMs moves whole blocks.
TEST_F(FakeSound, WholePositionsFollowThePlayCursor) {
    CSound* sound = Load(Pcm(2, 16, 44100), sound_test::Ramp(176400));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetLengthMs(), 1002u);
    ASSERT_EQ(sound->Play(), 1);
    quarls::FakeSoundBuffer* buffer = sound_test::Fake(sound);
    EXPECT_TRUE(buffer->playing);
    EXPECT_FALSE(buffer->looping);
    EXPECT_EQ(buffer->flags, 0x100E2u);  // volume, pan, frequency, position, static
    buffer->MoveCursor(88200);
    EXPECT_EQ(sound->GetPosition(), 88200u);
    EXPECT_EQ(sound->GetPositionMs(), 501u);
    sound->SetPositionMs(250);
    EXPECT_EQ(buffer->playCursor.load(), 44000u);
    sound->SetPositionMs(333);  // 58608 bytes
    EXPECT_EQ(buffer->playCursor.load(), 58608u);
    sound->SetPositionMs(1);  // 176 bytes
    EXPECT_EQ(buffer->playCursor.load(), 176u);
    sound->SetPositionMs(5000);  // held to the length
    EXPECT_EQ(sound->position, 176400u);

    // Pause stops the buffer where it is; Resume plays on from there.
    buffer->MoveCursor(1000);
    EXPECT_EQ(sound->Pause(), 1);
    EXPECT_EQ(sound->IsPaused(), 1);
    EXPECT_FALSE(buffer->playing);
    EXPECT_EQ(sound->Pause(), 0);
    EXPECT_EQ(sound->GetPosition(), 1000u);
    EXPECT_EQ(sound->Resume(), 1);
    EXPECT_TRUE(buffer->playing);
    EXPECT_EQ(buffer->playCursor.load(), 1000u);
    EXPECT_EQ(sound->Resume(), 0);

    // A whole sound that stopped by itself has ended.
    buffer->FinishPlaying();
    EXPECT_EQ(sound->IsPlaying(), 0);
    EXPECT_EQ(sound->HasEnded(), 1);
}

// A stopped sound starts where SetPosition put it, and only once.
TEST_F(FakeSound, PlayStartsAtTheStartPosition) {
    CSound* sound = Load(Pcm(1, 8, 22050), sound_test::Ramp(22050));
    ASSERT_NE(sound, nullptr);
    sound->SetPosition(5000, 1);
    ASSERT_EQ(sound->Play(), 1);
    EXPECT_EQ(sound_test::Fake(sound)->playCursor.load(), 5000u);
    sound->Stop(0, 1);
    ASSERT_EQ(sound->Play(), 1);
    EXPECT_EQ(sound_test::Fake(sound)->playCursor.load(), 0u);
}

// The device gets the priority level on the output's window, a primary
// buffer after the 3D form is refused, and the primary format rises to the
// sound's when nothing else plays.
TEST_F(FakeSound, ActivationAndThePrimaryFormat) {
    ASSERT_EQ(activated, 1);
    auto* device = static_cast<quarls::FakeSoundDevice*>(api->directSound);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->cooperativeLevel, 2u);
    EXPECT_EQ(device->cooperativeWindow, api->window);
    ASSERT_GE(device->primaryAttemptCount, 2u);
    EXPECT_EQ(device->primaryAttempts[0], 0x4011u);
    EXPECT_EQ(device->primaryAttempts[1], 0x11u);
    auto* dsManager = static_cast<CDSSoundManager*>(manager);
    ASSERT_NE(dsManager->primary, nullptr);
    EXPECT_EQ(manager->Activate(nullptr), 1);
    EXPECT_EQ(api->deviceUsers, 1);

    CSound* sound = Load(Pcm(2, 16, 44100), sound_test::Ramp(4000));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(), 1);
    WAVEFORMATEX primary{};
    ASSERT_TRUE(dsManager->primary->GetFormat(&primary));
    EXPECT_EQ(primary.nSamplesPerSec, 44100u);
    EXPECT_EQ(primary.wBitsPerSample, 16);
    EXPECT_EQ(primary.nChannels, 2);
    EXPECT_EQ(primary.nBlockAlign, 4);
    EXPECT_EQ(primary.nAvgBytesPerSec, 176400u);
}

}  // namespace
