// The per-channel functions, the by-sound functions over every channel that
// plays a sound, and the master values.
#include "channels/channel_state.h"
#include "channels/portable/sound_entry_layout.h"
#include "channels/sound_channels.h"
#include "sound/sound.h"

namespace quarls {

namespace {

// Both bounds are inclusive: Clamp(150, -100, 100) gives 100, Clamp(-5, 0, 100) gives 0.
int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// Runs `action` on the channel's sound when the number is in range and the
// channel holds one; 0 otherwise.
template <class Action>
int32_t WithChannelSound(AppRecord* app, int32_t number, Action&& action) {
    // ChannelAt gives null for numbers out of range, so 0 comes back alike for a bad number, an
    // empty channel or an action that itself returns 0.
    SoundChannelEntry* channel = ChannelAt(app, number);
    CSound* sound = channel ? SoundOf(*channel) : nullptr;
    return sound ? action(*channel, sound) : 0;
}

// The first channel's value for a sound (kind 2 refused).
template <class Read>
int32_t FirstOfSound(AppRecord* app, int32_t kind, uintptr_t sound, Read&& read) {
    // Channels are searched in order and the first match wins; a sound of 0 matches any channel
    // that holds something, since ChannelMatches accepts 0.
    if (!app || kind == kSoundKindMusic) return 0;
    for (SoundChannelEntry& channel : app->channels)
        if (SoundOf(channel) && ChannelMatches(channel, sound))
            return read(channel, SoundOf(channel));
    return 0;
}

// Every channel of a sound changed (kind 2 refused): 1 when one matched.
template <class Change>
int32_t EachOfSound(AppRecord* app, int32_t kind, uintptr_t sound, Change&& change) {
    if (!app || kind == kSoundKindMusic) return 0;
    int32_t matched = 0;
    // Unlike FirstOfSound, the walk continues past the first match so every channel of the sound
    // is changed; the result is 1 whenever at least one matched.
    for (SoundChannelEntry& channel : app->channels) {
        if (!SoundOf(channel) || !ChannelMatches(channel, sound)) continue;
        change(channel, SoundOf(channel));
        matched = 1;
    }
    return matched;
}

void SetPanOf(AppRecord* app, SoundChannelEntry& channel, int32_t pan) {
    // Only the channel's own pan is clamped here; ApplyChannelSettings adds the master pan and
    // clamps the sum again.
    channel.pan = Clamp(pan, -100, 100);
    ApplyChannelSettings(app, channel);
}

void SetVolumeOf(AppRecord* app, SoundChannelEntry& channel, int32_t volume) {
    channel.volume = Clamp(volume, 0, 100);
    ApplyChannelSettings(app, channel);
}

void SetFrequencyOf(SoundChannelEntry& channel, CSound* sound, int32_t hertz) {
    // A negative rate is stored as 0, and 0 is still handed to the sound here, while later reads
    // treat a stored 0 as no override.
    channel.frequency = hertz < 0 ? 0 : hertz;
    sound->SetFrequency(uint32_t(channel.frequency));
}

int32_t FrequencyOf(const SoundChannelEntry& channel, CSound* sound) {
    // A stored frequency of 0 falls back to the sound's own rate.
    return channel.frequency ? channel.frequency : int32_t(sound->GetFrequency());
}

}  // namespace

}  // namespace quarls

using namespace quarls;

int32_t PauseChannel(AppRecord* app, int32_t channel) {
    return WithChannelSound(app, channel, [](SoundChannelEntry&, CSound* s) { return s->Pause(); });
}

int32_t ResumeChannel(AppRecord* app, int32_t channel) {
    return WithChannelSound(app, channel,
                            [](SoundChannelEntry&, CSound* s) { return s->Resume(); });
}

// EmptyChannel releases the sound and the name copy and clears the other flags, but the lock bit
// survives.
int32_t StopChannel(AppRecord* app, int32_t channel) {
    return WithChannelSound(app, channel, [](SoundChannelEntry& c, CSound*) {
        EmptyChannel(c);
        return 1;
    });
}

int32_t IsChannelPaused(AppRecord* app, int32_t channel) {
    return WithChannelSound(app, channel,
                            [](SoundChannelEntry&, CSound* s) { return s->IsPaused() ? 1 : 0; });
}

// A paused sound counts as playing; a finished one is emptied by this query, so later calls on the
// channel find no sound and return 0.
int32_t IsChannelPlaying(AppRecord* app, int32_t channel) {
    return WithChannelSound(app, channel, [](SoundChannelEntry& c, CSound*) {
        if (ChannelBusy(c)) return 1;
        EmptyChannel(c);
        return 0;
    });
}

// Works on empty channels as well, since it needs only the entry, not a sound.
int32_t LockChannel(AppRecord* app, int32_t channel, int32_t lock) {
    SoundChannelEntry* entry = ChannelAt(app, channel);
    if (!entry) return 0;
    if (lock)
        entry->flags |= CHANNEL_LOCKED;
    else
        entry->flags &= ~uint32_t(CHANNEL_LOCKED);
    return 1;
}

// Returns the stored per-channel value, not its sum with the master pan, and reads even a channel
// with no sound.
int32_t GetChannelPan(AppRecord* app, int32_t channel) {
    SoundChannelEntry* entry = ChannelAt(app, channel);
    return entry ? entry->pan : 0;
}

