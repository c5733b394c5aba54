// The choice of back end for the sound output's devices.
#include "sound/sound_backend.h"

namespace quarls {

namespace {

volatile LONG g_backend = kSoundBackendDirectSound;

}  // namespace

SoundDevice* CreateSoundDevice() {
    switch (g_backend) {
        case kSoundBackendFake: return CreateFakeSoundDevice();
        case kSoundBackendFakeNoDevice: return nullptr;
        default: return CreateDirectSoundDevice();
    }
}

}  // namespace quarls

int32_t SetSoundBackendForTesting(int32_t backend) {
    if (backend < quarls::kSoundBackendDirectSound || backend > quarls::kSoundBackendFakeNoDevice)
        return quarls::g_backend;
    return InterlockedExchange(&quarls::g_backend, backend);
}
