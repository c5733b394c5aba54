// Start and stop of the library: per-thread use counts, threads that come
// and go under load, and a library loaded and freed repeatedly in one
// process. Each test runs a private copy of the library; a fake display
// driver's prototype shows whether the prototype registry is alive (the
// registry detaches it when it is released).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <vector>

#include "surface/shared_palette.h"
#include "tests/support/fake_driver_fixture.h"
#include "tests/support/test_threads.h"

namespace {

struct LogPal {
    WORD version = 0x300;
    WORD count = 256;
    PALETTEENTRY e[256] = {};
    const LOGPALETTE* get() const { return reinterpret_cast<const LOGPALETTE*>(this); }
};

LogPal Shades(int seed) {
    LogPal p;
    for (int i = 1; i < 256; ++i)
        p.e[i] = PALETTEENTRY{BYTE(i), BYTE(seed * 7 + i), BYTE(seed), 0};
    return p;
}

using test_threads::RunThreads;
using test_threads::Thread;

class Startup : public FakeDriverTest {
public:
    // The copy's palette functions.
    SharedPalette* GetShared(const LogPal& p) {
        return lib.Proc<SharedPalette* (*)(const LOGPALETTE*)>(128)(p.get());
    }
    SharedPalette* GetDefault() { return lib.Proc<SharedPalette* (*)()>(129)(); }
    void Release(SharedPalette* p) { lib.Proc<void (*)(SharedPalette*)>(394)(p); }
    HPALETTE Gdi(SharedPalette* p) { return lib.Proc<HPALETTE (*)(SharedPalette*)>(392)(p); }
    BOOL BuildTable(SharedPalette* p) { return lib.Proc<BOOL (*)(SharedPalette*)>(393)(p); }
    int32_t Index(SharedPalette* p, uint32_t c) {
        return lib.Proc<int32_t (*)(SharedPalette*, uint32_t)>(133)(p, c);
    }
};

TEST_F(Startup, UseCountsPerThread) {
    AddDrivers({7});
    Load();  // this thread loaded it: one use
    cSurface* screen = Proto(32, 4, 7);
    ASSERT_TRUE(Valid(screen));
    InitLibrary();
    FreeLibraryUse();
    EXPECT_TRUE(Valid(screen)) << "one use is left";

    // A thread that never started the library stops nothing.
    RunThreads(1, [&](int) { FreeLibraryUse(); });
    EXPECT_TRUE(Valid(screen));

    // A thread that starts it keeps it alive past this thread's last use.
    cSurface* s = CreateFrom(Proto(32, 5, 7), 10, 10);
    const uint32_t flagsBefore = s->impl->flags;
    DeleteSurface(s);
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool validAfterOurs = false, validAfterItsLast = true;
    uint32_t flagsAfter = 0;
    Thread other([&] {
        InitLibrary();
        SetEvent(started);
        WaitForSingleObject(go, INFINITE);
        validAfterOurs = Valid(screen);
        cSurface* made = CreateFrom(Proto(32, 5, 7), 10, 10);
        flagsAfter = made->impl->flags;
        DeleteSurface(made);
        FreeLibraryUse();  // the last use of the last thread
        validAfterItsLast = Valid(screen);
    });
    ASSERT_TRUE(other.started());
    WaitForSingleObject(started, INFINITE);
    FreeLibraryUse();
    SetEvent(go);
    other.Join();
    CloseHandle(started);
    CloseHandle(go);
    EXPECT_TRUE(validAfterOurs);
    EXPECT_FALSE(validAfterItsLast);
    EXPECT_FALSE(Valid(screen));
    // A later thread's start neither zeroes nor changes the capability word.
    EXPECT_EQ(flagsAfter, flagsBefore);
    EXPECT_EQ(flagsBefore & 7, 7u);
    EXPECT_EQ(control.prototypesDeletedByLibrary, 0);
    EXPECT_EQ(control.liveSurfaces[2], 0);

    FreeLibraryUse();  // unmatched: nothing happens
    InitLibrary();
    EXPECT_TRUE(Valid(Proto(32, 4, 7)));
}

TEST_F(Startup, ThreadsComeAndGoUnderLoadAndTheLibraryLoadsRepeatedly) {
    AddDrivers({7});
    for (int round = 0; round < 3; ++round) {
        const DWORD freeSlot = TlsAlloc();
        TlsFree(freeSlot);
        Load();
        cSurface* screen = Proto(32, 4, 7);
        ASSERT_TRUE(Valid(screen));

        constexpr int kThreads = 8, kPalettes = 6;
        HPALETTE made[kThreads][kPalettes] = {};
        std::atomic<int> failures{0};
        RunThreads(kThreads, [&](int t) {
            InitLibrary();
            if (t % 3 == 0) InitLibrary();  // some start twice
            SharedPalette* def = GetDefault();
            if (!def) ++failures;
            for (int k = 0; k < kPalettes; ++k) {
                // Half the palettes are the same on every thread.
                SharedPalette* p = GetShared(Shades(k % 2 ? k : 100 * t + k));
                if (!p || !BuildTable(p) || Index(p, RGB(5, 7, 1)) <= 0) ++failures;
                made[t][k] = p ? Gdi(p) : nullptr;
                if (k % 3 == 0) Release(p);  // some released, some left to the thread's end
            }
            cSurface* s = CreateFrom(Proto(32, 6, 7), 16, 16);
            if (!s || !Valid(s)) ++failures;
            DeleteSurface(s);
            if (t % 2 == 0) {  // some stop the library, some just end
                FreeLibraryUse();
                if (t % 3 == 0) FreeLibraryUse();
            }
            Release(def);
        });
        EXPECT_EQ(failures.load(), 0);
        for (auto& row : made) {
            for (HPALETTE h : row) {
                ASSERT_NE(h, nullptr);
                EXPECT_EQ(GetObjectType(h), 0u) << "freed with its thread";
            }
        }
        EXPECT_EQ(control.liveSurfaces[2], 0);
        // No thread is left counted as a user: this thread's last use
        // releases the registry.
        FreeLibraryUse();
        EXPECT_FALSE(Valid(screen)) << "round " << round;

        lib.Unload();
        EXPECT_FALSE(Loaded(7));
        // The library gives its slot back; the threads runtime linked into
        // it keeps one of its own per load, which is all that may be left.
        const DWORD slot = TlsAlloc();
        EXPECT_LE(slot, freeSlot + 1) << "round " << round;
        TlsFree(slot);
    }
    EXPECT_EQ(control.initCalls[2], 3);
    EXPECT_EQ(control.freeCalls[2], 3);
    EXPECT_EQ(control.prototypesDeletedByLibrary, 0);
}

TEST_F(Startup, ThreadsOlderThanTheLibraryHaveNoPalettesUntilTheyStartIt) {
    HANDLE running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE loaded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool sharedBefore = true, defaultBefore = true, defaultAfter = false;
    Thread older([&] {
        SetEvent(running);
        WaitForSingleObject(loaded, INFINITE);
        sharedBefore = GetShared(Shades(1)) != nullptr;
        defaultBefore = GetDefault() != nullptr;
        InitLibrary();
        SharedPalette* def = GetDefault();
        defaultAfter = def != nullptr;
        Release(def);
        FreeLibraryUse();
    });
    ASSERT_TRUE(older.started());
    WaitForSingleObject(running, INFINITE);  // started before the library came
    Load();
    SetEvent(loaded);
    older.Join();
    CloseHandle(running);
    CloseHandle(loaded);
    EXPECT_FALSE(sharedBefore);
    EXPECT_FALSE(defaultBefore);
    EXPECT_TRUE(defaultAfter);
}

}  // namespace
