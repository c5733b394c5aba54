// The sound manager: one per client window, holding its sounds and, in the
// device form, the primary buffer. Activation registers it with the output
// and readies the device.
//
// Binary interface: slot 0 is a single scalar-deleting destructor taking a
// flags word (no C++ virtual destructor), the slots keep the order below,
// members are thiscall on i686.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "io/handle_list.h"

class CInputFile;
class CSound;
class CSoundAPI;
class CDSSoundAPI;
class CSoundFilterMgr;

namespace quarls {
class SoundBuffer;
}

class CSoundManager {
public:
    CSoundManager(CSoundAPI* api, HWND window);
    ~CSoundManager();

    virtual CSoundManager* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    // Registers the manager with the output; returns `active`.
    virtual int32_t Activate(HWND window);  // 1
    // Stops and releases every sound and leaves the output's list.
    virtual void Deactivate();  // 2
    // Destroys and frees the manager; nothing on null.
    virtual void Delete();  // 3
    // An unloaded sound owned by this manager.
    virtual CSound* NewSound() = 0;  // 4
    // Takes the sound out of `sounds` without destroying it.
    virtual void RemoveSound(CSound* sound);  // 5

    // A new sound loaded from the stream and added to `sounds`; null when
    // it cannot be loaded (an owned stream is then deleted).
    CSound* CreateSound(CInputFile* stream, int32_t ownsStream, uint32_t loadFlags);
    // Enumeration: the first sound's handle (0 when there is none); then
    // GetSoundByHandle gives the sound of a handle and moves the handle to
    // the next one (0 after the last).
    uint32_t GetFirstSoundHandle();
    CSound* GetSoundByHandle(uint32_t* handle);
    int32_t GetSoundCount();
    int32_t HasSounds();
    // Whether a sound plays or is paused.
    int32_t IsAnyPlaying();
    void StopTimerIfIdle();
    void PauseAll();
    void PlayAll();
    void ResumeAll();
    // Stops every sound that plays or is paused; with `release`, every sound
    // and its buffer, then the timer when nothing plays.
    void StopSounds(int32_t release);
    // The timer step of every sound.
    void UpdateAll();
    CSoundFilterMgr* GetDecoderSource();

    CSoundAPI* api;
    int32_t active;  // registered in the output's `managers`
    uint32_t reserved;
    CHandleList sounds;
};

class CDSSoundManager : public CSoundManager {
public:
    CDSSoundManager(CDSSoundAPI* api, HWND window);
    ~CDSSoundManager();

    CSoundManager* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    // Readies the device (proved once per process) with the priority level
    // on the window (or the output's), and the primary buffer; 0 without an
    // audio device.
    int32_t Activate(HWND window) override;
    CSound* NewSound() override;

    CDSSoundAPI* dsApi;
    quarls::SoundBuffer* primary;
    HWND coopWindow;  // set while the manager counts as a device user
};

#if defined(__i386__)
static_assert(offsetof(CSoundManager, api) == 4, "layout");
static_assert(offsetof(CSoundManager, active) == 8, "layout");
static_assert(offsetof(CSoundManager, reserved) == 12, "layout");
static_assert(offsetof(CSoundManager, sounds) == 16, "layout");
static_assert(sizeof(CSoundManager) == 48, "layout");
static_assert(offsetof(CDSSoundManager, dsApi) == 48, "layout");
static_assert(offsetof(CDSSoundManager, primary) == 52, "layout");
static_assert(offsetof(CDSSoundManager, coopWindow) == 56, "layout");
static_assert(sizeof(CDSSoundManager) == 60, "layout");
#endif
