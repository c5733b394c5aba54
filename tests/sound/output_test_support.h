// The sound output's tests: a fixture with the fake audio device, one sound
// filter manager over the raw PCM test plug-in and one activated sound
// manager; raw PCM files in memory; the fake buffer behind a sound.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "filters/filter_mgr.h"
#include "sound/fake_sound_device.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "sound/sound_backend.h"
#include "sound/sound_manager.h"
#include "tests/filters/filter_mgr_fixture.h"
#include "tests/sound/sound_test_support.h"

namespace sound_test {

// The raw PCM test format: "RPCM", the 16 bytes of the wave format, the data.
inline Bytes RawPcm(const WAVEFORMATEX& format, const Bytes& samples) {
    Bytes file = {'R', 'P', 'C', 'M'};
    const auto* f = reinterpret_cast<const uint8_t*>(&format);
    file.insert(file.end(), f, f + 16);
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

// Samples that never look like silence or like the fake's untouched bytes.
inline Bytes Ramp(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(1 + (i * 7) % 120);
    return b;
}

inline CDSSound* Ds(CSound* sound) { return static_cast<CDSSound*>(sound); }

inline quarls::FakeSoundBuffer* Fake(CSound* sound) {
    return static_cast<quarls::FakeSoundBuffer*>(Ds(sound)->buffer);
}

// Chooses a back end for one scope.
class BackendScope {
public:
    explicit BackendScope(int32_t backend) : previous_(SetSoundBackendForTesting(backend)) {}
    ~BackendScope() { SetSoundBackendForTesting(previous_); }

private:
    int32_t previous_;
};

class SoundOutputTest : public filter_test::PluginFolders {
protected:
    void SetUp() override {
        PluginFolders::SetUp();
        previousBackend = SetSoundBackendForTesting(Backend());
        const std::wstring folder = NewFolder();
        rpcm = Add(folder, L"sound_plugin_rpcm", L"rpcm.sft");
        filters.Initialize(folder.c_str(), intptr_t(0));
        manager = CreateSoundManager(nullptr);
        ASSERT_NE(manager, nullptr);
        api = static_cast<CDSSoundAPI*>(manager->api);
        activated = manager->Activate(nullptr);
    }
    void TearDown() override {
        for (CSound* sound : sounds) sound->Release();
        manager->Delete();
        filters.Free();
        SetSoundBackendForTesting(previousBackend);
        PluginFolders::TearDown();
    }
    virtual int32_t Backend() { return quarls::kSoundBackendFake; }

    // A sound over raw PCM samples kept by the fixture; released at the end.
    CSound* Load(const WAVEFORMATEX& format, const Bytes& samples, uint32_t flags = 0) {
        files.push_back(RawPcm(format, samples));
        CSound* sound = manager->CreateSound(Stream(files.back()), 1, flags);
        if (sound) sounds.push_back(sound);
        return sound;
    }

    // Releases a sound the fixture made before the end of the test.
    void Forget(CSound* sound) {
        for (size_t i = 0; i < sounds.size(); ++i)
            if (sounds[i] == sound) sounds.erase(sounds.begin() + i);
        sound->Release();
    }

    int32_t previousBackend = 0;
    std::wstring rpcm;
    CSoundFilterMgr filters;
    CSoundManager* manager = nullptr;
    CDSSoundAPI* api = nullptr;
    int32_t activated = 0;
    std::vector<Bytes> files;
    std::vector<CSound*> sounds;
};

}  // namespace sound_test
