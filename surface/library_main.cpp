// The library module's entry point. Thread notifications stay enabled: the
// per-thread state registers and frees itself on thread attach and detach.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
