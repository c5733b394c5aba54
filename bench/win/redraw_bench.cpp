// One redraw cycle of a 640 x 480 sprite frame (a 32-bit DIB section shown
// in a window) per phase: erase, commit, draw, present, for 10, 100, 399 and
// 2000 sprites of 8, 32 and 128 pixels with 0, 10 and 100 % of them moving
// each cycle. Also the pixel bytes the cycle moved (restores, saves, draws)
// as a fraction of memcpy's rate, and the time per redrawn sprite. Windows
// program: build it against quarls.dll and run it under wine64; Wine's
// figures are indicative. Each figure is the mean over the timed cycles.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/win/bench_clock.h"
#include "frame/application.h"
#include "frame/frames.h"
#include "images/bank_images.h"
#include "sprites/redraw.h"
#include "sprites/sprites.h"
#include "surface/library_startup.h"
#include "surface/surface.h"

namespace {

// Builds a fresh frame for each mix of sprite side, sprite count and moving share. It runs one
// untimed cycle that first draws every sprite, then twelve timed ones, and prints each phase's
// mean time beside the sprites redrawn per cycle. The estimated bytes per cycle are set against
// the measured memcpy rate, so a value of 1 means the redraw moved pixels as fast as one large
// memcpy.
constexpr int kW = 640, kH = 480;
constexpr int kCycles = 12;

struct Phases {
    double erase = 0, commit = 0, draw = 0, present = 0;
    double Total() const { return erase + commit + draw + present; }
};

// Square image with hotspot (0, 0). Pixels where x + y is a multiple of 7 take the magenta key:
// with side 8, pixel 7 (x 7, y 0) is keyed and pixel 8 (x 0, y 1) is not. Other bytes wrap modulo
// 256, and the fourth byte stays 0.
int32_t AddSquare(AppRecord* app, int side) {
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const size_t p = i / 4;
        const bool key = (p % side + p / side) % 7 == 0;  // a few transparent pixels
        pixels[i] = key ? 0xFF : uint8_t(p * 3);
        pixels[i + 1] = key ? 0x00 : uint8_t(p * 5);
        pixels[i + 2] = key ? 0xFF : 0x80;
    }
    return AddImage(app, side, side, 0, 0, 0, 0, RGB(255, 0, 255), 8, pixels.data(), nullptr);
}

// Copies 8 MiB eight times and returns bytes per second, the yardstick for the x memcpy column.
double MemcpyBytesPerSecond() {
    std::vector<uint8_t> a(8 << 20, 1), b(8 << 20);
    const double start = Seconds();
    for (int i = 0; i < 8; ++i) std::memcpy(b.data(), a.data(), a.size());
    return 8.0 * double(a.size()) / (Seconds() - start);
}

FrameRecord* MakeFrame(AppRecord* app, const char* windowClass) {
    FrameDescriptor d{};
    d.size = int32_t(kDescriptorBaseSize);
    d.instance = GetModuleHandleA(nullptr);
    d.width = -kW;
    d.height = -kH;
    d.style = WS_POPUP | WS_VISIBLE;
    d.title = "redraw bench";
    d.className = windowClass;
    d.cursor = HCURSOR(1);
    d.background = 0x202020;
    d.kind = 1;
    FrameRecord* frame = CreateFrame(app, &d);
    // Any result at or below 2 counts as failure.
    if (uintptr_t(frame) <= 2) return nullptr;
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, 32, SURFACE_TYPE_DIB_SECTION, 0);
    cSurface* surface = cSurface::NewSurface();
    // A failure here returns nullptr, which Measure turns into a result with every figure 0.
    if (!proto || !surface || !surface->Create(kW, kH, *proto)) return nullptr;
    surface->Fill(RGB(40, 60, 80));
    AttachFrameSurface(frame, surface);
    return frame;
}

struct Result {
    Phases phases;
    double redrawnPerCycle = 0;
    double bytesPerCycle = 0;
};

