// Frame windows under Xvfb: creation over new, existing and foreign
// windows in both text forms, the size snap, MDI frames and children,
// lookup by window and thread, and destruction children first.
#include <windows.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "sprites/portable/sprite_pool.h"
#include "tests/frame/frame_fixture.h"

namespace {

using frame_test::Descriptor;
using frame_test::Frames;

// Checks frame records against what the window system reports as the fixture's application
// creates, finds and destroys them. Each test builds a descriptor with frame_test::Descriptor and
// makes a frame through CreateFrame, CreateFrameW, AttachFrame, AttachFrameW or the fixture's
// Create. It then compares record fields such as width, height, border sizes, flags and the kept
// DC with GetClientRect, GetWindowRect and the window's extra words. Most tests finish with
// DestroyFrame and frame_test::CountFrames to confirm the application's frame list is empty again.
// The destruction-order test shares a file-scope log pointer with its window procedure, set only
// while the test runs.
struct CreationCase {
    bool wide;
    int32_t kind;
    uint32_t flags;
};

// Each CreationCase value runs the parameterised test once on a fresh Frames fixture; GetParam
// supplies the case.
class FrameCreation : public Frames, public ::testing::WithParamInterface<CreationCase> {};

// A visible frame made with a client size keeps exactly that client area
// (its first size message comes before the frame size is known), and a
// window enlarged past it snaps back to frame size + border.
TEST_P(FrameCreation, KeepsClientSizeAndSnapsBack) {
    const CreationCase c = GetParam();
    // The negative sizes ask for a client area of 200 by 150, which the checks below compare with
    // GetClientRect and the record.
    FrameDescriptor d = Descriptor(c.wide, c.kind, c.flags, -200, -150);
    FrameRecord* frame = Create(c.wide, d);
    ASSERT_TRUE(IsRecord(frame)) << uintptr_t(frame);
    HWND window = frame->window;
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(IsWindowUnicode(window) != FALSE, c.wide);
    // The record pointer lives in the window's first extra word, which is how FindFrame and the
    // window procedure reach it.
    EXPECT_EQ(GetWindowLongPtrW(window, 0), LONG_PTR(frame));
    EXPECT_EQ(FindFrame(window), frame);
    EXPECT_EQ(GetFrameWindow(frame), window);
    // Every created frame gains FRAME_KEEPS_DC on top of the descriptor flags, plus FRAME_WIDE for
    // the wide text form; the sum is compared as 16 bits. For case {true, 2, 0x8} that is 0x8 |
    // FRAME_KEEPS_DC | FRAME_WIDE.
    EXPECT_EQ(frame->frameFlags, uint16_t(c.flags | FRAME_KEEPS_DC | (c.wide ? FRAME_WIDE : 0)));
    EXPECT_NE(frame->windowDC, nullptr);

    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 150);
    EXPECT_EQ(frame->width, 200);
    EXPECT_EQ(frame->height, 150);
    // The border is outer size minus client size: an outer width of 216 would give a borderWidth
    // of 16.
    EXPECT_EQ(frame->borderWidth, (outer.right - outer.left) - 200);
    EXPECT_EQ(frame->borderHeight, (outer.bottom - outer.top) - 150);
    RECT size;
    GetFrameRect(frame, &size);
    EXPECT_EQ(size.right, 200);
    EXPECT_EQ(size.bottom, 150);

    // Asking for 500 by 400 must end at frame size plus border, and the guard flag set during the
    // snap must be clear again afterwards.
    SetWindowPos(window, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 200 + frame->borderWidth);
    EXPECT_EQ(outer.bottom - outer.top, 150 + frame->borderHeight);
    EXPECT_EQ(frame->frameFlags & FRAME_GUARD_SIZE, 0);

    DestroyFrame(frame);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(frame_test::CountFrames(app), 0);
}

