/*
 * Keeps one heap-allocated list of shared palettes per registered thread. The list is reached
 * through a TLS slot that InitPaletteLists must allocate first. A process-wide array of all lists
 * is changed under the library lock. RegisterPaletteList counts nested registrations, and
 * UnregisterPaletteList destroys the list and every palette in it when the count runs out or when
 * `all` is passed. FreeAllPaletteLists tears down every list and then the slot at unload.
 */
#include "surface/palette_lists.h"

#include <cstdlib>
#include <cstring>

#include "surface/library_globals.h"
#include "surface/portable/palette_form.h"
#include "surface/shared_palette.h"

namespace quarls {

namespace {

DWORD g_slot = TLS_OUT_OF_INDEXES;

// Every registered thread's list; changed under the library lock.
ThreadPaletteList** g_lists = nullptr;
int32_t g_listCount = 0;
int32_t g_listCapacity = 0;

// Grows an array of pointers by 8 when it is full.
template <class T>
bool MakeRoom(T**& array, int32_t count, int32_t& capacity) {
    // Growth goes 8 slots at a time: at count 8 and capacity 8 the array becomes 16. On a failed
    // realloc the old block and capacity are kept.
    if (count < capacity) return true;
    const int32_t grown = capacity + 8;
    void* block = std::realloc(array, sizeof(T*) * static_cast<size_t>(grown));
    if (!block) return false;
    array = static_cast<T**>(block);
    capacity = grown;
    return true;
}

bool Register(ThreadPaletteList* list) {
    LibraryLockGuard lock(g_libraryLock);
    if (!MakeRoom(g_lists, g_listCount, g_listCapacity)) return false;
    g_lists[g_listCount++] = list;
    return true;
}

// Frees a list's palettes and the list; the library lock is held. The
// library's own prototypes may hold the thread's default palette: they lose
// it rather than keep a pointer to freed memory.
void DestroyList(ThreadPaletteList* list) {
    for (int32_t i = 0; i < list->count; ++i) {
        ForgetPrototypePalette(list->palettes[i]);
        DestroyPalette(list->palettes[i]);
    }
    std::free(list->palettes);
    std::free(list);
}

void Unregister(ThreadPaletteList* list) {
    LibraryLockGuard lock(g_libraryLock);
    for (int32_t i = 0; i < g_listCount; ++i) {
        if (g_lists[i] != list) continue;
        // This is a swap-remove: the last list fills the gap, so the register keeps no order,
        // unlike RemovePalette.
        g_lists[i] = g_lists[--g_listCount];
        break;
    }
    // An empty register gives its block back, so the next Register grows from capacity 0 again.
    if (g_listCount == 0) {
        std::free(g_lists);
        g_lists = nullptr;
        g_listCapacity = 0;
    }
    DestroyList(list);
}

}  // namespace

bool InitPaletteLists() {
    // A second call keeps the slot that is already allocated.
    if (g_slot == TLS_OUT_OF_INDEXES) g_slot = TlsAlloc();
    return g_slot != TLS_OUT_OF_INDEXES;
}

void FreeAllPaletteLists() {
    {
        LibraryLockGuard lock(g_libraryLock);
        for (int32_t i = 0; i < g_listCount; ++i) DestroyList(g_lists[i]);
        std::free(g_lists);
        g_lists = nullptr;
        g_listCount = g_listCapacity = 0;
    }
    // Other threads' slot values may still name freed lists. Resetting g_slot makes
    // CurrentPaletteList answer null from then on.
    if (g_slot != TLS_OUT_OF_INDEXES) {
        TlsFree(g_slot);
        g_slot = TLS_OUT_OF_INDEXES;
    }
}

ThreadPaletteList* CurrentPaletteList() {
    if (g_slot == TLS_OUT_OF_INDEXES) return nullptr;
    return static_cast<ThreadPaletteList*>(TlsGetValue(g_slot));
}

ThreadPaletteList* RegisterPaletteList() {
    if (g_slot == TLS_OUT_OF_INDEXES) return nullptr;
    // A nested registration reuses the list and only raises its count.
    if (ThreadPaletteList* list = CurrentPaletteList()) {
        ++list->registrations;
        return list;
    }
    // calloc zeroes count, capacity and the palette array pointer, so the list starts empty with
    // no array.
    auto* list = static_cast<ThreadPaletteList*>(std::calloc(1, sizeof(ThreadPaletteList)));
    if (!list) return nullptr;
    list->processId = GetCurrentProcessId();
    list->threadId = GetCurrentThreadId();
    list->registrations = 1;
    // If the register cannot grow, the new list is freed before it is ever stored in the slot.
    if (!Register(list)) {
        std::free(list);
        return nullptr;
    }
    TlsSetValue(g_slot, list);
    return list;
}

void UnregisterPaletteList(bool all) {
    ThreadPaletteList* list = CurrentPaletteList();
    if (!list) return;
    // Example: after two registrations, one plain call lowers the count to 1 and returns, and the
    // next reaches 0 and frees the list. With `all`, the count is ignored.
    if (!all && --list->registrations > 0) return;
    // The slot is cleared first, so this thread cannot reach the list through CurrentPaletteList
    // once it is freed.
    TlsSetValue(g_slot, nullptr);
    Unregister(list);
}

bool AppendPalette(ThreadPaletteList* list, SharedPalette* palette) {
    // On failure the palette is not added and the list is unchanged.
    if (!MakeRoom(list->palettes, list->count, list->capacity)) return false;
    list->palettes[list->count++] = palette;
    return true;
}

bool RemovePalette(ThreadPaletteList* list, SharedPalette* palette) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (list->palettes[i] != palette) continue;
        // Keeps the order: the first palette stays the thread's default one.
        std::memmove(list->palettes + i, list->palettes + i + 1,
                     sizeof(SharedPalette*) * static_cast<size_t>(list->count - i - 1));
        --list->count;
        return true;
    }
    return false;
}

// The scan follows list order, so the earliest equal palette wins, starting with the thread's
// default one.
SharedPalette* FindEqualPalette(const ThreadPaletteList* list, const PaletteColor* entries) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (PalettesEqual(PaletteColors(list->palettes[i]), entries)) return list->palettes[i];
    }
    return nullptr;
}

void DestroyPalette(SharedPalette* palette) {
    std::free(palette->inverseTable);
    if (palette->gdiPalette) DeleteObject(palette->gdiPalette);
    std::free(palette);
}

}  // namespace quarls
