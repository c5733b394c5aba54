// The information pane driven directly: its hook procedure on a child
// dialog made from the library's template inside a fake file dialog that
// answers the path request and records the default extension it is given.
// Fields, preview and frame count for readable, unreadable, missing files
// and folders; the refused confirmation; the default extension per filter
// type; the preview's placement and frame as painted; the template itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "filters/info_pane.h"
#include "filters/preview_fit.h"
#include "tests/selector/selector_fixture.h"

namespace {

using selector_test::kAnimID;
using selector_test::kBmpID;

// The fake file dialog: a top-level window answering CDM_GETFILEPATH with
// `path` and keeping what CDM_SETDEFEXT sends.
struct FakeDialog {
    static FakeDialog* current;
    std::wstring path;
    std::vector<std::wstring> defaultExtensions;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == CDM_GETFILEPATH && current) {
            const std::wstring& path = current->path;
            // The size passed in wParam counts characters. If the path and its terminator do not
            // fit, the needed count is returned and nothing is copied. This is how the pane can
            // learn the size it needs.
            if (path.size() + 1 > wParam) return LRESULT(path.size() + 1);
            // The copy includes the terminating null, so the receiver gets a complete string.
            std::copy(path.c_str(), path.c_str() + path.size() + 1,
                      reinterpret_cast<wchar_t*>(lParam));
            return LRESULT(path.size() + 1);
        }
        if (message == CDM_SETDEFEXT && current) {
            // The text is copied into a std::wstring at once, so the recorded extension does not
            // depend on the sender's buffer outliving the message.
            current->defaultExtensions.push_back(reinterpret_cast<const wchar_t*>(lParam));
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};
// The window procedure is a free function with no per-window data, so it reaches the fixture's
// fake through this pointer. TearDown clears it, and after that CDM requests fall through to
// DefWindowProcW.
FakeDialog* FakeDialog::current = nullptr;

// Adapts ImageInfoPaneProc to the INT_PTR return type that CreateDialogIndirectParamW requires of
// a dialog procedure.
INT_PTR CALLBACK PaneDialogProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    return INT_PTR(ImageInfoPaneProc(pane, message, wParam, lParam));
}

HMODULE Library() { return GetModuleHandleW(L"quarls.dll"); }

const DLGTEMPLATE* PaneTemplate() {
    // Resource type 5 is RT_DIALOG. The returned pointer stays valid while the library is loaded
    // and needs no release.
    HRSRC found = FindResourceW(Library(), MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(5));
    return found ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(Library(), found)))
                 : nullptr;
}

