// The image file selector with real dialogs, driven from a helper thread:
// which filters each dialog lists and how, the preselected entry, the
// identifier reported after a confirmed dialog and kept after a cancelled
// one, the pane refusing a file no plug-in reads, the caller's record put
// back, and the ANSI form round-tripping names outside ASCII.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "filters/image_selector.h"
#include "filters/info_pane.h"
#include "tests/selector/selector_fixture.h"

namespace {

using selector_test::Bars;
using selector_test::DialogDriver;
using selector_test::kBmpID;
using selector_test::kJpegID;
using selector_test::kPngID;

const wchar_t* const kPng = L"selector_png.dll";
const wchar_t* const kJpeg = L"selector_jpeg.dll";
const wchar_t* const kViewer = L"selector_viewer.dll";
const wchar_t* const kNoExtensions = L"selector_noext.dll";
const wchar_t* const kAnimationsOnly = L"selector_animonly.dll";
const wchar_t* const kBmp = L"plugins\\bmp.ift";

// What the record held while the dialog was shown.
struct Shown {
    // Stays "(not shown)" unless the script's Note ran, so a dialog that never appeared fails the
    // filter check instead of matching an empty list.
    std::wstring filter = L"(not shown)";
    std::wstring defaultExtension;
    DWORD filterIndex = 0;
    DWORD flags = 0;
    LPOFNHOOKPROC hook = nullptr;
    HINSTANCE instance = nullptr;
    // -1 is what CB_GETCURSEL gives when the type list has no selection.
    int chosenType = -1;
};

class Selector : public selector_test::PluginFolder {
protected:
    void SetUp() override {
        PluginFolder::SetUp();
        // The dialog reads lpstrFile as the initial name, so the buffer must start terminated to
        // show an empty name box.
        file_[0] = 0;
        record_.lStructSize = sizeof record_;
        record_.lpstrFile = file_;
        record_.nMaxFile = MAX_PATH;
        record_.Flags = OFN_HIDEREADONLY;
    }
    // Notes what the record holds while the dialog shows.
    Shown Note(HWND dialog) const {
        Shown shown;
        // Runs on the driver's helper thread while SelectImageFile holds the dialog open on the
        // test thread, so it sees the fields the selector filled in for the dialog, not the
        // caller's.
        shown.filter = Bars(record_.lpstrFilter);
        shown.defaultExtension = record_.lpstrDefExt ? record_.lpstrDefExt : L"(null)";
        shown.filterIndex = record_.nFilterIndex;
        shown.flags = record_.Flags;
        shown.hook = record_.lpfnHook;
        shown.instance = record_.hInstance;
        shown.chosenType = DialogDriver::ChosenType(dialog);
        return shown;
    }
    void StartIn(const std::wstring& folder) {
        folder_ = folder;
        // lpstrInitialDir points into folder_, so the string is kept as a member for as long as
        // the record is used.
        record_.lpstrInitialDir = folder_.c_str();
    }

