// An empty module: the bitmap tests copy it and add bitmap resources to the
// copy, to load them from a module as callers do.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