Result Measure(AppRecord* app, const char* windowClass, int count, int side, int movingPercent) {
    Result result;
    FrameRecord* frame = MakeFrame(app, windowClass);
    if (!frame) return result;
    SetFrameOption(frame, 1, 0, count + 1);
    const int32_t image = AddSquare(app, side);
    // The seed depends on count and side, so each row is repeatable: 100 sprites of 32 give 13132.
    // Positions are taken modulo kW - side and kH - side, so every square lies fully inside the
    // frame.
    std::mt19937 random(uint32_t(count * 131 + side));
    std::vector<SpriteRecord*> sprites;
    for (int i = 0; i < count; ++i) {
        sprites.push_back(CreateSprite(frame, int32_t(random() % (kW - side)),
                                       int32_t(random() % (kH - side)), uint32_t(image), 1, 0, 0,
                                       0x8, 0));
    }
    // Integer share: 10 sprites at 10 % move 1, and the moved sprites are always the first ones in
    // the list.
    const int moving = count * movingPercent / 100;
    auto cycle = [&](bool timed) {
        for (int i = 0; i < moving; ++i) {
            MoveSprite(frame, sprites[i], int32_t(random() % (kW - side)),
                       int32_t(random() % (kH - side)), uint32_t(image));
        }
        int redrawn = 0;
        // Counted after the moves and before the erase, so the count stays outside the timed
        // phases.
        for (SpriteRecord* s : sprites) redrawn += (s->flags & 0x1048) != 0x8 ? 1 : 0;
        double t0 = Seconds();
        EraseSprites(frame);
        double t1 = Seconds();
        CommitSprites(frame);
        double t2 = Seconds();
        DrawSprites(frame);
        double t3 = Seconds();
        PresentFrame(frame);
        double t4 = Seconds();
        // The untimed cycle still moves and draws, so the timed cycles start with every sprite
        // already shown.
        if (!timed) return;
        result.phases.erase += t1 - t0;
        result.phases.commit += t2 - t1;
        result.phases.draw += t3 - t2;
        result.phases.present += t4 - t3;
        result.redrawnPerCycle += redrawn;
        // A redrawn sprite restores, saves and draws its rectangle once each.
        result.bytesPerCycle += 3.0 * redrawn * side * side * 4;
    };
    cycle(false);  // the first drawing of every sprite
    for (int i = 0; i < kCycles; ++i) cycle(true);
    // Turns the sums over the timed cycles into means; the untimed cycle added nothing to them.
    for (double* p : {&result.phases.erase, &result.phases.commit, &result.phases.draw,
                      &result.phases.present, &result.redrawnPerCycle, &result.bytesPerCycle}) {
        *p /= kCycles;
    }
    DestroyFrame(frame);
    DeleteImage(app, image);
    return result;
}

}  // namespace

int main() {
    // Started before any surface is created and freed only after the application is destroyed.
    InitSurfaceLibrary();
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = FrameWindowProc;
    frameClass.cbWndExtra = sizeof(void*);
    frameClass.hInstance = GetModuleHandleA(nullptr);
    frameClass.lpszClassName = "quarls_redraw_bench";
    RegisterClassA(&frameClass);
    AppRecord* app = CreateApplication(GetModuleHandleA(nullptr), nullptr);
    if (!app) return 1;
    SetAppDisplayMode(app, 8);
    const double memcpyRate = MemcpyBytesPerSecond();
    std::printf("Redraw cycle of a %dx%d 32-bit frame, microseconds per phase (mean of %d "
                "cycles)\n",
                kW, kH, kCycles);
    std::printf("%7s %5s %6s | %8s %8s %8s %8s %9s | %8s %10s %9s\n", "sprites", "side", "moving",
                "erase", "commit", "draw", "present", "cycle", "redrawn", "us/redrawn",
                "x memcpy");
    // 3 sides, 4 counts and 3 shares give 36 rows, each built and torn down by its own Measure
    // call.
    for (int side : {8, 32, 128}) {
        for (int count : {10, 100, 399, 2000}) {
            for (int moving : {0, 10, 100}) {
                const Result r = Measure(app, frameClass.lpszClassName, count, side, moving);
                const double total = r.phases.Total();
                // Stays 0 instead of dividing by zero when no sprite counted as redrawn.
                const double perSprite = r.redrawnPerCycle > 0 ? total / r.redrawnPerCycle : 0;
                // Example: 122880 bytes (10 redrawn squares of 32) in 100 us is about 1.23e9 bytes
                // per second, then divided by memcpy's rate.
                const double rate = total > 0 ? r.bytesPerCycle / total / memcpyRate : 0;
                std::printf("%7d %5d %5d%% | %8.1f %8.1f %8.1f %8.1f %9.1f | %8.0f %10.2f %9.2f\n",
                            count, side, moving, r.phases.erase * 1e6, r.phases.commit * 1e6,
                            r.phases.draw * 1e6, r.phases.present * 1e6, total * 1e6,
                            r.redrawnPerCycle, perSprite * 1e6, rate);
            }
        }
    }
    DestroyApplication(app);
    FreeSurfaceLibrary();
    return 0;
}