// Six cases: both text forms for kinds 0 and 1, then kind 1 with flag 0x10 and kind 2 with flag
// 0x8.
INSTANTIATE_TEST_SUITE_P(KindsFlagsAndTextForms, FrameCreation,
                         ::testing::Values(CreationCase{false, 0, 0}, CreationCase{true, 0, 0},
                                           CreationCase{false, 1, 0}, CreationCase{true, 1, 0},
                                           CreationCase{false, 1, 0x10},
                                           CreationCase{true, 2, 0x8}));

// Sprite frames get the update list and a 400-record pool laid out as one
// free block; other frames get the pool that has no room.
TEST_F(Frames, SpritePoolLayout) {
    FrameDescriptor d = Descriptor(false, 1, 0, -50, -40);
    FrameRecord* sprites = CreateFrame(app, &d);
    d.kind = 0;
    FrameRecord* plain = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(sprites) && IsRecord(plain));

    ASSERT_NE(sprites->updateList, nullptr);
    // HeapSize shows the list comes from the process heap at exactly kUpdateListBytes, and its
    // first 32-bit word starts at 0.
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, sprites->updateList), quarls::kUpdateListBytes);
    EXPECT_EQ(*static_cast<int32_t*>(sprites->updateList), 0);
    ASSERT_NE(sprites->spritePool, nullptr);
    // Room for 400 records, the pool header and one extra block header, which holds the
    // terminating block of size 0.
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, sprites->spritePool),
              400 * quarls::kSpriteRecordSize + sizeof(quarls::SpritePool) +
                  quarls::kSpriteBlockHeaderSize);
    auto* header = static_cast<quarls::SpritePool*>(sprites->spritePool);
    quarls::SpriteRecord* block = quarls::FirstPoolBlock(header);
    EXPECT_EQ(header->freeHead, block);
    EXPECT_EQ(header->freeTail, block);
    EXPECT_EQ(header->displayHead, nullptr);
    // The single free block spans the 400 records less its own header, is both head and tail of
    // the free list, and nothing is on the display list yet.
    EXPECT_EQ(block->blockSize,
              int32_t(400 * quarls::kSpriteRecordSize - quarls::kSpriteBlockHeaderSize));
    EXPECT_EQ(block->backOffset, 0);
    EXPECT_EQ(block->listState, 1);
    EXPECT_EQ(quarls::NextPoolBlock(block)->blockSize, 0) << "the pool ends with a block of size 0";

    EXPECT_EQ(plain->updateList, nullptr);
    ASSERT_NE(plain->spritePool, nullptr);
    // A frame that is not a sprite frame still gets a pool: only a header and two block headers,
    // whose first block already has size 0.
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, plain->spritePool),
              sizeof(quarls::SpritePool) + 2 * quarls::kSpriteBlockHeaderSize);
    EXPECT_EQ(quarls::FirstPoolBlock(static_cast<quarls::SpritePool*>(plain->spritePool))->blockSize,
              0);
}

TEST_F(Frames, FailuresLeaveNothingBehind) {
    FrameDescriptor d = Descriptor(false, 0, 0, -50, -40);
    // A null application is refused with the same code by all three entry points.
    EXPECT_EQ(CreateFrame(nullptr, &d), FRAME_ERR_NO_APPLICATION);
    EXPECT_EQ(CreateFrameW(nullptr, &d), FRAME_ERR_NO_APPLICATION);
    EXPECT_EQ(AttachFrame(nullptr, GetDesktopWindow()), FRAME_ERR_NO_APPLICATION);

    // A class that was never registered makes window creation fail, reported as
    // FRAME_ERR_NO_WINDOW.
    d.className = "NoSuchFrameClass";
    EXPECT_EQ(CreateFrame(app, &d), FRAME_ERR_NO_WINDOW);
    // An MDI child whose parent window has no frame.
    FrameDescriptor child = Descriptor(true, 0, FRAME_MDI_CHILD, 100, 100, WS_CHILD);
    // The desktop window carries no frame record, so an MDI child has no MDI client to be created
    // under.
    child.parent = GetDesktopWindow();
    EXPECT_EQ(CreateFrameW(app, &child), FRAME_ERR_NO_WINDOW);
    // No failed attempt may leave a record in the application's frame list.
    EXPECT_EQ(frame_test::CountFrames(app), 0);
}

