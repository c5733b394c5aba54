// Applications: the record a new application starts with, display modes with
// and without display drivers, the order in which destruction releases what
// an application owns, and what is left of it afterwards (nothing: no
// window, no GDI object, no list on its thread). The release order runs
// from a copy compiled into this program, whose seams this program installs;
// the seams and bank operations it calls are the ones bank_test.cpp compiles
// in.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_bank.h"
#include "frame/app_seams.h"
#include "frame/app_teardown.cpp"
#include "frame/application.h"
#include "frame/face_name_map.h"
#include "frame/frames.h"
#include "frame/vertical_blank.h"
#include "io/handle_list.h"
#include "surface/shared_palette.h"
#include "tests/frame/frame_fixture.h"
#include "tests/support/fake_driver_fixture.h"
#include "tests/support/library_fixture.h"
#include "tests/support/test_threads.h"

namespace {

// The depth code of the screen the tests run on.
int32_t ScreenDepthCode() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    if (bits <= 4) return 2;
    if (bits <= 8) return 3;
    if (bits <= 15) return 6;
    if (bits == 16) {
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode);
        return mode.dmBitsPerPel == 15 ? 6 : 7;
    }
    return bits <= 24 ? 4 : 8;
}

// The multimedia clock the library stamps its draw times with.
DWORD MultimediaTime() {
    static auto clock = reinterpret_cast<DWORD(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("winmm.dll"), "timeGetTime")));
    return clock();
}

DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

class Applications : public LibraryTest {
protected:
    void TearDown() override {
        for (AppRecord* app : apps_) DestroyApplication(app);
        LibraryTest::TearDown();
    }
    AppRecord* Create(SharedPalette* palette = nullptr) {
        AppRecord* app = CreateApplication(GetModuleHandleW(nullptr), palette);
        if (app) apps_.push_back(app);
        return app;
    }
    // Destroyed by the test itself.
    void Forget(AppRecord* app) { apps_.erase(std::find(apps_.begin(), apps_.end(), app)); }

    std::vector<AppRecord*> apps_;
};

TEST_F(Applications, NewRecordHoldsTheInitialState) {
    EXPECT_EQ(GetLibraryVersion(), 196900);
    const DWORD before = MultimediaTime();
    AppRecord* app = Create();
    const DWORD after = MultimediaTime();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->instance, GetModuleHandleW(nullptr));
    EXPECT_EQ(app->displayMode, 3);
    EXPECT_EQ(app->appFlags, 0);
    EXPECT_EQ(app->masterVolume, 100);
    EXPECT_EQ(app->masterPan, 0);
    EXPECT_EQ(app->channelCount, 48);
    for (const SoundChannelEntry& channel : app->channels) {
        EXPECT_EQ(channel.volume, 100);
        EXPECT_EQ(channel.bankHandle, 0);
    }
    EXPECT_EQ(app->music.deviceId, -1);
    EXPECT_GE(app->lastDrawTime - before, 0u);
    EXPECT_LE(app->lastDrawTime - before, after - before);
    EXPECT_EQ(app->drawCounter, 0);
    EXPECT_EQ(app->verticalBlank, nullptr);

    // The thread's default palette, with its GDI palette made.
    SharedPalette* defaults = GetDefaultPalette();
    EXPECT_EQ(app->palette, defaults);
    ReleasePalette(defaults);
    ASSERT_NE(app->palette, nullptr);
    EXPECT_NE(app->palette->gdiPalette, nullptr);
    EXPECT_EQ(app->paletteColorCount, 256);

    // An 8-bit memory work surface holding the palette.
    ASSERT_NE(app->workSurface, nullptr);
    EXPECT_EQ(app->workSurface->GetKind(), SURFACE_KIND_MEMORY);
    EXPECT_EQ(app->workSurface->bitsPerPixel, 8);
    EXPECT_EQ(app->workSurface->palette, app->palette);

    ASSERT_NE(app->frames, nullptr);
    EXPECT_EQ(app->frames->head, 0u);
    ASSERT_NE(app->faceNameMap, nullptr);
    EXPECT_TRUE(static_cast<quarls::FaceNameMap*>(app->faceNameMap)->empty());
    EXPECT_EQ(app->faceNameCount, 0);
}

