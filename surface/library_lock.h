// The library lock: a critical section that serialises the start and stop of
// the surface system (InitSurfaceLibrary, FreeSurfaceLibrary), the per-thread
// use counts, the prototype registry and the register of palette lists.
#pragma once

#include <windows.h>

namespace quarls {

class LibraryLock {
public:
    LibraryLock() { InitializeCriticalSection(&section_); }
    ~LibraryLock() { DeleteCriticalSection(&section_); }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

// Holds the lock for one scope.
class LibraryLockGuard {
public:
    explicit LibraryLockGuard(LibraryLock& lock) : lock_(lock) { lock_.Enter(); }
    ~LibraryLockGuard() { lock_.Leave(); }
    LibraryLockGuard(const LibraryLockGuard&) = delete;
    LibraryLockGuard& operator=(const LibraryLockGuard&) = delete;

private:
    LibraryLock& lock_;
};

}  // namespace quarls
