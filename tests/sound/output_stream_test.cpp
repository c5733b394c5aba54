// Streaming through the ring on the fake device: the test moves the play
// cursor and runs the timer's step; each step must refill exactly the
// region the cursor left behind with the next bytes of the sound (its
// passes when it loops, then silence), stop once the end has been heard,
// and recover a lost buffer.
#include <gtest/gtest.h>

#include <vector>

#include "tests/sound/output_test_support.h"

namespace {

using sound_test::Bytes;

// 8-bit mono at 1000 Hz: the ring is 1200 bytes.
const WAVEFORMATEX kFormat = sound_test::Pcm(1, 8, 1000);
constexpr uint32_t kRing = 1200;
constexpr int kNoLock = -1;
constexpr int kLost = -2;  // the device loses the buffer before the step

struct Step {
    int cursor;                 // where the play cursor moves, or kLost
    int lockOffset, lockBytes;  // the region refilled; kNoLock: none
    int dataEnded;
    uint32_t endDistance;
    int ended;
    int loopsLeft;
    uint32_t position;  // GetPosition after the step
};

// What the ring must receive, in order: `passes` copies of the data (or
// enough for the test when looping for ever), then silence.
Bytes Sequence(const Bytes& data, int passes) {
    Bytes seq;
    for (int i = 0; i < passes; ++i) seq.insert(seq.end(), data.begin(), data.end());
    seq.insert(seq.end(), 4 * kRing, 128);
    return seq;
}

class Streaming : public sound_test::SoundOutputTest {
protected:
    // Plays the sound, then runs the steps, checking each refill against the
    // sequence at the running count of bytes written.
    void Run(CSound* sound, const Bytes& seq, const std::vector<Step>& steps) {
        ASSERT_EQ(sound->Play(), 1);
        ASSERT_EQ(sound->whole, 0);
        ASSERT_EQ(sound->bufferSize, kRing);
        quarls::FakeSoundBuffer* buffer = sound_test::Fake(sound);
        ASSERT_EQ(buffer->LockCount(), 1u);
        EXPECT_EQ(Ring(buffer, 0, kRing), Bytes(seq.begin(), seq.begin() + kRing));
        EXPECT_TRUE(buffer->looping);
        size_t written = kRing;
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i << " cursor " << s.cursor);
            const uint32_t locksBefore = buffer->LockCount();
            if (s.cursor == kLost)
                buffer->MarkLost();
            else
                buffer->MoveCursor(uint32_t(s.cursor));
            api->Update();
            if (s.lockBytes == kNoLock) {
                EXPECT_EQ(buffer->LockCount(), locksBefore);
            } else {
                ASSERT_EQ(buffer->LockCount(), locksBefore + 1);
                const auto region = buffer->LockedRegion(locksBefore);
                EXPECT_EQ(region.offset, uint32_t(s.lockOffset));
                EXPECT_EQ(region.bytes, uint32_t(s.lockBytes));
                ASSERT_LE(written + s.lockBytes, seq.size());
                EXPECT_EQ(Ring(buffer, region.offset, region.bytes),
                          Bytes(seq.begin() + written, seq.begin() + written + s.lockBytes));
                written += s.lockBytes;
            }
            auto* ds = sound_test::Ds(sound);
            EXPECT_EQ(ds->dataEnded, s.dataEnded);
            EXPECT_EQ(ds->endDistance, s.endDistance);
            EXPECT_EQ(sound->HasEnded(), s.ended);
            EXPECT_EQ(sound->GetLoopsLeft(), s.loopsLeft);
            EXPECT_EQ(sound->GetPosition(), s.position);
            EXPECT_EQ(buffer->playing.load(), !s.ended);
        }
    }

    // `bytes` of the ring from `offset`, wrapping.
    static Bytes Ring(quarls::FakeSoundBuffer* buffer, uint32_t offset, uint32_t bytes) {
        Bytes out;
        for (uint32_t i = 0; i < bytes; ++i)
            out.push_back(buffer->data[(offset + i) % buffer->size]);
        return out;
    }
};

