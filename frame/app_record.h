// The application record: one per running application, created by
// CreateApplication and handed to callers as a handle. Callers and the
// library's own modules read its fields, so they stay in this order; on
// i686 the layout is fixed below, on x86-64 the pointer fields widen.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "bank/portable/bank_tables.h"

class CHandleList;
class cSurfaceImplementation;
struct SharedPalette;

// One sample channel of the application's sound state.
struct SoundChannelEntry {
    int32_t bankHandle;  // 0: none
    void* name;          // heap copy of the name played by (ANSI or UTF-16)
    uint32_t flags;      // play flags; 0x40 ANSI name, 0x80 UTF-16 name, 0x10000 locked
    void* sound;         // the playing sound object
    int32_t volume;      // 0..100, initially 100
    int32_t pan;         // -100..100
    int32_t frequency;   // 0: the sound's own rate
};

// The music channel: MIDI through the system's sequencer.
struct MusicChannelState {
    int32_t deviceId;      // -1 while closed
    uintptr_t music;       // bank handle or name pointer
    uint32_t playFlags;
    HWND notifyWindow;
    int32_t playsLeft;
    int32_t paused;
    int32_t savedPosition;
    wchar_t* fileName;     // heap copy
};

constexpr int kSoundChannelCount = 48;

// Display mode bits.
enum : uint16_t {
    APP_MODE_DEPTH_MASK = 0x0F,
    APP_MODE_DRIVER = 0x10,
    APP_MODE_PREFER_D3D11 = 0x40,
    APP_MODE_PREFER_D3D8 = 0x80,
};
// Application flags.
enum : uint16_t { APP_FLAG_DESTROYING = 0x1 };

struct AppRecord {
    HINSTANCE instance;
    uint16_t displayMode;  // depth code in bits 0-3 (3 = 8 bits, initially)
    uint16_t appFlags;
    int32_t paletteColorCount;
    SharedPalette* palette;
    quarls::BankTables bank;
    uint32_t reserved[2];
    cSurfaceImplementation* workSurface;
    int32_t masterVolume;  // 100
    int32_t masterPan;     // 0
    int32_t channelCount;  // 48
    SoundChannelEntry channels[kSoundChannelCount];
    MusicChannelState music;
    CHandleList* frames;
    void* verticalBlank;   // the vertical-blank interface, obtained on request
    int32_t drawCounter;
    uint32_t lastDrawTime;
    void* driverObjects[8];
    int32_t bankExpiryCursor;
    void* faceNameMap;     // face name -> substitute face name
    int32_t faceNameCount;
};

#if defined(__i386__)
static_assert(sizeof(SoundChannelEntry) == 28, "channel entries are 28 bytes");
static_assert(sizeof(MusicChannelState) == 32, "layout");
static_assert(offsetof(AppRecord, bank) == 16, "layout");
static_assert(offsetof(AppRecord, workSurface) == 48, "layout");
static_assert(offsetof(AppRecord, channels) == 64, "layout");
static_assert(offsetof(AppRecord, frames) - offsetof(AppRecord, channels) == 1376,
              "48 channel entries and the music state fill 1376 bytes");
static_assert(offsetof(AppRecord, driverObjects) == 1456, "layout");
static_assert(sizeof(AppRecord) == 1500, "layout");
#endif
