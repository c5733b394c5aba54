// What the selector and pane tests share: a folder of chosen plug-ins with
// a manager over it, pictures written into it, and a thread that drives the
// modal file dialog the test thread shows.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <atomic>
#include <cwchar>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "filters/filter_mgr.h"
#include "tests/support/library_fixture.h"
#include "tests/support/test_threads.h"

namespace selector_test {

constexpr uint32_t FourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

constexpr uint32_t kPngID = FourCC("PNG ");
constexpr uint32_t kJpegID = FourCC("JPEG");
constexpr uint32_t kBmpID = FourCC("BMP ");
constexpr uint32_t kAnimID = FourCC("QANM");

inline std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The zero characters of a double-zero-terminated list shown as "|", the
// list's final zero included.
inline std::wstring Bars(const wchar_t* list) {
    std::wstring out;
    if (!list) return L"(null)";
    for (size_t i = 0;; ++i) {
        out += list[i] ? list[i] : L'|';
        if (!list[i] && !list[i + 1]) return out + L'|';
    }
}

// A fresh folder holding the named modules (the program's own test
// plug-ins, or "plugins\\x.ift" of the project) as "*.ift" files.
class PluginFolder : public LibraryTest {
protected:
    void TearDown() override {
        for (CImageFilterMgr* m : managers_) {
            m->Free();
            m->Delete();
        }
        for (const std::wstring& folder : folders_) RemoveFolder(folder);
        LibraryTest::TearDown();
    }

    // A manager over a new folder of these modules (names under the
    // program's folder); Path and Folder name the newest folder.
    CImageFilterMgr* Manager(std::initializer_list<const wchar_t*> modules) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"quarls-selector-" +
                  std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(serial_++);
        CreateDirectoryW(folder_.c_str(), nullptr);
        folders_.push_back(folder_);
        const std::wstring bin = ProgramFolder();
        int copied = 0;
        for (const wchar_t* module : modules) {
            const std::wstring name = L"m" + std::to_wstring(copied++) + L".ift";
            EXPECT_TRUE(CopyFileW((bin + module).c_str(), Path(name).c_str(), FALSE)) << module;
        }
        CImageFilterMgr* m = NewImageFilterMgr();
        m->Initialize(folder_.c_str(), 0);
        managers_.push_back(m);
        return m;
    }

    std::wstring Path(const std::wstring& name) const { return folder_ + L"\\" + name; }
    const std::wstring& Folder() const { return folder_; }

    void WriteFile(const std::wstring& name, const void* bytes, size_t size) {
        HANDLE file =
            CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, bytes, DWORD(size), &written, nullptr);
        CloseHandle(file);
        ASSERT_EQ(written, size);
    }

    // A 24-bit BMP file of one colour.
    void WriteBmp(const std::wstring& name, int w, int h, COLORREF colour) {
        cSurface s;
        ASSERT_NE(CreateMemorySurface(s, 24, w, h), nullptr);
        s.Fill(colour);
        ASSERT_TRUE(s.SaveBMPFile(Path(name).c_str(), 0));
    }

    // A file of the test animation format: `frames` frames of w x h at 24
    // bits.
    void WriteAnimation(const std::wstring& name, int w, int h, int frames) {
        std::vector<uint32_t> words = {0x4D4E4151, uint32_t(w), uint32_t(h), 24, uint32_t(frames)};
        std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(words.data()),
                                   reinterpret_cast<uint8_t*>(words.data() + words.size()));
        bytes.resize(bytes.size() + size_t(w) * h * 3 * frames, 0x40);
        WriteFile(name, bytes.data(), bytes.size());
    }

private:
    static void RemoveFolder(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring path = folder + L"\\" + found.cFileName;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveDirectoryW(path.c_str());
                else
                    DeleteFileW(path.c_str());
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring folder_;
    std::vector<std::wstring> folders_;
    std::vector<CImageFilterMgr*> managers_;
    int serial_ = 0;
};

