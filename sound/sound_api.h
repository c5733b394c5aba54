// The sound output: one object for the whole process, made when the first
// sound filter manager is initialised. It owns the audio device, the hidden
// window, the update timer and the list of sound managers. CSoundAPI is the
// abstract output; CDSSoundAPI plays through the device back end
// (DirectSound in the product).
//
// Binary interface: slot 0 is a single scalar-deleting destructor taking a
// flags word (no C++ virtual destructor), the slots keep the order below,
// members are thiscall on i686.
//
// Threads: callers' threads and the timer's. The sound lock
// (quarls::SoundLock) guards the lists, the device and the timer. `busy` is
// 1 while the timer's step runs or while a caller holds the timer off; a
// caller holds it off by taking the sound lock and then `busy`, so every
// thread takes the two in the same order, and the timer step, which takes
// `busy` first, never waits for the lock: when the lock is taken it skips
// the tick.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "io/handle_list.h"

class CSoundFilterMgr;
class CSoundManager;

class CSoundAPI {
public:
    CSoundAPI();
    ~CSoundAPI();

    virtual CSoundAPI* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    // A new manager for the window (null: the library's hidden window).
    virtual CSoundManager* CreateManager(HWND window) = 0;  // 1
    // Stops and releases every sound of every manager.
    virtual void StopAll();  // 2
    // The format decoders deliver to this output for a source format.
    virtual void GetOutputFormat(const WAVEFORMATEX* source, WAVEFORMATEX* out) = 0;  // 3
    // Destroys and frees the output.
    virtual void Delete() = 0;  // 4
    // The timer step: every sound of every manager, under the sound lock.
    virtual void Update();  // 5

    // Starts the periodic timer when it is not running; false when it
    // cannot be made.
    bool StartTimer();
    // Kills the timer; a step that runs finishes first. Never called on the
    // timer's thread.
    void StopTimer();
    // Kills the timer when no sound of any manager plays or is paused.
    void StopTimerIfIdle();
    // Whether some sound of some manager plays or is paused.
    bool AnySoundActive();

    CHandleList managers;  // the activated CSoundManager objects
    volatile LONG busy;
    int32_t timerActive;
    uint32_t timerID;
    int32_t managerCount;  // managers constructed and not yet destroyed
    CSoundFilterMgr* decoderSource;
};

namespace quarls {
class SoundDevice;
}

class CDSSoundAPI : public CSoundAPI {
public:
    explicit CDSSoundAPI(CSoundFilterMgr* source);
    ~CDSSoundAPI();

    CSoundAPI* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    CSoundManager* CreateManager(HWND window) override;
    // Also releases every manager's primary buffer and the device.
    void StopAll() override;
    // Every format plays as it is.
    void GetOutputFormat(const WAVEFORMATEX* source, WAVEFORMATEX* out) override;
    // Stops every sound and kills the timer, then destroys the output.
    void Delete() override;

    // Makes the device when there is none, with the priority level on the
    // output's window; false without an audio device. Under the sound lock.
    bool EnsureDevice(HWND cooperativeWindow);
    void ReleaseDevice();

    int32_t probeCount;   // users that proved a device can be made
    int32_t deviceUsers;  // activated managers using the device
    quarls::SoundDevice* directSound;
    const char* className;
    int32_t classRegistered;
    HWND window;  // the window for the cooperative level
    int32_t ownsWindow;
};

// A new manager of the process's sound output for the window; null before
// any sound filter manager has been initialised.
CSoundManager* CreateSoundManager(HWND window);

// The virtual screen as left, top, right, bottom: the whole desktop over
// every monitor, or the screen device's resolution on systems that know no
// virtual screen.
void GetVirtualScreenRect(RECT* out);

namespace quarls {

// Holds the timer off for one scope: takes the sound lock, then `busy`.
// Nests on one thread.
class TimerHold {
public:
    explicit TimerHold(CSoundAPI* api);
    ~TimerHold();
    TimerHold(const TimerHold&) = delete;
    TimerHold& operator=(const TimerHold&) = delete;

private:
    CSoundAPI* api_;
};

// Holds the sound lock for one scope.
class SoundLockGuard {
public:
    SoundLockGuard();
    ~SoundLockGuard();
    SoundLockGuard(const SoundLockGuard&) = delete;
    SoundLockGuard& operator=(const SoundLockGuard&) = delete;
};

// The hidden window's class and window (sound_window.cpp).
bool RegisterSoundWindowClass(CDSSoundAPI* api);
void UnregisterSoundWindowClass(CDSSoundAPI* api);
HWND CreateSoundWindow(CDSSoundAPI* api);
void DestroySoundWindow(HWND window);

}  // namespace quarls

#if defined(__i386__)
static_assert(offsetof(CSoundAPI, managers) == 4, "layout");
static_assert(offsetof(CSoundAPI, busy) == 36, "layout");
static_assert(offsetof(CSoundAPI, timerActive) == 40, "layout");
static_assert(offsetof(CSoundAPI, timerID) == 44, "layout");
static_assert(offsetof(CSoundAPI, managerCount) == 48, "layout");
static_assert(offsetof(CSoundAPI, decoderSource) == 52, "layout");
static_assert(sizeof(CSoundAPI) == 56, "layout");
static_assert(offsetof(CDSSoundAPI, probeCount) == 56, "layout");
static_assert(offsetof(CDSSoundAPI, deviceUsers) == 60, "layout");
static_assert(offsetof(CDSSoundAPI, directSound) == 64, "layout");
static_assert(offsetof(CDSSoundAPI, className) == 68, "layout");
static_assert(offsetof(CDSSoundAPI, classRegistered) == 72, "layout");
static_assert(offsetof(CDSSoundAPI, window) == 76, "layout");
static_assert(offsetof(CDSSoundAPI, ownsWindow) == 80, "layout");
static_assert(sizeof(CDSSoundAPI) == 84, "layout");
#endif