TEST_F(Applications, GivenPaletteIsTakenWithAReference) {
    struct {
        WORD version = 0x300, count = 256;
        PALETTEENTRY e[256] = {};
    } logical;
    for (int i = 1; i < 256; ++i) logical.e[i] = PALETTEENTRY{BYTE(i), 3, BYTE(255 - i), 0};
    SharedPalette* palette = GetSharedPalette(reinterpret_cast<LOGPALETTE*>(&logical));
    ASSERT_NE(palette, nullptr);
    const int32_t references = palette->refCount;
    AppRecord* app = Create(palette);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->palette, palette);
    EXPECT_EQ(palette->refCount, references + 2) << "the application's and the work surface's";
    Forget(app);
    DestroyApplication(app);
    EXPECT_EQ(palette->refCount, references);
    ReleasePalette(palette);
}

TEST_F(Applications, DisplayModesWithoutDrivers) {
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    const int32_t screen = ScreenDepthCode();
    struct Case {
        uint32_t mode;
        uint16_t expected;
        int bits;  // of the work surface
    } cases[] = {
        {5, 3, 8},        {0, uint16_t(screen), -1},
        {3, 3, 8},        {4, 4, 24},
        {6, 6, 15},       {7, 7, 16},
        {8, 8, 32},       {1, 3, 8},
        {2, 3, 8},        {9, 3, 8},
        {15, 3, 8},       {0x27, 7, 16},
        {0x10007, 7, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetAppDisplayMode(app, c.mode), c.expected) << c.mode;
        EXPECT_EQ(app->displayMode, c.expected) << c.mode;
        ASSERT_NE(app->workSurface, nullptr);
        if (c.bits > 0) {
            EXPECT_EQ(app->workSurface->bitsPerPixel, c.bits) << c.mode;
        }
        EXPECT_EQ(app->workSurface->palette != nullptr, app->workSurface->bitsPerPixel == 8)
            << c.mode;
    }
    EXPECT_EQ(SetAppDisplayMode(nullptr, 3), 0);
}

TEST_F(Applications, EveryFrameReceivesTheNewMode) {
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    FrameRecord frames[2] = {};
    for (FrameRecord& frame : frames) app->frames->AddTail(reinterpret_cast<uintptr_t>(&frame));
    SetAppDisplayMode(app, 7);
    for (FrameRecord& frame : frames) EXPECT_EQ(frame.displayMode, 7);
    app->frames->FreeAll();  // not real frames: nothing to destroy
}

// A window and its frame: the application's frame list is what destruction
// walks.
struct WindowFrame {
    HWND window = nullptr;
    FrameRecord* frame = nullptr;
};

WindowFrame AttachedFrame(AppRecord* app, HWND parent = nullptr) {
    WindowFrame made;
    made.window = CreateWindowExW(0, L"STATIC", L"", parent ? WS_CHILD : WS_OVERLAPPED, 0, 0, 64,
                                  48, parent, nullptr, nullptr, nullptr);
    made.frame = AttachFrame(app, made.window);
    return made;
}

TEST_F(Applications, DestructionReleasesInOrderAndReachesEachSeamOnce) {
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    WindowFrame first = AttachedFrame(app);
    WindowFrame second = AttachedFrame(app);
    ASSERT_GT(uintptr_t(first.frame), 2u);
    ASSERT_GT(uintptr_t(second.frame), 2u);
    ASSERT_GT(quarls::AddBankItem(app, 0, 16, 8, 0, nullptr), 0);
    ASSERT_GT(quarls::AddBankItem(app, 3, 16, 8, 0, nullptr), 0);

    static AppRecord* seen;
    static std::string order;
    seen = app;
    order.clear();
    quarls::ApplicationSeams saved = quarls::AppSeams();
    quarls::AppSeams().stopApplicationSounds = [](AppRecord* a) {
        // Sounds stop while frames and bank are still there.
        order += a == seen && a->frames->head != 0 && a->bank.tables[0] ? "S" : "s?";
    };
    quarls::AppSeams().releaseDriverObjectResources = [](AppRecord* a) {
        order += a == seen && a->frames->head == 0 && !a->bank.tables[0] && !a->bank.tables[3]
                     ? "R"
                     : "r?";
    };
    quarls::AppSeams().releaseDriverObjects = [](AppRecord* a) {
        // The palette and work surface go after the driver objects.
        order += a == seen && a->palette && a->workSurface ? "O" : "o?";
    };
    quarls::ReleaseApplicationContents(app);
    quarls::AppSeams() = saved;

    EXPECT_EQ(order, "SRO");
    EXPECT_EQ(app->frames->head, 0u);
    EXPECT_EQ(FindFrame(first.window), nullptr);
    EXPECT_EQ(FindFrame(second.window), nullptr);
    for (void* table : app->bank.tables) EXPECT_EQ(table, nullptr);
    EXPECT_EQ(app->palette, nullptr);
    EXPECT_EQ(app->workSurface, nullptr);
    DestroyWindow(first.window);
    DestroyWindow(second.window);
}

