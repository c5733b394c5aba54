// The display mode list, the key hook that forwards dialog keys to the
// dialog's owner, the cursor's busy state and the menu's border adjustment.
#include <windows.h>

#include <cstring>
#include <vector>

#include "tests/frame/frame_fixture.h"

namespace {

using frame_test::Descriptor;
using frame_test::Frames;

// Each case asks for at most maximum entries from a list that holds four: the count is the request
// clamped to between zero and four, so 10 yields 4 and a negative request yields 0.
TEST(FrameDisplayModes, ListCopiesFromTheHead) {
    struct Case {
        int32_t maximum;
        int32_t expected;
    } cases[] = {{2, 2}, {10, 4}, {4, 4}, {1, 1}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) {
        DisplayModeRecord modes[12];
        // The 0x55 fill makes any entry written past the returned count show up in the check
        // below.
        std::memset(modes, 0x55, sizeof modes);
        EXPECT_EQ(GetDisplayModeList(modes, c.maximum), c.expected) << c.maximum;
        // The four entries expected, in list order; the first and the last are the same mode.
        const int32_t expected[4][3] = {{8, 8, 3}, {16, 15, 6}, {24, 24, 4}, {8, 8, 3}};
        for (int i = 0; i < c.expected; ++i) {
            EXPECT_EQ(modes[i].screenBitsPerPixel, expected[i][0]) << i;
            EXPECT_EQ(modes[i].bitsPerPixel, expected[i][1]) << i;
            EXPECT_EQ(modes[i].depthCode, expected[i][2]) << i;
            for (int32_t word : modes[i].reserved) EXPECT_EQ(word, 0);
        }
        // The array holds twelve entries, so index c.expected is still inside it when the count is
        // four.
        EXPECT_EQ(modes[c.expected].screenBitsPerPixel, 0x55555555) << "nothing past the count";
    }
    // A null buffer yields zero entries even when room for four is asked for.
    EXPECT_EQ(GetDisplayModeList(nullptr, 4), 0);
}

// Installs are counted: a second install hands back the same hook, each remove that still has a
// use to drop returns 1, and once both uses are gone a further remove returns 0.
TEST(FrameKeyHook, UseCount) {
    HHOOK first = InstallKeyHook(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(InstallKeyHook(0), first);
    EXPECT_EQ(RemoveKeyHook(0), 1);
    EXPECT_EQ(RemoveKeyHook(0), 1);
    EXPECT_EQ(RemoveKeyHook(0), 0);
}

// Cleared at the start of the forwarding test and filled by the two procedures below.
std::vector<UINT> g_dialogKeys;
std::vector<WPARAM> g_ownerForwards;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kKeyForwardMessage) g_ownerForwards.push_back(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetFocus(dialog);
            // The key-down is posted ahead of WM_APP, so the dialog's loop sees it before the
            // dialog ends.
            PostMessageW(dialog, WM_KEYDOWN, 'Q', 0x00100001);
            PostMessageW(dialog, WM_APP, 0, 0);
            // FALSE keeps the dialog manager from moving the focus away from the dialog itself.
            return FALSE;
        case WM_KEYDOWN: g_dialogKeys.push_back(UINT(wParam)); return TRUE;
        // Ending with 7 lets the test tell this exit from a failed dialog.
        case WM_APP: EndDialog(dialog, 7); return TRUE;
        default: return FALSE;
    }
}

// A key-down posted to a modal dialog that holds the focus itself reaches
// the dialog's owner as the forward message, and never the dialog.
TEST(FrameKeyHook, ForwardsDialogKeysToTheOwner) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuarlsTestDialogOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, wc.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                 0, 200, 200, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(owner);
    // The zeroed words after the header mean no menu, the default dialog class and an empty title.
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } dialogTemplate{};
    dialogTemplate.header.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
    dialogTemplate.header.cx = 100;
    dialogTemplate.header.cy = 60;

    g_dialogKeys.clear();
    g_ownerForwards.clear();
    // The hook must be in place before the modal loop starts so that it sees the posted key.
    ASSERT_NE(InstallKeyHook(0), nullptr);
    const INT_PTR result =
        DialogBoxIndirectParamW(wc.hInstance, &dialogTemplate.header, owner, DialogProc, 0);
    // Delivers anything left queued for the owner after the dialog has returned.
    frame_test::Pump();
    EXPECT_EQ(RemoveKeyHook(0), 1);
    EXPECT_EQ(result, 7);
    ASSERT_EQ(g_ownerForwards.size(), 1u);
    EXPECT_EQ(g_ownerForwards[0], WPARAM('Q'));
    EXPECT_TRUE(g_dialogKeys.empty());
    DestroyWindow(owner);
}

TEST_F(Frames, BusyCursorCounts) {
    // The descriptor's cursor is HCURSOR(1), which the frame turns into the arrow.
    FrameDescriptor d = Descriptor(false, 0, 0, -60, -40);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    EXPECT_EQ(frame->cursor, arrow);

    // Ending a busy cursor without a matching begin leaves the count at zero.
    EndBusyCursor(frame);  // without a matching begin: nothing
    EXPECT_EQ(frame->busyCount, 0);
    // Showing the arrow first fixes what the first begin saves.
    SetCursor(arrow);
    BeginBusyCursor(frame);
    BeginBusyCursor(frame);
    EXPECT_EQ(frame->busyCount, 2);
    EXPECT_EQ(frame->savedCursor, arrow);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    EndBusyCursor(frame);
    // Only the end that brings the count back to zero restores the saved cursor.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    EndBusyCursor(frame);
    EXPECT_EQ(GetCursor(), arrow);

    BeginBusyCursor(frame);
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
    // Setting the frame's cursor returns the previous one and clears the busy count.
    EXPECT_EQ(SetFrameCursor(frame, cross), arrow);
    EXPECT_EQ(frame->busyCount, 0);
    // Moving the mouse over the window shows the frame's cursor.
    SetCursor(arrow);
    SendMessageA(frame->window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(GetCursor(), cross);
    // HCURSOR(1) again stands for the arrow, as at creation.
    EXPECT_EQ(SetFrameCursor(frame, HCURSOR(1)), cross);
    EXPECT_EQ(frame->cursor, arrow);
    // A null frame changes nothing and returns null.
    EXPECT_EQ(SetFrameCursor(nullptr, cross), nullptr);
}

TEST_F(Frames, MenuAdjustsTheBorder) {
    FrameDescriptor d = Descriptor(false, 0, 0, -160, -100);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    // Taken before any menu is attached, so both checks below compare against it.
    const int32_t border = frame->borderHeight;
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, 1, "File");
    EXPECT_EQ(SetFrameMenu(frame, menu, 42), menu);
    EXPECT_EQ(frame->menuValue, 42);
    // Attaching a menu adds one menu bar's height to the border, and detaching takes it off again.
    EXPECT_EQ(frame->borderHeight, border + GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(GetMenu(frame->window), menu);
    EXPECT_EQ(SetFrameMenu(frame, nullptr, 0), nullptr);
    EXPECT_EQ(frame->borderHeight, border);
    // The menu is destroyed only after it has been detached from the window.
    DestroyMenu(menu);
}

// Without driver 7 in use the driver command does nothing.
TEST_F(Frames, DriverCommandOnlyForDriver7) {
    // Nothing here can be observed, so the test only checks that a null application, a live one
    // and null values all return.
    const int32_t values[4] = {1, 2, 3, 4};
    SendDriverCommand(nullptr, values);
    SendDriverCommand(app, values);
    SendDriverCommand(app, nullptr);
    SUCCEED();
}

}  // namespace
