/*
 * Serves the play, stop, pause, resume and query calls for an application's sounds. PlayBankSound
 * resolves the argument to a bank entry or a file name. It then sends samples through the sound
 * manager to a sound channel, and music to the single music channel. A sample's bytes come from
 * the entry itself, from a range of an open or named file, or from a file on disk. Queries match
 * channels through ChannelMatches and consult the music channel through MusicOpen and
 * MusicMatches, reporting music as the value 2.
 */
#include "channels/sound_channels.h"

#include <string>

#include "channels/channel_state.h"
#include "channels/sound_entries.h"
#include "frame/app_seams.h"
#include "io/input_file.h"
#include "sound/sound.h"
#include "sound/sound_manager.h"

namespace quarls {

namespace {

constexpr int32_t kDefaultVolume = 100;

// The sound a PlaySound call names: a bank entry, or a file of the kind.
struct SoundChoice {
    int32_t handle = 0;  // the entry, 0 for a file
    int32_t kind = 0;
    std::wstring fileName;  // the file's name when no entry has the name
};

// Without a name form the argument is the handle, and the kind comes from the entry. With a name
// form the kind comes from the flags' kind bits, and a name no entry has falls back to a file of
// that name. An empty name fails.
bool ChooseSound(AppRecord* app, uintptr_t sound, uint32_t flags, SoundChoice* out) {
    const uint32_t form = flags & (PLAY_ANSI_NAME | PLAY_WIDE_NAME);
    if (!form) {
        SoundEntry* entry = sound <= kLargestHandle ? SoundEntryOf(app, int32_t(sound)) : nullptr;
        if (!entry) return false;
        out->handle = int32_t(sound);
        out->kind = int32_t(entry->flags & SOUND_KIND_MASK);
        return true;
    }
    // With a name form, a small value or the end-of-music value is not a pointer, so the choice
    // fails.
    if (!IsNamePointer(sound)) return false;
    out->kind = int32_t((flags >> PLAY_KIND_SHIFT) & 0xF);
    const std::wstring name = WideNameOf(sound, flags);
    out->handle = FindSound(app, out->kind, name.c_str());
    if (!out->handle) out->fileName = name;
    return !name.empty();
}

// The channel a sample goes to, emptied of what it finished; null with the
// result when there is none.
SoundChannelEntry* ChooseChannel(AppRecord* app, int32_t number, uint32_t flags, uint64_t* result) {
    const bool force = (flags & PLAY_FORCE) != 0;
    if (number != 0) {
        SoundChannelEntry* channel = ChannelAt(app, number);
        if (!channel) {
            *result = kPlayFailed;
            return nullptr;
        }
        // A finished sound is emptied first, so it never counts as busy in the protection test.
        if (ChannelFinished(*channel)) EmptyChannel(*channel);
        if (!force && (channel->flags & PLAY_PROTECTED) && ChannelBusy(*channel)) {
            *result = kPlayFailed;
            return nullptr;
        }
        return channel;
    }
    const int32_t count = app->channelCount;
    // Each pass looks only at the first channelCount channels and skips locked ones. The passes
    // run in order: empty, finished, unprotected, and then, with PLAY_FORCE, any unlocked channel.
    auto scan = [&](auto&& wanted) -> SoundChannelEntry* {
        for (int32_t i = 0; i < count; ++i) {
            SoundChannelEntry& channel = app->channels[i];
            if (!(channel.flags & CHANNEL_LOCKED) && wanted(channel)) return &channel;
        }
        return nullptr;
    };
    // Free means holding no sound at all, whether it was played by handle
    // or by name.
    if (auto* free = scan([](const SoundChannelEntry& c) { return !c.sound; })) return free;
    if (auto* done = scan([](const SoundChannelEntry& c) { return ChannelFinished(c); })) {
        EmptyChannel(*done);
        return done;
    }
    // An unprotected channel may still be playing; PlaySample empties it before use.
    if (auto* open = scan([](const SoundChannelEntry& c) { return !(c.flags & PLAY_PROTECTED); }))
        return open;
    if (force) {
        if (auto* any = scan([](const SoundChannelEntry&) { return true; })) return any;
    }
    *result = kPlayNoChannel;
    return nullptr;
}

// The stream a sample is decoded from; null when it cannot be opened.
CInputFile* OpenSampleStream(AppRecord* app, const SoundChoice& choice) {
    if (!choice.handle) {
        CInputBufFile* file = NewInputBufFile();
        if (file && file->Open(choice.fileName.c_str()) == FILE_OK) return file;
        if (file) file->Delete();
        return nullptr;
    }
    SoundEntry* entry = SoundEntryOf(app, choice.handle);
    if (!entry) return nullptr;
    const uint8_t* data = SoundDataOf(entry);
    const uint32_t size = uint32_t(entry->header.dataSize);
    if (entry->flags & SOUND_FILE_RANGE) {
        SoundFileRange range{};
        if (!ParseSoundFileRange(data, size, sizeof(HANDLE), &range)) return nullptr;
        const uint32_t start = range.offset + range.headerLength;
        const uint32_t length = range.size - range.headerLength;
        CInputBufFile* file = NewInputBufFile();
        if (!file) return nullptr;
        uint32_t code;
        if (range.hasHandle) {
            const HANDLE handle = reinterpret_cast<HANDLE>(uintptr_t(range.handle));
            LARGE_INTEGER fileLength{};
            code = GetFileSizeEx(handle, &fileLength) &&
                           uint64_t(range.offset) + range.size <= uint64_t(fileLength.QuadPart)
                       ? file->Create(handle, start, length)
                       : FILE_ERR_DATA;
        } else {
            const std::wstring name(reinterpret_cast<const wchar_t*>(data + range.nameOffset),
                                    range.nameLength);
            code = file->Open(name.c_str(), start, length);
            if (code == FILE_OK && file->GetLength() != length) code = FILE_ERR_DATA;
        }
        if (code == FILE_OK) return file;
        file->Delete();
        return nullptr;
    }
    CInputMemFile* memory = NewInputMemFile();
    if (memory && memory->Attach(data, size) == FILE_OK) return memory;
    if (memory) memory->Delete();
    return nullptr;
}

uint64_t PlaySample(CSoundManager* manager, AppRecord* app, uintptr_t sound, SoundChoice& choice,
                    uint32_t flags, int32_t loops, int32_t number) {
    if (choice.handle) {
        // An entry must pass LoadDescribedSound before a channel is touched; its failure ends the
        // play.
        if (!LoadDescribedSound(app, choice.handle)) return kPlayFailed;
    }
    // Without a manager the call reports success and plays nothing.
    if (!manager) return 0;
    uint64_t result = 0;
    SoundChannelEntry* channel = ChooseChannel(app, number, flags, &result);
    if (!channel) return result;
    // Volume, pan and frequency restart at their defaults for every play. If the stream or sound
    // cannot be made below, the channel stays empty with these defaults.
    EmptyChannel(*channel);
    channel->volume = kDefaultVolume;
    channel->pan = 0;
    channel->frequency = 0;
    CInputFile* stream = OpenSampleStream(app, choice);
    if (!stream) return kPlayFailed;
    uint32_t loadFlags = kSoundLoadExactLength;
    if (flags & PLAY_GLOBAL_FOCUS) loadFlags |= kSoundLoadGlobalFocus;
    if (flags & PLAY_DEFERRED) loadFlags |= kSoundLoadDeferredStart;
    CSound* created = manager->CreateSound(stream, 1, loadFlags);
    if (!created) return kPlayFailed;
    const uint32_t form = flags & (PLAY_ANSI_NAME | PLAY_WIDE_NAME);
    channel->bankHandle = choice.handle;
    channel->name = form ? CopyName(sound, flags) : nullptr;
    // The lock bit is kept, and the caller's low 16 flag bits replace all the others.
    channel->flags = (channel->flags & CHANNEL_LOCKED) | (flags & 0xFFFF);
    channel->sound = created;
    // loops is 1 unless PLAY_LOOP_COUNT was given, so a plain play sets no loop.
    if (loops != 1) created->SetLoop(1, loops);
    // Master and channel values are applied before Play, so the sound starts at its final volume
    // and pan.
    ApplyChannelSettings(app, *channel);
    created->Play();
    return 0;
}

template <class Action>
int32_t ForMatching(AppRecord* app, uintptr_t sound, Action&& action) {
    int32_t matched = 0;
    for (SoundChannelEntry& channel : app->channels) {
        if (!ChannelMatches(channel, sound)) continue;
        action(channel);
        ++matched;
    }
    return matched;
}

void StopAllSounds(AppRecord* app) {
    for (SoundChannelEntry& channel : app->channels) EmptyChannel(channel);
    CloseMusic(app);
}

}  // namespace

void StopEntryChannels(AppRecord* app, int32_t handle) {
    // A handle of 0 or below matches no channel.
    if (!app || handle <= 0) return;
    for (SoundChannelEntry& channel : app->channels)
        if (channel.bankHandle == handle) EmptyChannel(channel);
}

void StopApplicationSounds(AppRecord* app) {
    if (app) StopAllSounds(app);
}

void InstallChannelSeams() { AppSeams().stopApplicationSounds = StopApplicationSounds; }

}  // namespace quarls

