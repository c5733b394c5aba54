/*
 * Helpers over a table of sound channels: a bounds-checked lookup of a channel by 1-based number,
 * matching a channel against a bank handle or a name, owned copies of names, emptying a channel,
 * and pushing the master and per-channel volume, pan and frequency to the channel's sound. Names
 * are stored in ANSI or wide form as the PLAY_ANSI_NAME bit says, and comparisons widen both sides
 * to wide strings before matching.
 */
#include "channels/channel_state.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "channels/sound_channels.h"
#include "channels/sound_entries.h"
#include "sound/sound.h"

namespace quarls {

namespace {

std::wstring Widen(const char* text) {
    // With a length of -1 the count includes the terminator, which is trimmed after the second
    // call.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring out(size_t(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], units);
    out.resize(size_t(units - 1));
    return out;
}

}  // namespace

bool ChannelBusy(const SoundChannelEntry& channel) {
    CSound* sound = SoundOf(channel);
    return sound && (sound->IsPlaying() || sound->IsPaused());
}

// True only for a channel that holds a sound which is neither playing nor paused.
bool ChannelFinished(const SoundChannelEntry& channel) {
    return SoundOf(channel) && !ChannelBusy(channel);
}

std::wstring WideNameOf(uintptr_t name, uint32_t form) {
    if (!IsNamePointer(name)) return std::wstring();
    if (form & PLAY_ANSI_NAME) return Widen(reinterpret_cast<const char*>(name));
    return std::wstring(reinterpret_cast<const wchar_t*>(name));
}

// Both names are read in the recorded form, so the argument must use the same character width as
// the stored name.
bool NamesMatch(const void* recorded, uint32_t form, uintptr_t argument) {
    if (!recorded || !IsNamePointer(argument)) return false;
    const std::wstring a = WideNameOf(uintptr_t(recorded), form);
    const std::wstring b = WideNameOf(argument, form);
    return SoundNamesMatch(a.c_str(), b.c_str());
}

bool ChannelMatches(const SoundChannelEntry& channel, uintptr_t sound) {
    if (!channel.sound && !channel.bankHandle) return false;
    // 0 matches any occupied channel; other values that are not name pointers count as bank
    // handles, accepted only up to kLargestHandle.
    if (sound == 0) return true;
    if (!IsNamePointer(sound))
        return sound <= kLargestHandle && channel.bankHandle == int32_t(sound);
    return NamesMatch(channel.name, channel.flags, sound);
}

void* CopyName(uintptr_t name, uint32_t form) {
    if (!IsNamePointer(name)) return nullptr;
    // The byte count includes the terminator, two bytes a wide character.
    const size_t bytes = (form & PLAY_ANSI_NAME)
                             ? std::strlen(reinterpret_cast<const char*>(name)) + 1
                             : (std::wcslen(reinterpret_cast<const wchar_t*>(name)) + 1) * 2;
    void* copy = std::malloc(bytes);
    if (copy) std::memcpy(copy, reinterpret_cast<const void*>(name), bytes);
    return copy;
}

void FreeNameCopy(void* name) { std::free(name); }

void EmptyChannel(SoundChannelEntry& channel) {
    if (CSound* sound = SoundOf(channel)) sound->Release();
    FreeNameCopy(channel.name);
    channel.sound = nullptr;
    channel.name = nullptr;
    channel.bankHandle = 0;
    // Only the lock bit survives, so a locked channel stays locked after it is emptied.
    channel.flags &= CHANNEL_LOCKED;
}

SoundChannelEntry* ChannelAt(AppRecord* app, int32_t channel) {
    // Numbers are 1-based and must lie within both the app's channelCount and kSoundChannelCount.
    if (!app || channel < 1 || channel > app->channelCount || channel > kSoundChannelCount)
        return nullptr;
    return &app->channels[channel - 1];
}

void ApplyChannelSettings(AppRecord* app, SoundChannelEntry& channel) {
    CSound* sound = SoundOf(channel);
    if (!sound) return;
    // Two 0..100 volumes combine into 0..1000, e.g. 80 * 50 / 10 = 400; pans are summed, clamped
    // and scaled by 10, e.g. 60 + 70 = 130 becomes 100, sent as 1000.
    sound->SetVolume(app->masterVolume * channel.volume / 10);
    int32_t pan = app->masterPan + channel.pan;
    pan = pan < -100 ? -100 : pan > 100 ? 100 : pan;
    sound->SetPan(pan * 10);
    if (channel.frequency) sound->SetFrequency(uint32_t(channel.frequency));
}

}  // namespace quarls