// The system's default size is passed on as it is, never negated.
TEST_F(Frames, DefaultSizePassesThrough) {
    // CW_USEDEFAULT is the most negative int, so it must not be read as a negative client size;
    // the frame then takes whatever client size the system chose.
    FrameDescriptor d = Descriptor(false, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT);
    d.x = d.y = CW_USEDEFAULT;
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    RECT client;
    GetClientRect(frame->window, &client);
    EXPECT_GT(client.right, 0);
    EXPECT_GT(client.bottom, 0);
    EXPECT_EQ(frame->width, client.right);
    EXPECT_EQ(frame->height, client.bottom);
}

// An MDI frame gets its client window; a child created through it finds
// its record through the same creation field as other windows.
TEST_F(Frames, MdiFrameAndChild) {
    for (bool wide : {false, true}) {
        FrameDescriptor d = Descriptor(wide, 0, FRAME_MDI, -400, -300);
        FrameRecord* parent = Create(wide, d);
        ASSERT_TRUE(IsRecord(parent));
        HWND client = GetFrameMDIClient(parent);
        ASSERT_TRUE(IsWindow(client));
        EXPECT_EQ(GetFrameClientWindow(parent), client);
        char name[32] = {};
        GetClassNameA(client, name, sizeof name);
        EXPECT_EQ(lstrcmpiA(name, "mdiclient"), 0) << name;
        EXPECT_EQ(GetParent(client), parent->window);
        EXPECT_EQ(GetDlgCtrlID(client), 1);
        // The mask demands that each of those style bits be set on the MDI client; other bits may
        // be set too.
        EXPECT_EQ(DWORD(GetWindowLongW(client, GWL_STYLE)) & 0x52300000u, 0x52300000u);

        FrameDescriptor c = Descriptor(wide, 1, FRAME_MDI_CHILD, 200, 150, WS_VISIBLE);
        c.parent = parent->window;
        FrameRecord* child = Create(wide, c);
        ASSERT_TRUE(IsRecord(child)) << wide;
        // The child hangs under the MDI client, not under the frame window given as its parent.
        EXPECT_EQ(GetParent(child->window), client);
        EXPECT_EQ(child->mdiClient, client);
        EXPECT_EQ(FindFrame(child->window), child);
        EXPECT_EQ(GetWindowLongPtrW(child->window, 0), LONG_PTR(child));
        EXPECT_EQ(GetDlgCtrlID(child->window), 50);

        HWND childWindow = child->window, parentWindow = parent->window;
        DestroyFrame(child);
        EXPECT_FALSE(IsWindow(childWindow));
        // Only the child's record goes; the parent frame is still counted.
        EXPECT_EQ(frame_test::CountFrames(app), 1);
        DestroyFrame(parent);
        EXPECT_FALSE(IsWindow(parentWindow));
        EXPECT_EQ(frame_test::CountFrames(app), 0);
    }
}

// Adds one to the int that lParam points to and returns TRUE so the enumeration goes on.
BOOL CALLBACK CountWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Counts the calling thread's top-level windows, so a frame that creates a window would raise it.
int ThreadWindowCount() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, LPARAM(&count));
    return count;
}