    OPENFILENAMEW record_{};
    wchar_t file_[MAX_PATH];

private:
    std::wstring folder_;
};

TEST_F(Selector, OpenDialogListsReadersWithTheCombinedChoiceFirst) {
    // Of these four modules, only PNG and JPEG are listed; the one without extensions and the
    // animation-only one are left out of an images open dialog.
    CImageFilterMgr* manager = Manager({kNoExtensions, kJpeg, kPng, kAnimationsOnly});
    StartIn(Folder());
    uint32_t id = kJpegID;
    Shown shown;
    BOOL result;
    {
        DialogDriver driver([&](HWND dialog) {
            shown = Note(dialog);
            DialogDriver::Cancel(dialog);
        });
        // The second argument is 1 for the open dialog and 0 for the save dialog; id carries the
        // preselected format in and the chosen one out.
        result = SelectImageFile(&record_, 1, manager, &id, SELECT_IMAGES);
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(shown.filter,
              L"Image files|*.png;*.jpg;*.jpeg|PNG files (*.png)|*.png|"
              L"JPEG files (*.jpg, *.jpeg)|*.jpg;*.jpeg|All files (*.*)|*.*||");
    // The given filter's own entry is preselected, after the combined one.
    EXPECT_EQ(shown.filterIndex, 3u);
    EXPECT_EQ(shown.chosenType, 2);
    EXPECT_EQ(shown.defaultExtension, L"(null)") << "only the save dialog sets one";
    // Explorer style, hook and the library's template passed by handle.
    const DWORD options = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE;
    EXPECT_EQ(shown.flags & options, options);
    EXPECT_FALSE(shown.flags & OFN_ENABLETEMPLATE);
    // The hook must be the library's export with ordinal 149, and with OFN_ENABLETEMPLATEHANDLE
    // hInstance must hold the locked dialog resource 100 of type 5, the dialog type.
    HMODULE library = GetModuleHandleW(L"quarls.dll");
    EXPECT_EQ(reinterpret_cast<void*>(shown.hook),
              reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(149))));
    HRSRC pane = FindResourceW(library, MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(5));
    EXPECT_EQ(static_cast<void*>(shown.instance), LockResource(LoadResource(library, pane)));
    // A cancelled dialog keeps the identifier; the caller's record is put
    // back.
    EXPECT_EQ(id, kJpegID);
    // After the call every field the selector set for the dialog is back to what the caller had:
    // no filter, hook, template, custom data or added flags.
    EXPECT_EQ(record_.lpstrFilter, nullptr);
    EXPECT_EQ(record_.lpfnHook, nullptr);
    EXPECT_EQ(record_.hInstance, nullptr);
    EXPECT_EQ(record_.lCustData, 0);
    EXPECT_EQ(record_.Flags & (options | OFN_ENABLESIZING), 0u);
}

TEST_F(Selector, SaveDialogListsWritersAndReportsTheChosenOne) {
    // The save dialog lists writers only, so the viewer module is absent; with id 0 no entry
    // matches and the first one, PNG, gives the default extension.
    CImageFilterMgr* manager = Manager({kViewer, kJpeg, kNoExtensions, kAnimationsOnly, kPng});
    StartIn(Folder());
    uint32_t id = 0;
    Shown shown;
    BOOL result;
    {
        DialogDriver driver([&](HWND dialog) {
            shown = Note(dialog);
            DialogDriver::ChooseType(dialog, 1);
            DialogDriver::SetFileName(dialog, L"picture");
            DialogDriver::Confirm(dialog);
        });
        result = SelectImageFile(&record_, 0, manager, &id, SELECT_IMAGES);
        // Checked inside the scope because the driver only flags a dialog after its helper thread
        // found one; a call that returned without showing one leaves it false.
        EXPECT_TRUE(driver.SawDialog());
    }
    EXPECT_EQ(shown.filter, L"PNG files (*.png)|*.png|JPEG files (*.jpg, *.jpeg)|*.jpg;*.jpeg||");
    EXPECT_EQ(shown.defaultExtension, L"png");
    ASSERT_TRUE(result);
    EXPECT_EQ(id, kJpegID);
    // ChooseType(1) picks the second entry, JPEG, so nFilterIndex reads 2 and the reported
    // identifier is JPEG's.
    EXPECT_EQ(record_.nFilterIndex, 2u);
    // The chosen type's extension completes the bare name.
    EXPECT_EQ(std::wstring(file_), Path(L"picture.jpg"));
    EXPECT_EQ(record_.lpstrDefExt, nullptr);
}

// What each kind lists: readers of the kind, and for the save dialog
// writers of it too. The modules' list order: PNG, "No extension", Anim,
// Viewer.
TEST_F(Selector, EachKindListsItsReadersAndWriters) {
    // Only the PNG and viewer modules read images, only the animation module handles animations,
    // and the viewer does not write, which is why save lists never include "Viewer files".
    CImageFilterMgr* manager = Manager({kViewer, kAnimationsOnly, kNoExtensions, kPng});
    StartIn(Folder());
    const struct {
        int32_t kind;
        int32_t open;
        const wchar_t* filter;
    } cases[] = {
        {SELECT_IMAGES, 1,
         L"Image files|*.png;*.vw|PNG files (*.png)|*.png|Viewer files (*.vw)|*.vw|"
         L"All files (*.*)|*.*||"},
        {SELECT_ANIMATIONS, 1,
         L"Animation files|*.anm|Anim files (*.anm)|*.anm|All files (*.*)|*.*||"},
        {SELECT_IMAGES_AND_ANIMATIONS, 1,
         L"Graphic files|*.png;*.anm;*.vw|PNG files (*.png)|*.png|Anim files (*.anm)|*.anm|"
         L"Viewer files (*.vw)|*.vw|All files (*.*)|*.*||"},
        {SELECT_IMAGES, 0, L"PNG files (*.png)|*.png||"},
        {SELECT_ANIMATIONS, 0, L"Anim files (*.anm)|*.anm||"},
        {SELECT_IMAGES_AND_ANIMATIONS, 0, L"PNG files (*.png)|*.png|Anim files (*.anm)|*.anm||"},
    };
    for (const auto& c : cases) {
        Shown shown;
        {
            DialogDriver driver([&](HWND dialog) {
                shown = Note(dialog);
                DialogDriver::Cancel(dialog);
            });
            // A null identifier pointer is accepted; the dialog still shows its list.
            SelectImageFile(&record_, c.open, manager, nullptr, c.kind);
        }
        EXPECT_EQ(shown.filter, c.filter) << "kind " << c.kind << (c.open ? " open" : " save");
    }
}

