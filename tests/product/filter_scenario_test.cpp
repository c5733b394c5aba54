// Plug-ins on the product's architecture: filters written in C++ and as a C
// structure of function pointers are made, asked and released through the
// manager, and a picture goes through the project's bitmap plug-in, built
// with the SDK's import library, out of a surface and back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "filters/filter_mgr.h"
#include "filters/image_files.h"
#include "sdk/filter_impl.h"
#include "tests/filters/modules/test_plugin.h"
#include "tests/support/library_fixture.h"

namespace {

// Returns the executable's path up to and including its last backslash, so names can be appended
// directly; with no backslash, npos + 1 wraps to 0 and the result is empty.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Copies three plug-in modules into a temporary folder under .ift names, then has the manager scan
// that folder; TearDown frees the manager before deleting the files, then removes the folder.
class ProductFilters : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"quarls-product-filters";
        CreateDirectoryW(folder_.c_str(), nullptr);
        const std::wstring bin = ProgramFolder();
        for (const auto& [from, to] : {std::pair<std::wstring, std::wstring>{L"test_plugin_c.dll", L"c.ift"},
                                       {L"test_plugin_reader.dll", L"cpp.ift"},
                                       {L"plugins\\bmp.ift", L"bmp.ift"}})
            ASSERT_TRUE(CopyFileW((bin + from).c_str(), Path(to).c_str(), FALSE));
        // 0x77 is the user value handed to every plug-in; the first test expects each module to
        // have recorded it.
        manager_.Initialize(folder_.c_str(), 0x77);
    }
    void TearDown() override {
        manager_.Free();
        for (const wchar_t* name : {L"c.ift", L"cpp.ift", L"bmp.ift", L"picture.bmp"})
            DeleteFileW(Path(name).c_str());
        RemoveDirectoryW(folder_.c_str());
        LibraryTest::TearDown();
    }
    // folder_ has no trailing separator, so the backslash is added here.
    std::wstring Path(const std::wstring& name) const { return folder_ + L"\\" + name; }

    CImageFilterMgr manager_;

private:
    std::wstring folder_;
};

TEST_F(ProductFilters, CAndCppFiltersGoThroughTheManagerAlike) {
    // Three modules were copied, so three filters are expected.
    ASSERT_EQ(manager_.GetFilterCount(), 3);
    for (const wchar_t* module : {L"c.ift", L"cpp.ift"}) {
        // GetModuleHandleW finds the module only if it is already loaded, so a non-null handle
        // shows Initialize loaded it.
        HMODULE loaded = GetModuleHandleW(Path(module).c_str());
        ASSERT_NE(loaded, nullptr);
        auto counters = reinterpret_cast<TestCountersFn>(
            reinterpret_cast<void*>(GetProcAddress(loaded, "TestCounters")));
        ASSERT_NE(counters, nullptr);
        // GetFilterID is an exported __cdecl function; calling it directly gives the id without
        // going through the manager.
        const uint32_t id = reinterpret_cast<uint32_t(__cdecl*)()>(
            reinterpret_cast<void*>(GetProcAddress(loaded, "GetFilterID")))();
        const int32_t index = manager_.GetFilterIndex(id);
        ASSERT_GE(index, 0);
        EXPECT_EQ(manager_.FilterReadsImages(index), 1);
        EXPECT_EQ(manager_.FilterReadsAnimations(index), 1);
        auto* filter = static_cast<CFilterImpl*>(manager_.CreateFilterByID(id));
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->GetFilterID(), id);
        filter->Release();
        const TestPluginCounters* calls = counters();
        // These counters cover every call the module has seen: this loop creates and releases one
        // filter, yet three of each are expected.
        EXPECT_EQ(calls->createFilter, 3);
        EXPECT_EQ(calls->released, 3);
        EXPECT_EQ(calls->userValue, 0x77);
    }
}

TEST_F(ProductFilters, BitmapPluginSavesAndLoadsASurface) {
    cSurface picture, loaded;
    ASSERT_NE(CreateMemorySurface(picture, 24, 5, 3), nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) picture.SetPixelRGB(x, y, RGB(x * 40, y * 80, 200));
    ASSERT_TRUE(SaveImageFile(&manager_, Path(L"picture.bmp").c_str(), &picture, 0));
    uint32_t id = 0;
    // The loaded surface is filled from the file and id receives the filter id that read it.
    ASSERT_TRUE(LoadImageFile(&manager_, Path(L"picture.bmp").c_str(), &loaded, &id, 0));
    EXPECT_EQ(id, 0x20504D42u);
    ASSERT_EQ(loaded.GetWidth(), 5);
    ASSERT_EQ(loaded.GetDepth(), 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // a and b start unequal, so a read that fails without writing leaves them different
            // and the assertion fails.
            uint32_t a = 0, b = 1;
            picture.GetPixelRGB(x, y, &a);
            loaded.GetPixelRGB(x, y, &b);
            ASSERT_EQ(a, b) << x << "," << y;
        }
}

}  // namespace