// AttachFrame and the full descriptor attach to windows that exist,
// create none and leave them alive when the frame goes.
TEST_F(Frames, AttachesWithoutCreating) {
    HWND existing = CreateWindowExA(0, "STATIC", "existing", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 160,
                                    120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(existing);
    const int windows = ThreadWindowCount();
    for (bool wide : {false, true}) {
        // Both text forms attach in turn to the same window; each DestroyFrame drops the record
        // but keeps the window, so the next attach starts clean.
        FrameRecord* frame = wide ? AttachFrameW(app, existing) : AttachFrame(app, existing);
        ASSERT_TRUE(IsRecord(frame));
        EXPECT_EQ(frame->window, existing);
        EXPECT_EQ(frame->frameFlags,
                  FRAME_EXISTING_WINDOW | FRAME_KEEPS_DC | (wide ? FRAME_WIDE : 0));
        EXPECT_EQ(frame->width, 160);
        EXPECT_EQ(frame->height, 120);
        EXPECT_EQ(FindFrame(existing), frame);
        EXPECT_EQ(ThreadWindowCount(), windows);
        DestroyFrame(frame);
        EXPECT_TRUE(IsWindow(existing));
        EXPECT_EQ(FindFrame(existing), nullptr);
    }

    FrameDescriptor d = Descriptor(false, 0, 0x2, -80, -60);
    // Only a descriptor of the full size is read as far as attachWindow; such a frame takes the
    // window as foreign and keeps no DC, so FRAME_KEEPS_DC is absent.
    d.size = int32_t(kDescriptorFullSize);
    d.attachWindow = existing;
    FrameRecord* foreign = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(foreign));
    EXPECT_EQ(foreign->window, existing);
    EXPECT_EQ(foreign->frameFlags, 0x2 | FRAME_FOREIGN_WINDOW);
    EXPECT_EQ(foreign->windowDC, nullptr);
    EXPECT_EQ(ThreadWindowCount(), windows);
    // The window DC is fetched and released on request for such frames.
    HDC dc = GetFrameWindowDC(foreign);
    EXPECT_NE(dc, nullptr);
    ReleaseFrameWindowDC(foreign, dc);
    EXPECT_EQ(foreign->windowDC, nullptr);
    DestroyFrame(foreign);
    EXPECT_TRUE(IsWindow(existing));

    // A descriptor shorter than the full size never reads the window field.
    d.size = int32_t(kDescriptorBaseSize);
    // With the base size the attachWindow field is ignored, so a new window is created.
    FrameRecord* created = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(created));
    EXPECT_NE(created->window, existing);
    DestroyFrame(created);
    DestroyWindow(existing);
}

TEST_F(Frames, FindFrameSeesOnlyTheCallingThread) {
    FrameDescriptor d = Descriptor(false, 0, 0, -60, -40);
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    ASSERT_EQ(FindFrame(frame->window), frame);
    // Starting at frame rather than null proves the other thread's lookup really returned null.
    FrameRecord* seen = frame;
    std::thread other([&] { seen = FindFrame(frame->window); });
    other.join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(FindFrame(nullptr), nullptr);
}

// Destruction order seen through a class that logs each frame window's
// destruction before handing the message to the frame procedure.
std::vector<HWND>* g_destroyed = nullptr;

// Logs WM_DESTROY before forwarding, so the log shows the order in which frame windows receive it.
LRESULT CALLBACK LoggingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY && g_destroyed) g_destroyed->push_back(window);
    return FrameWindowProc(window, message, wParam, lParam);
}

TEST_F(Frames, DestroyingAParentDestroysItsChildrenFirst) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LoggingFrameProc;
    // One pointer-sized extra word, the slot where the record pointer is kept at offset 0.
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QuarlsTestLoggingFrame";
    RegisterClassA(&wc);
    std::vector<HWND> destroyed;
    g_destroyed = &destroyed;

    FrameDescriptor d = Descriptor(false, 0, 0, -300, -200);
    d.className = "QuarlsTestLoggingFrame";
    FrameRecord* parent = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(parent));
    FrameDescriptor c = Descriptor(false, 1, 0, -50, -50, WS_CHILD | WS_VISIBLE);
    c.className = "QuarlsTestLoggingFrame";
    c.parent = parent->window;
    FrameRecord* child = CreateFrame(app, &c);
    FrameRecord* second = CreateFrame(app, &c);
    ASSERT_TRUE(IsRecord(child) && IsRecord(second));
    EXPECT_EQ(child->parentWindow, parent->window);
    const HWND parentWindow = parent->window, childWindow = child->window,
               secondWindow = second->window;

    DestroyFrame(parent);
    // Cleared before the checks so no later WM_DESTROY writes into the vector once it is gone.
    g_destroyed = nullptr;
    ASSERT_EQ(destroyed.size(), 3u);
    // The parent comes last, so the child frames are destroyed before the parent window; the order
    // between the two children is not checked.
    EXPECT_EQ(destroyed.back(), parentWindow);
    EXPECT_NE(std::find(destroyed.begin(), destroyed.end(), childWindow), destroyed.end());
    EXPECT_NE(std::find(destroyed.begin(), destroyed.end(), secondWindow), destroyed.end());
    // All three records leave the frame list.
    EXPECT_EQ(frame_test::CountFrames(app), 0);
}

