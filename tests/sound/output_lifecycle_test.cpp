// Lives of the sound output's objects: one output for all sound filter
// managers, the hidden window shared by the sound managers, a machine
// without an audio device, the order in which a sound lets go of its
// decoder and stream, and threads that make, play and delete sounds and
// managers while the timer runs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/sound/output_test_support.h"
#include "tests/support/library_copy.h"

namespace {

using sound_test::BackendScope;
using sound_test::Bytes;
using sound_test::Counters;
using sound_test::Pcm;

class SoundLifecycle : public filter_test::PluginFolders {
protected:
    void SetUp() override {
        PluginFolders::SetUp();
        folder = NewFolder();
        rpcm = Add(folder, L"sound_plugin_rpcm", L"rpcm.sft");
    }

    // The output CreateSoundManager uses now (null when there is none).
    static CSoundAPI* CurrentOutput() {
        CSoundManager* probe = CreateSoundManager(nullptr);
        CSoundAPI* output = probe ? probe->api : nullptr;
        if (probe) probe->Delete();
        return output;
    }

    BackendScope backend{quarls::kSoundBackendFake};
    std::wstring folder, rpcm;
};

// Two sound filter managers share one output; it lives until the second is
// freed, and its decoder source passes to the one that stays.
TEST_F(SoundLifecycle, OneOutputForAllSoundFilterManagers) {
    EXPECT_EQ(CreateSoundManager(nullptr), nullptr);
    CSoundFilterMgr first, second;
    first.Initialize(folder.c_str(), intptr_t(0));
    CSoundAPI* output = CurrentOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->decoderSource, &first);

    second.Initialize(folder.c_str(), intptr_t(0));
    EXPECT_EQ(CurrentOutput(), output);
    // Initialising again reloads the plug-ins and keeps the output.
    first.Initialize(folder.c_str(), intptr_t(0));
    EXPECT_EQ(CurrentOutput(), output);
    EXPECT_EQ(first.GetFilterCount(), 1);

    // A sound decoded by the first manager's plug-in lets go of its decoder
    // when that manager is freed (the plug-in is unloaded).
    CSoundManager* manager = CreateSoundManager(nullptr);
    ASSERT_EQ(manager->Activate(nullptr), 1);
    const Bytes file = sound_test::RawPcm(Pcm(1, 8, 1000), sound_test::Ramp(500));
    CSound* sound = manager->CreateSound(sound_test::Stream(file), 1, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(), 1);

    first.Free();
    EXPECT_EQ(CurrentOutput(), output);
    EXPECT_EQ(output->decoderSource, &second);
    EXPECT_EQ(sound->decoder, nullptr);
    EXPECT_EQ(sound->playing, 0);
    EXPECT_EQ(sound->Play(), 0);
    sound->Release();
    manager->Delete();
    // A second Free of the same manager counts nothing.
    first.Free();
    EXPECT_EQ(CurrentOutput(), output);

    second.Free();
    EXPECT_EQ(CreateSoundManager(nullptr), nullptr);
    // A manager never initialised counts nothing either.
    CSoundFilterMgr never;
    never.Free();
    EXPECT_EQ(CreateSoundManager(nullptr), nullptr);
}

// Freeing the last sound filter manager stops every sound and the timer
// before the output goes.
TEST_F(SoundLifecycle, FreeingTheOutputStopsSoundsAndTheTimer) {
    CSoundFilterMgr filters;
    filters.Initialize(folder.c_str(), intptr_t(0));
    CSoundManager* manager = CreateSoundManager(nullptr);
    ASSERT_EQ(manager->Activate(nullptr), 1);
    Bytes file = sound_test::RawPcm(Pcm(1, 8, 1000), sound_test::Ramp(5000));
    CSound* sound = manager->CreateSound(sound_test::Stream(file), 1, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(), 1);
    CSoundAPI* output = manager->api;
    EXPECT_EQ(output->timerActive, 1);
    filters.Free();
    EXPECT_EQ(sound->playing, 0);
    EXPECT_EQ(sound_test::Ds(sound)->buffer, nullptr);
    Sleep(120);  // two periods: a live timer would step into the freed output
    // The manager forgot the output and the sound its decoder, whose plug-in
    // is gone; ending them is still safe.
    EXPECT_EQ(manager->api, nullptr);
    EXPECT_EQ(sound->decoder, nullptr);
    EXPECT_EQ(sound->Play(), 0);
    manager->Delete();
    sound->Release();
}

