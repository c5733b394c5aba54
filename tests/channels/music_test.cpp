// The music channel against the fake sequencer: opening and playing with
// notification, the end-of-music signal with counted and endless loops,
// the replay by name when the device went away, pausing and resuming from
// the saved position, protected music, and MCI errors passed through.
#include "tests/channels/channel_fixture.h"

namespace channel_test {
namespace {

using quarls::FakeSequencer;
using quarls::kMciClose;
using quarls::kMciOpen;
using quarls::kMciPause;
using quarls::kMciPlay;
using quarls::kMciStatus;

// Music played by a wide-character name, with kind 2 in the kind field.
constexpr uint32_t kMusicByName = PLAY_WIDE_NAME | 2 << PLAY_KIND_SHIFT;
// The value a play call returns when it refuses. The tests compare it whole.
constexpr uint64_t kRefused = 0x1FFFFFFFFull;

class MusicTest : public ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        // The fixture writes this file as 32 zero bytes.
        file = temp.Write(L"tune.mid", Bytes(32, 0));
        // A made-up handle, only compared with what the fake sequencer records.
        window = reinterpret_cast<HWND>(uintptr_t(0x1234));
    }
    uint64_t PlayMusic(uint32_t flags, int32_t loops = 1, const wchar_t* name = nullptr) {
        // Without a name, the fixture's file is played. Channel 0 is passed.
        return PlayBankSound(nullptr, app, Name(name ? name : file.c_str()), window, flags, loops,
                             0);
    }
    // Checks one recorded command: its code, its flags and the position it starts from.
    void ExpectCommand(const FakeSequencer::Command& c, uint32_t command, uint32_t flags,
                       uint32_t from = 0) {
        EXPECT_EQ(c.command, command);
        EXPECT_EQ(c.flags, flags);
        EXPECT_EQ(c.from, from);
    }

    std::wstring file;
    HWND window = nullptr;
};

TEST_F(MusicTest, AMissingFileGivesTheSequencersError) {
    EXPECT_EQ(PlayBankSound(nullptr, app, Name("nosuch.mid"), window,
                            PLAY_ANSI_NAME | 2 << PLAY_KIND_SHIFT, 0, 0),
              275u);
    EXPECT_EQ(IsSoundPlaying(app, 0), 0);
    EXPECT_STREQ(sequencer->Last().file, L"nosuch.mid");
}

TEST_F(MusicTest, ACountedLoopReplaysFromTheStartThenCloses) {
    // An ANSI name (0x40) with a loop count (0x10).
    char ansi[MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
    ASSERT_EQ(PlayBankSound(nullptr, app, Name(ansi), window, 0x50 | 2 << PLAY_KIND_SHIFT, 2, 0),
              0u);
    // Playing issues exactly two commands: open with flags 0x2200, then play.
    ASSERT_EQ(sequencer->CommandCount(), 2u);
    ExpectCommand(sequencer->At(0), kMciOpen, 0x2200);
    // The name reaches the sequencer cut to its first 63 characters.
    EXPECT_EQ(std::wstring(sequencer->At(0).file), file.substr(0, 63));
    ExpectCommand(sequencer->At(1), kMciPlay, 0x1);
    EXPECT_EQ(sequencer->At(1).window, window) << "notification to the caller's window";
    EXPECT_EQ(IsSoundPlaying(app, 0), 2);
    // Asked about another name, the channel answers 0.
    EXPECT_EQ(IsSoundPlaying(app, Name(L"nothing")), 0);

    // With a count of 2, the first end plays again from position 0 with flags 0x5. The second end
    // closes the device and clears the stored name.
    StopSound(app, 2, kEndOfMusic);
    ExpectCommand(sequencer->Last(), kMciPlay, 0x5, 0);
    EXPECT_EQ(IsSoundPlaying(app, 0), 2) << "played again once";
    StopSound(app, 2, kEndOfMusic);
    ExpectCommand(sequencer->Last(), kMciClose, 0);
    EXPECT_EQ(IsSoundPlaying(app, 0), 0);
    EXPECT_EQ(sequencer->OpenCount(), 0u);
    EXPECT_EQ(app->music.fileName, nullptr);
}

TEST_F(MusicTest, EndSignalsByLoopSetting) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t loops;
        int replays;  // end signals answered by playing again
    } cases[] = {
        {"no loop flag: the first end closes", 0, 5, 0},
        {"count 1", PLAY_LOOP_COUNT, 1, 0},
        {"count 3", PLAY_LOOP_COUNT, 3, 2},
        {"endless", PLAY_LOOP_COUNT, 0, 20},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(PlayMusic(c.flags | kMusicByName, c.loops), 0u) << c.what;
        for (int i = 0; i < c.replays; ++i) {
            StopSound(app, 2, kEndOfMusic);
            ASSERT_EQ(IsSoundPlaying(app, 0), 2) << c.what << ", end " << i + 1;
            ExpectCommand(sequencer->Last(), kMciPlay, 0x5, 0);
        }
        if (c.loops == 0) {
            StopSound(app, 2, 0);
        } else {
            StopSound(app, 2, kEndOfMusic);
        }
        EXPECT_EQ(IsSoundPlaying(app, 0), 0) << c.what;
        EXPECT_EQ(sequencer->OpenCount(), 0u) << c.what;
    }
}

