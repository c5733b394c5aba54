// The file dialog through the text layer with the wide system functions
// switched off, as on a system without them: the dialog runs on an ANSI
// copy of the UTF-16 record, and what the user chose comes back into the
// caller's buffers, names outside ASCII included. The text layer and the
// dialog function are compiled into this program so that the switch
// reaches them; the filter text builder is tested here on its own too.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "core/text_settings.cpp"
#include "filters/open_file_dialog.cpp"
#include "filters/selector_filter_text.cpp"
#include "tests/selector/selector_fixture.h"
#include "text/text_conversion.cpp"

namespace {

using selector_test::Bars;
using selector_test::DialogDriver;

class AnsiDialog : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ =
            std::wstring(temp) + L"quarls-ansi-dialog-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        quarls::SetUsesWideApi(false);
    }
    void TearDown() override {
        DetectWideApi();
        RemoveDirectoryW(folder_.c_str());
    }
    std::wstring folder_;
};

TEST_F(AnsiDialog, ChosenNamesComeBackIntoTheWideRecord) {
    char letter[4] = {};
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, 0, L"\xE9", 1, letter, 3, nullptr, &lossy);
    if (lossy || uint8_t(letter[0]) < 0x80) GTEST_SKIP() << "no such letter in this code page";

    wchar_t file[MAX_PATH] = L"first.txt";
    wchar_t fileTitle[40];
    wchar_t custom[64] = L"Mine\0*.m\0";
    OPENFILENAMEW record{};
    record.lStructSize = sizeof record;
    record.lpstrFile = file;
    record.nMaxFile = MAX_PATH;
    record.lpstrFileTitle = fileTitle;
    record.nMaxFileTitle = 40;
    record.lpstrCustomFilter = custom;
    record.nMaxCustFilter = 64;
    record.lpstrFilter = L"Texts \xE9\0*.txt\0Everything\0*.*\0";
    record.nFilterIndex = 2;
    record.lpstrTitle = L"Ouvrir \xE9";
    record.lpstrInitialDir = folder_.c_str();
    record.lpstrDefExt = L"txt";
    record.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    wchar_t shownTitle[64] = {};
    std::wstring initialName;
    std::vector<std::wstring> types;
    BOOL result;
    {
        DialogDriver driver([&](HWND dialog) {
            GetWindowTextW(dialog, shownTitle, 64);
            wchar_t name[64] = {};
            GetDlgItemTextW(dialog, DialogDriver::FileNameControl(dialog), name, 64);
            initialName = name;
            const int count = int(SendDlgItemMessageW(dialog, cmb1, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count && i < 8; ++i) {
                wchar_t type[64] = {};
                SendDlgItemMessageW(dialog, cmb1, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(type));
                types.push_back(type);
            }
            // The dialog is an ANSI one: its requests take ANSI text.
            const std::string typed = std::string("d") + letter + "j" + letter + " vu.txt";
            SendMessageA(dialog, CDM_SETCONTROLTEXT, DialogDriver::FileNameControl(dialog),
                         reinterpret_cast<LPARAM>(typed.c_str()));
            DialogDriver::Confirm(dialog);
        });
        result = OpenFileDialog(&record, 1);
    }
    EXPECT_STREQ(shownTitle, L"Ouvrir \xE9");
    EXPECT_EQ(initialName, L"first.txt");
    EXPECT_NE(std::find(types.begin(), types.end(), L"Texts \xE9"), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), L"Everything"), types.end());
    ASSERT_TRUE(result);
    const std::wstring name = L"d\xE9j\xE9 vu.txt";
    EXPECT_EQ(std::wstring(file), folder_ + L"\\" + name);
    EXPECT_EQ(std::wstring(fileTitle), name);
    EXPECT_EQ(std::wstring(file + record.nFileOffset), name);
    EXPECT_EQ(std::wstring(file + record.nFileExtension), L"txt");
    EXPECT_EQ(record.nFilterIndex, 2u);
    // The custom filter came back with the pattern the dialog left in it.
    EXPECT_EQ(Bars(custom), L"Mine|*.*||");
}

TEST_F(AnsiDialog, NameLongerThanTheBufferNeverGoesPastIt) {
    wchar_t file[32];
    std::fill(file, file + 32, L'#');
    wcscpy(file, L"abc");
    OPENFILENAMEW record{};
    record.lStructSize = sizeof record;
    record.lpstrFile = file;
    record.nMaxFile = 12;
    record.lpstrInitialDir = folder_.c_str();
    record.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    BOOL result;
    {
        DialogDriver driver([](HWND dialog) {
            SendMessageA(dialog, CDM_SETCONTROLTEXT, DialogDriver::FileNameControl(dialog),
                         reinterpret_cast<LPARAM>("a-name-longer-than-the-buffer.txt"));
            DialogDriver::Confirm(dialog);
        });
        result = OpenFileDialog(&record, 0);
        EXPECT_TRUE(driver.SawDialog());
    }
    EXPECT_FALSE(result);
    EXPECT_STREQ(file, L"abc");
    for (int i = 12; i < 32; ++i) EXPECT_EQ(file[i], L'#') << i;
    EXPECT_FALSE(OpenFileDialog(nullptr, 1));
}

// ---- the filter text on its own ----

TEST(FilterText, ListsChoicesAsTheDialogReadsThem) {
    const FilterTextParts parts{L"Image files", L"%s files (%s)", L"All files (*.*)|*.*||"};
    const std::vector<ListedFilter> two = {{1, L"PNG", {L"png"}}, {2, L"JPEG", {L"jpg", L"jpeg"}}};
    const std::vector<ListedFilter> odd = {{3, L"A|B %d", {L"ab"}}};
    const struct {
        const std::vector<ListedFilter>* filters;
        bool open;
        const wchar_t* text;
    } cases[] = {
        {&two, true,
         L"Image files|*.png;*.jpg;*.jpeg|PNG files (*.png)|*.png|JPEG files (*.jpg, *.jpeg)|"
         L"*.jpg;*.jpeg|All files (*.*)|*.*||"},
        {&two, false, L"PNG files (*.png)|*.png|JPEG files (*.jpg, *.jpeg)|*.jpg;*.jpeg||"},
        // Nothing listed: the open dialog still offers all files.
        {nullptr, true, L"All files (*.*)|*.*||"},
        {nullptr, false, L"|"},
        // A name is written as it is, bars and percent signs included.
        {&odd, false, L"A|B %d files (*.ab)|*.ab||"},
    };
    const std::vector<ListedFilter> none;
    for (const auto& c : cases) {
        const std::wstring text = BuildFilterText(c.filters ? *c.filters : none, parts, c.open);
        std::wstring shown = text;
        for (wchar_t& ch : shown)
            if (!ch) ch = L'|';
        EXPECT_EQ(shown, c.text) << (c.open ? "open " : "save ")
                                 << (c.filters ? c.filters->size() : 0);
    }
    // The name's own bar separates nothing.
    const std::wstring oddText = BuildFilterText(odd, parts, false);
    EXPECT_EQ(oddText.substr(0, oddText.find(L'\0')), L"A|B %d files (*.ab)");
    EXPECT_EQ(Bars(BuildDefaultExtensions(two).c_str()), L"png|jpg||");
    EXPECT_EQ(Bars(BuildDefaultExtensions(none).c_str()), L"||");
}

}  // namespace
