// The image information pane with the wide system functions switched off,
// as on a system without them: an ANSI file dialog hands it ANSI paths
// (converted with the library's code page, names outside ASCII included),
// takes the default extension in ANSI and shows the refusal through the
// ANSI message box. The text layer and the pane are compiled into this
// program so that the switch reaches them.
#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>

#include <string>
#include <vector>

#include "core/text_settings.cpp"
#include "filters/info_pane.cpp"
#include "tests/selector/selector_fixture.h"
#include "text/text_conversion.cpp"

// The pane reads its strings from the library's resources.
namespace quarls {
HMODULE LibraryModule() { return GetModuleHandleW(L"quarls.dll"); }
}  // namespace quarls

namespace {

using selector_test::kBmpID;

// An ANSI file dialog's answers: the path as ANSI bytes, and the default
// extensions it is sent, as ANSI strings.
struct AnsiDialog {
    static AnsiDialog* current;
    std::string path;
    std::vector<std::string> defaultExtensions;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == CDM_GETFILEPATH && current) {
            const std::string& path = current->path;
            if (path.size() + 1 > wParam) return LRESULT(path.size() + 1);
            memcpy(reinterpret_cast<char*>(lParam), path.c_str(), path.size() + 1);
            return LRESULT(path.size() + 1);
        }
        if (message == CDM_SETDEFEXT && current) {
            current->defaultExtensions.push_back(reinterpret_cast<const char*>(lParam));
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};
AnsiDialog* AnsiDialog::current = nullptr;

INT_PTR CALLBACK PaneDialogProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    return INT_PTR(ImageInfoPaneProc(pane, message, wParam, lParam));
}

const DLGTEMPLATE* PaneTemplate() {
    HMODULE library = quarls::LibraryModule();
    HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(5));
    return found ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(library, found)))
                 : nullptr;
}

class AnsiPane : public selector_test::PluginFolder {
protected:
    void SetUp() override {
        PluginFolder::SetUp();
        quarls::SetUsesWideApi(false);
        SetCodePage(1252);
        WNDCLASSA type{};
        type.lpfnWndProc = AnsiDialog::Proc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "quarls-ansi-file-dialog";
        RegisterClassA(&type);
        AnsiDialog::current = &dialog_;
        parent_ = CreateWindowA(type.lpszClassName, "fake", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                700, 600, nullptr, nullptr, type.hInstance, nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        if (pane_) DestroyWindow(pane_);
        DestroyWindow(parent_);
        AnsiDialog::current = nullptr;
        cSurface::DeleteSurface(context_.preview);
        SetCodePage(0);
        DetectWideApi();
        PluginFolder::TearDown();
    }

    void MakePane(CImageFilterMgr* manager, int32_t kind) {
        context_ = {manager, nullptr, kind, 0, nullptr};
        record_.lStructSize = sizeof record_;
        record_.lCustData = reinterpret_cast<LPARAM>(&context_);
        pane_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), PaneTemplate(), parent_,
                                           PaneDialogProc, reinterpret_cast<LPARAM>(&record_));
        ASSERT_NE(pane_, nullptr);
    }
    LRESULT Notify(UINT code) {
        OFNOTIFYA notify{};
        notify.hdr.hwndFrom = parent_;
        notify.hdr.code = code;
        notify.lpOFN = &record_;
        return LRESULT(ImageInfoPaneProc(pane_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify)));
    }
    // The path in the dialog's ANSI form (code page 1252).
    void Select(const std::wstring& path) {
        char bytes[MAX_PATH] = {};
        WideCharToMultiByte(1252, 0, path.c_str(), -1, bytes, MAX_PATH, nullptr, nullptr);
        dialog_.path = bytes;
        Notify(CDN_SELCHANGE);
    }
    std::vector<std::wstring> Fields() {
        std::vector<std::wstring> out;
        for (int control : {PANE_FORMAT, PANE_WIDTH, PANE_HEIGHT, PANE_DEPTH}) {
            wchar_t text[64] = {};
            GetDlgItemTextW(pane_, control, text, 64);
            out.push_back(text);
        }
        return out;
    }
    // A confirmation, with the message box it shows dismissed.
    selector_test::Confirmation Confirm() {
        return selector_test::ConfirmDismissingBoxes([&] { return Notify(CDN_FILEOK); });
    }

    AnsiDialog dialog_;
    HWND parent_ = nullptr;
    HWND pane_ = nullptr;
    SelectorContext context_{};
    OPENFILENAMEA record_{};
};

TEST_F(AnsiPane, AnsiPathsFillTheFieldsAndAreConfirmed) {
    MakePane(Manager({L"plugins\\bmp.ift"}), 1);
    WriteBmp(L"caf\u00e9.bmp", 12, 7, RGB(10, 200, 30));
    Select(Path(L"caf\u00e9.bmp"));
    EXPECT_EQ(Fields(), (std::vector<std::wstring>{L"BMP", L"12", L"7", L"24"}));
    ASSERT_NE(context_.preview, nullptr);
    EXPECT_EQ(context_.preview->GetWidth(), 12);
    const auto confirmed = Confirm();
    EXPECT_EQ(confirmed.result, 0);
    EXPECT_EQ(confirmed.messageBox, L"");
    EXPECT_EQ(context_.filterId, kBmpID);
}

TEST_F(AnsiPane, UnreadableFilesAreRefusedThroughTheAnsiMessageBox) {
    MakePane(Manager({L"plugins\\bmp.ift"}), 1);
    const char junk[] = "nothing to see";
    WriteFile(L"d\u00e9j\u00e0.bmp", junk, sizeof junk);
    Select(Path(L"d\u00e9j\u00e0.bmp"));
    EXPECT_EQ(Fields()[0], L"Unknown format");
    const auto refused = Confirm();
    EXPECT_EQ(refused.result, 1);
    EXPECT_EQ(refused.messageBox, L"Unknown format");
}

TEST_F(AnsiPane, DefaultExtensionsAreSentInAnsi) {
    MakePane(nullptr, 1);
    const wchar_t extensions[] = L"png\0bmp\0\0";
    context_.defaultExtensions = extensions;
    record_.nFilterIndex = 2;
    Notify(CDN_TYPECHANGE);
    EXPECT_EQ(dialog_.defaultExtensions, std::vector<std::string>{"bmp"});
}

}  // namespace
