// The library module's entry point. Thread notifications stay enabled: the
// per-thread state registers and frees itself on thread attach and detach.
#include <windows.h>

#include "channels/sound_channels.h"
#include "drivers/driver_loader.h"
#include "filters/filter_mgr.h"
#include "images/driver_images.h"
#include "images/packed_dibs.h"
#include "sprites/collision_masks.h"
#include "sprites/frame_sprites.h"
#include "surface/library_startup.h"
#include "surface/prototypes.h"
#include "text/text_conversion.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            quarls::SetDriverLoader(quarls::LoadDriver);
            DetectWideApi();
            quarls::InstallDriverImageSeams();
            quarls::InstallSpriteSeams();
            quarls::InstallCollisionSeams();
            quarls::InstallChannelSeams();
            if (!quarls::LibraryProcessAttach(instance)) return FALSE;
            quarls::RefreshDibSixteenColors();
            return TRUE;
        case DLL_THREAD_ATTACH:
            quarls::LibraryThreadAttach();
            quarls::RefreshDibSixteenColors();
            break;
        case DLL_THREAD_DETACH:
            quarls::LibraryThreadDetach();
            break;
        case DLL_PROCESS_DETACH:
            if (!reserved) quarls::EndSoundOutput();  // stops its timer while the code is here
            // A non-null reserved pointer: the process is exiting.
            quarls::LibraryProcessDetach(reserved != nullptr);
            break;
    }
    return TRUE;
}