// Unloading the library while a streamed sound plays: the output stops it
// and kills the timer first, so no tick runs into the unloaded code. A
// private copy of the library is loaded, played and unloaded.
TEST_F(SoundLifecycle, UnloadingTheLibraryStopsTheTimer) {
    LibraryCopy copy;
    ASSERT_TRUE(copy.Load());
    copy.Proc<int32_t (*)(int32_t)>(1211)(quarls::kSoundBackendFake);
    CSoundFilterMgr* filters = copy.Proc<CSoundFilterMgr* (*)()>(795)();
    ASSERT_NE(filters, nullptr);
    using InitFn = void(ABI_THISCALL*)(CSoundFilterMgr*, const wchar_t*, intptr_t);
    copy.Proc<InitFn>(1054)(filters, folder.c_str(), 0);
    CSoundManager* manager = copy.Proc<CSoundManager* (*)(HWND)>(389)(nullptr);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->Activate(nullptr), 1);
    const Bytes file = sound_test::RawPcm(Pcm(1, 8, 1000), sound_test::Ramp(5000));
    CInputMemFile* stream = sound_test::Stream(file);
    using CreateFn = CSound*(ABI_THISCALL*)(CSoundManager*, CInputFile*, int32_t, uint32_t);
    CSound* sound = copy.Proc<CreateFn>(388)(manager, stream, 0, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(), 1);
    ASSERT_EQ(manager->api->timerActive, 1);
    copy.Unload();
    Sleep(250);  // five periods: a live timer would call into the unloaded module
    stream->Delete();
}

// The hidden window: made with the first manager, kept while another
// manager lives, destroyed with the last.
TEST_F(SoundLifecycle, TheHiddenWindowLivesWithTheManagers) {
    CSoundFilterMgr filters;
    filters.Initialize(folder.c_str(), intptr_t(0));
    CSoundManager* first = CreateSoundManager(nullptr);
    CSoundManager* second = CreateSoundManager(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* output = static_cast<CDSSoundAPI*>(first->api);
    EXPECT_EQ(output->managerCount, 2);
    HWND window = output->window;
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(output->ownsWindow, 1);

    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ(name, "SoundMgr_SoundClass");
    EXPECT_EQ(GetClassLongPtrA(window, GCL_STYLE), ULONG_PTR(0x28));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    RECT screen, placed;
    GetVirtualScreenRect(&screen);
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, screen.left - 50);
    EXPECT_EQ(placed.top, screen.top - 50);
    EXPECT_EQ(placed.right - placed.left, 10);
    EXPECT_EQ(placed.bottom - placed.top, 10);
    EXPECT_EQ(screen.right - screen.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    // A display change puts it back outside the desktop, its size kept.
    SetWindowPos(window, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(window, WM_DISPLAYCHANGE, 32, 0);
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, screen.left - 50);
    EXPECT_EQ(placed.top, screen.top - 50);
    EXPECT_EQ(placed.right - placed.left, 10);
    // Activated, it hands activation on to the next window in z-order and
    // keeps the message to itself.
    HWND other = CreateWindowExA(0, "STATIC", "next", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetWindowPos(other, window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetWindow(window, GW_HWNDNEXT), other);
    SetActiveWindow(window);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0), 0);
    DestroyWindow(other);

    // Both use one device, proved once; it goes with its last user.
    ASSERT_EQ(first->Activate(nullptr), 1);
    ASSERT_EQ(second->Activate(nullptr), 1);
    EXPECT_EQ(output->probeCount, 2);
    EXPECT_EQ(output->deviceUsers, 2);
    quarls::SoundDevice* device = output->directSound;
    ASSERT_NE(device, nullptr);

    first->Delete();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(output->managerCount, 1);
    EXPECT_EQ(output->deviceUsers, 1);
    EXPECT_EQ(output->directSound, device);
    second->Delete();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(output->window, nullptr);
    EXPECT_EQ(output->managerCount, 0);
    EXPECT_EQ(output->deviceUsers, 0);
    EXPECT_EQ(output->probeCount, 0);
    EXPECT_EQ(output->directSound, nullptr);
    filters.Free();
}

// A caller's window serves the output and stays when the managers go.
TEST_F(SoundLifecycle, ACallersWindowIsNotDestroyed) {
    CSoundFilterMgr filters;
    filters.Initialize(folder.c_str(), intptr_t(0));
    HWND own = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    CSoundManager* manager = CreateSoundManager(own);
    auto* output = static_cast<CDSSoundAPI*>(manager->api);
    EXPECT_EQ(output->window, own);
    EXPECT_EQ(output->ownsWindow, 0);
    manager->Delete();
    EXPECT_TRUE(IsWindow(own));
    DestroyWindow(own);
    filters.Free();
}

