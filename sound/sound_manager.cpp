// The sound managers: registration with the output, the device's readiness
// and primary buffer, the sound list and the operations over all sounds.
#include "sound/sound_manager.h"

#include <new>

#include "core/scalar_delete.h"
#include "core/vtable_exports.h"
#include "filters/filter_mgr.h"
#include "io/input_file.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "sound/sound_backend.h"

namespace {

// The primary buffer: with 3D control and sticky focus, then without each.
constexpr uint32_t kPrimaryFlags[] = {
    quarls::kBufferPrimary | quarls::kBufferCtrl3D | quarls::kBufferStickyFocus,
    quarls::kBufferPrimary | quarls::kBufferCtrl3D,
    quarls::kBufferPrimary,
};

template <class Visit>
void ForEachSound(CHandleList& sounds, Visit visit) {
    for (uint32_t handle = sounds.head; handle != 0;) {
        auto* sound = reinterpret_cast<CSound*>(sounds.GetNext(&handle));
        if (sound) visit(sound);
    }
}

}  // namespace

CSoundManager::CSoundManager(CSoundAPI* output, HWND) : api(output), active(0), reserved(0) {
    quarls::SoundLockGuard lock;
    if (api) ++api->managerCount;
}

// Sounds still in the list outlive the manager: they lose their buffers and
// forget it, so releasing them later touches nothing that is gone.
CSoundManager::~CSoundManager() {
    quarls::SoundLockGuard lock;
    ForEachSound(sounds, [](CSound* sound) {
        sound->Stop(1, 0);
        sound->manager = nullptr;
        static_cast<CDSSound*>(sound)->dsManager = nullptr;
    });
    sounds.FreeAll();
    if (api) --api->managerCount;
}

CSoundManager* CSoundManager::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

int32_t CSoundManager::Activate(HWND) {
    quarls::SoundLockGuard lock;
    if (!active && api && api->managers.AddTail(uintptr_t(this)) != 0) active = 1;
    return active;
}

void CSoundManager::Deactivate() {
    quarls::SoundLockGuard lock;
    if (!active || !api) return;
    StopSounds(1);
    {
        quarls::TimerHold hold(api);
        api->managers.Remove(api->managers.Find(uintptr_t(this)));
    }
    active = 0;
}

void CSoundManager::Delete() {
    if (this == nullptr) return;
    ScalarDeletingDestructor(1);
}

void CSoundManager::RemoveSound(CSound* sound) {
    quarls::TimerHold hold(api);
    sounds.Remove(sounds.Find(uintptr_t(sound)));
}

CSound* CSoundManager::CreateSound(CInputFile* stream, int32_t ownsStream, uint32_t loadFlags) {
    CSound* sound = NewSound();
    if (sound && sound->Load(stream, ownsStream, loadFlags) == 0) {
        quarls::TimerHold hold(api);
        if (sounds.AddTail(uintptr_t(sound)) != 0) return sound;
        // Without room in the list the sound is released with its stream.
        sound->Release();
        return nullptr;
    }
    if (sound) sound->ScalarDeletingDestructor(1);
    if (ownsStream && stream) stream->Delete();
    return nullptr;
}

uint32_t CSoundManager::GetFirstSoundHandle() { return sounds.head; }

CSound* CSoundManager::GetSoundByHandle(uint32_t* handle) {
    if (!handle) return nullptr;
    return reinterpret_cast<CSound*>(sounds.GetNext(handle));
}

int32_t CSoundManager::GetSoundCount() { return int32_t(sounds.capacity - sounds.freeCount); }

int32_t CSoundManager::HasSounds() { return sounds.head != 0; }

int32_t CSoundManager::IsAnyPlaying() {
    quarls::SoundLockGuard lock;
    int32_t any = 0;
    ForEachSound(sounds, [&](CSound* s) { any |= (s->playing || s->paused) ? 1 : 0; });
    return any;
}

void CSoundManager::StopTimerIfIdle() {
    if (api) api->StopTimerIfIdle();
}

