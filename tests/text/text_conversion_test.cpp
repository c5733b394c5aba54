// The text conversion layer: conversions at the library's code page and at
// given ones against the system's own functions, and the find, module and
// window wrappers alike with the wide functions on and off. The layer is
// compiled into this program, so that the test can switch the wide
// functions off as on a system without them; the library's own copy is
// reached by ordinal where the streams' names are concerned.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include "core/text_settings.cpp"
#include "fonts/create_font.cpp"
#include "io/file_functions.h"
#include "text/text_conversion.cpp"

namespace {

// Restores the layer's settings after each test.
class TextLayer : public ::testing::Test {
protected:
    void SetUp() override { codePage = GetCodePage(); }
    void TearDown() override {
        SetCodePage(codePage);
        DetectWideApi();
    }
    // Switches the wide functions off as on a system without them.
    static void AnsiOnly() { quarls::SetUsesWideApi(false); }
    uint32_t codePage = 0;
};

std::string Ansi(const wchar_t* text, int32_t codePage) {
    char* converted = ToAnsi(text, codePage);
    std::string out = converted ? converted : "(null)";
    FreeText(converted);
    return out;
}

std::wstring Wide(const char* text, int32_t codePage) {
    wchar_t* converted = ToWide(text, codePage);
    std::wstring out = converted ? converted : L"(null)";
    FreeText(converted);
    return out;
}

TEST_F(TextLayer, ConversionsAgreeWithTheSystem) {
    EXPECT_EQ(ToWide(nullptr, -1), nullptr);
    EXPECT_EQ(ToAnsi(nullptr, -1), nullptr);
    EXPECT_EQ(SetCodePage(1252), codePage);
    EXPECT_EQ(SetCodePage(1252), 1252u) << "the previous code page";
    EXPECT_EQ(Ansi(L"Wide\x20AC", -1), "Wide\x80");
    EXPECT_EQ(Wide("caf\xE9", -1), L"caf\xE9");
    EXPECT_EQ(Ansi(L"", -1), "");
    for (uint32_t page : {1252u, 932u}) {
        const wchar_t* samples[] = {L"plain", L"caf\xE9 \x20AC", L"\x65E5\x672C\x8A9E"};
        for (const wchar_t* sample : samples) {
            char expected[64] = {};
            WideCharToMultiByte(page, 0, sample, -1, expected, sizeof expected, nullptr, nullptr);
            EXPECT_EQ(Ansi(sample, int32_t(page)), expected) << page;
            wchar_t back[64] = {};
            MultiByteToWideChar(page, 0, expected, -1, back, 64);
            EXPECT_EQ(Wide(expected, int32_t(page)), back) << page;
        }
    }
    TextNoOperation();
}

TEST_F(TextLayer, StreamNamesUseTheLibrarysCodePage) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring wide = std::wstring(folder) + L"quarls_caf\xE9.txt";
    HANDLE file = CreateFileForWrite(wide.c_str());
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseFile(file);
    // The library's own code page, set through its export.
    using SetPage = uint32_t (*)(uint32_t);
    const auto setLibraryPage = reinterpret_cast<SetPage>(
        GetProcAddress(GetModuleHandleW(L"quarls.dll"), MAKEINTRESOURCEA(1067)));
    ASSERT_NE(setLibraryPage, nullptr);
    const uint32_t previous = setLibraryPage(1252);
    char* ansi = ToAnsi(wide.c_str(), 1252);
    EXPECT_EQ(FileExists(ansi), 1) << "the ANSI name converted at code page 1252";
    FreeText(ansi);
    setLibraryPage(previous);
    DeleteFileW(wide.c_str());
}

std::set<std::wstring> Found(const std::wstring& pattern) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileText(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.insert(data.cFileName);
    while (FindNextFileText(find, &data));
    FindClose(find);
    return names;
}

