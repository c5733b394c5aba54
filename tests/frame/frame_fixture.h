// What the frame window tests share: an application of the calling thread,
// window classes whose procedure is the library's frame procedure (ANSI and
// wide), descriptors, and a message pump.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "frame/application.h"
#include "frame/frames.h"
#include "io/handle_list.h"

namespace frame_test {

constexpr char kClassA[] = "QuarlsTestFrameA";
constexpr wchar_t kClassW[] = L"QuarlsTestFrameW";

inline void RegisterFrameClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSA a{};
    a.lpfnWndProc = FrameWindowProc;
    a.cbWndExtra = sizeof(void*);
    a.hInstance = GetModuleHandleA(nullptr);
    a.lpszClassName = kClassA;
    RegisterClassA(&a);
    WNDCLASSW w{};
    w.lpfnWndProc = FrameWindowProcW;
    w.cbWndExtra = sizeof(void*);
    w.hInstance = GetModuleHandleW(nullptr);
    w.lpszClassName = kClassW;
    RegisterClassW(&w);
}

inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

inline int CountFrames(AppRecord* app) {
    int n = 0;
    for (uint32_t h = app->frames->head; h; ++n) app->frames->GetNext(&h);
    return n;
}

// A descriptor for a window of the test classes in the given text form;
// sizes negative for client sizes.
inline FrameDescriptor Descriptor(bool wide, int32_t kind, uint32_t flags, int32_t width,
                                  int32_t height,
                                  uint32_t style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    FrameDescriptor d{};
    d.size = int32_t(kDescriptorBaseSize);
    d.instance = GetModuleHandleA(nullptr);
    d.width = width;
    d.height = height;
    d.x = 10;
    d.y = 10;
    d.style = style;
    d.title = wide ? static_cast<const void*>(L"frame") : static_cast<const void*>("frame");
    d.className = wide ? static_cast<const void*>(kClassW) : static_cast<const void*>(kClassA);
    d.cursor = HCURSOR(1);
    d.background = 1;
    d.kind = kind;
    d.creationFlags = flags;
    return d;
}

class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameClasses();
        app = CreateApplication(GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        if (app) DestroyApplication(app);
        Pump();
    }
    FrameRecord* Create(bool wide, FrameDescriptor& d) {
        return wide ? CreateFrameW(app, &d) : CreateFrame(app, &d);
    }
    static bool IsRecord(FrameRecord* frame) { return uintptr_t(frame) > 2; }

    AppRecord* app = nullptr;
};

}  // namespace frame_test