TEST_F(MusicTest, ADeviceClosedMeanwhileIsOpenedAgainByName) {
    ASSERT_EQ(PlayMusic(PLAY_LOOP_COUNT | kMusicByName, 3), 0u);
    const uint32_t device = sequencer->Last().device;
    // The device is closed behind the channel's back. The next end signal must open the file again
    // by name and play it with flags 0x1 on a new device, not resume the old one.
    sequencer->CloseBehind(device);
    const uint32_t before = sequencer->CommandCount();
    StopSound(app, 2, kEndOfMusic);
    EXPECT_EQ(IsSoundPlaying(app, 0), 2);
    ASSERT_GE(sequencer->CommandCount(), before + 3);
    EXPECT_EQ(sequencer->At(sequencer->CommandCount() - 2).command, kMciOpen);
    EXPECT_EQ(std::wstring(sequencer->At(sequencer->CommandCount() - 2).file), file.substr(0, 63));
    ExpectCommand(sequencer->Last(), kMciPlay, 0x1);
    EXPECT_NE(sequencer->Last().device, device);
    // One of the three plays is used, so 2 are left. The two further ends below use them up and
    // close the channel.
    EXPECT_EQ(app->music.playsLeft, 2);
    EXPECT_EQ(IsSoundPlaying(app, Name(file.c_str())), 1) << "known by its name still";
    StopSound(app, 2, kEndOfMusic);
    StopSound(app, 2, kEndOfMusic);
    EXPECT_EQ(IsSoundPlaying(app, 0), 0) << "the count went on from where it was";
}

TEST_F(MusicTest, PauseSavesThePositionAndResumeContinuesFromIt) {
    ASSERT_EQ(PlayMusic(kMusicByName), 0u);
    sequencer->position = 1234;
    PauseSound(app, 2, 0);
    // Pausing asks for the status with flags 0x100 to read the position, then sends pause.
    ExpectCommand(sequencer->At(sequencer->CommandCount() - 2), kMciStatus, 0x100);
    ExpectCommand(sequencer->Last(), kMciPause, 0);
    EXPECT_EQ(IsSoundPaused(app, 0), 2);
    EXPECT_EQ(IsSoundPlaying(app, 0), 2);
    const uint32_t count = sequencer->CommandCount();
    PauseSound(app, 2, 0);
    EXPECT_EQ(sequencer->CommandCount(), count) << "already paused: nothing sent";
    ResumeSound(app, 2, 0);
    // Resuming plays from the saved position 1234 with flags 0x5.
    ExpectCommand(sequencer->Last(), kMciPlay, 0x5, 1234);
    EXPECT_EQ(IsSoundPaused(app, 0), 0);
    ResumeSound(app, 2, 0);
    // The first resume added one command; the second sends nothing.
    EXPECT_EQ(sequencer->CommandCount(), count + 1) << "not paused: nothing sent";
}

