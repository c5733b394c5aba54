// The application's sound channels: samples of the sound table (or sound
// files) played on up to 48 numbered channels through a sound manager, and
// one music channel that plays MIDI files through the sequencer. Sounds
// are addressed by bank handle (values up to 0xFFFF) or by a pointer to a
// name. Exported; plain cdecl functions; a null application does nothing
// and gives 0.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/app_record.h"

class CSoundManager;

// PlaySound's flags.
enum : uint32_t {
    PLAY_PROTECTED = 0x03,     // the sound may not be displaced without force
    PLAY_FORCE = 0x02,         // displace a protected sound, or take a busy channel
    PLAY_LOOP_COUNT = 0x10,    // the loop count argument is valid (else 1)
    PLAY_GLOBAL_FOCUS = 0x20,  // keeps playing without the focus
    PLAY_ANSI_NAME = 0x40,     // the sound argument is an ANSI name
    PLAY_WIDE_NAME = 0x80,     // ... a UTF-16 name
    PLAY_DEFERRED = 0x200,     // the sample's start waits for the timer
    PLAY_KIND_SHIFT = 16,      // bits 16-19: the kind of a named sound
    CHANNEL_LOCKED = 0x10000,  // a channel's own flag: never chosen by a scan
};

// The sound argument that ends the music (the host's answer to the
// sequencer's notification): StopSound(app, 2, kEndOfMusic).
constexpr uintptr_t kEndOfMusic = ~uintptr_t(0);
// All ones: the sound cannot be found or loaded, or a given channel holds a
// protected sound. With the high word 1: a protected music, or a bad kind.
constexpr uint64_t kPlayFailed = 0xFFFFFFFFull;
constexpr uint64_t kPlayRefused = 0x1FFFFFFFFull;
constexpr uint64_t kPlayNoChannel = 1;

// Plays a sample on a channel (`channel` 1..count; 0 chooses one) or the
// music. Low word 0 on success, an MCI error for the music, or the results
// above.
uint64_t PlayBankSound(CSoundManager* manager, AppRecord* app, uintptr_t sound, HWND window,
                       uint32_t flags, int32_t loops, int32_t channel);
// The UTF-16 entry point: the same (the flags say the form of a name).
uint64_t PlayBankSoundW(CSoundManager* manager, AppRecord* app, uintptr_t sound, HWND window,
                        uint32_t flags, int32_t loops, int32_t channel);

// Kind 2: the music; any other kind: the sample channels. Sound 0: all.
int32_t StopSound(AppRecord* app, int32_t kind, uintptr_t sound);
int32_t PauseSound(AppRecord* app, int32_t kind, uintptr_t sound);
int32_t ResumeSound(AppRecord* app, int32_t kind, uintptr_t sound);
int32_t IsSoundPlaying(AppRecord* app, uintptr_t sound);
int32_t IsSoundPaused(AppRecord* app, uintptr_t sound);
int32_t SetChannelCount(AppRecord* app, int32_t count);
int32_t FindChannel(AppRecord* app, uintptr_t sound);

// Channels 1..count; others do nothing and give 0.
int32_t PauseChannel(AppRecord* app, int32_t channel);
int32_t ResumeChannel(AppRecord* app, int32_t channel);
int32_t StopChannel(AppRecord* app, int32_t channel);
int32_t IsChannelPaused(AppRecord* app, int32_t channel);
int32_t IsChannelPlaying(AppRecord* app, int32_t channel);
int32_t LockChannel(AppRecord* app, int32_t channel, int32_t lock);
int32_t GetChannelPan(AppRecord* app, int32_t channel);
int32_t GetChannelVolume(AppRecord* app, int32_t channel);
int32_t GetChannelFrequency(AppRecord* app, int32_t channel);
int32_t GetChannelLengthMs(AppRecord* app, int32_t channel);
int32_t GetChannelPositionMs(AppRecord* app, int32_t channel);
int32_t SetChannelPan(AppRecord* app, int32_t channel, int32_t pan);
int32_t SetChannelPositionMs(AppRecord* app, int32_t channel, int32_t ms);
int32_t SetChannelVolume(AppRecord* app, int32_t channel, int32_t volume);
int32_t SetChannelFrequency(AppRecord* app, int32_t channel, int32_t hertz);

// The first matching channel's value, or every matching channel set (1 when
// one matched); kind 2 is refused with 0.
int32_t GetSoundLengthMs(AppRecord* app, int32_t kind, uintptr_t sound);
int32_t GetSoundFrequency(AppRecord* app, int32_t kind, uintptr_t sound);
int32_t GetSoundPan(AppRecord* app, int32_t kind, uintptr_t sound);
int32_t GetSoundVolume(AppRecord* app, int32_t kind, uintptr_t sound);
int32_t GetSoundPositionMs(AppRecord* app, int32_t kind, uintptr_t sound);
int32_t SetSoundPan(AppRecord* app, int32_t kind, uintptr_t sound, int32_t pan);
int32_t SetSoundPositionMs(AppRecord* app, int32_t kind, uintptr_t sound, int32_t ms);
int32_t SetSoundVolume(AppRecord* app, int32_t kind, uintptr_t sound, int32_t volume);
int32_t SetSoundFrequency(AppRecord* app, int32_t kind, uintptr_t sound, int32_t hertz);

// Kind 1 only: the master values of every channel (volume 0..100, pan
// -100..100), applied to the sounds playing. Set gives 1, Get the value.
int32_t SetMasterPan(AppRecord* app, int32_t kind, int32_t pan);
int32_t SetMasterVolume(AppRecord* app, int32_t kind, int32_t volume);
int32_t GetMasterPan(AppRecord* app, int32_t kind);
int32_t GetMasterVolume(AppRecord* app, int32_t kind);

namespace quarls {

// Stops and releases the channels playing the sound entry `handle`, whose
// data their sounds may read.
void StopEntryChannels(AppRecord* app, int32_t handle);
// Every channel stopped and released, the music closed: the application's
// teardown.
void StopApplicationSounds(AppRecord* app);
void InstallChannelSeams();

}  // namespace quarls
