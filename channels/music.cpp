// The music channel: one MIDI file at a time through the sequencer, with
// counted or endless loops restarted when the host reports the end.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "channels/channel_state.h"
#include "channels/sequencer.h"
#include "channels/sound_channels.h"

namespace quarls {

namespace {

// deviceId holds kClosed whenever no sequencer device is open. MusicOpen tests only this value, so
// CloseMusic must set it again after wiping the state.
constexpr int32_t kClosed = -1;
// savedPosition is kNoPosition when no pause position was read. ResumeMusic then plays on without
// giving a start position.
constexpr int32_t kNoPosition = -1;

// The terminator is copied too, so a 3-character name takes 8 bytes with 2-byte wchar_t. A failed
// allocation returns null, and EndOfMusic then closes the music instead of reopening it.
wchar_t* CopyFileName(const wchar_t* file) {
    const size_t bytes = (std::wcslen(file) + 1) * sizeof(wchar_t);
    void* copy = std::malloc(bytes);
    if (copy) std::memcpy(copy, file, bytes);
    return static_cast<wchar_t*>(copy);
}

// music.music holds a heap copy of a name only when a name form flag was given and the value lies
// above the handle range. CloseMusic frees it only in that case.
bool NamedMusic(const MusicChannelState& music) {
    return (music.playFlags & (PLAY_ANSI_NAME | PLAY_WIDE_NAME)) && music.music > kLargestHandle;
}

}  // namespace

bool MusicOpen(const AppRecord* app) { return app->music.deviceId != kClosed; }

// A handle argument matches only music played by handle, and a name pointer matches only music
// played by name, compared without case. 0 never matches here.
bool MusicMatches(const AppRecord* app, uintptr_t sound) {
    const MusicChannelState& music = app->music;
    if (!MusicOpen(app) || sound == 0) return false;
    if (!IsNamePointer(sound)) return !NamedMusic(music) && music.music == sound;
    return NamedMusic(music) &&
           NamesMatch(reinterpret_cast<const void*>(music.music), music.playFlags, sound);
}

// Works on a closed channel as well: the device is closed only when open, and the name is freed
// only when owned. std::free ignores a null file name. The state is then reset to the closed
// values.
void CloseMusic(AppRecord* app) {
    MusicChannelState& music = app->music;
    if (MusicOpen(app)) CurrentSequencer().Close(uint32_t(music.deviceId));
    if (NamedMusic(music)) FreeNameCopy(reinterpret_cast<void*>(music.music));
    std::free(music.fileName);
    music = MusicChannelState{};
    music.deviceId = kClosed;
    music.savedPosition = kNoPosition;
}

uint64_t PlayMusic(AppRecord* app, uintptr_t sound, const wchar_t* file, int32_t handle,
                   HWND window, uint32_t flags, int32_t loops) {
    // Open protected music refuses a new play unless PLAY_FORCE is given. Otherwise the old music
    // is closed first, even if the new file then fails to open.
    if (MusicOpen(app) && !(flags & PLAY_FORCE) && (app->music.playFlags & PLAY_PROTECTED))
        return kPlayRefused;
    CloseMusic(app);
    if (!file || !*file) return kPlayFailed;
    Sequencer& sequencer = CurrentSequencer();
    uint32_t device = 0;
    uint32_t error = sequencer.Open(file, &device);
    if (error) return error;
    // On a failed play the device just opened is closed, so no device stays open without channel
    // state.
    error = sequencer.Play(device, window, false, 0);
    if (error) {
        sequencer.Close(device);
        return error;
    }
    MusicChannelState& music = app->music;
    music.deviceId = int32_t(device);
    // Known afterwards the way it was asked for: by its name or its handle.
    const bool named = (flags & (PLAY_ANSI_NAME | PLAY_WIDE_NAME)) != 0;
    // A named play keeps its own copy of the name, because the caller's pointer is not kept.
    music.music = named ? uintptr_t(CopyName(sound, flags)) : uintptr_t(handle);
    music.playFlags = flags;
    music.notifyWindow = window;
    music.playsLeft = loops;
    music.paused = 0;
    music.savedPosition = kNoPosition;
    music.fileName = CopyFileName(file);
    return 0;
}

// Without PLAY_LOOP_COUNT the music closes at its end. With it, playsLeft 0 means endless;
// otherwise it counts down. With loops 3 the music restarts at 3→2 and 2→1, and closes at 1→0, so
// it plays three times.
void EndOfMusic(AppRecord* app) {
    MusicChannelState& music = app->music;
    if (!MusicOpen(app)) return;
    bool again = false;
    if (music.playFlags & PLAY_LOOP_COUNT) {
        if (music.playsLeft == 0) {
            again = true;  // endless
        } else {
            --music.playsLeft;
            again = music.playsLeft > 0;
        }
    }
    if (!again) {
        CloseMusic(app);
        return;
    }
    music.paused = 0;
    music.savedPosition = kNoPosition;
    // The music restarts from position 0. A nonzero answer means the device no longer takes
    // commands.
    if (CurrentSequencer().Play(uint32_t(music.deviceId), music.notifyWindow, true, 0) == 0) return;
    // The device was closed meanwhile: open the file again by its name.
    if (!music.fileName) {
        CloseMusic(app);
        return;
    }
    // Name, window, flags and count are copied out before CloseMusic frees and wipes them. The
    // replay passes the file name as a UTF-16 name, so afterwards the music matches by its file
    // name.
    const std::wstring file = music.fileName;
    const HWND window = music.notifyWindow;
    const uint32_t flags = (music.playFlags & ~uint32_t(PLAY_ANSI_NAME)) | PLAY_WIDE_NAME;
    const int32_t plays = music.playsLeft;
    CloseMusic(app);
    PlayMusic(app, uintptr_t(file.c_str()), file.c_str(), 0, window, flags, plays);
}

void PauseMusic(AppRecord* app) {
    MusicChannelState& music = app->music;
    if (!MusicOpen(app) || music.paused) return;
    Sequencer& sequencer = CurrentSequencer();
    uint32_t position = 0;
    // The position is read before pausing. If it cannot be read, resume plays on from wherever the
    // device stands.
    music.savedPosition = sequencer.Position(uint32_t(music.deviceId), &position) == 0
                              ? int32_t(position)
                              : kNoPosition;
    // paused is set only when the device accepted the pause, so a refused pause can be asked for
    // again.
    if (sequencer.Pause(uint32_t(music.deviceId)) == 0) music.paused = 1;
}

void ResumeMusic(AppRecord* app) {
    MusicChannelState& music = app->music;
    if (!MusicOpen(app) || !music.paused) return;
    const bool saved = music.savedPosition != kNoPosition;
    // Playback resumes from the saved position when there is one. If the device refuses, paused
    // stays set so a later resume can try again.
    if (CurrentSequencer().Play(uint32_t(music.deviceId), music.notifyWindow, saved,
                                saved ? uint32_t(music.savedPosition) : 0) != 0)
        return;
    music.paused = 0;
    music.savedPosition = kNoPosition;
}

}  // namespace quarls
