// The application's sound table (bank table 1): sound entries under
// handles, shared and reference counted, found by name without regard to
// case in any script, and entries that describe a block of a file loaded
// in place when first played. Exported; plain cdecl functions.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "bank/portable/bank_tables.h"
#include "channels/portable/sound_entry_layout.h"
#include "frame/app_record.h"

// One entry: the bank's common header, the flags, the name, then the data.
// Fixed width: the same on every architecture.
struct SoundEntry {
    quarls::BankItemHeader header;
    uint32_t flags;        // SOUND_* of the caller's low 16 bits
    uint32_t reserved;     // 0
    int32_t nameCapacity;  // UTF-16 units
    wchar_t name[4];       // nameCapacity units, zero-terminated
};
static_assert(offsetof(SoundEntry, flags) == 16 && offsetof(SoundEntry, nameCapacity) == 24 &&
                  offsetof(SoundEntry, name) == quarls::kSoundEntryFixedBytes,
              "sound entries keep their header layout");

// AddSound's and SetSound's flags above the stored ones.
enum : uint32_t {
    ADD_SOUND_SHARE = 0x10000,          // an identical entry already there is shared
    ADD_SOUND_SKIP_CHECKSUM = 0x20000,  // the checksum stays 0
};

// GetSoundInfo's description.
struct SoundInfo {
    uint32_t checksum;
    int32_t extraReferences;
    int32_t storedSize;  // data size plus the name's length in bytes of the form asked for
    uint32_t flags;
    int32_t reserved;    // 0
    int32_t nameLength;  // characters of that form
};

// A new entry of `size` bytes copied from `data` (zeros when null): its
// handle, 0 on failure. The ANSI forms read names in the system code page.
int32_t AddSound(AppRecord* app, uint32_t flags, const wchar_t* name, const void* data,
                 int32_t size);
int32_t AddSoundA(AppRecord* app, uint32_t flags, const char* name, const void* data, int32_t size);
// The same at `handle`, replacing (after stopping the channels that play
// it) the entry there and keeping its references: the handle, 0 on failure.
int32_t SetSound(AppRecord* app, int32_t handle, uint32_t flags, const wchar_t* name,
                 const void* data, int32_t size);
int32_t SetSoundA(AppRecord* app, int32_t handle, uint32_t flags, const char* name,
                  const void* data, int32_t size);
// Drops one reference; with the last, the channels playing the entry are
// stopped and it is freed. The remaining count, 0 when freed or absent.
int32_t ReleaseSoundEntry(AppRecord* app, int32_t handle);
// The first entry of `kind` (0: any) whose name matches without case.
int32_t FindSound(AppRecord* app, int32_t kind, const wchar_t* name);
int32_t FindSoundA(AppRecord* app, int32_t kind, const char* name);
// Copies the data to `out` when given; the data size, 0 for no entry.
int32_t GetSoundData(AppRecord* app, int32_t handle, void* out);
void* GetSoundDataPointer(AppRecord* app, int32_t handle);
// 1 with `out` filled, 0 (and `out` cleared) for no entry.
int32_t GetSoundInfo(AppRecord* app, int32_t handle, SoundInfo* out);
int32_t GetSoundInfoW(AppRecord* app, int32_t handle, SoundInfo* out);
// The name into `buffer` (capacity characters, terminator included, cut to
// fit); its whole length, 0 for no entry.
int32_t GetSoundName(AppRecord* app, int32_t handle, char* buffer, int32_t capacity);
int32_t GetSoundNameW(AppRecord* app, int32_t handle, wchar_t* buffer, int32_t capacity);
int32_t AddSoundReference(AppRecord* app, int32_t handle);
// Replaces the kind bits; 1, or 0 for no entry.
int32_t SetSoundKind(AppRecord* app, int32_t handle, int32_t kind);

namespace quarls {

SoundEntry* SoundEntryOf(AppRecord* app, int32_t handle);
inline uint8_t* SoundDataOf(SoundEntry* entry) {
    return reinterpret_cast<uint8_t*>(entry) + entry->header.headerSize;
}
// Whether two names match without regard to case.
bool SoundNamesMatch(const wchar_t* a, const wchar_t* b);
// Reads the block a descriptor entry describes and stores the sound in its
// place at the same handle: true when the entry now holds the sound.
bool LoadDescribedSound(AppRecord* app, int32_t handle);

}  // namespace quarls
