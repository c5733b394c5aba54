// The sound output: the manager list, the update timer and the ways callers
// hold it off, and the device form that owns the audio device and the
// hidden window.
#include "sound/sound_api.h"

#include <mmsystem.h>

#include <new>

#include "core/scalar_delete.h"
#include "core/vtable_exports.h"
#include "filters/filter_mgr.h"
#include "sound/sound.h"
#include "sound/sound_backend.h"
#include "sound/sound_manager.h"

namespace {

constexpr UINT kTimerPeriodMs = 50;
constexpr UINT kTimerResolutionMs = 10;

// How deeply the thread that owns the sound lock holds the timer off; only
// that thread reads or writes it.
int32_t g_holdDepth = 0;

// Iterates a handle list's values in order; the next handle is read before
// `visit` runs, so it may remove the current node.
template <class T, class Visit>
void ForEach(CHandleList& list, Visit visit) {
    for (uint32_t handle = list.head; handle != 0;) {
        T* item = reinterpret_cast<T*>(list.GetNext(&handle));
        if (item) visit(item);
    }
}

// The timer's step. It takes `busy` first; when a caller holds the timer
// off (or another step still runs) it does nothing, and when the sound lock
// is taken it lets `busy` go and skips this tick rather than wait: the
// lock's owner may be waiting for `busy`.
void CALLBACK TimerTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* api = reinterpret_cast<CSoundAPI*>(user);
    if (InterlockedExchange(&api->busy, 1) != 0) return;
    if (!TryEnterCriticalSection(quarls::SoundLock())) {
        InterlockedExchange(&api->busy, 0);
        return;
    }
    api->Update();
    InterlockedExchange(&api->busy, 0);
    LeaveCriticalSection(quarls::SoundLock());
}

// The sound layer's side of the filter managers' seam.
CSoundAPI* MakeOutput(CSoundFilterMgr* source) { return new (std::nothrow) CDSSoundAPI(source); }
void EndOutput(CSoundAPI* output) { output->Delete(); }
// The departing source unloads its plug-ins next: sounds let go of the
// decoders they made (such a sound no longer plays until it is loaded again).
void SetSource(CSoundAPI* output, CSoundFilterMgr* source) {
    quarls::TimerHold hold(output);
    ForEach<CSoundManager>(output->managers, [](CSoundManager* m) {
        ForEach<CSound>(m->sounds, [](CSound* s) {
            s->Stop(1, 0);
            s->DropDecoder();
        });
    });
    output->decoderSource = source;
}

// Installed as the library loads (the filter managers need it from their
// first Initialize on).
[[maybe_unused]] const bool g_seamInstalled = [] {
    quarls::InstallSoundOutputSeam({MakeOutput, EndOutput, SetSource});
    return true;
}();

}  // namespace

namespace quarls {

SoundLockGuard::SoundLockGuard() { EnterCriticalSection(SoundLock()); }
SoundLockGuard::~SoundLockGuard() { LeaveCriticalSection(SoundLock()); }

TimerHold::TimerHold(CSoundAPI* api) : api_(api) {
    EnterCriticalSection(SoundLock());
    if (g_holdDepth++ == 0 && api_) {
        // Only a step that already took `busy` and has not yet tried the
        // lock can hold it; it lets go at once.
        while (InterlockedExchange(&api_->busy, 1) != 0) Sleep(0);
    }
}

TimerHold::~TimerHold() {
    if (--g_holdDepth == 0 && api_) InterlockedExchange(&api_->busy, 0);
    LeaveCriticalSection(SoundLock());
}

}  // namespace quarls

CSoundAPI::CSoundAPI()
    : busy(0), timerActive(0), timerID(0), managerCount(0), decoderSource(nullptr) {}

CSoundAPI::~CSoundAPI() {}

CSoundAPI* CSoundAPI::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

void CSoundAPI::StopAll() {
    quarls::SoundLockGuard lock;
    ForEach<CSoundManager>(managers, [](CSoundManager* m) { m->StopSounds(1); });
}

void CSoundAPI::Update() {
    quarls::SoundLockGuard lock;
    ForEach<CSoundManager>(managers, [](CSoundManager* m) {
        ForEach<CSound>(m->sounds, [](CSound* s) { s->Update(); });
    });
}

