// A driver module for the tests that lacks SEInitialize: the library must
// unload it at once, calling its SEFree first.
#include <windows.h>

#include <cstdlib>

#include "tests/surface/modules/fake_driver_control.h"

class cSurfaceImplementation;

extern "C" __declspec(dllexport) cSurfaceImplementation* SEGetSIPrototype(int) { return nullptr; }

extern "C" __declspec(dllexport) void SEFree() {
    char text[32];
    const DWORD n = GetEnvironmentVariableA(kFakeDriverVariable, text, sizeof(text));
    if (n == 0 || n >= sizeof(text)) return;
    ++reinterpret_cast<FakeDriverControl*>(std::strtoull(text, nullptr, 16))->incompleteFreeCalls;
}
