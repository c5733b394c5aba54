// quarls demo: loads the library, asks it for surfaces of every type and
// depth, and reports what it answers. Usage: quarls_demo [output folder]
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "demo/bank_images.h"
#include "demo/picture_files.h"
#include "demo/sprites.h"
#include "demo/scene.h"
#include "frame/application.h"
#include "frame/frames.h"
#include "surface/library_startup.h"
#include "surface/surface.h"

namespace {

const char* TypeName(int type) {
    static const char* names[] = {"memory",         "DIB section",   "DIB with DC",
                                  "DIB, no driver", "driver screen", "driver type 5",
                                  "driver type 6",  "driver type 7", "driver type 8"};
    return type >= 0 && type <= 8 ? names[type] : "?";
}

void ReportPrototypes() {
    std::printf("Prototype registry (type, depth -> prototype state):\n");
    const int depths[] = {8, 15, 16, 24, 32};
    for (int type = 0; type <= 4; ++type) {
        std::printf("  %-15s", TypeName(type));
        for (int bits : depths) {
            cSurface* proto = nullptr;
            BOOL exact = cSurface::GetSurfacePrototype(&proto, bits, type, 0);
            std::printf("  %2d:%s%s", bits, proto && proto->IsValid() ? "ready" : "empty",
                        exact ? "" : "(inexact)");
        }
        std::printf("\n");
    }
}

// Paints a small gradient into a memory surface of each depth and reads a
// few pixels back, showing how each encoding rounds the same colours.
void ReportPixels() {
    std::printf("Pixels written and read back (RGB, red in the low byte):\n");
    const int depths[] = {8, 15, 16, 24, 32};
    for (int bits : depths) {
        cSurface* proto = nullptr;
        cSurface::GetSurfacePrototype(&proto, bits, 0, 0);
        cSurface s;
        if (!s.Create(16, 4, *proto)) {
            std::printf("  %2d bits: not available\n", bits);
            continue;
        }
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 4; ++y) s.impl->SetPixelRGB(x, y, RGB(x * 17, 255 - x * 17, y * 85));
        std::printf("  %2d bits:", bits);
        for (int x : {0, 5, 10, 15}) {
            uint32_t rgb = 0;
            s.impl->GetPixelRGB(x, 3, &rgb);
            std::printf(" %06X", static_cast<unsigned>(rgb));
        }
        s.impl->SetTransparentColor(0xFFFFFF);
        std::printf("   white key: native 0x%X, stored %06X\n",
                    static_cast<unsigned>(s.impl->GetTransparentNative()),
                    static_cast<unsigned>(s.impl->GetTransparentColor()));
    }
}

void ReportCreation() {
    std::printf("Creating 64x48 surfaces from the prototypes:\n");
    const int depths[] = {8, 15, 16, 24, 32};
    for (int type : {0, 1, 2}) {
        for (int bits : depths) {
            cSurface* proto = nullptr;
            cSurface::GetSurfacePrototype(&proto, bits, type, 0);
            cSurface s;
            cSurfaceImplementation* made = s.Create(64, 48, *proto);
            std::printf("  %-12s %2d bits: %s, %dx%d at %d bits, type %d, error 0x%08X\n",
                        TypeName(type), bits, made ? "created" : "not available", s.GetWidth(),
                        s.GetHeight(), s.GetDepth(), s.GetType(),
                        static_cast<unsigned>(s.GetErrorCode()));
        }
    }
}

void PumpMessages() {
    MSG message;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(5);
    }
}

// Shows the scene in a window: copied into a DIB section, then blitted onto
// a surface on the window's device context, and read back to check.
void ShowInWindow(cSurface& canvas) {
    const int w = canvas.GetWidth(), h = canvas.GetHeight();
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, 32, SURFACE_TYPE_DIB_SECTION, 0);
    cSurface shown;
    if (!proto || !shown.Create(w, h, *proto) ||
        !canvas.impl->Blit(shown.impl, 0, 0, 0, 0, w, h, BLIT_OPAQUE, 0, 0, 0)) {
        std::printf("Window: the DIB section could not be made\n");
        return;
    }
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "quarls_demo";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "quarls_demo", "quarls demo", WS_POPUP | WS_VISIBLE, 0, 0, w, h,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    PumpMessages();  // the window is mapped and painted before we draw on it
    cSurface onWindow;
    const bool drawn = window && onWindow.CreateOnWindow(window, FALSE) &&
                       shown.impl->Blit(onWindow.impl, 0, 0, 0, 0, w, h, BLIT_OPAQUE, 0, 0, 0);
    // A device context gives no pixels directly: copy the corner back into a
    // DIB section to read it.
    uint32_t corner = 0;
    cSurface back;
    if (drawn && back.Create(1, 1, *proto) && onWindow.impl->Blit(back.impl, 0, 0, w - 1, h - 1, 1, 1, 0, 0, 0, 0))
        back.impl->GetPixelRGB(0, 0, &corner);
    std::printf("Window: scene shown on a %dx%d window through a DIB section: %s (corner pixel %06X)\n", w, h,
                drawn ? "yes" : "FAILED", static_cast<unsigned>(corner));
    onWindow.Delete();
    if (window) DestroyWindow(window);
}

