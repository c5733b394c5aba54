// A private copy of quarls.dll in a fresh temporary folder, loaded next to
// the test program's own copy, so that a test can start and stop the library,
// put fake driver modules beside it and watch process and thread
// notifications without disturbing the rest of the tests. Its exports are
// reached by ordinal.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/abi_checks.h"

class LibraryCopy {
public:
    LibraryCopy() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        static LONG counter = 0;
        folder_ = std::wstring(temp) + L"quarls-test-" + std::to_wstring(GetCurrentProcessId()) +
                  L"-" + std::to_wstring(InterlockedIncrement(&counter));
        CreateDirectoryW(folder_.c_str(), nullptr);
        ok_ = CopyFileW(BuiltFile(L"quarls.dll").c_str(), Path(L"quarls.dll").c_str(), FALSE) != 0;
    }
    ~LibraryCopy() {
        Unload();
        for (const std::wstring& name : files_) DeleteFileW(Path(name).c_str());
        DeleteFileW(Path(L"quarls.dll").c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;

    // Copies a module built beside the test program into the folder under
    // another name (e.g. a fake driver as quarld3d9.dll).
    bool AddModule(const wchar_t* builtName, const wchar_t* asName) {
        files_.push_back(asName);
        return CopyFileW(BuiltFile(builtName).c_str(), Path(asName).c_str(), FALSE) != 0;
    }

    bool Load() {
        if (!ok_) return false;
        if (module_) return true;
        // Asked before loading: with two copies loaded, the name is ambiguous.
        HMODULE own = GetModuleHandleW(L"quarls.dll");
        module_ = LoadLibraryW(Path(L"quarls.dll").c_str());
        return module_ != nullptr && module_ != own;
    }
    void Unload() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }
    HMODULE module() const { return module_; }

    template <class Fn>
    Fn Proc(int ordinal) const {
        return reinterpret_cast<Fn>(
            reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
    }
    template <class T>
    T* Data(int ordinal) const {
        return reinterpret_cast<T*>(
            reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
    }

    std::wstring Path(const std::wstring& name) const { return folder_ + L"\\" + name; }
    // The module of that name in the folder, when it is loaded.
    HMODULE Loaded(const wchar_t* name) const { return GetModuleHandleW(Path(name).c_str()); }

private:
    static std::wstring BuiltFile(const wchar_t* name) {
        wchar_t self[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring dir(self, n);
        return dir.substr(0, dir.find_last_of(L'\\') + 1) + name;
    }

    std::wstring folder_;
    std::vector<std::wstring> files_;
    HMODULE module_ = nullptr;
    bool ok_ = false;
};
