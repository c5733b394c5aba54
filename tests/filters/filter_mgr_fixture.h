// Test folders of plug-in modules for the filter manager tests: each test
// gets fresh folders, fills them with copies of the test plug-ins (built
// beside the test program) under the names it needs, and the folders go
// away after the test. The library's code page is 1252 during a test.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "filters/filter_mgr.h"
#include "tests/filters/modules/test_plugin.h"
#include "text/text_conversion.h"

namespace filter_test {

inline std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The four bytes of an identifier as text, and back.
inline std::string IdText(uint32_t id) { return std::string(reinterpret_cast<char*>(&id), 4); }
inline uint32_t Id(const char (&text)[5]) {
    uint32_t id;
    memcpy(&id, text, 4);
    return id;
}

// The identifiers of a manager's entries in list order.
inline std::vector<std::string> Order(CFilterMgr& manager) {
    std::vector<std::string> ids;
    for (int32_t i = 0; i < manager.GetFilterCount(); ++i)
        ids.push_back(IdText(manager.GetFilterID(i)));
    return ids;
}

inline bool Loaded(const std::wstring& path) { return GetModuleHandleW(path.c_str()) != nullptr; }

// The call counters of a loaded test plug-in.
inline TestPluginCounters* Counters(const std::wstring& path) {
    HMODULE module = GetModuleHandleW(path.c_str());
    auto get = reinterpret_cast<TestCountersFn>(
        reinterpret_cast<void*>(module ? GetProcAddress(module, "TestCounters") : nullptr));
    static TestPluginCounters none;
    return get ? get() : &none;
}

class PluginFolders : public ::testing::Test {
protected:
    void SetUp() override { codePage = SetCodePage(1252); }
    void TearDown() override {
        SetCodePage(codePage);
        for (const std::wstring& folder : folders) {
            WIN32_FIND_DATAW found;
            HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
            if (find != INVALID_HANDLE_VALUE) {
                do DeleteFileW((folder + found.cFileName).c_str());
                while (FindNextFileW(find, &found));
                FindClose(find);
            }
            RemoveDirectoryW(folder.c_str());
        }
    }

    // A fresh empty folder, its path ending in a backslash.
    std::wstring NewFolder() {
        static int serial = 0;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        std::wstring folder = std::wstring(temp) + L"quarls-filters-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++serial) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        folders.push_back(folder);
        return folder;
    }

    // Copies the test module `module` (a DLL name without ".dll") into the
    // folder as `name`; returns the copy's path.
    static std::wstring Add(const std::wstring& folder, const wchar_t* module,
                            const wchar_t* name) {
        const std::wstring path = folder + name;
        EXPECT_TRUE(CopyFileW((ProgramFolder() + module + L".dll").c_str(), path.c_str(), FALSE))
            << "copying " << std::string(module, module + wcslen(module));
        return path;
    }

    uint32_t codePage = 0;
    std::vector<std::wstring> folders;
};

}  // namespace filter_test
