// The filter managers over folders of test plug-ins: which modules are
// listed and in what order, the names and lists in both text forms, the
// stream put back after a plug-in's format test, creating filters, indexes
// outside the list, and which modules stay loaded when.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "filters/filter_entry.h"
#include "filters/filter_mgr.h"
#include "io/input_file.h"
#include "sdk/filter_impl.h"
#include "tests/filters/filter_mgr_fixture.h"

namespace {

using filter_test::Counters;
using filter_test::Id;
using filter_test::Loaded;
using filter_test::Order;

// Fixture for the manager tests; it adds only a way to reach the manager's entry records, so tests
// can check fields such as priority, module and allocated that no getter returns.
class FilterManager : public filter_test::PluginFolders {
protected:
    // Casts the pointer stored at that place in the manager's entries list to a FilterEntry; the
    // index is not checked here, so pass only an index below GetFilterCount.
    static FilterEntry& Entry(CFilterMgr& manager, int32_t index) {
        return *reinterpret_cast<FilterEntry*>(manager.entries->items[index]);
    }
};

// The file names of a folder's matches for a pattern, in the order the file
// system gives them.
std::vector<std::wstring> Enumerate(const std::wstring& folder, const wchar_t* pattern) {
    // Filled in the order FindFirstFileW and FindNextFileW report, which is the order the manager
    // is expected to meet the same files.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + pattern).c_str(), &found);
    // No match gives an empty list, not an error.
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// Three working modules plus four broken ones and a file that is not a module at all; only the
// working three may end up listed or loaded.
TEST_F(FilterManager, ListsWorkingModulesByPriorityLastFoundFirst) {
    const std::wstring folder = NewFolder();
    const std::wstring aaaa = Add(folder, L"test_plugin_aaaa", L"aaaa.ift");
    Add(folder, L"test_plugin_bbbb", L"bbbb.ift");
    Add(folder, L"test_plugin_cccc", L"cccc.ift");
    // Modules that must not be listed, nor stay loaded.
    const std::wstring skipped[] = {
        Add(folder, L"test_plugin_no_create", L"no_create.ift"),
        Add(folder, L"test_plugin_no_id", L"no_id.ift"),
        Add(folder, L"test_plugin_no_name", L"no_name.ift"),
        Add(folder, L"test_plugin_reader", L"x.iftold"),  // found through its short name
    };
    // A plain text file named like a module, so Initialize has to survive a load that fails.
    HANDLE junk = CreateFileW((folder + L"junk.ift").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(junk, "not a module", 12, &written, nullptr);
    CloseHandle(junk);

    // Of the two 50s, the one the file system gives later comes first.
    const std::vector<std::wstring> found = Enumerate(folder, L"*.ift");
    // Both 50-priority modules must be present before their enumeration order can decide the
    // expected tie order.
    const auto b = std::find(found.begin(), found.end(), L"bbbb.ift");
    const auto c = std::find(found.begin(), found.end(), L"cccc.ift");
    ASSERT_TRUE(b != found.end() && c != found.end());
    // For example, if the file system reports bbbb before cccc, then cccc is met later and is
    // listed first, giving CCCC, BBBB, AAAA.
    const std::vector<std::string> expected =
        b < c ? std::vector<std::string>{"CCCC", "BBBB", "AAAA"}
              : std::vector<std::string>{"BBBB", "CCCC", "AAAA"};

    CFilterMgr manager;
    EXPECT_EQ(manager.GetFilterCount(), 0);
    // A pattern and a user value of 0 are passed; no filter is made here, so the user value goes
    // unused.
    manager.Initialize(folder.c_str(), L"*.ift", 0);
    EXPECT_EQ(manager.GetFilterCount(), 3);
    EXPECT_EQ(Order(manager), expected);
    // AAAA, at 100, sorts after the two 50s, so lower priorities come first in the list.
    EXPECT_EQ(Entry(manager, 2).priority, 100u);
    // The stored file name is the full path of the copy inside the folder.
    EXPECT_EQ(std::wstring(manager.GetFilterFileNameW(2)), aaaa);
    // An identifier that no entry has gives -1.
    EXPECT_EQ(manager.GetFilterIndex(Id("ZZZZ")), -1);
    // Being left out is not enough: a module that was rejected must also have been unloaded again.
    for (const std::wstring& path : skipped) EXPECT_FALSE(Loaded(path));
    manager.Free();
}

// The image manager lists PNG, BMP and JPEG, in that order, ahead of everything else, whatever
// order the files come in, and it skips .sft files. The base manager only sorts by priority, and
// the sound manager picks .sft files and leaves out .ift files.
TEST_F(FilterManager, PatternsAndTheCommonFormatsUpFront) {
    enum Kind { Base, Image, ImageAnsi, Sound };
    struct Case {
        Kind kind;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> files;  // module, name
        std::vector<std::string> order;
    };
    const std::pair<const wchar_t*, const wchar_t*> jpeg{L"test_plugin_jpeg", L"jpeg.ift"},
        xxxx{L"test_plugin_xxxx", L"xxxx.ift"}, bmp{L"test_plugin_bmp", L"bmp.ift"},
        png{L"test_plugin_png", L"png.ift"};
    // Each case lists the modules to copy and the identifiers expected, in list order, once the
    // chosen manager is initialised.
    const Case cases[] = {
        {Image, {jpeg, xxxx, bmp, png}, {"PNG ", "BMP ", "JPEG", "XXXX"}},
        {ImageAnsi, {jpeg, xxxx, bmp, png}, {"PNG ", "BMP ", "JPEG", "XXXX"}},
        {Image, {jpeg, xxxx, bmp}, {"BMP ", "JPEG", "XXXX"}},
        {Image, {xxxx, png}, {"PNG ", "XXXX"}},
        {Image, {xxxx, {L"test_plugin_aaaa", L"aaaa.sft"}}, {"XXXX"}},
        {Base, {jpeg, xxxx, bmp, png}, {"JPEG", "XXXX", "BMP ", "PNG "}},
        {Base, {{L"test_plugin_high", L"high.ift"}, png}, {"PNG ", "HIGH"}},  // unsigned
        {Sound, {{L"test_plugin_aaaa", L"aaaa.sft"}, bmp}, {"AAAA"}},
    };
    for (const Case& c : cases) {
        const std::wstring folder = NewFolder();
        for (const auto& [module, name] : c.files) Add(folder, module, name);
        CImageFilterMgr image;
        CSoundFilterMgr sound;
        CFilterMgr base;
        // All three managers are built on each pass, but only the one named by the case is
        // initialised and checked.
        CFilterMgr* manager = c.kind == Sound  ? static_cast<CFilterMgr*>(&sound)
                              : c.kind == Base ? &base
                                               : &image;
        // Copies each wide character into a char, so the ANSI Initialize gets the same folder as
        // long as the temporary path is plain ASCII.
        const std::string ansiFolder(folder.begin(), folder.end());
        switch (c.kind) {
            case Base: base.Initialize(folder.c_str(), L"*.ift", 0); break;
            case Image: image.Initialize(folder.c_str(), 0); break;
            case ImageAnsi: image.Initialize(ansiFolder.c_str(), 0); break;
            case Sound: sound.Initialize(folder.c_str(), 0); break;
        }
        // The case number is the element's offset in the array, so a failure names the row that
        // failed.
        EXPECT_EQ(Order(*manager), c.order) << "case " << (&c - cases);
        EXPECT_EQ(manager->GetFilterIndex(Id("ZZZZ")), -1);
        // A round trip through GetFilterIndex must give back each index; within any one case the
        // identifiers are distinct.
        for (int32_t i = 0; i < int32_t(c.order.size()); ++i)
            EXPECT_EQ(manager->GetFilterIndex(manager->GetFilterID(i)), i);
        // Freed on every pass, because destroying a manager does not unload its modules (see the
        // last test).
        manager->Free();
    }
}

TEST_F(FilterManager, NamesComeFromTheWideFunctionWhenThereIsOne) {
    struct Case {
        const wchar_t* module;
        const char id[5];
        const wchar_t* wide;
        const char* ansi;
        int32_t wideCalls, ansiCalls;
        uint32_t copies;  // made by the getters
    };
    // copies holds the allocated flag for the form that had to be made by conversion: the ANSI
    // form when the module gave a wide name, and the wide form when it gave only ANSI.
    const Case cases[] = {
        {L"test_plugin_wide_name", "WIDE", L"Wide\u20AC", "Wide\x80", 1, 0, FILTER_COPY_NAME_A},
        {L"test_plugin_ansi_name", "ANSI", L"Ansi\u20AC", "Ansi\x80", 0, 1, FILTER_COPY_NAME_W},
        {L"test_plugin_both_names", "BOTH", L"Wide\u20AC", "Wide\x80", 1, 0, FILTER_COPY_NAME_A},
    };
    const std::wstring folder = NewFolder();
    // Each module is copied under its own DLL name with .ift added, so the three file names
    // differ.
    for (const Case& c : cases) Add(folder, c.module, (std::wstring(c.module) + L".ift").c_str());
    CFilterMgr manager;
    manager.Initialize(folder.c_str(), L"*.ift", 0);
    ASSERT_EQ(manager.GetFilterCount(), 3);
    for (const Case& c : cases) {
        const int32_t i = manager.GetFilterIndex(Id(c.id));
        ASSERT_GE(i, 0) << c.id;
        const char* ansi = manager.GetFilterName(i);
        const wchar_t* wide = manager.GetFilterNameW(i);
        EXPECT_STREQ(ansi, c.ansi) << c.id;
        EXPECT_STREQ(wide, c.wide) << c.id;
        // Converted once: the same copy again, and marked for freeing.
        EXPECT_EQ(manager.GetFilterName(i), ansi) << c.id;
        EXPECT_EQ(manager.GetFilterNameW(i), wide) << c.id;
        EXPECT_EQ(Entry(manager, i).allocated, c.copies) << c.id;
        // Each name function is called at most once, at load time, and the
        // ANSI one only when there is no wide one.
        const TestPluginCounters* calls = Counters(manager.GetFilterFileNameW(i));
        EXPECT_EQ(calls->nameW, c.wideCalls) << c.id;
        EXPECT_EQ(calls->nameA, c.ansiCalls) << c.id;
    }
    manager.Free();
}

// The reader has lists and the plain module has none. Index 0 is PLAN and index 1 is READ, as the
// first check below confirms.
TEST_F(FilterManager, ListsInBothFormsAndEmptyWhenNone) {
    const std::wstring folder = NewFolder();
    Add(folder, L"test_plugin_reader", L"reader.ift");
    Add(folder, L"test_plugin_plain", L"plain.ift");
    CFilterMgr manager;
    manager.Initialize(folder.c_str(), L"*.ift", 0);
    ASSERT_EQ(Order(manager), (std::vector<std::string>{"PLAN", "READ"}));

    // The plain plug-in gives no lists: every getter answers an empty one.
    EXPECT_EQ(manager.GetFilterExts(0)[0], nullptr);
    EXPECT_EQ(manager.GetFilterDependencies(0)[0], nullptr);
    EXPECT_EQ(manager.GetFilterExtsW(0)[0], nullptr);
    EXPECT_EQ(manager.GetFilterDependenciesW(0)[0], nullptr);
    // Nothing was converted for the plain module, so no copy flags are set.
    EXPECT_EQ(Entry(manager, 0).allocated, 0u);

    // The reader gives wide extensions (its ANSI ones are ignored) and ANSI
    // dependencies; the other forms are converted copies.
    const char* const* exts = manager.GetFilterExts(1);
    const wchar_t* const* deps = manager.GetFilterDependenciesW(1);
    ASSERT_NE(exts[0], nullptr);
    EXPECT_STREQ(exts[0], "rd");
    EXPECT_STREQ(exts[1], "r\x80");
    // An empty extension stays in the list as an empty string; only the null pointer ends the
    // list.
    EXPECT_STREQ(exts[2], "");
    EXPECT_EQ(exts[3], nullptr);
    ASSERT_NE(deps[0], nullptr);
    EXPECT_STREQ(deps[0], L"dep.dll");
    EXPECT_STREQ(deps[1], L"d\u20ACp.dll");
    EXPECT_EQ(deps[2], nullptr);
    EXPECT_STREQ(manager.GetFilterExtsW(1)[1], L"r\u20AC");
    EXPECT_STREQ(manager.GetFilterDependencies(1)[1], "d\x80p.dll");
    // One block each: the strings follow the pointer table and its null.
    EXPECT_EQ(static_cast<const void*>(exts[0]), static_cast<const void*>(exts + 4));
    EXPECT_EQ(static_cast<const void*>(deps[0]), static_cast<const void*>(deps + 3));
    // A second call returns the same block, so the conversion is cached rather than redone.
    EXPECT_EQ(manager.GetFilterExts(1), exts);
    EXPECT_EQ(manager.GetFilterDependenciesW(1), deps);
    // Exactly the two converted forms are marked for freeing: ANSI extensions and wide
    // dependencies.
    EXPECT_EQ(Entry(manager, 1).allocated, uint32_t(FILTER_COPY_EXTS_A | FILTER_COPY_DEPS_W));
    manager.Free();
}

// The manager must load each module by the full path of the file it found, even when it was given
// the folder as a relative path or as an empty string.
TEST_F(FilterManager, ModulesComeFromTheFolderByAbsolutePath) {
    const std::wstring folder = NewFolder();
    const std::wstring path = Add(folder, L"test_plugin_aaaa", L"same.ift");
    // A module of the same name beside the program, which the DLL search
    // order would find first for a bare file name.
    const std::wstring decoy = filter_test::ProgramFolder() + L"same.ift";
    ASSERT_TRUE(CopyFileW((filter_test::ProgramFolder() + L"test_plugin_bbbb.dll").c_str(),
                          decoy.c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);

    // The folder given relative to the current directory, and as "".
    const std::wstring parent = folder.substr(0, folder.find_last_of(L'\\', folder.size() - 2));
    std::wstring relative = folder.substr(parent.size() + 1);
    relative.pop_back();  // the manager adds the backslash
    // The first case names the folder relative to its parent; the second makes the folder itself
    // current and passes "".
    const std::pair<std::wstring, std::wstring> cases[] = {{parent, relative}, {folder, L""}};
    for (const auto& [current, given] : cases) {
        ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));
        CFilterMgr manager;
        manager.Initialize(given.c_str(), L"*.ift", 0);
        // The directory is put back before any ASSERT can return early, so a failing case does not
        // leave the process in the temporary folder.
        SetCurrentDirectoryW(previous);
        ASSERT_EQ(Order(manager), std::vector<std::string>{"AAAA"});
        EXPECT_EQ(std::wstring(manager.GetFilterFileNameW(0)), path);
        // The ANSI file name is expected to be the narrowed full path, not the relative form that
        // was given.
        EXPECT_EQ(std::string(manager.GetFilterFileName(0)), std::string(path.begin(), path.end()));
        // The loaded handle is the one Windows has for the absolute path.
        EXPECT_EQ(Entry(manager, 0).module, GetModuleHandleW(path.c_str()));
        EXPECT_FALSE(Loaded(decoy));
        manager.Free();
    }
    // The decoy lies outside the fixture's folders, so TearDown would not delete it.
    DeleteFileW(decoy.c_str());
}

// The stream starts at offset 10, so a check that failed to put back the position would show up.
TEST_F(FilterManager, FormatTestsLeaveTheStreamWhereItWas) {
    const std::wstring folder = NewFolder();
    Add(folder, L"test_plugin_plain", L"plain.ift");
    const std::wstring reader = Add(folder, L"test_plugin_reader", L"reader.ift");
    CFilterMgr manager;
    manager.Initialize(folder.c_str(), L"*.ift", 0);
    ASSERT_EQ(Order(manager), (std::vector<std::string>{"PLAN", "READ"}));
    // 200 bytes of data: enough for the reader's 100-byte read starting at offset 10.
    static const uint8_t data[200] = {};
    CInputMemFile* stream = NewInputMemFile();
    stream->Attach(data, sizeof data);
    stream->Seek(10, FILE_SEEK_FROM_START);

    // The plain module has no format test, so the answer is 0.
    EXPECT_EQ(manager.CanReadFile(0, stream), 0) << "no format test";
    EXPECT_NE(manager.CanReadFile(1, stream), 0);
    // The reader really did move the stream 100 bytes, yet the next check finds it back at 10.
    EXPECT_EQ(Counters(reader)->bytesRead, 100);
    EXPECT_EQ(stream->GetPosition(), 10u);
    EXPECT_EQ(manager.CanReadFile(1, nullptr), 0);

    // The plain plug-in stands first but has no test: the reader is chosen.
    auto filter = static_cast<CFilterImpl*>(manager.CreateFilterForFile(stream));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetFilterID(), Id("READ"));
    EXPECT_EQ(stream->GetPosition(), 10u);
    EXPECT_EQ(Counters(reader)->canReadFile, 2);
    filter->Release();
    stream->Delete();
    manager.Free();
}

// Initialize's user value, 0x5EED here, must reach the module's CreateFilter.
TEST_F(FilterManager, PluginWithoutFormatTestIsMadeOnlyByIndexOrIdentifier) {
    const std::wstring folder = NewFolder();
    const std::wstring plain = Add(folder, L"test_plugin_plain", L"plain.ift");
    CFilterMgr manager;
    manager.Initialize(folder.c_str(), L"*.ift", 0x5EED);
    ASSERT_EQ(manager.GetFilterCount(), 1);
    // The plain module's entry is expected to carry priority 8192.
    EXPECT_EQ(Entry(manager, 0).priority, 8192u);
    static const uint8_t data[16] = {};
    CInputMemFile* stream = NewInputMemFile();
    stream->Attach(data, sizeof data);
    // Without a format test the module never matches a stream, so no filter is made for the
    // stream.
    EXPECT_EQ(manager.CreateFilterForFile(stream), nullptr);
    EXPECT_EQ(manager.CreateFilterByID(Id("ZZZZ")), nullptr);
    // Neither call above reached CreateFilter.
    EXPECT_EQ(Counters(plain)->createFilter, 0);
    // Both calls run before the loop starts; each must make a filter that reports PLAN.
    for (void* made : {manager.CreateFilter(0), manager.CreateFilterByID(Id("PLAN"))}) {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(static_cast<CFilterImpl*>(made)->GetFilterID(), Id("PLAN"));
        static_cast<CFilterImpl*>(made)->Release();
    }
    // Two filters were made, one by index and one by identifier.
    EXPECT_EQ(Counters(plain)->createFilter, 2);
    EXPECT_EQ(Counters(plain)->userValue, 0x5EED);
    stream->Delete();
    manager.Free();
}

// Filters written in C++ and as a C structure of function pointers go
// through the manager alike: made, asked and released.
TEST_F(FilterManager, CStructureFiltersWorkLikeCppOnes) {
    // The C++ reader and the C module are run through the same steps and must give the same
    // counts.
    const std::pair<const wchar_t*, const char*> modules[] = {{L"test_plugin_reader", "READ"},
                                                              {L"test_plugin_c", "CFLT"}};
    for (const auto& [module, id] : modules) {
        const std::wstring folder = NewFolder();
        const std::wstring path = Add(folder, module, L"filter.ift");
        CImageFilterMgr manager;
        // 0x77 is the user value expected back in each module's counters.
        manager.Initialize(folder.c_str(), 0x77);
        ASSERT_EQ(manager.GetFilterCount(), 1) << id;
        EXPECT_EQ(manager.FilterReadsImages(0), 1) << id;
        EXPECT_EQ(manager.FilterReadsAnimations(0), 1) << id;
        static const uint8_t data[128] = {};
        CInputMemFile* stream = NewInputMemFile();
        stream->Attach(data, sizeof data);
        for (void* made : {manager.CreateFilterForFile(stream),
                           manager.CreateFilterByID(manager.GetFilterID(0))}) {
            ASSERT_NE(made, nullptr) << id;
            EXPECT_EQ(filter_test::IdText(static_cast<CFilterImpl*>(made)->GetFilterID()), id);
            static_cast<CFilterImpl*>(made)->Release();
        }
        const TestPluginCounters* calls = Counters(path);
        EXPECT_EQ(calls->createFilter, 4) << id;
        EXPECT_EQ(calls->released, 4) << id;
        EXPECT_EQ(calls->canReadImages, 1) << id;
        EXPECT_EQ(calls->canReadAnimations, 1) << id;
        EXPECT_EQ(calls->userValue, 0x77) << id;
        stream->Delete();
        manager.Free();
    }
}

// Every operation that takes an index answers "nothing" for indexes outside
// the list, on a manager before Initialize and on one with a module.
TEST_F(FilterManager, IndexesOutsideTheListGiveNothing) {
    const std::wstring folder = NewFolder();
    const std::wstring reader = Add(folder, L"test_plugin_reader", L"reader.ift");
    // empty is never initialised; loaded holds only the reader.
    CImageFilterMgr empty, loaded;
    loaded.Initialize(folder.c_str(), 0);
    ASSERT_EQ(loaded.GetFilterCount(), 1);
    static const uint8_t data[128] = {};
    CInputMemFile* stream = NewInputMemFile();
    stream->Attach(data, sizeof data);
    for (CFilterMgr* manager :
         {static_cast<CFilterMgr*>(&empty), static_cast<CFilterMgr*>(&loaded)}) {
        const int32_t count = manager->GetFilterCount();
        // For empty the list is -1, 0, 1 and the two extremes; for loaded it is -1, 1, 2 and the
        // two extremes.
        for (int32_t index : {-1, count, count + 1, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(index);
            EXPECT_STREQ(manager->GetFilterName(index), "");
            EXPECT_STREQ(manager->GetFilterFileName(index), "");
            EXPECT_STREQ(manager->GetFilterNameW(index), L"");
            EXPECT_STREQ(manager->GetFilterFileNameW(index), L"");
            EXPECT_EQ(manager->GetFilterID(index), 0u);
            EXPECT_EQ(manager->GetFilterExts(index)[0], nullptr);
            EXPECT_EQ(manager->GetFilterDependencies(index)[0], nullptr);
            EXPECT_EQ(manager->GetFilterExtsW(index)[0], nullptr);
            EXPECT_EQ(manager->GetFilterDependenciesW(index)[0], nullptr);
            EXPECT_EQ(manager->CanReadFile(index, stream), 0);
            EXPECT_EQ(manager->CreateFilter(index), nullptr);
            EXPECT_EQ(manager->FilterReadsImages(index), 0);
            EXPECT_EQ(manager->FilterReadsAnimations(index), 0);
            // Removing at a bad index changes nothing, as the count check below confirms.
            manager->RemoveFilter(index);
            EXPECT_EQ(manager->GetFilterCount(), count);
        }
    }
    // No bad index ever reached the reader's module.
    EXPECT_EQ(Counters(reader)->createFilter, 0);
    EXPECT_EQ(Counters(reader)->canReadFile, 0);
    // The stream was never read or moved.
    EXPECT_EQ(stream->GetPosition(), 0u);
    stream->Delete();
    // Only loaded is freed, because empty never loaded anything.
    loaded.Free();
}

// Covers removing one entry, freeing all of them, calling Free twice, and initialising again over
// a list that is already loaded.
TEST_F(FilterManager, FreeRemoveAndReinitialiseUnload) {
    const std::wstring folder = NewFolder();
    const std::wstring paths[] = {Add(folder, L"test_plugin_aaaa", L"aaaa.ift"),
                                  Add(folder, L"test_plugin_bbbb", L"bbbb.ift"),
                                  Add(folder, L"test_plugin_cccc", L"cccc.ift")};
    CFilterMgr manager;
    manager.Initialize(folder.c_str(), L"*.ift", 0);
    ASSERT_EQ(manager.GetFilterCount(), 3);
    // Asking for the ANSI forms makes converted copies, so removing and freeing must also release
    // those.
    for (int32_t i = 0; i < 3; ++i) {  // copies to free with the entries
        manager.GetFilterName(i);
        manager.GetFilterFileName(i);
    }

    // Copied into a string, because the entry it came from is removed next.
    const std::wstring removed = manager.GetFilterFileNameW(1);
    // The first identifier is read rather than written out, since the two 50s tie and their order
    // follows enumeration.
    const std::string first = filter_test::IdText(manager.GetFilterID(0));
    manager.RemoveFilter(1);
    EXPECT_EQ(Order(manager), (std::vector<std::string>{first, "AAAA"}));
    // Only the removed entry's module is unloaded; the others stay loaded.
    for (const std::wstring& path : paths) EXPECT_EQ(Loaded(path), path != removed);

    manager.Free();
    EXPECT_EQ(manager.GetFilterCount(), 0);
    // After Free the manager holds no entries list at all.
    EXPECT_EQ(manager.entries, nullptr);
    for (const std::wstring& path : paths) EXPECT_FALSE(Loaded(path));
    manager.Free();  // nothing left to free

    // A second Initialize unloads the first set, even for an empty folder.
    manager.Initialize(folder.c_str(), L"*.ift", 0);
    for (const std::wstring& path : paths) EXPECT_TRUE(Loaded(path));
    // Initialising over a loaded list unloads the old modules even when the new folder is empty.
    manager.Initialize(NewFolder().c_str(), L"*.ift", 0);
    EXPECT_EQ(manager.GetFilterCount(), 0);
    // Unlike after Free, an empty folder leaves an entries list in place with no entries in it.
    EXPECT_NE(manager.entries, nullptr);
    for (const std::wstring& path : paths) EXPECT_FALSE(Loaded(path));
    // A missing folder and a null one give an empty list too.
    manager.Initialize((folder + L"missing\\").c_str(), L"*.ift", 0);
    EXPECT_EQ(manager.GetFilterCount(), 0);
    // A null folder and a null pattern are accepted and give an empty list.
    manager.Initialize(static_cast<const wchar_t*>(nullptr), nullptr, 0);
    EXPECT_EQ(manager.GetFilterCount(), 0);
    manager.Free();
}

// Delete without Free is expected to leave the module loaded, so owners must call Free first.
TEST_F(FilterManager, DestroyingAManagerUnloadsNothing) {
    const std::wstring folder = NewFolder();
    const std::wstring path = Add(folder, L"test_plugin_aaaa", L"aaaa.ift");
    // Made through the library's factory and released with Delete, not with new and delete.
    CImageFilterMgr* manager = NewImageFilterMgr();
    ASSERT_NE(manager, nullptr);
    manager->Initialize(folder.c_str(), 0);
    ASSERT_EQ(manager->GetFilterCount(), 1);
    manager->Delete();
    HMODULE module = GetModuleHandleW(path.c_str());
    EXPECT_NE(module, nullptr) << "owners unload with Free before destroying";
    // The module is unloaded by hand; Windows will not delete a DLL file that is still loaded, so
    // TearDown needs this.
    if (module) FreeLibrary(module);
    EXPECT_FALSE(Loaded(path));
}

}  // namespace