// The end of the data is 1100 bytes ahead of the cursor when it is decoded;
// the sound stops only after the cursor has passed it.
TEST_F(Streaming, PlaysToTheEndThenStops) {
    const Bytes data = sound_test::Ramp(3000);
    CSound* sound = Load(kFormat, data);
    ASSERT_NE(sound, nullptr);
    Run(sound, Sequence(data, 1),
        {
            {400, 0, 400, 0, 0, 0, 0, 400},
            {1000, 400, 600, 0, 0, 0, 0, 1000},
            {1000, 0, kNoLock, 0, 0, 0, 0, 1000},  // the cursor stood still
            {100, 1000, 300, 0, 0, 0, 0, 1300},    // around the end of the ring
            {700, 100, 600, 1, 1100, 0, 0, 1900},  // 500 bytes of data, then silence
            {1100, 700, 400, 1, 700, 0, 0, 2300},
            {500, 1100, 600, 1, 100, 0, 0, 2900},
            {700, 500, 200, 1, 0, 0, 0, 3000},    // past the end: a little silence heard
            {800, 0, kNoLock, 1, 0, 1, 0, 3000},  // stopped
            {900, 0, kNoLock, 1, 0, 1, 0, 3000},
        });
    EXPECT_EQ(sound->IsPlaying(), 0);
    EXPECT_EQ(sound->GetPosition(), 3000u);
}

// Three passes of one second, then silence.
TEST_F(Streaming, CountedLoopsPlayEachPass) {
    const Bytes data = sound_test::Ramp(1000);
    CSound* sound = Load(kFormat, data);
    ASSERT_NE(sound, nullptr);
    sound->SetLoop(1, 3);
    Run(sound, Sequence(data, 3),
        {
            {600, 0, 600, 0, 0, 0, 2, 600},  // positions within the pass
            {0, 600, 600, 0, 0, 0, 1, 200},
            {600, 0, 600, 0, 0, 0, 1, 800},  // ends right at the data's end
            {0, 600, 600, 1, 600, 0, 0, 400},
            {600, 0, 600, 1, 0, 0, 0, 1000},
            {700, 0, kNoLock, 1, 0, 1, 0, 1000},
        });
    EXPECT_EQ(sound->IsLooping(), 0);
}

TEST_F(Streaming, EndlessLoopsNeverEnd) {
    const Bytes data = sound_test::Ramp(3000);
    CSound* sound = Load(kFormat, data);
    ASSERT_NE(sound, nullptr);
    sound->SetLoop(1, 0);
    std::vector<Step> steps;
    for (int i = 0; i < 12; ++i)
        steps.push_back({i % 2 ? 0 : 600, i % 2 ? 600 : 0, 600, 0, 0, 0, 0, 600u * (i + 1) % 3000});
    Run(sound, Sequence(data, 4), steps);
    EXPECT_EQ(sound->IsLooping(), 1);
    EXPECT_EQ(sound->IsPlaying(), 1);
}

// A lost buffer is restored, a third of it refilled from the start, and
// played again; the ring carries on from there.
TEST_F(Streaming, LostBufferIsRestoredAndRefilled) {
    const Bytes data = sound_test::Ramp(3000);
    CSound* sound = Load(kFormat, data);
    ASSERT_NE(sound, nullptr);
    Run(sound, Sequence(data, 1),
        {
            {400, 0, 400, 0, 0, 0, 0, 400},
            {kLost, 0, 400, 0, 0, 0, 0, 1600},   // the ring's 1200 unplayed bytes are gone
            {200, 400, 1000, 0, 0, 0, 0, 1800},  // everything but the third just played
            {300, 200, 100, 1, 1100, 0, 0, 1900},
        });
    quarls::FakeSoundBuffer* buffer = sound_test::Fake(sound);
    EXPECT_EQ(buffer->restores.load(), 1);
    EXPECT_EQ(buffer->plays.load(), 2);
}

// A looping pass that brings no data ends the data instead of looping on
// nothing for ever.
TEST_F(Streaming, EmptyLoopingSoundEnds) {
    CSound* sound = Load(kFormat, Bytes());
    ASSERT_NE(sound, nullptr);
    sound->SetLoop(1, 0);
    Run(sound, Sequence(Bytes(), 0),
        {
            {10, 0, kNoLock, 1, 0, 1, 0, 0},
        });
}

// A stopped streamed sound starts where SetPosition put it.
TEST_F(Streaming, StartsAtTheStartPosition) {
    const Bytes data = sound_test::Ramp(3000);
    CSound* sound = Load(kFormat, data);
    ASSERT_NE(sound, nullptr);
    sound->SetPosition(1000, 1);
    const Bytes rest(data.begin() + 1000, data.end());
    Run(sound, Sequence(rest, 1), {{500, 0, 500, 0, 0, 0, 0, 1500}});
}

