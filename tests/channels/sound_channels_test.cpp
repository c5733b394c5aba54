// Samples on the channels: the channel count, the channel choice (free,
// finished, unprotected, forced; locked channels skipped), loops, volume
// and pan from the master and channel values, names without case, the
// per-channel and by-sound functions, and what the application's
// destruction stops. Each case reads back the sounds' own state.
#include "tests/channels/channel_fixture.h"

namespace channel_test {
namespace {

// This is the 64-bit result Play returns in these tests when a play is refused.
constexpr uint64_t kAllOnes = 0xFFFFFFFFull;

class SoundChannelTest : public ChannelTest {};

// Counts below 1 (0 and -3) become 1, and counts above 48 become 48. The stored channelCount
// equals the returned value, and a null application record gives 0.
TEST_F(SoundChannelTest, ChannelCountIsClampedToOneThroughFortyEight) {
    struct Case {
        int32_t asked, result;
    } cases[] = {{0, 1}, {100, 48}, {-3, 1}, {5, 5}, {48, 48}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetChannelCount(app, c.asked), c.result) << c.asked;
        EXPECT_EQ(app->channelCount, c.result);
    }
    EXPECT_EQ(SetChannelCount(nullptr, 5), 0);
}

// The third argument of Play is the loop count and the fourth is the channel. Every case uses
// channel 1, so SoundAt(1) is the newest sound. With PLAY_LOOP_COUNT, 0 means endless and 1 means
// a single pass with no loop. Without the flag the count is ignored.
TEST_F(SoundChannelTest, LoopCountsReachTheSound) {
    const int32_t handle = AddSample(L"loop");
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t loops;
        uint8_t looping;
        int32_t count;
    } cases[] = {
        {"endless", PLAY_LOOP_COUNT, 0, 1, 0},
        {"three passes", PLAY_LOOP_COUNT, 3, 1, 3},
        {"one pass", PLAY_LOOP_COUNT, 1, 0, 0},
        {"count ignored without the flag", 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Play(uintptr_t(handle), c.flags, c.loops, 1), 0u) << c.what;
        CSound* sound = SoundAt(1);
        ASSERT_NE(sound, nullptr) << c.what;
        EXPECT_EQ(sound->loopRequested, c.looping) << c.what;
        EXPECT_EQ(sound->loopCountRequested, c.count) << c.what;
        EXPECT_EQ(sound->IsPlaying(), 1) << c.what;
        if (c.looping) {
            // Looping sounds are expected to have whole set to 0.
            EXPECT_EQ(sound->whole, 0) << c.what << ": a counted or endless loop streams";
        }
    }
}