using namespace quarls;

uint64_t PlayBankSound(CSoundManager* manager, AppRecord* app, uintptr_t sound, HWND window,
                       uint32_t flags, int32_t loops, int32_t channel) {
    if (!app) return 0;
    SoundChoice choice;
    if (!ChooseSound(app, sound, flags, &choice)) return kPlayFailed;
    // Without PLAY_LOOP_COUNT, loops is forced to 1 whatever the caller passed.
    if (!(flags & PLAY_LOOP_COUNT)) loops = 1;
    if (choice.kind == kSoundKindSample)
        return PlaySample(manager, app, sound, choice, flags, loops, channel);
    // Kinds other than sample and music are refused.
    if (choice.kind != kSoundKindMusic) return kPlayRefused;
    std::wstring file = choice.fileName;
    if (choice.handle) {
        // The entry's data is the music file's name.
        SoundEntry* entry = SoundEntryOf(app, choice.handle);
        const auto* text = reinterpret_cast<const wchar_t*>(SoundDataOf(entry));
        // The file name is read up to the first zero unit or the end of the data, so it never runs
        // past the entry. 10 data bytes give at most 5 units.
        const size_t units = size_t(entry->header.dataSize) / sizeof(wchar_t);
        size_t length = 0;
        while (length < units && text[length]) ++length;
        file.assign(text, length);
    }
    // The music is known afterwards by the caller's argument or handle, not by the file name.
    return PlayMusic(app, sound, file.c_str(), choice.handle, window, flags, loops);
}