class Pane : public selector_test::PluginFolder {
protected:
    // SetUp runs once per test but registers the same class each time. Later registrations fail
    // because the class already exists, and creation still finds the class registered first.
    void SetUp() override {
        PluginFolder::SetUp();
        WNDCLASSW type{};
        type.lpfnWndProc = FakeDialog::Proc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"quarls-fake-file-dialog";
        RegisterClassW(&type);
        // The fake is wired up before any window exists, so every CDM request sent to the parent
        // finds it.
        FakeDialog::current = &fake_;
        parent_ = CreateWindowW(type.lpszClassName, L"fake", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                700, 600, nullptr, nullptr, type.hInstance, nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        // The pane is destroyed first. Destroying the parent also destroys its child, which would
        // leave pane_ holding a dead handle.
        if (pane_) DestroyWindow(pane_);
        DestroyWindow(parent_);
        FakeDialog::current = nullptr;
        cSurface::DeleteSurface(context_.preview);
        PluginFolder::TearDown();
    }

    // The pane made from the library's template with the context as the
    // record's custom data (null: no context).
    void MakePane(CImageFilterMgr* manager, int32_t kind, bool withContext = true) {
        // The whole context is reset for each pane, so a filter id or preview from an earlier step
        // is not carried over.
        context_ = {manager, nullptr, kind, 0, nullptr};
        record_.lStructSize = sizeof record_;
        // The pane takes its context from the record's lCustData when it receives WM_INITDIALOG
        // and keeps it in DWLP_USER. A zero here leaves the pane without a context, the case
        // tested in WithoutContextNotificationsDoNothing.
        record_.lCustData = withContext ? reinterpret_cast<LPARAM>(&context_) : 0;
        // The record's address becomes the WM_INITDIALOG lParam, as a file dialog passes its
        // record to a hook template.
        pane_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), PaneTemplate(), parent_,
                                           PaneDialogProc, reinterpret_cast<LPARAM>(&record_));
        ASSERT_NE(pane_, nullptr);
    }

    // The procedure is called directly rather than through SendMessage, so the value checked is
    // the procedure's own return. Both hwndFrom and the pane's parent are the fake, so a request
    // sent either way reaches FakeDialog::Proc.
    LRESULT Notify(UINT code) {
        OFNOTIFYW notify{};
        notify.hdr.hwndFrom = parent_;
        notify.hdr.code = code;
        notify.lpOFN = &record_;
        return LRESULT(ImageInfoPaneProc(pane_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify)));
    }
    LRESULT Select(const std::wstring& path) {
        // The path is set before the notification because the pane asks the fake for it while
        // handling CDN_SELCHANGE.
        fake_.path = path;
        return Notify(CDN_SELCHANGE);
    }

    // A confirmation, with the message box it shows dismissed.
    selector_test::Confirmation Confirm() {
        // The result carries the procedure's return, the text of any message box shown, and that
        // box's owner.
        return selector_test::ConfirmDismissingBoxes([&] { return Notify(CDN_FILEOK); });
    }

    std::wstring Text(int control) {
        // Sixty-four characters hold every text compared here; a longer text would come back
        // truncated.
        wchar_t text[64] = {};
        GetDlgItemTextW(pane_, control, text, 64);
        return text;
    }
    // Format, width, height, depth and frame count as shown.
    std::vector<std::wstring> Fields() {
        return {Text(PANE_FORMAT), Text(PANE_WIDTH), Text(PANE_HEIGHT), Text(PANE_DEPTH),
                Text(PANE_FRAMES)};
    }
    bool FramesShown() {
        // Both the count and its label must be visible. In the template both controls lack
        // WS_VISIBLE, unlike the other labels.
        return IsWindowVisible(GetDlgItem(pane_, PANE_FRAMES)) &&
               IsWindowVisible(GetDlgItem(pane_, PANE_FRAMES_LABEL));
    }

    FakeDialog fake_;
    HWND parent_ = nullptr;
    HWND pane_ = nullptr;
    SelectorContext context_{};
    OPENFILENAMEW record_{};
};

TEST_F(Pane, InitialisationKeepsTheContext) {
    MakePane(nullptr, 1);
    EXPECT_EQ(GetWindowLongPtrW(pane_, DWLP_USER), reinterpret_cast<LONG_PTR>(&context_));
    // A second WM_INITDIALOG sent by hand returns 1, the value that lets the dialog manager set
    // the focus.
    EXPECT_EQ(ImageInfoPaneProc(pane_, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&record_)), 1u);
    EXPECT_EQ(ImageInfoPaneProc(pane_, WM_TIMER, 0, 0), 0u) << "other messages are left alone";
}

TEST_F(Pane, ReadableFileFillsTheFieldsAndMakesAPreview) {
    MakePane(Manager({L"plugins\\bmp.ift", L"selector_anim.dll"}), 1);
    WriteBmp(L"picture.bmp", 40, 30, RGB(200, 20, 10));
    EXPECT_EQ(Select(Path(L"picture.bmp")), 0);
    // Kind 1 leaves the frame field at the template's "..." text.
    EXPECT_EQ(Fields(), (std::vector<std::wstring>{L"BMP", L"40", L"30", L"24", L"..."}));
    EXPECT_FALSE(FramesShown()) << "kind 1 shows no frame count";
    cSurface* preview = context_.preview;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetType(), SURFACE_TYPE_DIB_SECTION);
    // The preview keeps the picture's own 40 x 30 size; fitting it into the box happens only when
    // it is painted.
    EXPECT_EQ(preview->GetWidth(), 40);
    EXPECT_EQ(preview->GetHeight(), 30);
    uint32_t rgb = 0;
    // Two opposite corners and one inner pixel show that the whole surface holds the picture's
    // colour.
    for (auto [x, y] : {std::pair{0, 0}, {39, 29}, {17, 11}}) {
        ASSERT_TRUE(preview->GetPixelRGB(x, y, &rgb));
        // Only the low 24 bits are compared, so whatever GetPixelRGB puts in the top byte does not
        // matter.
        EXPECT_EQ(rgb & 0xFFFFFF, RGB(200, 20, 10)) << x << "," << y;
    }
    // Confirming it records the filter that read it.
    const selector_test::Confirmation confirmed = Confirm();
    EXPECT_EQ(confirmed.result, 0);
    EXPECT_EQ(confirmed.messageBox, L"");
    EXPECT_EQ(context_.filterId, kBmpID);
}