// The test thread's top-level dialog windows ("#32770"), optionally only
// those owned by `owner`.
inline HWND FindDialog(DWORD thread, HWND owner, HWND except = nullptr) {
    struct Search {
        HWND owner, except, found;
    } search{owner, except, nullptr};
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (window == s.except || std::wstring(name) != L"#32770" || !IsWindowVisible(window))
                return TRUE;
            if (s.owner && GetWindow(window, GW_OWNER) != s.owner) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text of a message box: its longest static text.
inline std::wstring MessageText(HWND box) {
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t name[16] = {}, shown[256] = {};
            GetClassNameW(child, name, 16);
            GetWindowTextW(child, shown, 256);
            auto& longest = *reinterpret_cast<std::wstring*>(data);
            if (_wcsicmp(name, L"Static") == 0 && std::wcslen(shown) > longest.size())
                longest = shown;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

// What a confirmation answered, with the text and owner of the message box
// it showed (empty and null when none).
struct Confirmation {
    LRESULT result;
    std::wstring messageBox;
    HWND owner;
};

// Runs `confirm` on this thread while a helper thread dismisses the first
// message box it shows; none waits more than a few seconds.
inline Confirmation ConfirmDismissingBoxes(const std::function<LRESULT()>& confirm) {
    Confirmation out{-1, L"", nullptr};
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> done{false};
    {
        test_threads::Thread watch([&] {
            for (const DWORD start = GetTickCount(); !done && GetTickCount() - start < 10000;
                 Sleep(20)) {
                if (HWND box = FindDialog(thread, nullptr)) {
                    out.messageBox = MessageText(box);
                    out.owner = GetWindow(box, GW_OWNER);
                    PostMessageW(box, WM_COMMAND, IDOK, 0);
                    return;
                }
            }
        });
        out.result = confirm();
        done = true;
    }
    return out;
}

// Waits for `found` to give a window, polling until the deadline; null when
// none came.
inline HWND WaitForWindow(const std::function<HWND()>& found, DWORD milliseconds = 20000) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = found()) return window;
        if (GetTickCount() - start > milliseconds) return nullptr;
        Sleep(20);
    }
}

// Drives the modal file dialog of the thread that makes it: once the
// dialog is shown, `script` runs on a helper thread with the dialog's
// window; a dialog still open afterwards is cancelled when the deadline
// passes, so that no test hangs.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(HWND dialog)> script)
        : owner_(GetCurrentThreadId()), thread_([this, script] { Run(script); }) {}
    ~DialogDriver() { thread_.Join(); }

    bool SawDialog() const { return sawDialog_; }

    // Helpers for scripts.
    // The file name box: an edit box or, in newer dialogs, a combo box.
    static int FileNameControl(HWND dialog) { return GetDlgItem(dialog, cmb13) ? cmb13 : edt1; }
    static void SetFileName(HWND dialog, const wchar_t* name) {
        SendMessageW(dialog, CDM_SETCONTROLTEXT, FileNameControl(dialog),
                     reinterpret_cast<LPARAM>(name));
    }
    static void Confirm(HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); }
    static void Cancel(HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }
    // Chooses entry `index` (from 0) of the file type list as a user would.
    static void ChooseType(HWND dialog, int index) {
        HWND types = GetDlgItem(dialog, cmb1);
        SendMessageW(types, CB_SETCURSEL, WPARAM(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(types));
    }
    static int ChosenType(HWND dialog) {
        return int(SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCURSEL, 0, 0));
    }
    // The message box the dialog shows next: its text, after dismissing
    // it; "(none)" when none came.
    std::wstring DismissMessageBox(HWND dialog) {
        HWND box = WaitForWindow([&] { return FindDialog(owner_, nullptr, dialog); }, 10000);
        if (!box) return L"(none)";
        const std::wstring text = MessageText(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        WaitForWindow([&] { return IsWindow(box) ? nullptr : dialog; }, 10000);
        return text;
    }
    // Whether the dialog is still open a moment after the last request.
    static bool StaysOpen(HWND dialog) {
        Sleep(200);
        return IsWindow(dialog) && IsWindowVisible(dialog);
    }

private:
    void Run(const std::function<void(HWND)>& script) {
        HWND dialog = WaitForWindow([&] { return FindDialog(owner_, nullptr); });
        if (!dialog) return;
        sawDialog_ = true;
        script(dialog);
        if (!WaitForWindow([&] { return IsWindow(dialog) ? nullptr : HWND(1); }, 10000)) {
            // Anything still open on the test thread is cancelled.
            for (int i = 0; i < 50; ++i) {
                HWND open = FindDialog(owner_, nullptr);
                if (!open) break;
                PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
                Sleep(100);
            }
        }
    }

    DWORD owner_;
    bool sawDialog_ = false;
    test_threads::Thread thread_;
};

}  // namespace selector_test