TEST_F(TextLayer, WrappersAgreeWithAndWithoutWideFunctions) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring dir = std::wstring(folder) + L"quarls_text_layer\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    for (const wchar_t* name : {L"a.ift", L"b.ift", L"c.txt"}) {
        CloseFile(CreateFileForWrite((dir + name).c_str()));
    }
    SetCodePage(1252);
    const std::set<std::wstring> wide = Found(dir + L"*.ift");
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring kernel = std::wstring(system) + L"\\kernel32.dll";
    HMODULE wideModule = LoadModule(kernel.c_str());
    wchar_t title[64] = {};

    AnsiOnly();
    EXPECT_EQ(Found(dir + L"*.ift"), wide);
    EXPECT_EQ(wide, (std::set<std::wstring>{L"a.ift", L"b.ift"}));
    HMODULE ansiModule = LoadModule(kernel.c_str());
    EXPECT_EQ(ansiModule, wideModule);
    EXPECT_NE(ansiModule, nullptr);
    EXPECT_EQ(LoadModule(nullptr), nullptr);
    EXPECT_EQ(LoadStringText(GetModuleHandleW(nullptr), 65000, title, 64), 0);

    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(quarls::SetWindowTextWide(window, L"caf\xE9"));
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"caf\xE9");
    DestroyWindow(window);

    FreeLibrary(ansiModule);
    FreeLibrary(wideModule);
    for (const wchar_t* name : {L"a.ift", L"b.ift", L"c.txt"}) DeleteFileW((dir + name).c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST_F(TextLayer, FontRecordsRoundTrip) {
    LOGFONTA ansi{};
    ansi.lfHeight = -12;
    ansi.lfWeight = 700;
    ansi.lfItalic = 1;
    ansi.lfCharSet = ANSI_CHARSET;
    std::strcpy(ansi.lfFaceName, "Caf\xE9 Sans");
    LOGFONTW wide{};
    FontToWide(&wide, &ansi);
    EXPECT_EQ(wide.lfHeight, -12);
    EXPECT_EQ(wide.lfWeight, 700);
    EXPECT_EQ(wide.lfItalic, 1);
    wchar_t expected[LF_FACESIZE] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi.lfFaceName, -1, expected, LF_FACESIZE);
    EXPECT_STREQ(wide.lfFaceName, expected);
    LOGFONTA back{};
    FontToAnsi(&back, &wide);
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_STREQ(back.lfFaceName, ansi.lfFaceName);
    // A face name filling all 32 characters stays terminated.
    std::memset(ansi.lfFaceName, 'x', LF_FACESIZE);
    FontToWide(&wide, &ansi);
    EXPECT_EQ(wide.lfFaceName[LF_FACESIZE - 1], 0);
    FontToWide(nullptr, &ansi);
    FontToAnsi(&back, nullptr);
}

// Fonts made from a wide description come out the same through the ANSI
// system function, face names outside ASCII included.
TEST_F(TextLayer, FontsMadeWithEitherSystemFunction) {
    LOGFONTW wanted{};
    wanted.lfHeight = -13;
    wanted.lfWeight = FW_BOLD;
    wanted.lfItalic = 1;
    wanted.lfCharSet = ANSI_CHARSET;
    wcscpy(wanted.lfFaceName, L"Caf\u00e9 Sans");
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide);
        quarls::SetUsesWideApi(wide);
        HFONT font = quarls::CreateFontOf(wanted);
        ASSERT_NE(font, nullptr);
        LOGFONTW made{};
        ASSERT_EQ(GetObjectW(font, sizeof(made), &made), int(sizeof(made)));
        EXPECT_EQ(made.lfHeight, -13);
        EXPECT_EQ(made.lfWeight, FW_BOLD);
        EXPECT_EQ(made.lfItalic, 1);
        EXPECT_STREQ(made.lfFaceName, L"Caf\u00e9 Sans");
        DeleteObject(font);
    }
}

}  // namespace