TEST_F(Pane, NoFileLeavesTheFieldsEmptyWithoutPreview) {
    MakePane(Manager({L"plugins\\bmp.ift"}), 3);
    WriteBmp(L"picture.bmp", 4, 4, RGB(1, 1, 1));
    CreateDirectoryW(Path(L"folder.bmp").c_str(), nullptr);
    // The sentinel 77 shows that an accepted confirmation with no file leaves the recorded filter
    // untouched.
    context_.filterId = 77;
    for (const std::wstring& path :
         {Path(L"folder.bmp"), Path(L"missing.bmp"), std::wstring(), Path(L"*.bmp")}) {
        // The readable picture is selected again before each case, so a preview exists each time
        // and its clearing is actually tested.
        Select(Path(L"picture.bmp"));
        ASSERT_NE(context_.preview, nullptr);
        Select(path);
        EXPECT_EQ(Fields(), (std::vector<std::wstring>(5, L""))) << path;
        EXPECT_EQ(context_.preview, nullptr) << path;
        const selector_test::Confirmation confirmed = Confirm();
        EXPECT_EQ(confirmed.result, 0) << path << ": accepted unchanged";
        EXPECT_EQ(confirmed.messageBox, L"") << path;
        EXPECT_EQ(context_.filterId, 77u) << path;
    }
}

TEST_F(Pane, UnreadableFileShowsUnknownFormatAndIsRefused) {
    MakePane(Manager({L"plugins\\bmp.ift", L"selector_anim.dll"}), 1);
    const char junk[] = "no picture in here";
    WriteFile(L"junk.bmp", junk, sizeof junk);
    context_.filterId = 77;
    Select(Path(L"junk.bmp"));
    EXPECT_EQ(Fields(), (std::vector<std::wstring>{L"Unknown format", L"", L"", L"", L"..."}));
    EXPECT_EQ(context_.preview, nullptr);

    // The confirmation shows a message box owned by the pane, then refuses.
    const selector_test::Confirmation refused = Confirm();
    EXPECT_EQ(refused.messageBox, L"Unknown format");
    // The box is owned by the pane's top-level window, here the fake dialog, not by the pane
    // itself.
    EXPECT_EQ(refused.owner, parent_) << "the pane's top-level window";
    EXPECT_EQ(refused.result, 1);
    // The refusal must also be left in DWLP_MSGRESULT, because that is where the file dialog reads
    // a hook's answer to CDN_FILEOK.
    EXPECT_EQ(GetWindowLongPtrW(pane_, DWLP_MSGRESULT), 1);
    EXPECT_EQ(context_.filterId, 77u);
}