uint64_t PlayBankSoundW(CSoundManager* manager, AppRecord* app, uintptr_t sound, HWND window,
                        uint32_t flags, int32_t loops, int32_t channel) {
    return PlayBankSound(manager, app, sound, window, flags, loops, channel);
}

int32_t StopSound(AppRecord* app, int32_t kind, uintptr_t sound) {
    if (!app) return 0;
    if (kind == kSoundKindMusic) {
        // Only the end-of-music signal takes the looping path; any other argument closes the
        // music.
        if (sound == kEndOfMusic)
            EndOfMusic(app);
        else
            CloseMusic(app);
        return 0;
    }
    // Returns the number of matching channels; 0 matches every channel that holds a sound.
    return ForMatching(app, sound, [](SoundChannelEntry& c) { EmptyChannel(c); });
}

int32_t PauseSound(AppRecord* app, int32_t kind, uintptr_t sound) {
    if (!app) return 0;
    if (kind == kSoundKindMusic) {
        PauseMusic(app);
        // 1 when the music ended up paused, 0 when it is closed or the device refused.
        return app->music.paused;
    }
    return ForMatching(app, sound, [](SoundChannelEntry& c) {
        // The count includes matched channels that were not playing and so were not paused.
        if (SoundOf(c) && SoundOf(c)->IsPlaying() && !SoundOf(c)->IsPaused()) SoundOf(c)->Pause();
    });
}

int32_t ResumeSound(AppRecord* app, int32_t kind, uintptr_t sound) {
    if (!app) return 0;
    if (kind == kSoundKindMusic) {
        ResumeMusic(app);
        return MusicOpen(app) && !app->music.paused;
    }
    return ForMatching(app, sound, [](SoundChannelEntry& c) {
        if (SoundOf(c) && SoundOf(c)->IsPaused()) SoundOf(c)->Resume();
    });
}

int32_t IsSoundPlaying(AppRecord* app, uintptr_t sound) {
    if (!app) return 0;
    // A music match answers 1 at once, without looking at the channels.
    if (sound != 0 && MusicMatches(app, sound)) return 1;
    int32_t busy = 0;
    for (SoundChannelEntry& channel : app->channels) {
        if (!ChannelMatches(channel, sound)) continue;
        // Asking empties the matched channels whose sounds have finished.
        if (ChannelFinished(channel))
            EmptyChannel(channel);
        else if (channel.sound)
            busy = 1;
    }
    // For 0 the answer is a bit set: 1 a channel busy, 2 music open, 3 both.
    if (sound == 0 && MusicOpen(app)) busy += 2;
    return busy;
}

int32_t IsSoundPaused(AppRecord* app, uintptr_t sound) {
    if (!app) return 0;
    // Matched music answers 2 when paused, 0 otherwise, and no channel is consulted.
    if (sound != 0 && MusicMatches(app, sound)) return app->music.paused ? 2 : 0;
    int32_t paused = 0;
    for (SoundChannelEntry& channel : app->channels)
        if (ChannelMatches(channel, sound) && SoundOf(channel) && SoundOf(channel)->IsPaused())
            paused = 1;
    if (sound == 0 && MusicOpen(app) && app->music.paused) paused += 2;
    return paused;
}

int32_t SetChannelCount(AppRecord* app, int32_t count) {
    if (!app) return 0;
    // Clamps to 1..kSoundChannelCount: 0 gives 1, and anything larger gives kSoundChannelCount.
    app->channelCount = count < 1 ? 1 : count > kSoundChannelCount ? kSoundChannelCount : count;
    return app->channelCount;
}

int32_t FindChannel(AppRecord* app, uintptr_t sound) {
    if (!app || sound == 0) return 0;
    // Searches all channels, not only the first channelCount, and returns a 1-based number. Music
    // is never searched.
    for (int32_t i = 0; i < kSoundChannelCount; ++i)
        if (ChannelMatches(app->channels[i], sound)) return i + 1;
    return 0;
}
