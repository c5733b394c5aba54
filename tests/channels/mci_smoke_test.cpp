// The music channel on the system's sequencer. A machine without a MIDI
// device may refuse to open or play a valid file: whatever it answers is
// accepted, but the state must follow that answer, and a missing file is
// always the file-not-found error.
#include "tests/channels/channel_fixture.h"

namespace channel_test {
namespace {

// A format-0 MIDI file of one track: a short note, then the track's end.
Bytes SmallMidi() {
    Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    const Bytes track = {0x00, 0x90, 60,   100,  // note on
                         0x30, 0x80, 60,   0,    // note off after 48 ticks
                         0x00, 0xFF, 0x2F, 0x00};
    b.insert(b.end(), {'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())});
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

class MciSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetSequencerForTesting(0);
        app = CreateApplication(GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        DestroyApplication(app);
        SetSequencerForTesting(previous);
    }
    AppRecord* app = nullptr;
    int32_t previous = 0;
    TempFiles temp;
};

TEST_F(MciSmokeTest, TheSequencerOpensAndPlaysAMidiFile) {
    EXPECT_EQ(PlayBankSound(nullptr, app, Name("nosuch.mid"), nullptr,
                            PLAY_ANSI_NAME | 2 << PLAY_KIND_SHIFT, 0, 0),
              275u);
    EXPECT_EQ(IsSoundPlaying(app, 0), 0);

    const std::wstring file = temp.Write(L"smoke.mid", SmallMidi());
    char ansi[MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
    const uint64_t result =
        PlayBankSound(nullptr, app, Name(ansi), nullptr, 0x50 | 2 << PLAY_KIND_SHIFT, 2, 0);
    if (result != 0) {
        // No MIDI device here: the error comes back and nothing stays open.
        EXPECT_EQ(result >> 32, 0u);
        EXPECT_EQ(IsSoundPlaying(app, 0), 0);
        GTEST_SKIP() << "the sequencer answered " << result;
    }
    EXPECT_EQ(IsSoundPlaying(app, 0), 2);
    PauseSound(app, 2, 0);
    EXPECT_EQ(IsSoundPaused(app, 0), 2);
    ResumeSound(app, 2, 0);
    EXPECT_EQ(IsSoundPaused(app, 0), 0);
    StopSound(app, 2, kEndOfMusic);
    EXPECT_EQ(IsSoundPlaying(app, 0), 2);
    StopSound(app, 2, kEndOfMusic);
    EXPECT_EQ(IsSoundPlaying(app, 0), 0);
}

}  // namespace
}  // namespace channel_test