// Without an audio device the manager does not activate and sounds load but
// do not play.
TEST_F(SoundLifecycle, WithoutAnAudioDevice) {
    BackendScope none(quarls::kSoundBackendFakeNoDevice);
    CSoundFilterMgr filters;
    filters.Initialize(folder.c_str(), intptr_t(0));
    CSoundManager* manager = CreateSoundManager(nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Activate(nullptr), 0);
    EXPECT_EQ(static_cast<CDSSoundAPI*>(manager->api)->probeCount, 0);
    Bytes file = sound_test::RawPcm(Pcm(2, 16, 44100), sound_test::Ramp(17640));
    CSound* sound = manager->CreateSound(sound_test::Stream(file), 1, 0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Play(), 0);
    EXPECT_EQ(sound->IsPlaying(), 0);
    EXPECT_EQ(sound->SetVolume(500), 1);
    sound->Release();
    manager->Delete();
    filters.Free();
}

// A stream over bytes that records when it is deleted, and what the
// decoder's plug-in had done by then.
class TrackingStream final : public CInputFile {
public:
    TrackingStream(const Bytes& bytes, std::wstring plugin)
        : inner_(sound_test::Stream(bytes)), plugin_(std::move(plugin)) {}
    CInputFile* ScalarDeletingDestructor(uint32_t deleteFlags) override {
        ++deletes;
        closesAtDelete = Counters(plugin_).closes;
        releasedAtDelete = Counters(plugin_).released;
        inner_->Delete();
        this->~TrackingStream();
        if (deleteFlags & 1) ::operator delete(this);
        return this;
    }
    uint32_t Read(void* b, uint32_t n, uint32_t* got) override { return inner_->Read(b, n, got); }
    uint32_t Read(void* b, uint32_t n) override { return inner_->Read(b, n); }
    uint32_t ReadByte(uint8_t* v) override { return inner_->ReadByte(v); }
    uint32_t GetPosition() override { return inner_->GetPosition(); }
    uint32_t GetLength() override { return inner_->GetLength(); }
    uint32_t Seek(int32_t offset, int32_t origin) override { return inner_->Seek(offset, origin); }
    uint32_t Attach(HANDLE) override { return 0; }
    HANDLE Detach() override { return INVALID_HANDLE_VALUE; }
    uint8_t* ReadBlock(uint32_t n) override { return inner_->ReadBlock(n); }
    void FreeBlock(void*) override {}
    const char* GetFileName() override { return ""; }
    const wchar_t* GetFileNameW() override { return L""; }

    static inline int deletes = 0, closesAtDelete = 0, releasedAtDelete = 0;

private:
    CInputMemFile* inner_;
    std::wstring plugin_;
};

// Release stops the sound and ends the decoder before the owned stream
// goes; loading into a playing sound lets all of that go first; a stream no
// plug-in reads gives no sound and is deleted once.
TEST_F(SoundLifecycle, DecoderAndStreamGoInOrder) {
    CSoundFilterMgr filters;
    filters.Initialize(folder.c_str(), intptr_t(0));
    CSoundManager* manager = CreateSoundManager(nullptr);
    ASSERT_EQ(manager->Activate(nullptr), 1);
    const Bytes file = sound_test::RawPcm(Pcm(1, 8, 1000), sound_test::Ramp(5000));

    const SoundPluginCounters start = Counters(rpcm);
    TrackingStream::deletes = 0;
    CSound* sound = manager->CreateSound(new TrackingStream(file, rpcm), 1, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(), 1);
    EXPECT_EQ(manager->GetSoundCount(), 1);

    // Another stream loaded into the playing sound.
    CSound* same = sound;
    EXPECT_EQ(sound->Load(new TrackingStream(file, rpcm), 1, 0), 0);
    EXPECT_EQ(sound, same);
    EXPECT_EQ(sound->playing, 0);
    EXPECT_EQ(sound_test::Ds(sound)->buffer, nullptr);
    EXPECT_EQ(TrackingStream::deletes, 1);
    EXPECT_EQ(TrackingStream::closesAtDelete - start.closes, 1);
    EXPECT_EQ(TrackingStream::releasedAtDelete - start.released, 1);
    ASSERT_EQ(sound->Play(), 1);

    sound->Release();
    EXPECT_EQ(manager->GetSoundCount(), 0);
    EXPECT_EQ(TrackingStream::deletes, 2);
    EXPECT_EQ(TrackingStream::closesAtDelete - start.closes, 2);
    EXPECT_EQ(TrackingStream::releasedAtDelete - start.released, 2);

    const Bytes junk = {'J', 'U', 'N', 'K', 0, 0, 0, 0};
    EXPECT_EQ(manager->CreateSound(new TrackingStream(junk, rpcm), 1, 0), nullptr);
    EXPECT_EQ(TrackingStream::deletes, 3);
    EXPECT_EQ(manager->GetSoundCount(), 0);
    manager->Delete();
    filters.Free();
}