// A deferred start leaves the filling and starting to the timer's step; the
// sound counts as playing meanwhile, and one paused before the step waits
// for Resume.
TEST_F(Streaming, DeferredStartIsTheTimersToMake) {
    for (bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst);
        CSound* sound = Load(kFormat, sound_test::Ramp(1000), kSoundLoadDeferredStart);
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(sound->whole, 1);
        quarls::FakeSoundBuffer* buffer = nullptr;
        {
            quarls::TimerHold hold(api);
            ASSERT_EQ(sound->Play(), 1);
            buffer = sound_test::Fake(sound);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(sound_test::Ds(sound)->bufferState, kBufferStartPending);
            EXPECT_EQ(buffer->LockCount(), 0u);
            EXPECT_EQ(sound->IsPlaying(), 1);
            EXPECT_EQ(sound->HasEnded(), 0);
            if (pauseFirst) {
                EXPECT_EQ(sound->Pause(), 1);
            }
        }
        api->Update();
        EXPECT_EQ(buffer->LockCount(), 1u);
        EXPECT_EQ(sound_test::Ds(sound)->bufferState, kBufferIdle);
        EXPECT_EQ(buffer->playing.load(), !pauseFirst);
        EXPECT_EQ(sound->IsPlaying(), pauseFirst ? 0 : 1);
        if (pauseFirst) {
            EXPECT_EQ(sound->Resume(), 1);
            EXPECT_TRUE(buffer->playing);
            EXPECT_EQ(sound->IsPlaying(), 1);
        }
        Forget(sound);
    }
}

// Left to the timer: refills happen on its thread, and none while a caller
// holds it off. The waits end as soon as the timer has acted.
TEST_F(Streaming, TheTimerRefillsOnItsOwnThread) {
    CSound* sound = Load(kFormat, sound_test::Ramp(3000));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(), 1);
    EXPECT_EQ(api->timerActive, 1);
    quarls::FakeSoundBuffer* buffer = sound_test::Fake(sound);
    auto waitForLocks = [&](uint32_t count) {
        for (int i = 0; i < 400 && buffer->LockCount() < count; ++i) Sleep(10);
        return buffer->LockCount();
    };
    buffer->MoveCursor(300);
    ASSERT_EQ(waitForLocks(2), 2u);
    EXPECT_NE(buffer->lockThread.load(), GetCurrentThreadId());
    {
        quarls::TimerHold hold(api);
        buffer->MoveCursor(600);
        Sleep(300);  // six periods of the timer
        EXPECT_EQ(buffer->LockCount(), 2u);
    }
    EXPECT_EQ(waitForLocks(3), 3u);
    EXPECT_EQ(buffer->LockedRegion(2).offset, 300u);
    sound->Stop(1, 1);
    EXPECT_EQ(api->timerActive, 0);
}

// A tick that finds the sound lock taken lets `busy` go and skips, so the
// lock's owner can then hold the timer off; a tick that waited for the lock
// while keeping `busy` would leave that owner spinning for ever. A watchdog
// turns such a hang into a failure.
TEST_F(Streaming, ATickSkipsWhileTheLockIsTaken) {
    CSound* sound = Load(kFormat, sound_test::Ramp(3000));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(), 1);
    ASSERT_EQ(api->timerActive, 1);
    quarls::FakeSoundBuffer* buffer = sound_test::Fake(sound);
    struct Shared {
        CSoundAPI* api;
        quarls::FakeSoundBuffer* buffer;
        uint32_t locksWhileHeld;
    } shared = {api, buffer, 0};
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* s = static_cast<Shared*>(p);
            quarls::SoundLockGuard lock;
            s->buffer->MoveCursor(300);
            Sleep(200);  // four periods of the timer find the lock taken
            quarls::TimerHold hold(s->api);
            s->locksWhileHeld = s->buffer->LockCount();
            return 0;
        },
        &shared, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    const DWORD waited = WaitForSingleObject(worker, 20000);
    CloseHandle(worker);
    if (waited != WAIT_OBJECT_0) {
        ADD_FAILURE() << "holding the timer off under the lock never returned";
        TerminateProcess(GetCurrentProcess(), 3);
    }
    EXPECT_EQ(shared.locksWhileHeld, 1u);  // nothing refilled under the lock
    api->Update();
    EXPECT_EQ(buffer->LockCount(), 2u);
}

}  // namespace
