// A test fixture running a private library copy (see library_copy.h) with
// the fake driver modules of tests/surface/modules beside it, publishing the
// control block the modules count their calls in.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "surface/surface.h"
#include "tests/support/library_copy.h"
#include "tests/surface/modules/fake_driver_control.h"

class FakeDriverTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* kModuleOf[3] = {L"quarld3d9.dll", L"quarld3d8.dll",
                                                    L"quarld3d11.dll"};

    void SetUp() override {
        char text[32];
        std::snprintf(text, sizeof(text), "%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&control)));
        SetEnvironmentVariableA(kFakeDriverVariable, text);
    }
    void TearDown() override {
        lib.Unload();
        SetEnvironmentVariableA(kFakeDriverVariable, nullptr);
    }

    // Puts the fake module beside the library under the names of drivers.
    void AddDrivers(std::initializer_list<int> codes) {
        for (int code : codes)
            ASSERT_TRUE(lib.AddModule(L"fake_display_driver.dll", kModuleOf[code - 5]));
    }
    void Load() { ASSERT_TRUE(lib.Load()); }

public:  // also used from the tests' own threads
    // ---- exports of the copy ----
    cSurface* Proto(int bits, int type, int driver, BOOL* result = nullptr) {
        cSurface* out = nullptr;
        BOOL r = lib.Proc<BOOL (*)(cSurface**, int32_t, int32_t, int32_t)>(172)(&out, bits, type,
                                                                               driver);
        if (result) *result = r;
        return out;
    }
    bool Valid(cSurface* handle) {
        return lib.Proc<BOOL(ABI_THISCALL*)(cSurface*)>(610)(handle) != 0;
    }
    // A new heap handle holding a surface made from a prototype, or null.
    cSurface* CreateFrom(cSurface* prototype, int w, int h) {
        cSurface* s = lib.Proc<cSurface* (*)()>(173)();
        if (!s) return nullptr;
        lib.Proc<cSurfaceImplementation*(ABI_THISCALL*)(cSurface*, int32_t, int32_t, cSurface&)>(
            372)(s, w, h, *prototype);
        return s;
    }
    void DeleteSurface(cSurface* s) { lib.Proc<void (*)(cSurface*)>(174)(s); }
    BOOL FreeDrivers() { return lib.Proc<BOOL (*)()>(984)(); }
    void InitLibrary() { lib.Proc<void (*)()>(594)(); }
    void FreeLibraryUse() { lib.Proc<void (*)()>(461)(); }

    bool Loaded(int code) { return lib.Loaded(kModuleOf[code - 5]) != nullptr; }
    static int Kind(cSurface* handle) { return handle->impl->GetKind(); }

    FakeDriverControl control;  // outlives the library copy
    LibraryCopy lib;
};