TEST_F(Selector, FilterWithoutExtensionsIsNotCounted) {
    // "No extension" sits between the two listed filters.
    CImageFilterMgr* manager = Manager({kAnimationsOnly, kNoExtensions, kPng});
    StartIn(Folder());
    // With the module without extensions sitting between the two listed filters in list order,
    // this identifier must still preselect entry 2; counting the skipped module would make it 3.
    uint32_t id = selector_test::FourCC("ANIM");
    Shown shown;
    BOOL result;
    {
        DialogDriver driver([&](HWND dialog) {
            shown = Note(dialog);
            DialogDriver::SetFileName(dialog, L"clip");
            DialogDriver::Confirm(dialog);
        });
        result = SelectImageFile(&record_, 0, manager, &id, SELECT_IMAGES_AND_ANIMATIONS);
    }
    EXPECT_EQ(shown.filterIndex, 2u);
    ASSERT_TRUE(result);
    EXPECT_EQ(id, selector_test::FourCC("ANIM"));
    // No type is chosen, so the preselected animation entry's extension completes the bare name
    // "clip".
    EXPECT_EQ(std::wstring(file_), Path(L"clip.anm"));
}

TEST_F(Selector, SaveDialogPreselectsTheGivenFilterAndCancelKeepsIt) {
    CImageFilterMgr* manager = Manager({kPng, kJpeg});
    StartIn(Folder());
    uint32_t id = kJpegID;
    Shown shown;
    BOOL result;
    {
        DialogDriver driver([&](HWND dialog) {
            shown = Note(dialog);
            DialogDriver::ChooseType(dialog, 0);
            DialogDriver::SetFileName(dialog, L"picture");
            DialogDriver::Cancel(dialog);
        });
        // The JPEG identifier preselects entry 2 (combo index 1); choosing PNG and then cancelling
        // must not change id.
        result = SelectImageFile(&record_, 0, manager, &id, SELECT_IMAGES);
    }
    EXPECT_EQ(shown.filterIndex, 2u);
    EXPECT_EQ(shown.chosenType, 1);
    EXPECT_EQ(shown.defaultExtension, L"jpg") << "the preselected filter's";
    EXPECT_FALSE(result);
    EXPECT_EQ(id, kJpegID);
}

TEST_F(Selector, OpenDialogRefusesUnreadableFilesAndReportsTheReader) {
    CImageFilterMgr* manager = Manager({kBmp, kPng});
    StartIn(Folder());
    // A real BMP next to a file with a .bmp name but no BMP data, so only the contents decide
    // which file is accepted.
    WriteBmp(L"picture.bmp", 8, 6, RGB(200, 10, 10));
    const char junk[] = "no picture in here";
    WriteFile(L"junk.bmp", junk, sizeof junk);
    // id starts as PNG but must come back as BMP: after an open dialog it names the plug-in that
    // reads the confirmed file.
    uint32_t id = kPngID;
    std::wstring refusal;
    bool stayedOpen = false;
    BOOL result;
    {
        DialogDriver driver([&](HWND dialog) {
            DialogDriver::SetFileName(dialog, L"junk.bmp");
            DialogDriver::Confirm(dialog);
            // Waits for a dialog-class window of the test thread other than the file dialog
            // itself, reads its longest static text and presses OK.
            refusal = driver.DismissMessageBox(dialog);
            // Confirming an unreadable file must leave the dialog open for another choice, checked
            // 200 ms after the box went away.
            stayedOpen = DialogDriver::StaysOpen(dialog);
            DialogDriver::SetFileName(dialog, L"picture.bmp");
            DialogDriver::Confirm(dialog);
        });
        result = SelectImageFile(&record_, 1, manager, &id, SELECT_IMAGES);
    }
    EXPECT_EQ(refusal, L"Unknown format");
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(result);
    EXPECT_EQ(std::wstring(file_), Path(L"picture.bmp"));
    EXPECT_EQ(id, kBmpID);
}