TEST_F(Pane, FrameCountShowsForAnimationSelectors) {
    CImageFilterMgr* manager = Manager({L"plugins\\bmp.ift", L"selector_anim.dll"});
    WriteBmp(L"still.bmp", 6, 5, RGB(1, 2, 3));
    WriteAnimation(L"moving.qan", 7, 3, 4);
    // The pane is made after the files are written, with kind 3, the kind that shows a frame
    // count.
    MakePane(manager, 3);
    EXPECT_FALSE(FramesShown()) << "hidden until the first selection";
    Select(Path(L"still.bmp"));
    EXPECT_TRUE(FramesShown());
    // A still picture counts as one frame.
    EXPECT_EQ(Fields(), (std::vector<std::wstring>{L"BMP", L"6", L"5", L"24", L"1"}));
    Select(Path(L"moving.qan"));
    // WriteAnimation(7, 3, 4) wrote a 7 x 3 animation of four frames, read here by the test
    // animation filter rather than the BMP one.
    EXPECT_EQ(Fields(), (std::vector<std::wstring>{L"Test animation", L"7", L"3", L"24", L"4"}));
    ASSERT_NE(context_.preview, nullptr);
    EXPECT_EQ(context_.preview->GetWidth(), 7);
    EXPECT_EQ(Confirm().result, 0);
    EXPECT_EQ(context_.filterId, kAnimID);
    Select(Path(L"missing.qan"));
    // Once shown, the frame count stays visible; only its text is emptied for the missing file.
    EXPECT_TRUE(FramesShown()) << "never hidden again";
    EXPECT_EQ(Text(PANE_FRAMES), L"");
}

TEST_F(Pane, FilterTypeSetsThatFiltersFirstExtension) {
    MakePane(nullptr, 1);
    // The list ends at its empty entry; what lies beyond is not its own.
    const wchar_t extensions[] = L"png\0jpg\0bmp\0\0beyond\0";
    context_.defaultExtensions = extensions;
    const struct {
        DWORD filterIndex;
        const wchar_t* sent;  // null: nothing sent
    } cases[] = {{0, nullptr}, {1, L"png"},  {2, L"jpg"}, {3, L"bmp"},
                 {4, nullptr}, {5, nullptr}, {9, nullptr}};
    for (const auto& c : cases) {
        fake_.defaultExtensions.clear();
        record_.nFilterIndex = c.filterIndex;
        EXPECT_EQ(Notify(CDN_TYPECHANGE), 0);
        const std::vector<std::wstring> expected =
            c.sent ? std::vector<std::wstring>{c.sent} : std::vector<std::wstring>{};
        EXPECT_EQ(fake_.defaultExtensions, expected) << c.filterIndex;
    }
    // With no extension list at all, a type change sends nothing even for a valid index.
    context_.defaultExtensions = nullptr;
    fake_.defaultExtensions.clear();
    record_.nFilterIndex = 1;
    Notify(CDN_TYPECHANGE);
    EXPECT_TRUE(fake_.defaultExtensions.empty());
}

TEST_F(Pane, WithoutContextNotificationsDoNothing) {
    MakePane(Manager({L"plugins\\bmp.ift"}), 3, false);
    const char junk[] = "junk";
    WriteFile(L"junk.bmp", junk, sizeof junk);
    fake_.path = Path(L"junk.bmp");
    EXPECT_EQ(Notify(CDN_SELCHANGE), 0);
    // Without a context, the selection leaves the template's "..." text in place.
    EXPECT_EQ(Text(PANE_FORMAT), L"...");
    const selector_test::Confirmation confirmed = Confirm();
    // Even the unreadable file is accepted, with no box shown.
    EXPECT_EQ(confirmed.result, 0) << "accepted";
    EXPECT_EQ(confirmed.messageBox, L"");
    record_.nFilterIndex = 1;
    EXPECT_EQ(Notify(CDN_TYPECHANGE), 0);
    EXPECT_TRUE(fake_.defaultExtensions.empty());
}

// The placements of the fit rule: scaled down, never up, proportions kept,
// truncating division, centred.
struct Fit {
    // The picture's size, followed by the expected placement inside the box.
    int32_t iw, ih, x, y, w, h;
};
// As a worked case, 50 x 300 in 120 x 90 gives width 50 * 90 / 300 = 15 and x = (120 - 15) / 2 =
// 52, with the half pixel dropped.
const Fit kFits[] = {
    {640, 480, 0, 0, 120, 90},   // both ratios 349525: the height limits
    {300, 50, 0, 35, 120, 20},   // wider only
    {50, 300, 52, 0, 15, 90},    // taller only
    {100, 40, 10, 25, 100, 40},  // fits: its own size
    {121, 91, 0, 0, 119, 90},    // ratios 66082 and 66264: the height limits
    {241, 90, 0, 23, 120, 44},   // wider, as tall as the box
};