TEST_F(Applications, ChildFramesGoFirstWhileTheListChanges) {
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    WindowFrame parent = AttachedFrame(app);
    WindowFrame child = AttachedFrame(app, parent.window);
    ASSERT_GT(uintptr_t(child.frame), 2u);
    // Listed after its parent; destroying the parent takes it along.
    child.frame->parentWindow = parent.window;
    Forget(app);
    DestroyApplication(app);
    EXPECT_EQ(FindFrame(parent.window), nullptr);
    EXPECT_EQ(FindFrame(child.window), nullptr);
    DestroyWindow(parent.window);
}

TEST_F(Applications, DestructionIsNotReentered) {
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    WindowFrame made = AttachedFrame(app);
    app->appFlags |= APP_FLAG_DESTROYING;
    DestroyApplication(app);  // already being destroyed: nothing happens
    EXPECT_EQ(FindFrame(made.window), made.frame);
    EXPECT_NE(app->palette, nullptr);
    app->appFlags &= uint16_t(~APP_FLAG_DESTROYING);
    Forget(app);
    DestroyApplication(app);
    EXPECT_EQ(FindFrame(made.window), nullptr);
    DestroyWindow(made.window);
    DestroyApplication(nullptr);
}

// A vertical-blank interface that counts its release, or faults in it.
class CountedBlank final : public quarls::VerticalBlank {
public:
    explicit CountedBlank(bool fault) : fault_(fault) {}
    bool GetScanLine(uint32_t*) override { return false; }
    bool IsInBlank(bool*) override { return false; }
    bool WaitForBlank() override { return true; }
    void Release() override {
        ++releases;
        if (fault_) *static_cast<volatile int*>(nullptr) = 1;
    }
    int releases = 0;

private:
    bool fault_;
};

TEST_F(Applications, VerticalBlankIsReleasedAndItsFailureIgnored) {
    for (bool fault : {false, true}) {
        CountedBlank blank(fault);
        AppRecord* app = Create();
        ASSERT_NE(app, nullptr);
        app->verticalBlank = &blank;
        Forget(app);
        DestroyApplication(app);
        EXPECT_EQ(blank.releases, 1) << fault;
    }
}

// The process's GDI object count where the system keeps one (Wine answers
// 0); the objects the application made are also checked one by one.
TEST_F(Applications, NothingIsLeftAfterDestruction) {
    // The thread's default palette makes its GDI palette once, for good.
    DestroyApplication(CreateApplication(nullptr, nullptr));
    HPALETTE callers = CreateHalftonePalette(nullptr);
    const DWORD gdi = GdiObjects();

    AppRecord* app = CreateApplication(nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    WindowFrame made = AttachedFrame(app);
    // Windows the library makes, with their kept DCs: a sprite frame, and a
    // plain one with a child frame.
    frame_test::RegisterFrameClasses();
    FrameDescriptor sprites = frame_test::Descriptor(false, 1, 0, -40, -30);
    FrameDescriptor plain = frame_test::Descriptor(true, 0, 0, -40, -30);
    FrameRecord* created[3] = {CreateFrame(app, &sprites), CreateFrameW(app, &plain), nullptr};
    ASSERT_GT(uintptr_t(created[1]), 2u);
    FrameDescriptor child = frame_test::Descriptor(false, 0, 0, -10, -10, WS_CHILD | WS_VISIBLE);
    child.parent = created[1]->window;
    created[2] = CreateFrame(app, &child);
    HWND windows[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(uintptr_t(created[i]), 2u) << i;
        windows[i] = created[i]->window;
        EXPECT_EQ(GetObjectType(created[i]->windowDC), DWORD(OBJ_DC)) << i;
    }
    SetAppPaletteFromHandle(app, callers);
    SetAppDisplayMode(app, 7);
    SetAppDisplayMode(app, 3);
    SetAppPaletteFromHandle(app, callers);
    const HPALETTE installed = app->palette->gdiPalette;
    ASSERT_NE(installed, callers);
    EXPECT_EQ(GetObjectType(installed), DWORD(OBJ_PAL));
    if (gdi != 0) {
        EXPECT_GT(GdiObjects(), gdi) << "the installed palette's GDI palette";
    }

    DestroyApplication(app);
    frame_test::Pump();
    EXPECT_EQ(FindFrame(made.window), nullptr);
    DestroyWindow(made.window);
    for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetObjectType(installed), 0u) << "the installed palette's GDI palette is gone";
    EXPECT_EQ(GdiObjects(), gdi);
    EXPECT_TRUE(DeleteObject(callers)) << "the caller's palette stays the caller's";
}

