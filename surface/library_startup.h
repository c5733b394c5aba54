// Start and stop of the library with its process and threads, and the
// per-thread reference-counted start and stop of the surface system.
#pragma once

#include <windows.h>

// Registers the calling thread (or counts one more call): the first thread
// of the process makes the library's prototypes.
void InitSurfaceLibrary();
// Matches one InitSurfaceLibrary; the last call of a thread frees its
// registration, and the last thread's releases the prototypes. Without a
// matching InitSurfaceLibrary nothing happens.
void FreeSurfaceLibrary();

namespace quarls {

// The module's notifications, called by DllMain.
bool LibraryProcessAttach(HINSTANCE module);
// processEnding: the whole process exits; other threads are already gone,
// possibly inside the library, so nothing is freed or locked then.
void LibraryProcessDetach(bool processEnding);
void LibraryThreadAttach();
void LibraryThreadDetach();

HMODULE LibraryModule();
// The library's full file name (empty when it could not be read).
const wchar_t* LibraryFileName();
// The screen's depth code, read when the library was loaded.
int DisplayDepthCode();
// True on systems of the NT family.
bool IsNTFamily();

// Per-thread state of other parts (the frame code's application list) to
// free when a thread ends, before the thread's palettes go.
using ThreadEndHandler = void (*)();
void SetThreadEndHandler(ThreadEndHandler handler);
// Likewise for the library's unload (not at process exit): the unloading
// thread's state and any process-wide slot of those parts.
void SetLibraryEndHandler(ThreadEndHandler handler);

}  // namespace quarls