TEST(PreviewFit, PlacesPicturesInA120By90Box) {
    for (const Fit& f : kFits) {
        const PreviewPlacement p = FitPreview(f.iw, f.ih, 120, 90);
        EXPECT_EQ((std::vector<int32_t>{p.x, p.y, p.width, p.height}),
                  (std::vector<int32_t>{f.x, f.y, f.w, f.h}))
            << f.iw << "x" << f.ih;
    }
}

// The pane as painted on the screen: the preview box read back after a
// paint.
TEST_F(Pane, PaintsThePreviewFittedAndFramedInItsBox) {
    MakePane(nullptr, 1);
    HWND box = GetDlgItem(pane_, PANE_PREVIEW_BOX);
    // A box of 120 x 90 pixels; the frame control itself stays out of the
    // way of the read-back.
    SetWindowPos(box, nullptr, 30, 40, 120, 90, SWP_NOZORDER);
    ShowWindow(box, SW_HIDE);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF red = RGB(255, 0, 0);
    HDC screen = GetDC(pane_);
    ASSERT_GE(GetDeviceCaps(screen, BITSPIXEL), 24) << "colours compared exactly";
    // Maps box coordinates to pane client coordinates. The box control is hidden, so these pixels
    // are what the pane paints itself.
    auto at = [&](int x, int y) { return GetPixel(screen, 30 + x, 40 + y); };

    for (const Fit& f : kFits) {
        // A fresh surface per case, so no pixels from the previous size remain.
        cSurface::DeleteSurface(context_.preview);
        // A DIB section, as the pane makes its previews.
        context_.preview = cSurface::NewSurface();
        cSurface* prototype = nullptr;
        cSurface::GetSurfacePrototype(&prototype, 24, SURFACE_TYPE_DIB_SECTION, 0);
        ASSERT_NE(prototype, nullptr);
        ASSERT_NE(context_.preview->Create(f.iw, f.ih, *prototype), nullptr);
        context_.preview->Fill(red);
        // Invalidating with erase and then calling UpdateWindow delivers WM_PAINT before the
        // pixels are read.
        InvalidateRect(pane_, nullptr, TRUE);
        UpdateWindow(pane_);
        const std::string label = std::to_string(f.iw) + "x" + std::to_string(f.ih);
        // The frame: light top and left, dark bottom and right.
        EXPECT_EQ(at(60, 0), light) << label;
        EXPECT_EQ(at(0, 45), light) << label;
        EXPECT_EQ(at(60, 89), shadow) << label;
        EXPECT_EQ(at(119, 45), shadow) << label;
        // The picture's corners inside the frame, and the ground beyond its
        // sides where the box leaves room.
        const int right = f.x + f.w - 1, bottom = f.y + f.h - 1;
        struct Probe {
            int x, y;
            COLORREF colour;
            bool applies;
        };
        // Corner probes are clamped to 1..118 and 1..88 because the picture's edge pixels can lie
        // under the frame. For 640 x 480 the corner (0, 0) is read at (1, 1). A side probe applies
        // only when the pixel beside the picture is inside the frame. For 50 x 300, the left probe
        // at 51 and the right probe at 67 read the button face.
        const Probe probes[] = {
            {std::max(f.x, 1), std::max(f.y, 1), red, true},
            {std::min(right, 118), std::min(bottom, 88), red, true},
            {f.x - 1, f.y + f.h / 2, face, f.x > 1},
            {right + 1, f.y + f.h / 2, face, right < 118},
            {f.x + f.w / 2, f.y - 1, face, f.y > 1},
            {f.x + f.w / 2, bottom + 1, face, bottom < 88},
        };
        for (const Probe& p : probes) {
            if (p.applies) {
                EXPECT_EQ(at(p.x, p.y), p.colour) << label << " at " << p.x << "," << p.y;
            }
        }
    }

    // Without a preview: the empty box, sunken.
    cSurface::DeleteSurface(context_.preview);
    context_.preview = nullptr;
    InvalidateRect(pane_, nullptr, TRUE);
    UpdateWindow(pane_);
    EXPECT_EQ(at(60, 45), face);
    // The empty box is drawn sunken, the opposite of the raised frame around a preview.
    EXPECT_EQ(at(60, 89), GetSysColor(COLOR_BTNHIGHLIGHT)) << "a sunken edge is light below";
    EXPECT_EQ(at(60, 0), GetSysColor(COLOR_BTNSHADOW));
    ReleaseDC(pane_, screen);
}