TEST_F(Applications, EachThreadKeepsItsOwnApplications) {
    AppRecord* app = Create();
    ASSERT_NE(app, nullptr);
    WindowFrame made = AttachedFrame(app);
    ASSERT_EQ(FindFrame(made.window), made.frame);
    FrameRecord* foundElsewhere = made.frame;
    AppRecord* leftBehind = nullptr;
    {
        test_threads::Thread other([&] {
            foundElsewhere = FindFrame(made.window);
            // Ends with a live application: its list goes with the thread.
            leftBehind = CreateApplication(nullptr, nullptr);
        });
    }
    EXPECT_EQ(foundElsewhere, nullptr);
    ASSERT_NE(leftBehind, nullptr);
    DestroyApplication(leftBehind);
    EXPECT_EQ(FindFrame(made.window), made.frame);
    DestroyWindow(made.window);
}

// Display drivers, through a private library copy with fake driver modules
// (each case its own copy) whose screen prototypes are 16-bit.
struct DriverCase {
    std::vector<int> drivers;
    uint32_t mode;
    int32_t expected;  // -1: the screen's plain depth code
};

class DriverModes : public FakeDriverTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(DriverModes, DriverChainSetsTheBitsAsItGoes) {
    const DriverCase& c = GetParam();
    control.bitsPerPixel = 16;
    for (int code : c.drivers) AddDrivers({code});
    Load();
    auto create = lib.Proc<AppRecord* (*)(HINSTANCE, SharedPalette*)>(2);
    auto setMode = lib.Proc<uint16_t (*)(AppRecord*, uint32_t)>(3);
    auto destroy = lib.Proc<void (*)(AppRecord*)>(4);
    AppRecord* app = create(nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    const uint16_t expected = uint16_t(c.expected < 0 ? ScreenDepthCode() : c.expected);
    EXPECT_EQ(setMode(app, c.mode), expected);
    ASSERT_NE(app->workSurface, nullptr);
    if ((expected & 0xF) == 7) {
        EXPECT_EQ(app->workSurface->bitsPerPixel, 16);
    }
    destroy(app);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, DriverModes,
    ::testing::Values(DriverCase{{5}, 0x13, 0x17},  // driver 5 gives the depth
                      DriverCase{{5}, 0x33, 0x37},  // other driver bits stay
                      DriverCase{{}, 0x13, 3},      // no driver: the plain depth code
                      DriverCase{{}, 0xD4, 4},
                      DriverCase{{7}, 0x53, 0xD7},  // 7 found, 5 not: 0x80 added, 6 tried
                      DriverCase{{6}, 0x53, 0x97},  // 7 missing: 0x40 dropped; 5 missing: 6
                      DriverCase{{5}, 0x90, -1},    // 0x80 asks only for 6, which is missing
                      DriverCase{{6}, 0x93, 0x97}, DriverCase{{5, 6, 7}, 0xD3, 0xD7},
                      DriverCase{{5, 7}, 0x53, 0x57}));  // 7, then 5: no 0x80

// Two threads creating their first application at once share one slot:
// each finds its own frames afterwards.
class FirstApplications : public FakeDriverTest {};

TEST_F(FirstApplications, RacingThreadsShareOneSlot) {
    for (int round = 0; round < 4; ++round) {
        Load();
        auto create = lib.Proc<AppRecord* (*)(HINSTANCE, SharedPalette*)>(2);
        auto destroy = lib.Proc<void (*)(AppRecord*)>(4);
        auto attach = lib.Proc<FrameRecord* (*)(AppRecord*, HWND)>(13);
        auto find = lib.Proc<FrameRecord* (*)(HWND)>(15);
        ASSERT_TRUE(create && destroy && attach && find);
        HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        constexpr int kThreads = 6;
        int found[kThreads] = {};
        {
            std::vector<std::unique_ptr<test_threads::Thread>> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back(new test_threads::Thread([&, i] {
                    WaitForSingleObject(go, INFINITE);
                    AppRecord* app = create(nullptr, nullptr);
                    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 8, 8, nullptr,
                                                  nullptr, nullptr, nullptr);
                    FrameRecord* frame = attach(app, window);
                    found[i] = frame && uintptr_t(frame) > 2 && find(window) == frame;
                    destroy(app);
                    DestroyWindow(window);
                }));
            SetEvent(go);
        }
        CloseHandle(go);
        for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(found[i]) << round << ", " << i;
        lib.Unload();
    }
}

}  // namespace