// A window of a frame class without record, under an MDI client, gets the
// MDI child's default processing: the client lists it as its active child.
TEST_F(Frames, WindowWithoutRecordUnderMdiClient) {
    FrameDescriptor d = Descriptor(false, 0, FRAME_MDI, -300, -200);
    FrameRecord* parent = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(parent));
    // The final field, the creation parameter, is 0, so no descriptor reaches the window and no
    // record is made.
    MDICREATESTRUCTA create{frame_test::kClassA,
                            "loose",
                            GetModuleHandleA(nullptr),
                            CW_USEDEFAULT,
                            CW_USEDEFAULT,
                            100,
                            80,
                            WS_VISIBLE,
                            0};
    HWND loose = HWND(SendMessageA(parent->mdiClient, WM_MDICREATE, 0, LPARAM(&create)));
    ASSERT_TRUE(IsWindow(loose));
    EXPECT_EQ(FindFrame(loose), nullptr);
    // The MDI client makes the new window its active child, which shows it got the MDI child's
    // default processing.
    EXPECT_EQ(HWND(SendMessageA(parent->mdiClient, WM_MDIGETACTIVE, 0, 0)), loose);
    SendMessageA(parent->mdiClient, WM_MDIDESTROY, WPARAM(loose), 0);
    EXPECT_FALSE(IsWindow(loose));
}

TEST_F(Frames, AccessorsOnNullAndMoveSize) {
    // Each accessor returns 0 or null for a null frame, and SetFrameFlags and DestroyFrame do
    // nothing with it.
    EXPECT_EQ(GetFrameFlags(nullptr), 0u);
    SetFrameFlags(nullptr, 1);
    EXPECT_EQ(GetFrameWindow(nullptr), nullptr);
    EXPECT_EQ(GetFrameMDIClient(nullptr), nullptr);
    EXPECT_EQ(GetFrameWindowDC(nullptr), nullptr);
    DestroyFrame(nullptr);

    FrameDescriptor d = Descriptor(false, 0, 0x2, -320, -240);  // 0x2: no snap
    FrameRecord* frame = CreateFrame(app, &d);
    ASSERT_TRUE(IsRecord(frame));
    EXPECT_EQ(GetFrameWindowDC(frame), frame->windowDC);  // the kept DC
    SetFrameFlags(frame, frame->frameFlags | 0x10);
    EXPECT_EQ(GetFrameFlags(frame) & 0x10, 0x10u);

    SizeFrameWindow(frame, -250, 0x8000);  // client width 250, height kept
    RECT client;
    GetClientRect(frame->window, &client);
    EXPECT_EQ(client.right, 250);
    EXPECT_EQ(client.bottom, 240);
    // A positive value sets the outer height rather than the client height.
    SizeFrameWindow(frame, 0x8000, 200);  // a window height
    RECT outer;
    GetWindowRect(frame->window, &outer);
    EXPECT_EQ(outer.bottom - outer.top, 200);
    // The largest size the window takes is frame size + border.
    SizeFrameWindow(frame, 0x8000, 400);
    GetWindowRect(frame->window, &outer);
    // The 400 asked for is cut to the 240 client height plus the border.
    EXPECT_EQ(outer.bottom - outer.top, 240 + frame->borderHeight);
    // The top, left at 0x8000, stays where it was, here 10.
    MoveFrameWindow(frame, 40, 0x8000);
    GetWindowRect(frame->window, &outer);
    EXPECT_EQ(outer.left, 40);
    EXPECT_EQ(outer.top, 10);
}

}  // namespace