TEST_F(MusicTest, ProtectedMusicGivesWayOnlyToForce) {
    const std::wstring other = temp.Write(L"other.mid", Bytes(32, 0));
    // Flag 0x1 protects this music. A request without force is refused, and the first file keeps
    // playing.
    ASSERT_EQ(PlayMusic(0x1 | kMusicByName), 0u);
    EXPECT_EQ(PlayMusic(kMusicByName, 1, other.c_str()), kRefused);
    EXPECT_EQ(IsSoundPlaying(app, Name(file.c_str())), 1);
    // Force replaces the protected music and closes its device, leaving one open.
    EXPECT_EQ(PlayMusic(PLAY_FORCE | kMusicByName, 1, other.c_str()), 0u);
    EXPECT_EQ(IsSoundPlaying(app, Name(file.c_str())), 0);
    EXPECT_EQ(IsSoundPlaying(app, Name(other.c_str())), 1);
    EXPECT_EQ(sequencer->OpenCount(), 1u) << "the first one closed";
    // Forced music is itself marked (bit 1); a music without bits 0-1 is
    // replaced without force.
    EXPECT_EQ(PlayMusic(kMusicByName), kRefused);
    StopSound(app, 2, 0);
    // Music started with PLAY_DEFERRED is replaced by a plain request, as the next call shows.
    ASSERT_EQ(PlayMusic(PLAY_DEFERRED | kMusicByName), 0u);
    EXPECT_EQ(PlayMusic(kMusicByName, 1, other.c_str()), 0u);
    EXPECT_EQ(PlayBankSound(nullptr, app, Name(file.c_str()), window,
                            PLAY_WIDE_NAME | 3 << PLAY_KIND_SHIFT, 1, 0),
              kRefused)
        << "a kind other than 1 or 2";
}

TEST_F(MusicTest, APlayErrorClosesTheDeviceAndIsReturned) {
    // Play fails with 263. The error comes back unchanged, and the opened device is closed.
    sequencer->failPlay = 263;
    EXPECT_EQ(PlayMusic(kMusicByName), 263u);
    EXPECT_EQ(sequencer->OpenCount(), 0u);
    EXPECT_EQ(IsSoundPlaying(app, 0), 0);
}

TEST_F(MusicTest, MusicEntriesHoldTheFileName) {
    const std::wstring data = file + L'\0';
    // A music entry's data is the wide file name with its terminator, its size given in bytes.
    const int32_t handle =
        AddSound(app, 2, L"theme", data.data(), int32_t(data.size() * sizeof(wchar_t)));
    // Played by handle with no flags, the entry's stored name is sent to the sequencer.
    ASSERT_EQ(PlayBankSound(nullptr, app, uintptr_t(handle), window, 0, 1, 0), 0u);
    EXPECT_EQ(std::wstring(sequencer->At(0).file), file.substr(0, 63));
    EXPECT_EQ(IsSoundPlaying(app, uintptr_t(handle)), 1);
    EXPECT_EQ(IsSoundPlaying(app, Name(L"THEME")), 0) << "played by handle, not by name";
    // By name: the entry of the music kind is found without case.
    ASSERT_EQ(PlayMusic(kMusicByName, 1, L"THEME"), 0u);
    EXPECT_EQ(std::wstring(sequencer->At(sequencer->CommandCount() - 2).file), file.substr(0, 63));
    EXPECT_EQ(IsSoundPlaying(app, Name(L"theme")), 1);
    EXPECT_EQ(IsSoundPlaying(app, uintptr_t(handle)), 0) << "played by name, not by handle";
    // Asked for kind 2, the by-sound volume call returns 0.
    EXPECT_EQ(GetSoundVolume(app, 2, uintptr_t(handle)), 0) << "by-sound functions refuse kind 2";
    StopSound(app, 2, 0);
    EXPECT_EQ(IsSoundPlaying(app, 0), 0);
}

}  // namespace
}  // namespace channel_test