// On a display of 8 bits or fewer the pane realises the preview's palette
// in the foreground: its unusual colours reach the system palette. Runs in
// the 8-bit display pass.
TEST_F(Pane, PalettedDisplaysRealiseThePreviewsPalette) {
    HDC screen = GetDC(nullptr);
    // Planes times bits per pixel gives the colour depth of a planar display as well as a packed
    // one.
    const int bits = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    if (bits > 8) GTEST_SKIP() << "needs an 8-bit display";
    MakePane(nullptr, 1);
    HWND box = GetDlgItem(pane_, PANE_PREVIEW_BOX);
    SetWindowPos(box, nullptr, 30, 40, 120, 90, SWP_NOZORDER);
    ShowWindow(box, SW_HIDE);
    context_.preview = cSurface::NewSurface();
    cSurface* prototype = nullptr;
    cSurface::GetSurfacePrototype(&prototype, 8, SURFACE_TYPE_DIB_SECTION, 0);
    ASSERT_NE(prototype, nullptr);
    ASSERT_NE(context_.preview->Create(60, 40, *prototype), nullptr);
    // LOGPALETTE already holds one entry, so 255 more make room for 256.
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        logical->palPalEntry[i] = {BYTE(i), BYTE(255 - i), BYTE(i ^ 0x5A), 0};
    context_.preview->SetPaletteFromLogPalette(logical, FALSE);
    context_.preview->Fill(RGB(100, 155, 100 ^ 0x5A));
    InvalidateRect(pane_, nullptr, TRUE);
    UpdateWindow(pane_);
    HDC dc = GetDC(pane_);
    PALETTEENTRY system[256] = {};
    const UINT got = GetSystemPaletteEntries(dc, 0, 256, system);
    ReleaseDC(pane_, dc);
    ASSERT_EQ(got, 256u);
    int found = 0;
    for (UINT i = 0; i < got; ++i)
        found += system[i].peRed == 100 && system[i].peGreen == 155 && system[i].peBlue == (100 ^ 0x5A);
    // Exactly one system entry with that colour shows the preview's palette was realised rather
    // than its colours mapped to the nearest existing ones.
    EXPECT_EQ(found, 1);
}

// ---- the template and the texts ----

struct TemplateReader {
    const uint8_t* at;
    // Reads little-endian words through memcpy, which stays correct when the resource pointer is
    // not aligned for uint16_t.
    uint16_t Word() {
        uint16_t w;
        std::memcpy(&w, at, 2);
        at += 2;
        return w;
    }
    uint32_t DWord() {
        const uint32_t low = Word();
        // The low word comes first in memory.
        return low | uint32_t(Word()) << 16;
    }
    // A name or ordinal field: "#n" for an ordinal.
    std::wstring Name() {
        // An ordinal is 0xFFFF followed by its number. Otherwise the first word was already a
        // character, so the reader steps back and reads a null-terminated string. An empty field
        // is a single zero word and yields "".
        if (Word() == 0xFFFF) return L"#" + std::to_wstring(Word());
        at -= 2;
        std::wstring text;
        while (uint16_t c = Word()) text += wchar_t(c);
        return text;
    }
    // Each control entry starts on a four-byte boundary counted from the template's start, not
    // from the current entry.
    void AlignDWord(const uint8_t* base) { at = base + ((at - base + 3) & ~3); }
};

struct Control {
    int id;
    const wchar_t* type;
    const wchar_t* text;
    int16_t x, y, w, h;
    uint32_t style;
};

