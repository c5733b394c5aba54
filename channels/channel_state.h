// What the channel functions share: which channels a sound argument
// addresses, releasing a channel's sound and name, applying the master and
// channel values to a sound, and the music channel's operations.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "frame/app_record.h"

class CSound;

namespace quarls {

// Sound arguments above this are pointers to names, except all ones, the
// end-of-music signal, which never is one.
constexpr uintptr_t kLargestHandle = 0xFFFF;
inline bool IsNamePointer(uintptr_t sound) {
    return sound > kLargestHandle && sound != ~uintptr_t(0);
}

inline CSound* SoundOf(const SoundChannelEntry& channel) {
    return static_cast<CSound*>(channel.sound);
}
// Whether the channel holds a sound that plays or is paused.
bool ChannelBusy(const SoundChannelEntry& channel);
// Whether it holds a sound that neither plays nor is paused.
bool ChannelFinished(const SoundChannelEntry& channel);
// Whether the argument (0: any sound) addresses the channel's sound.
bool ChannelMatches(const SoundChannelEntry& channel, uintptr_t sound);
// Whether a recorded name (ANSI with PLAY_ANSI_NAME in `form`, else UTF-16)
// and an argument read in the same form match without case.
bool NamesMatch(const void* recorded, uint32_t form, uintptr_t argument);
// A heap copy of a name in its form; free it with FreeNameCopy.
void* CopyName(uintptr_t name, uint32_t form);
void FreeNameCopy(void* name);
// The name as UTF-16 (ANSI read in the system code page).
std::wstring WideNameOf(uintptr_t name, uint32_t form);

// Stops and releases the sound, frees the name; the lock bit stays.
void EmptyChannel(SoundChannelEntry& channel);
// A channel of the count (1-based), or null.
SoundChannelEntry* ChannelAt(AppRecord* app, int32_t channel);
// The sound's volume and pan from the master and channel values, and its
// frequency when set.
void ApplyChannelSettings(AppRecord* app, SoundChannelEntry& channel);

// The music channel.
uint64_t PlayMusic(AppRecord* app, uintptr_t sound, const wchar_t* file, int32_t handle,
                   HWND window, uint32_t flags, int32_t loops);
void CloseMusic(AppRecord* app);
void EndOfMusic(AppRecord* app);
void PauseMusic(AppRecord* app);
void ResumeMusic(AppRecord* app);
bool MusicOpen(const AppRecord* app);
bool MusicMatches(const AppRecord* app, uintptr_t sound);

}  // namespace quarls