// PLAY_GLOBAL_FOCUS and PLAY_DEFERRED turn into the sound's globalFocus and deferredStart. The
// channel keeps the raw flags. channels[0] is channel 1, because the array starts at zero while
// the calls count channels from one.
TEST_F(SoundChannelTest, PlayFlagsBecomeLoadFlags) {
    const int32_t handle = AddSample(L"flags");
    struct Case {
        uint32_t flags;
        int32_t globalFocus, deferred;
    } cases[] = {{0, 0, 0}, {PLAY_GLOBAL_FOCUS, 1, 0}, {PLAY_DEFERRED, 0, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(Play(uintptr_t(handle), c.flags, 1, 1), 0u) << c.flags;
        EXPECT_EQ(SoundAt(1)->globalFocus, c.globalFocus) << c.flags;
        EXPECT_EQ(SoundAt(1)->deferredStart, c.deferred) << c.flags;
        EXPECT_EQ(app->channels[0].flags, c.flags) << "the play flags kept with the channel";
    }
}

// Every channel is filled with plays that pass 0x1, which the test treats as protection. An
// unforced play then returns 1, not kAllOnes, and no channel holds the other sound. After channel
// 1 is locked, a forced play takes channel 2 and the locked channel keeps playing.
TEST_F(SoundChannelTest, ProtectedChannelsGiveWayOnlyToForce) {
    const int32_t protectedSound = AddSample(L"protected");
    const int32_t other = AddSample(L"other");
    for (int i = 0; i < kSoundChannelCount; ++i)
        ASSERT_EQ(Play(uintptr_t(protectedSound), 0x1), 0u) << i;
    EXPECT_EQ(Play(uintptr_t(other)), 1u) << "no channel without force";
    EXPECT_EQ(FindChannel(app, uintptr_t(other)), 0);
    LockChannel(app, 1, 1);
    EXPECT_EQ(Play(uintptr_t(other), PLAY_FORCE), 0u);
    EXPECT_EQ(FindChannel(app, uintptr_t(other)), 2) << "the first unlocked channel";
    EXPECT_EQ(app->channels[0].flags & CHANNEL_LOCKED, uint32_t(CHANNEL_LOCKED));
    EXPECT_EQ(IsChannelPlaying(app, 1), 1) << "the locked channel plays on";
    // A given channel with a protected sound: refused without force.
    EXPECT_EQ(Play(uintptr_t(other), 0, 1, 3), kAllOnes);
    // Forcing the given channel 3 replaces its protected sound.
    EXPECT_EQ(Play(uintptr_t(other), PLAY_FORCE, 1, 3), 0u);
    EXPECT_EQ(app->channels[2].bankHandle, other);
}

// Channels 1 and 3 play a without protection, channel 2 plays a with 0x1, and channel 4 stays
// empty. Cutting the count to 3 leaves channel 4 out of the scan, so no free channel remains. Once
// channel 2 has finished, it is chosen before any unprotected playing channel.
TEST_F(SoundChannelTest, TheScanTakesFreeThenFinishedThenUnprotectedChannels) {
    const int32_t a = AddSample(L"a");
    const int32_t b = AddSample(L"b");
    ASSERT_EQ(Play(uintptr_t(a)), 0u);
    ASSERT_EQ(Play(uintptr_t(a), 0x1), 0u);
    ASSERT_EQ(Play(uintptr_t(a)), 0u);
    EXPECT_EQ(app->channels[3].sound, nullptr);
    SetChannelCount(app, 3);
    Finish(2);
    ASSERT_EQ(Play(uintptr_t(b)), 0u);
    EXPECT_EQ(app->channels[1].bankHandle, b) << "the finished channel, though protected";
    // Three sounds remain: a on channels 1 and 3, and b on channel 2. The finished sound must have
    // been released, not kept.
    EXPECT_EQ(manager->GetSoundCount(), 3) << "its finished sound released";
    // With no free or finished channel left, the first unprotected channel (1) is replaced.
    // Protected or not, channel 3 keeps a.
    ASSERT_EQ(Play(uintptr_t(b)), 0u);
    EXPECT_EQ(app->channels[0].bankHandle, b) << "the first unprotected one is displaced";
    EXPECT_EQ(app->channels[2].bankHandle, a);
}

// The path is played with PLAY_WIDE_NAME and kind 1 in the bits at PLAY_KIND_SHIFT. Channel 1 then
// holds a sound but a zero bank handle. It must still count as busy, so the handle play goes to
// channel 2.
TEST_F(SoundChannelTest, AChannelPlayingByNameIsNotFree) {
    const Bytes sample = ShortSample();
    const std::wstring path = temp.Write(L"by-name.raw", sample);
    const int32_t handle = AddSample(L"entry");
    ASSERT_EQ(Play(Name(path.c_str()), PLAY_WIDE_NAME | 1 << PLAY_KIND_SHIFT), 0u);
    EXPECT_EQ(app->channels[0].bankHandle, 0) << "a file: no bank handle";
    ASSERT_NE(app->channels[0].sound, nullptr);
    CSound* byName = SoundAt(1);
    ASSERT_EQ(Play(uintptr_t(handle)), 0u);
    EXPECT_EQ(SoundAt(1), byName) << "the sound played by name keeps its channel";
    EXPECT_EQ(FindChannel(app, uintptr_t(handle)), 2);
    EXPECT_EQ(FindChannel(app, Name(path.c_str())), 1);
    // A path that does not exist refuses the play.
    EXPECT_EQ(Play(Name(L"C:\\no\\such.raw"), PLAY_WIDE_NAME | 1 << PLAY_KIND_SHIFT), kAllOnes);
}

// With the count at 4, channels 5, 49 and -1 are refused, while 4 and 1 are accepted. Channel 5
// (index 4) is checked afterwards to show that nothing was placed there.
TEST_F(SoundChannelTest, GivenChannelsBeyondTheCountAreRefused) {
    const int32_t handle = AddSample(L"s");
    SetChannelCount(app, 4);
    struct Case {
        int32_t channel;
        uint64_t result;
    } cases[] = {{5, kAllOnes}, {49, kAllOnes}, {-1, kAllOnes}, {4, 0}, {1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Play(uintptr_t(handle), 0, 1, c.channel), c.result) << c.channel;
    }
    EXPECT_EQ(app->channels[4].sound, nullptr);
    EXPECT_EQ(Play(uintptr_t(999)), kAllOnes) << "no such entry";
    // With a null application record, PlayBankSound still returns 0 for an existing entry.
    EXPECT_EQ(PlayBankSound(manager, nullptr, uintptr_t(handle), nullptr, 0, 1, 0), 0u);
}

// The sound's volume is master times channel over 10: 50 * 100 / 10 = 500, then 50 * 40 / 10 =
// 200, then 100 * 40 / 10 = 400. Pan is (master + channel) * 10, held within ±1000: 20 + 30 gives
// 500, -150 gives -1000, 180 gives 1000.
TEST_F(SoundChannelTest, VolumeAndPanComeFromMasterAndChannelValues) {
    const int32_t handle = AddSample(L"v");
    EXPECT_EQ(SetMasterVolume(app, 1, 50), 1);
    // Only kind 1 accepts a master volume; kind 2 returns 0.
    EXPECT_EQ(SetMasterVolume(app, 2, 10), 0) << "kind 1 only";
    ASSERT_EQ(Play(uintptr_t(handle)), 0u);
    CSound* sound = SoundAt(1);
    EXPECT_EQ(sound->GetVolume(), 500);
    EXPECT_EQ(GetChannelVolume(app, 1), 100);
    struct Case {
        int32_t master, channel, sent;
    } pans[] = {{20, 30, 500}, {-100, -50, -1000}, {90, 90, 1000}, {0, 0, 0}};
    for (const Case& c : pans) {
        SetMasterPan(app, 1, c.master);
        SetChannelPan(app, 1, c.channel);
        EXPECT_EQ(sound->GetPan(), c.sent) << c.master << " + " << c.channel;
    }
    // SetSoundVolume sets the value for the channel holding that handle, and the playing sound is
    // updated at once.
    EXPECT_EQ(SetSoundVolume(app, 1, uintptr_t(handle), 40), 1);
    EXPECT_EQ(sound->GetVolume(), 200);
    EXPECT_EQ(GetSoundVolume(app, 1, uintptr_t(handle)), 40);
    SetMasterVolume(app, 1, 100);
    EXPECT_EQ(sound->GetVolume(), 400) << "the master reaches the playing sounds";
    EXPECT_EQ(GetMasterVolume(app, 1), 100);
    // A new play resets the channel's own values.
    ASSERT_EQ(Play(uintptr_t(handle), 0, 1, 1), 0u);
    EXPECT_EQ(GetChannelVolume(app, 1), 100);
    EXPECT_EQ(SoundAt(1)->GetVolume(), 1000);
    // The channel frequency is passed through to the sound's own frequency field.
    EXPECT_EQ(SetChannelFrequency(app, 1, 11025), 1);
    EXPECT_EQ(GetChannelFrequency(app, 1), 11025);
    EXPECT_EQ(SoundAt(1)->frequency, 11025u);
}

// The entry is "Éclat". Channel 1 is started with an ANSI name in the system code page and channel
// 2 with a wide name, each in another case. Bits 0xC0 of the channel flags keep which form started
// it. Each lookup below finds the channel that was started in the same form: the ANSI query gives
// 1 and the wide query gives 2.
TEST_F(SoundChannelTest, NamesMatchWithoutCaseInBothForms) {
    const int32_t handle = AddSample(
        L"\x00C9"
        L"clat");
    char upper[16] = {}, lower[16] = {};
    WideCharToMultiByte(CP_ACP, 0,
                        L"\x00C9"
                        L"CLAT",
                        -1, upper, 16, nullptr, nullptr);
    WideCharToMultiByte(CP_ACP, 0,
                        L"\x00E9"
                        L"clat",
                        -1, lower, 16, nullptr, nullptr);
    ASSERT_EQ(Play(Name(upper), PLAY_ANSI_NAME | 1 << PLAY_KIND_SHIFT), 0u);
    ASSERT_EQ(Play(Name(L"\x00E9"
                        L"CLAT"),
                   PLAY_WIDE_NAME | 1 << PLAY_KIND_SHIFT),
              0u);
    EXPECT_EQ(app->channels[0].bankHandle, handle) << "the entry found by its name";
    EXPECT_EQ(app->channels[0].flags & 0xC0, uint32_t(PLAY_ANSI_NAME));
    EXPECT_EQ(app->channels[1].flags & 0xC0, uint32_t(PLAY_WIDE_NAME));
    EXPECT_EQ(FindChannel(app, Name(lower)), 1);
    EXPECT_EQ(FindChannel(app, Name(L"\x00C9"
                                    L"cLaT")),
              2);
    // Pausing by the wide name pauses only channel 2. The ANSI-started channel 1 stays unpaused.
    EXPECT_EQ(PauseSound(app, 1,
                         Name(L"\x00E9"
                              L"clat")),
              1);
    EXPECT_EQ(IsChannelPaused(app, 2), 1);
    EXPECT_EQ(IsChannelPaused(app, 1), 0);
    EXPECT_EQ(IsSoundPaused(app, Name(L"\x00C9"
                                      L"CLAT")),
              1);
    // With 0 as the sound, the result is 2, and afterwards no paused sound remains.
    EXPECT_EQ(ResumeSound(app, 1, 0), 2);
    EXPECT_EQ(IsSoundPaused(app, 0), 0);
    // Stopping by the ANSI name empties channel 1. Channel 2, started in wide form, is still found
    // by its handle.
    EXPECT_EQ(StopSound(app, 1, Name(lower)), 1);
    EXPECT_EQ(app->channels[0].sound, nullptr);
    EXPECT_EQ(IsSoundPlaying(app, uintptr_t(handle)), 1) << "the wide one, found by handle";
}

// While both channels play, IsSoundPlaying with 0 gives 1. After both are marked finished, each
// query releases the sound of the channel it looks at. The channel query clears channel 1 and the
// sound query clears channel 2, leaving no sounds in the manager.
TEST_F(SoundChannelTest, FinishedChannelsAreFreedByQueries) {
    const int32_t handle = AddSample(L"f");
    ASSERT_EQ(Play(uintptr_t(handle)), 0u);
    ASSERT_EQ(Play(uintptr_t(handle)), 0u);
    EXPECT_EQ(IsSoundPlaying(app, 0), 1);
    Finish(1);
    Finish(2);
    EXPECT_EQ(IsChannelPlaying(app, 1), 0);
    EXPECT_EQ(app->channels[0].sound, nullptr) << "freed by the channel query";
    EXPECT_EQ(IsSoundPlaying(app, uintptr_t(handle)), 0);
    EXPECT_EQ(app->channels[1].sound, nullptr) << "freed by the sound query";
    EXPECT_EQ(manager->GetSoundCount(), 0);
}

// Channel 2 is playing when the count drops to 1, which puts it beyond the count. Channels 0, 2,
// 49 and -1 then return 0 from every per-channel query and setter. A setter's 7 never lands:
// channels[1], which is channel 2, keeps volume 100.
TEST_F(SoundChannelTest, OutOfRangeChannelsDoNothing) {
    const int32_t handle = AddSample(L"r");
    ASSERT_EQ(Play(uintptr_t(handle), 0, 1, 2), 0u);
    SetChannelCount(app, 1);
    using Query = int32_t (*)(AppRecord*, int32_t);
    using Setter = int32_t (*)(AppRecord*, int32_t, int32_t);
    const Query queries[] = {PauseChannel,        ResumeChannel,       StopChannel,
                             IsChannelPaused,     IsChannelPlaying,    GetChannelPan,
                             GetChannelVolume,    GetChannelFrequency, GetChannelLengthMs,
                             GetChannelPositionMs};
    const Setter setters[] = {LockChannel, SetChannelPan, SetChannelPositionMs, SetChannelVolume,
                              SetChannelFrequency};
    for (int32_t channel : {0, 2, 49, -1}) {
        for (Query q : queries) EXPECT_EQ(q(app, channel), 0) << channel;
        for (Setter s : setters) EXPECT_EQ(s(app, channel, 7), 0) << channel;
    }
    EXPECT_EQ(SoundAt(2)->IsPlaying(), 1) << "channel 2, beyond the count, untouched";
    EXPECT_EQ(app->channels[1].volume, 100);
    // Raising the count makes channel 2 reachable again, with its sound's length and 8000 Hz rate.
    SetChannelCount(app, 48);
    EXPECT_GT(GetChannelLengthMs(app, 2), 0);
    EXPECT_EQ(GetChannelFrequency(app, 2), 8000) << "the sound's own rate";
}

// Kind 2 is refused by the by-sound getters and setters. With kind 1, a pan of 50 is read back as
// 50, and the sound gets 500 because the master pan is 0.
TEST_F(SoundChannelTest, BySoundFunctionsRefuseMusic) {
    const int32_t handle = AddSample(L"m");
    ASSERT_EQ(Play(uintptr_t(handle)), 0u);
    EXPECT_EQ(GetSoundVolume(app, 2, uintptr_t(handle)), 0);
    EXPECT_EQ(SetSoundPan(app, 2, uintptr_t(handle), 50), 0);
    EXPECT_EQ(GetChannelPan(app, 1), 0);
    EXPECT_EQ(SetSoundPan(app, 1, uintptr_t(handle), 50), 1);
    EXPECT_EQ(GetSoundPan(app, 1, uintptr_t(handle)), 50);
    EXPECT_EQ(SoundAt(1)->GetPan(), 500);
    EXPECT_EQ(GetSoundFrequency(app, 1, uintptr_t(handle)), 8000);
    EXPECT_EQ(GetSoundLengthMs(app, 1, uintptr_t(handle)), 100);
}

// A handle passed with PLAY_WIDE_NAME is refused. kEndOfMusic matches nothing in any by-sound call
// and cannot be played. Channel 1, playing the handle, is left running through all of this.
TEST_F(SoundChannelTest, TheEndOfMusicSignalIsNeverReadAsAName) {
    const int32_t handle = AddSample(L"e");
    ASSERT_EQ(Play(uintptr_t(handle), PLAY_WIDE_NAME), kAllOnes) << "a handle given as a name";
    ASSERT_EQ(Play(uintptr_t(handle)), 0u);
    EXPECT_EQ(StopSound(app, 1, kEndOfMusic), 0);
    EXPECT_EQ(IsSoundPlaying(app, kEndOfMusic), 0);
    EXPECT_EQ(IsSoundPaused(app, kEndOfMusic), 0);
    EXPECT_EQ(FindChannel(app, kEndOfMusic), 0);
    EXPECT_EQ(SetSoundVolume(app, 1, kEndOfMusic, 5), 0);
    EXPECT_EQ(Play(kEndOfMusic, PLAY_WIDE_NAME | 1 << PLAY_KIND_SHIFT), kAllOnes);
    EXPECT_EQ(StopSound(app, 2, kEndOfMusic), 0) << "no music open";
    EXPECT_EQ(IsChannelPlaying(app, 1), 1);
}

// With no sound manager, PlayBankSound still returns 0, but no channel holds the entry.
TEST_F(SoundChannelTest, NoSoundManagerStillLoadsTheEntry) {
    const int32_t handle = AddSample(L"quiet");
    EXPECT_EQ(PlayBankSound(nullptr, app, uintptr_t(handle), nullptr, 0, 1, 0), 0u);
    EXPECT_EQ(FindChannel(app, uintptr_t(handle)), 0);
}

// Two sounds, one of them endlessly looping, plus a music file opened as kind 2 through the
// sequencer. Destroying the application must release both sounds and end with a close command to
// the sequencer.
TEST_F(SoundChannelTest, DestroyingTheApplicationStopsEveryChannelAndTheMusic) {
    const int32_t handle = AddSample(L"d");
    ASSERT_EQ(Play(uintptr_t(handle)), 0u);
    ASSERT_EQ(Play(uintptr_t(handle), PLAY_LOOP_COUNT, 0), 0u);
    const std::wstring music = temp.Write(L"music.mid", Bytes(16, 0));
    ASSERT_EQ(Play(Name(music.c_str()), PLAY_WIDE_NAME | 2 << PLAY_KIND_SHIFT), 0u);
    EXPECT_EQ(sequencer->OpenCount(), 1u);
    EXPECT_EQ(manager->GetSoundCount(), 2);
    DestroyApplication(app);
    // The pointer is cleared so nothing later in the test reaches the destroyed record.
    app = nullptr;
    EXPECT_EQ(manager->GetSoundCount(), 0);
    EXPECT_EQ(sequencer->OpenCount(), 0u);
    EXPECT_EQ(sequencer->Last().command, quarls::kMciClose);
}

}  // namespace
}  // namespace channel_test