std::wstring ClassName(std::wstring name) {
    // In templates, 0x0082 and 0x0080 are the predefined atoms of the static and button classes.
    // Named classes are lower-cased so that differences in letter case do not fail the comparison.
    if (name == L"#130") return L"static";
    if (name == L"#128") return L"button";
    for (wchar_t& c : name) c = wchar_t(towlower(c));
    return name;
}

TEST(PaneTemplate, HoldsItsThirteenControlsWithTheirStyles) {
    const auto* base = reinterpret_cast<const uint8_t*>(PaneTemplate());
    ASSERT_NE(base, nullptr);
    TemplateReader r{base};
    // The header holds the style, the extended style, the control count, the position and size,
    // the menu, class and title fields, and then the font size and face, in that order.
    EXPECT_EQ(r.DWord(), 0x54000040u);
    EXPECT_EQ(r.DWord(), 0u);
    const int count = r.Word();
    ASSERT_EQ(count, 13);
    // Position fields are signed, so x and y are read through int16_t.
    EXPECT_EQ((std::vector<int>{int16_t(r.Word()), int16_t(r.Word()), r.Word(), r.Word()}),
              (std::vector<int>{0, 0, 280, 226}));
    EXPECT_EQ(r.Name(), L"") << "menu";
    EXPECT_EQ(r.Name(), L"") << "class";
    EXPECT_EQ(r.Name(), L"") << "title";
    EXPECT_EQ(r.Word(), 8);
    EXPECT_EQ(r.Name(), L"Tahoma");
    const Control expected[] = {
        {1119, L"static", L"", 0, 0, 280, 153, 0x40020008},
        {-1, L"static", L"Type :", 15, 167, 41, 8, 0x50020002},
        {-1, L"static", L"Width :", 15, 177, 41, 8, 0x50020002},
        {-1, L"static", L"Depth :", 15, 197, 41, 8, 0x50020002},
        {-1, L"static", L"Height :", 15, 187, 41, 8, 0x50020002},
        {100, L"static", L"...", 63, 167, 111, 8, 0x50020000},
        {101, L"static", L"...", 63, 177, 111, 8, 0x50020000},
        {102, L"static", L"...", 63, 187, 111, 8, 0x50020000},
        {103, L"static", L"...", 63, 198, 111, 8, 0x50020000},
        {104, L"static", L"", 193, 159, 80, 60, 0x50000012},
        {-1, L"button", L"Information", 7, 155, 177, 64, 0x50000007},
        {105, L"static", L"# frames :", 15, 207, 41, 8, 0x40020002},
        {106, L"static", L"...", 63, 208, 111, 8, 0x40020000},
    };
    for (const Control& c : expected) {
        // Alignment comes before each control, because the previous control's strings or creation
        // data may end mid-word.
        r.AlignDWord(base);
        EXPECT_EQ(r.DWord(), c.style) << c.id << " " << c.text;
        EXPECT_EQ(r.DWord(), 0u) << "extended style of " << c.id;
        EXPECT_EQ((std::vector<int>{int16_t(r.Word()), int16_t(r.Word()), int16_t(r.Word()),
                                    int16_t(r.Word())}),
                  (std::vector<int>{c.x, c.y, c.w, c.h}))
            << c.id;
        EXPECT_EQ(int16_t(r.Word()), c.id);
        EXPECT_EQ(ClassName(r.Name()), c.type) << c.id;
        EXPECT_EQ(r.Name(), c.text) << c.id;
        // The creation data's length word counts the bytes that follow, and the reader skips them.
        r.at += r.Word();  // creation data
    }
}

TEST(PaneTemplate, LibraryStringsHoldTheSelectorsTexts) {
    const std::pair<UINT, const wchar_t*> strings[] = {
        {100, L"Image files"},           {101, L"Animation files"}, {102, L"Graphic files"},
        {103, L"All files (*.*)|*.*||"}, {104, L"%s files (%s)"},   {105, L"Unknown format"},
    };
    for (const auto& [id, text] : strings) {
        wchar_t loaded[64] = {};
        // A missing string leaves the zeroed buffer empty, so the comparison fails with the id
        // shown.
        LoadStringW(Library(), id, loaded, 64);
        EXPECT_STREQ(loaded, text) << id;
    }
}

}  // namespace
