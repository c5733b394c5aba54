// What the channel tests share: an application, the sound output's fixture
// (fake audio device, raw PCM plug-in, one sound manager), the fake
// sequencer, sample entries in the sound table and files in a temporary
// folder.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "channels/sequencer.h"
#include "channels/sound_channels.h"
#include "channels/sound_entries.h"
#include "frame/app_bank.h"
#include "frame/application.h"
#include "tests/sound/output_test_support.h"

namespace channel_test {

using sound_test::Bytes;

// A short whole sound: 0.1 s of 8-bit mono at 8000 Hz.
inline Bytes ShortSample(size_t bytes = 800) {
    return sound_test::RawPcm(sound_test::Pcm(1, 8, 8000), sound_test::Ramp(bytes));
}

inline uintptr_t Name(const wchar_t* name) { return uintptr_t(name); }
inline uintptr_t Name(const char* name) { return uintptr_t(name); }

// A file of the test's temporary folder, deleted with the fixture.
class TempFiles {
public:
    ~TempFiles() {
        for (const std::wstring& path : paths_) DeleteFileW(path.c_str());
    }
    std::wstring Write(const wchar_t* name, const Bytes& bytes) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::wstring path = std::wstring(temp) + L"quarls-channels-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" + name;
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (file != INVALID_HANDLE_VALUE) {
            WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
            CloseHandle(file);
        }
        paths_.push_back(path);
        return path;
    }

private:
    std::vector<std::wstring> paths_;
};

class ChannelTest : public sound_test::SoundOutputTest {
protected:
    void SetUp() override {
        SoundOutputTest::SetUp();
        previousSequencer = SetSequencerForTesting(1);
        sequencer = GetFakeSequencerForTesting();
        app = CreateApplication(GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        if (app) DestroyApplication(app);
        SetSequencerForTesting(previousSequencer);
        SoundOutputTest::TearDown();
    }

    int32_t AddSample(const wchar_t* name, const Bytes& bytes = ShortSample()) {
        return AddSound(app, quarls::kSoundKindSample, name, bytes.data(), int32_t(bytes.size()));
    }
    // Plays a bank handle on a channel the scan chooses (or `channel`).
    uint64_t Play(uintptr_t sound, uint32_t flags = 0, int32_t loops = 1, int32_t channel = 0) {
        return PlayBankSound(manager, app, sound, nullptr, flags, loops, channel);
    }
    CSound* SoundAt(int32_t channel) {
        return static_cast<CSound*>(app->channels[channel - 1].sound);
    }
    // The sound of a channel reaches its end (a whole sound's buffer stops).
    void Finish(int32_t channel) { sound_test::Fake(SoundAt(channel))->FinishPlaying(); }

    AppRecord* app = nullptr;
    quarls::FakeSequencer* sequencer = nullptr;
    int32_t previousSequencer = 0;
    TempFiles temp;
};

}  // namespace channel_test