TEST_F(Selector, AnsiRecordRoundTripsNamesOutsideAscii) {
    // A letter of the system's code page beyond ASCII.
    char letter[4] = {};
    BOOL lossy = FALSE;
    // lossy is set when the code page has no byte for the letter; a best-fit byte below 0x80 would
    // not test a name outside ASCII either, so both cases skip.
    WideCharToMultiByte(CP_ACP, 0, L"\xE9", 1, letter, 3, nullptr, &lossy);
    if (lossy || uint8_t(letter[0]) < 0x80) GTEST_SKIP() << "no such letter in this code page";

    CImageFilterMgr* manager = Manager({kBmp});
    WriteBmp(L"caf\xE9.bmp", 5, 4, RGB(1, 2, 3));
    char folder[MAX_PATH] = {};
    // The ANSI record needs the folder in the same system code page the selector converts with.
    WideCharToMultiByte(CP_ACP, 0, Folder().c_str(), -1, folder, MAX_PATH, nullptr, nullptr);
    const std::string title = std::string("Choisir l'image ") + letter;
    char file[MAX_PATH] = {};
    char fileTitle[64] = {};
    OPENFILENAMEA record{};
    record.lStructSize = sizeof record;
    record.lpstrFile = file;
    record.nMaxFile = MAX_PATH;
    record.lpstrFileTitle = fileTitle;
    record.nMaxFileTitle = 64;
    record.lpstrInitialDir = folder;
    record.lpstrTitle = title.c_str();
    record.Flags = OFN_HIDEREADONLY;
    uint32_t id = 0;
    wchar_t shownTitle[64] = {};
    BOOL result;
    {
        DialogDriver driver([&](HWND dialog) {
            // Read as wide text, so the ANSI title must have been converted through the system
            // code page to show the letter intact.
            GetWindowTextW(dialog, shownTitle, 64);
            DialogDriver::SetFileName(dialog, L"caf\xE9.bmp");
            DialogDriver::Confirm(dialog);
        });
        result = SelectImageFileA(&record, 1, manager, &id, SELECT_IMAGES);
    }
    EXPECT_STREQ(shownTitle, L"Choisir l'image \xE9");
    ASSERT_TRUE(result);
    const std::string name = std::string("caf") + letter + ".bmp";
    EXPECT_EQ(std::string(file), std::string(folder) + "\\" + name);
    EXPECT_EQ(std::string(fileTitle), name);
    // nFileOffset and nFileExtension must be byte offsets into the ANSI path, pointing at the name
    // and at the text after its dot.
    EXPECT_EQ(std::string(file + record.nFileOffset), name);
    EXPECT_EQ(std::string(file + record.nFileExtension), "bmp");
    EXPECT_EQ(id, kBmpID);
    // The ANSI record is put back too: the filter the selector filled in is removed again.
    EXPECT_EQ(record.lpstrFilter, nullptr);
}

TEST_F(Selector, NullArgumentsShowNoDialog) {
    CImageFilterMgr* manager = Manager({kPng});
    uint32_t id = kPngID;
    // With a null record or manager each call returns FALSE without showing a dialog, and there is
    // no driver here to close one; id stays unchanged.
    EXPECT_FALSE(SelectImageFile(nullptr, 1, manager, &id, SELECT_IMAGES));
    EXPECT_FALSE(SelectImageFile(&record_, 1, nullptr, &id, SELECT_IMAGES));
    EXPECT_FALSE(SelectImageFileA(nullptr, 0, manager, &id, SELECT_IMAGES));
    EXPECT_EQ(id, kPngID);
}

}  // namespace