bool CSoundAPI::StartTimer() {
    quarls::SoundLockGuard lock;
    if (timerActive) return true;
    const MMRESULT id =
        timeSetEvent(kTimerPeriodMs, kTimerResolutionMs, TimerTick, DWORD_PTR(this),
                     TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    if (id == 0) return false;
    timerID = id;
    timerActive = 1;
    return true;
}

void CSoundAPI::StopTimer() {
    quarls::TimerHold hold(this);
    if (!timerActive) return;
    // The step that may be running skips (the lock is ours) and the kill
    // waits for it to return.
    timeKillEvent(timerID);
    timerActive = 0;
    timerID = 0;
}

bool CSoundAPI::AnySoundActive() {
    quarls::SoundLockGuard lock;
    bool any = false;
    ForEach<CSoundManager>(managers, [&](CSoundManager* m) { any = any || m->IsAnyPlaying(); });
    return any;
}

void CSoundAPI::StopTimerIfIdle() {
    quarls::SoundLockGuard lock;
    if (timerActive && !AnySoundActive()) StopTimer();
}

CDSSoundAPI::CDSSoundAPI(CSoundFilterMgr* source)
    : probeCount(0),
      deviceUsers(0),
      directSound(nullptr),
      className("SoundMgr_SoundClass"),
      classRegistered(0),
      window(nullptr),
      ownsWindow(1) {
    decoderSource = source;
}

CDSSoundAPI::~CDSSoundAPI() {
    if (window && ownsWindow) quarls::DestroySoundWindow(window);
    window = nullptr;
    ReleaseDevice();
    quarls::UnregisterSoundWindowClass(this);
}

CSoundAPI* CDSSoundAPI::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

CSoundManager* CDSSoundAPI::CreateManager(HWND forWindow) {
    return new (std::nothrow) CDSSoundManager(this, forWindow);
}

void CDSSoundAPI::StopAll() {
    quarls::SoundLockGuard lock;
    CSoundAPI::StopAll();
    ForEach<CSoundManager>(managers, [](CSoundManager* m) {
        auto* manager = static_cast<CDSSoundManager*>(m);
        if (manager->primary) manager->primary->Release();
        manager->primary = nullptr;
    });
    ReleaseDevice();
}

void CDSSoundAPI::GetOutputFormat(const WAVEFORMATEX* source, WAVEFORMATEX* out) {
    if (source && out) *out = *source;
}

void CDSSoundAPI::Delete() {
    if (this == nullptr) return;
    {
        quarls::SoundLockGuard lock;
        StopAll();
        StopTimer();
        // Managers the caller still holds outlive the output: they forget it,
        // so ending them later touches nothing that is gone, and their
        // sounds let go of decoders whose plug-ins are unloaded next.
        ForEach<CSoundManager>(managers, [](CSoundManager* m) {
            ForEach<CSound>(m->sounds, [](CSound* s) { s->DropDecoder(); });
            m->active = 0;
            m->api = nullptr;
            static_cast<CDSSoundManager*>(m)->dsApi = nullptr;
            static_cast<CDSSoundManager*>(m)->coopWindow = nullptr;
        });
        managers.FreeAll();
    }
    ScalarDeletingDestructor(1);
}

bool CDSSoundAPI::EnsureDevice(HWND cooperativeWindow) {
    quarls::SoundLockGuard lock;
    if (directSound) return true;
    directSound = quarls::CreateSoundDevice();
    if (!directSound) return false;
    directSound->SetCooperativeLevel(cooperativeWindow ? cooperativeWindow : window,
                                     quarls::kSoundPriorityLevel);
    return true;
}

void CDSSoundAPI::ReleaseDevice() {
    quarls::SoundLockGuard lock;
    if (directSound) directSound->Release();
    directSound = nullptr;
}

CSoundManager* CreateSoundManager(HWND window) {
    quarls::SoundLockGuard lock;
    CSoundAPI* output = quarls::CurrentSoundOutput();
    return output ? output->CreateManager(window) : nullptr;
}

QUARLS_EXPORT_VTABLE(quarls_vtable_CSoundAPI, _ZTV9CSoundAPI);
QUARLS_EXPORT_VTABLE(quarls_vtable_CDSSoundAPI, _ZTV11CDSSoundAPI);