void CSoundManager::PauseAll() {
    quarls::TimerHold hold(api);
    ForEachSound(sounds, [](CSound* s) {
        if (s->playing && !s->paused) s->Pause();
    });
}

void CSoundManager::PlayAll() {
    quarls::TimerHold hold(api);
    ForEachSound(sounds, [](CSound* s) {
        if (!s->playing) s->Play();
    });
}

void CSoundManager::ResumeAll() {
    quarls::TimerHold hold(api);
    ForEachSound(sounds, [](CSound* s) {
        if (s->paused) s->Resume();
    });
}

void CSoundManager::StopSounds(int32_t release) {
    {
        quarls::TimerHold hold(api);
        ForEachSound(sounds, [&](CSound* s) {
            if (release || s->playing || s->paused) s->Stop(release, 0);
        });
    }
    if (release) StopTimerIfIdle();
}

void CSoundManager::UpdateAll() {
    quarls::TimerHold hold(api);
    ForEachSound(sounds, [](CSound* s) { s->Update(); });
}

CSoundFilterMgr* CSoundManager::GetDecoderSource() { return api ? api->decoderSource : nullptr; }

CDSSoundManager::CDSSoundManager(CDSSoundAPI* output, HWND window)
    : CSoundManager(output, window), dsApi(output), primary(nullptr), coopWindow(nullptr) {
    {
        quarls::SoundLockGuard lock;
        if (!dsApi || !quarls::RegisterSoundWindowClass(dsApi) || dsApi->window) return;
        if (window) {
            dsApi->window = window;
            dsApi->ownsWindow = 0;
            return;
        }
    }
    // Made outside the lock: making a window may wait for other threads'
    // message queues, and those threads may be waiting for the lock.
    HWND made = quarls::CreateSoundWindow(dsApi);
    quarls::SoundLockGuard lock;
    if (!dsApi->window) {
        dsApi->window = made;
        dsApi->ownsWindow = 1;
    } else {
        quarls::DestroySoundWindow(made);  // another manager's came first
    }
}

CDSSoundManager::~CDSSoundManager() {
    quarls::SoundLockGuard lock;
    if (active) Deactivate();
    if (!dsApi) return;  // the output went first
    if (coopWindow) {
        if (primary) primary->Release();
        primary = nullptr;
        if (--dsApi->deviceUsers == 0) dsApi->ReleaseDevice();
        --dsApi->probeCount;
        coopWindow = nullptr;
    }
    if (dsApi->managerCount == 1) {
        if (dsApi->ownsWindow) quarls::DestroySoundWindow(dsApi->window);
        dsApi->window = nullptr;
        dsApi->ownsWindow = 1;
    }
}

CSoundManager* CDSSoundManager::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

int32_t CDSSoundManager::Activate(HWND window) {
    quarls::SoundLockGuard lock;
    if (active || !dsApi) return active;
    if (!coopWindow) {
        // One device made and released proves the machine has one; later
        // managers only count themselves.
        if (dsApi->probeCount == 0) {
            quarls::SoundDevice* probe = quarls::CreateSoundDevice();
            if (!probe) return 0;
            probe->Release();
        }
        ++dsApi->probeCount;
        HWND cooperative = window ? window : dsApi->window;
        if (!dsApi->EnsureDevice(cooperative)) {
            --dsApi->probeCount;
            return 0;
        }
        if (!primary)
            for (uint32_t flags : kPrimaryFlags)
                if ((primary = dsApi->directSound->CreateBuffer(flags, 0, nullptr))) break;
        // coopWindow marks the manager as a device user; without any window
        // at all it still needs a mark.
        coopWindow = cooperative ? cooperative : HWND_MESSAGE;
        ++dsApi->deviceUsers;
    }
    return CSoundManager::Activate(window);
}

CSound* CDSSoundManager::NewSound() { return new (std::nothrow) CDSSound(this); }

QUARLS_EXPORT_VTABLE(quarls_vtable_CSoundManager, _ZTV13CSoundManager);
QUARLS_EXPORT_VTABLE(quarls_vtable_CDSSoundManager, _ZTV15CDSSoundManager);
