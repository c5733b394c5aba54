#include "surface/library_startup.h"

#include <cstdlib>

#include "surface/library_globals.h"
#include "surface/palette_lists.h"
#include "surface/portable/cpu_caps.h"
#include "surface/screen_info.h"
#include "surface/shared_palette.h"

namespace quarls {

namespace {

constexpr DWORD kFileNameCapacity = 264;  // at most 263 characters

HMODULE g_module = nullptr;
wchar_t g_fileName[kFileNameCapacity] = L"";
int g_displayDepthCode = 8;
bool g_isNT = true;
ThreadEndHandler g_threadEndHandler = nullptr;
ThreadEndHandler g_libraryEndHandler = nullptr;

// The threads that called InitSurfaceLibrary, with their unmatched calls;
// their number is the library's user count. Changed under the library lock.
struct ThreadUse {
    DWORD threadId;
    int32_t count;
};
ThreadUse* g_threads = nullptr;
int32_t g_threadCount = 0;
int32_t g_threadCapacity = 0;

int32_t FindThread(DWORD id) {
    for (int32_t i = 0; i < g_threadCount; ++i)
        if (g_threads[i].threadId == id) return i;
    return -1;
}

bool AddThread(DWORD id) {
    if (g_threadCount == g_threadCapacity) {
        const int32_t grown = g_threadCapacity + 8;
        void* block = std::realloc(g_threads, sizeof(ThreadUse) * static_cast<size_t>(grown));
        if (!block) return false;
        g_threads = static_cast<ThreadUse*>(block);
        g_threadCapacity = grown;
    }
    g_threads[g_threadCount++] = ThreadUse{id, 1};
    return true;
}

void ClearThreads() {
    std::free(g_threads);
    g_threads = nullptr;
    g_threadCount = g_threadCapacity = 0;
}

void RemoveThreadAt(int32_t i) {
    g_threads[i] = g_threads[--g_threadCount];
    if (g_threadCount == 0) ClearThreads();
}

void ReadModuleFileName(HMODULE module) {
    const DWORD length = GetModuleFileNameW(module, g_fileName, kFileNameCapacity);
    // A name that filled the buffer may have been cut: better none.
    if (length == 0 || length >= kFileNameCapacity) g_fileName[0] = L'\0';
}

}  // namespace

bool LibraryProcessAttach(HINSTANCE module) {
    g_module = module;
    ReadModuleFileName(module);
    g_displayDepthCode = QueryDisplayDepthCode();
    if (!InitPaletteLists()) return false;
    // Registers this thread's palettes, reading the display's static colours
    // into the default palette first.
    InitSurfaceLibrary();
    return true;
}

void LibraryProcessDetach(bool processEnding) {
    if (processEnding) return;
    if (g_libraryEndHandler) g_libraryEndHandler();
    FreeSurfaceLibrary();
    // Whatever other threads still hold: the prototypes go before the palette
    // lists that hold their palettes.
    {
        LibraryLockGuard lock(g_libraryLock);
        ClearThreads();
        ReleasePrototypes();
    }
    FreeAllPaletteLists();
}

void LibraryThreadAttach() { RegisterThreadPalettes(); }

void LibraryThreadDetach() {
    // Surfaces of the thread's applications release palettes of its list.
    if (g_threadEndHandler) g_threadEndHandler();
    {
        // An ended thread keeps no use count: its identifier may come back
        // with a new thread. The prototypes stay for the threads that use
        // them without having called InitSurfaceLibrary.
        LibraryLockGuard lock(g_libraryLock);
        const int32_t i = FindThread(GetCurrentThreadId());
        if (i >= 0) RemoveThreadAt(i);
    }
    UnregisterPaletteList(true);
}

HMODULE LibraryModule() { return g_module; }
const wchar_t* LibraryFileName() { return g_fileName; }
int DisplayDepthCode() { return g_displayDepthCode; }
bool IsNTFamily() { return g_isNT; }
void SetThreadEndHandler(ThreadEndHandler handler) { g_threadEndHandler = handler; }
void SetLibraryEndHandler(ThreadEndHandler handler) { g_libraryEndHandler = handler; }

}  // namespace quarls

using namespace quarls;

void InitSurfaceLibrary() {
    LibraryLockGuard lock(g_libraryLock);
    const DWORD self = GetCurrentThreadId();
    const int32_t i = FindThread(self);
    if (i >= 0) {
        ++g_threads[i].count;
        return;
    }
    if (!AddThread(self)) return;
    g_isNT = (GetVersion() & 0x80000000u) == 0;
    // Computed once for the process; later threads read the same word.
    CpuCapabilityWord();
    // The registration holds the reference on the default palette.
    RegisterThreadPalettes();
    if (g_threadCount == 1) CreatePrototypes();
}

void FreeSurfaceLibrary() {
    {
        LibraryLockGuard lock(g_libraryLock);
        const int32_t i = FindThread(GetCurrentThreadId());
        if (i < 0) return;
        if (g_threads[i].count > 0) --g_threads[i].count;
        if (g_threads[i].count > 0) return;
        RemoveThreadAt(i);
        if (g_threadCount == 0) ReleasePrototypes();
    }
    UnregisterThreadPalettes();
}