// The manager's operations over its sounds and their handles.
TEST_F(SoundLifecycle, ManagerOperationsOverItsSounds) {
    CSoundFilterMgr filters;
    filters.Initialize(folder.c_str(), intptr_t(0));
    CSoundManager* manager = CreateSoundManager(nullptr);
    ASSERT_EQ(manager->Activate(nullptr), 1);
    EXPECT_EQ(manager->GetDecoderSource(), &filters);
    EXPECT_EQ(manager->HasSounds(), 0);
    std::vector<Bytes> files;
    std::vector<CSound*> made;
    for (uint32_t bytes : {500u, 3000u, 800u}) {
        files.push_back(sound_test::RawPcm(Pcm(1, 8, 1000), sound_test::Ramp(bytes)));
        made.push_back(manager->CreateSound(sound_test::Stream(files.back()), 1, 0));
        ASSERT_NE(made.back(), nullptr);
    }
    EXPECT_EQ(manager->GetSoundCount(), 3);
    EXPECT_EQ(manager->HasSounds(), 1);
    std::vector<CSound*> listed;
    for (uint32_t h = manager->GetFirstSoundHandle(); h != 0;)
        listed.push_back(manager->GetSoundByHandle(&h));
    EXPECT_EQ(listed, made);

    EXPECT_EQ(manager->IsAnyPlaying(), 0);
    manager->PlayAll();
    for (CSound* s : made) EXPECT_EQ(s->playing, 1);
    manager->PauseAll();
    for (CSound* s : made) EXPECT_EQ(s->IsPaused(), 1);
    EXPECT_EQ(manager->IsAnyPlaying(), 1);
    manager->ResumeAll();
    for (CSound* s : made) EXPECT_EQ(s->playing, 1);
    manager->StopSounds(0);
    for (CSound* s : made) EXPECT_EQ(s->playing, 0);
    EXPECT_NE(sound_test::Ds(made[0])->buffer, nullptr);
    manager->StopSounds(1);
    EXPECT_EQ(sound_test::Ds(made[0])->buffer, nullptr);
    EXPECT_EQ(manager->api->timerActive, 0);

    manager->RemoveSound(made[1]);
    EXPECT_EQ(manager->GetSoundCount(), 2);
    made[1]->Release();  // already out of the list
    EXPECT_EQ(manager->GetSoundCount(), 2);
    EXPECT_EQ(made[0]->SetUserValue(77), 77u);
    EXPECT_EQ(made[0]->GetUserValue(), 77u);
    made[0]->Release();
    made[2]->Release();
    manager->Deactivate();
    EXPECT_EQ(manager->active, 0);
    manager->Delete();
    filters.Free();
}

// Two threads make managers and sounds, play them and delete them while the
// timer steps; it must end (the timer step and a manager's end once waited
// for each other).
TEST_F(SoundLifecycle, ThreadsPlayAndDeleteWhileTheTimerRuns) {
    CSoundFilterMgr filters;
    filters.Initialize(folder.c_str(), intptr_t(0));
    const Bytes streamed = sound_test::RawPcm(Pcm(1, 8, 1000), sound_test::Ramp(4000));
    const Bytes whole = sound_test::RawPcm(Pcm(1, 8, 1000), sound_test::Ramp(500));
    std::atomic<int> played{0};
    auto work = [&](int seed) {
        for (int round = 0; round < 25; ++round) {
            CSoundManager* manager = CreateSoundManager(nullptr);
            if (!manager) continue;
            manager->Activate(nullptr);
            CSound* sounds[3] = {
                manager->CreateSound(sound_test::Stream(streamed), 1, 0),
                manager->CreateSound(sound_test::Stream(whole), 1, 0),
                manager->CreateSound(sound_test::Stream(streamed), 1, kSoundLoadDeferredStart),
            };
            for (CSound* s : sounds)
                if (s && s->Play()) ++played;
            for (int step = 0; step < 4; ++step) {
                for (CSound* s : sounds)
                    if (s && sound_test::Fake(s))
                        sound_test::Fake(s)->MoveCursor(uint32_t((round + step + seed) * 97));
                manager->UpdateAll();
                if (sounds[0]) sounds[0]->GetPosition();
                Sleep(seed + step % 3);
            }
            if (round % 2 && sounds[1]) {
                sounds[1]->Release();
                sounds[1] = nullptr;
            }
            if (round % 3 == 0) manager->StopSounds(1);
            manager->Delete();
            for (CSound* s : sounds)
                if (s) s->Release();
        }
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    EXPECT_GT(played.load(), 0);
    filters.Free();
}

}  // namespace