int32_t GetChannelVolume(AppRecord* app, int32_t channel) {
    SoundChannelEntry* entry = ChannelAt(app, channel);
    return entry ? entry->volume : 0;
}

int32_t GetChannelFrequency(AppRecord* app, int32_t channel) {
    return WithChannelSound(app, channel, FrequencyOf);
}

int32_t GetChannelLengthMs(AppRecord* app, int32_t channel) {
    return WithChannelSound(
        app, channel, [](SoundChannelEntry&, CSound* s) { return int32_t(s->GetLengthMs()); });
}

int32_t GetChannelPositionMs(AppRecord* app, int32_t channel) {
    return WithChannelSound(
        app, channel, [](SoundChannelEntry&, CSound* s) { return int32_t(s->GetPositionMs()); });
}

// The pan is stored even on an empty channel, where ApplyChannelSettings returns without touching
// any sound.
int32_t SetChannelPan(AppRecord* app, int32_t channel, int32_t pan) {
    SoundChannelEntry* entry = ChannelAt(app, channel);
    if (!entry) return 0;
    SetPanOf(app, *entry, pan);
    return 1;
}

int32_t SetChannelPositionMs(AppRecord* app, int32_t channel, int32_t ms) {
    return WithChannelSound(app, channel, [ms](SoundChannelEntry&, CSound* s) {
        // Negative positions become 0 before the unsigned cast.
        s->SetPositionMs(uint32_t(ms < 0 ? 0 : ms));
        return 1;
    });
}

int32_t SetChannelVolume(AppRecord* app, int32_t channel, int32_t volume) {
    SoundChannelEntry* entry = ChannelAt(app, channel);
    if (!entry) return 0;
    SetVolumeOf(app, *entry, volume);
    return 1;
}

int32_t SetChannelFrequency(AppRecord* app, int32_t channel, int32_t hertz) {
    return WithChannelSound(app, channel, [hertz](SoundChannelEntry& c, CSound* s) {
        SetFrequencyOf(c, s, hertz);
        return 1;
    });
}

// Gives 0 when no channel holds the sound or for the music kind.
int32_t GetSoundLengthMs(AppRecord* app, int32_t kind, uintptr_t sound) {
    return FirstOfSound(app, kind, sound,
                        [](SoundChannelEntry&, CSound* s) { return int32_t(s->GetLengthMs()); });
}

int32_t GetSoundFrequency(AppRecord* app, int32_t kind, uintptr_t sound) {
    return FirstOfSound(app, kind, sound, FrequencyOf);
}

int32_t GetSoundPan(AppRecord* app, int32_t kind, uintptr_t sound) {
    return FirstOfSound(app, kind, sound, [](SoundChannelEntry& c, CSound*) { return c.pan; });
}

int32_t GetSoundVolume(AppRecord* app, int32_t kind, uintptr_t sound) {
    return FirstOfSound(app, kind, sound, [](SoundChannelEntry& c, CSound*) { return c.volume; });
}

int32_t GetSoundPositionMs(AppRecord* app, int32_t kind, uintptr_t sound) {
    return FirstOfSound(app, kind, sound,
                        [](SoundChannelEntry&, CSound* s) { return int32_t(s->GetPositionMs()); });
}

// Returns 1 when at least one channel matched, whether or not the pan changed.
int32_t SetSoundPan(AppRecord* app, int32_t kind, uintptr_t sound, int32_t pan) {
    return EachOfSound(app, kind, sound,
                       [&](SoundChannelEntry& c, CSound*) { SetPanOf(app, c, pan); });
}

int32_t SetSoundPositionMs(AppRecord* app, int32_t kind, uintptr_t sound, int32_t ms) {
    return EachOfSound(app, kind, sound, [ms](SoundChannelEntry&, CSound* s) {
        s->SetPositionMs(uint32_t(ms < 0 ? 0 : ms));
    });
}

int32_t SetSoundVolume(AppRecord* app, int32_t kind, uintptr_t sound, int32_t volume) {
    return EachOfSound(app, kind, sound,
                       [&](SoundChannelEntry& c, CSound*) { SetVolumeOf(app, c, volume); });
}

int32_t SetSoundFrequency(AppRecord* app, int32_t kind, uintptr_t sound, int32_t hertz) {
    return EachOfSound(app, kind, sound,
                       [hertz](SoundChannelEntry& c, CSound* s) { SetFrequencyOf(c, s, hertz); });
}

// Master values exist only for the sample kind; the new master is pushed to every channel, and
// ApplyChannelSettings skips channels without a sound.
int32_t SetMasterPan(AppRecord* app, int32_t kind, int32_t pan) {
    if (!app || kind != kSoundKindSample) return 0;
    app->masterPan = Clamp(pan, -100, 100);
    for (SoundChannelEntry& channel : app->channels) ApplyChannelSettings(app, channel);
    return 1;
}

int32_t SetMasterVolume(AppRecord* app, int32_t kind, int32_t volume) {
    if (!app || kind != kSoundKindSample) return 0;
    app->masterVolume = Clamp(volume, 0, 100);
    for (SoundChannelEntry& channel : app->channels) ApplyChannelSettings(app, channel);
    return 1;
}

// Other kinds and a null app read as 0.
int32_t GetMasterPan(AppRecord* app, int32_t kind) {
    return app && kind == kSoundKindSample ? app->masterPan : 0;
}

int32_t GetMasterVolume(AppRecord* app, int32_t kind) {
    return app && kind == kSoundKindSample ? app->masterVolume : 0;
}