// Shows the scene through a sprite frame window of an application: the scene
// copied into a DIB section that becomes the frame surface, which the frame
// window repaints itself from; the corner is read back from the window.
void ShowThroughFrame(cSurface& canvas, const char* outputFolder) {
    const int w = canvas.GetWidth(), h = canvas.GetHeight();
    AppRecord* app = CreateApplication(GetModuleHandleA(nullptr), nullptr);
    if (!app) {
        std::printf("Frame: the application could not be made\n");
        return;
    }
    const uint16_t mode = SetAppDisplayMode(app, 0);
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = FrameWindowProc;
    frameClass.cbWndExtra = sizeof(void*);
    frameClass.hInstance = GetModuleHandleA(nullptr);
    frameClass.lpszClassName = "quarls_demo_frame";
    RegisterClassA(&frameClass);
    FrameDescriptor d{};
    d.size = static_cast<int32_t>(kDescriptorBaseSize);
    d.instance = frameClass.hInstance;
    d.width = -w;  // client sizes
    d.height = -h;
    d.style = WS_POPUP | WS_VISIBLE;
    d.title = "quarls demo frame";
    d.className = frameClass.lpszClassName;
    d.cursor = reinterpret_cast<HCURSOR>(1);
    d.background = 0xFFFFFF;  // a colour, for a sprite frame
    d.kind = 1;
    FrameRecord* frame = CreateFrame(app, &d);
    if (reinterpret_cast<uintptr_t>(frame) <= 2) {
        std::printf("Frame: the frame window could not be made (result %d)\n",
                    static_cast<int>(reinterpret_cast<uintptr_t>(frame)));
        DestroyApplication(app);
        return;
    }
    // The frame owns its surface handle from here on.
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, 32, SURFACE_TYPE_DIB_SECTION, 0);
    cSurface* scene = cSurface::NewSurface();
    const bool made = scene && proto && scene->Create(w, h, *proto) &&
                      canvas.impl->Blit(scene->impl, 0, 0, 0, 0, w, h, BLIT_OPAQUE, 0, 0, 0);
    if (made) {
        AttachFrameSurface(frame, scene);
        // The bank's images drawn onto the frame surface, away from the
        // corner compared below.
        demo::ShowBankImages(app, *scene);
        std::printf("Sprites on the frame:\n");
        demo::ShowSprites(app, frame, outputFolder);
    } else {
        cSurface::DeleteSurface(scene);
    }
    HWND window = GetFrameWindow(frame);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    PumpMessages();
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    const COLORREF corner = GetPixel(dc, w - 1, h - 1);
    ReleaseDC(window, dc);
    // The frame shows its own surface: the scene with the sprites, shapes
    // and text drawn on it.
    uint32_t expected = 0;
    if (made) scene->impl->GetPixelRGB(w - 1, h - 1, &expected);
    std::printf("Frame: application (library version %d, display mode %d), sprite frame %ldx%ld "
                "showing its surface: %s (corner pixel %06X, surface %06X)\n",
                static_cast<int>(GetLibraryVersion()), static_cast<int>(mode),
                static_cast<long>(client.right), static_cast<long>(client.bottom),
                made && corner == expected ? "yes" : "FAILED", static_cast<unsigned>(corner),
                static_cast<unsigned>(expected));
    DestroyApplication(app);  // destroys the frame, its window and its surface
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("quarls demo\n");
    HMODULE lib = GetModuleHandleA("quarls.dll");
    char path[MAX_PATH] = "";
    if (lib) GetModuleFileNameA(lib, path, MAX_PATH);
    std::printf("Library: %s\n", lib ? path : "(not loaded)");
    if (argc > 1) std::printf("Output folder: %s\n", argv[1]);

    cSurface handle;
    std::printf("An unattached handle: valid %d, %dx%d, depth %d, paletted %d, type %d, driver %d\n",
                handle.IsValid(), handle.GetWidth(), handle.GetHeight(), handle.GetDepth(),
                handle.IsPaletted(), handle.GetType(), handle.GetDriver());
    std::printf("CPU capability word: 0x%02X\n", static_cast<unsigned>(handle.impl->flags & 0xFF));

    std::printf("Before InitSurfaceLibrary:\n");
    ReportPrototypes();
    InitSurfaceLibrary();
    std::printf("After InitSurfaceLibrary:\n");
    ReportPrototypes();
    ReportCreation();
    ReportPixels();

    std::printf("Drawing the scene (%dx%d, 32 bits):\n", scene::kWidth, scene::kHeight);
    cSurface canvas;
    std::vector<scene::Step> steps;
    if (scene::Render(canvas, &steps)) {
        int failed = 0;
        for (const scene::Step& step : steps) {
            std::printf("  %-58s %s\n", step.what.c_str(), step.result ? "drawn" : "FAILED");
            failed += step.result ? 0 : 1;
        }
        std::printf("Scene: %zu steps, %d failed, colour hash %016llX\n", steps.size(), failed,
                    static_cast<unsigned long long>(scene::ColourHash(canvas.impl)));
        if (argc > 1) {
            const std::string path = std::string(argv[1]) + "\\scene.bmp";
            std::printf("Scene saved as %s: %s\n", path.c_str(),
                        canvas.SaveBMPFile(path.c_str(), 0) ? "yes" : "FAILED");
        }
        ShowInWindow(canvas);
        std::printf("Picture files through the image plug-ins:\n");
        const int pictureFailures = demo::ShowPictureFiles(canvas, argc > 1 ? argv[1] : nullptr);
        std::printf("Picture files: %d failed\n", pictureFailures);
        ShowThroughFrame(canvas, argc > 1 ? argv[1] : nullptr);
    } else {
        std::printf("  the canvas could not be made\n");
    }

    cSurface copy;
    copy = handle;
    std::printf("Copy of an unattached handle: valid %d, error 0x%08X\n", copy.IsValid(),
                static_cast<unsigned>(copy.GetErrorCode()));
    FreeSurfaceLibrary();
    return 0;
}
