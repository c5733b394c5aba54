// Per-thread palette lists. Each thread that registers gets one list of the
// shared palettes made on it, found through a thread-local slot; a
// process-wide register of all lists lets the library free them when it is
// unloaded. The lists themselves are used without locks, by their own thread
// only; the register changes under the library lock.
#pragma once

#include <windows.h>

#include <cstdint>

#include "render/portable/palette_match.h"

struct SharedPalette;

namespace quarls {

struct ThreadPaletteList {
    DWORD processId;
    DWORD threadId;
    int32_t count;
    int32_t capacity;
    SharedPalette** palettes;  // the first is the thread's default palette
    int32_t registrations;
};

// Allocates the thread-local slot (process attach); false when none is left.
bool InitPaletteLists();
// Frees every thread's list with all its palettes, and the slot (process
// detach).
void FreeAllPaletteLists();

// The calling thread's list, or null when it has not registered.
ThreadPaletteList* CurrentPaletteList();
// The calling thread's list, made with one registration or given one more;
// null when it cannot be made.
ThreadPaletteList* RegisterPaletteList();
// Takes one registration away; at none left (or at once with `all`, when the
// thread ends) frees the list and every palette in it, whatever their
// reference counts.
void UnregisterPaletteList(bool all);

// Appends a palette, growing the array by 8; false when that fails.
bool AppendPalette(ThreadPaletteList* list, SharedPalette* palette);
// Removes a palette; false when it is not in the list.
bool RemovePalette(ThreadPaletteList* list, SharedPalette* palette);
// A palette of the list equal to the given entries (shared palette
// equality), or null.
SharedPalette* FindEqualPalette(const ThreadPaletteList* list, const PaletteColor* entries256);

// Frees a palette's inverse table, GDI palette and the object itself.
void DestroyPalette(SharedPalette* palette);

}  // namespace quarls
