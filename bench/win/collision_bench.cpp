// FindCollidingSprite among 10, 100 and 399 candidates of 32 x 32 spread
// over a 640 x 480 frame, coarse (rectangles) and fine (masks), plain,
// scaled and turned: microseconds per call. Windows program: build it
// against quarls.dll and run it under wine64; Wine's figures are indicative.
#include <windows.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/win/bench_clock.h"
#include "frame/application.h"
#include "frame/frames.h"
#include "images/bank_images.h"
#include "sprites/redraw.h"
#include "sprites/sprite_collisions.h"
#include "sprites/sprites.h"

namespace {

// Times FindCollidingSprite with one tested sprite against a frame holding 10, 100 or 399 copies
// of a ring image at seeded random spots. Each count is timed in four forms: rectangles only,
// masks, masks at 1.5 scale and masks turned 30 degrees. Each form makes 400 calls at positions
// from the same seed, so all four columns probe the same places, and it prints the mean time in
// microseconds.
constexpr int kSide = 32;

// Draws a 32 x 32 ring in 4-byte pixels with the fourth byte left 0. In coordinates doubled about
// the centre, a pixel is solid when its squared distance lies between kSide*kSide/3 and
// kSide*kSide. Corner (0, 0) gives dx = dy = -31 and d2 = 1922, and pixel (15, 15) gives d2 = 2,
// so both fall outside and take magenta, the colour passed as transparent.
int32_t AddRing(AppRecord* app) {
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int dx = 2 * x - kSide + 1, dy = 2 * y - kSide + 1;
            const int d2 = dx * dx + dy * dy;
            const bool solid = d2 < kSide * kSide && d2 > kSide * kSide / 3;
            uint8_t* p = &pixels[(size_t(y) * kSide + x) * 4];
            p[0] = solid ? 0x40 : 0xFF, p[1] = solid ? 0x80 : 0x00, p[2] = solid ? 0xC0 : 0xFF;
        }
    return AddImage(app, kSide, kSide, kSide / 2, kSide / 2, 0, 0, RGB(255, 0, 255), 8,
                    pixels.data(), nullptr);
}

}  // namespace

int main() {
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = FrameWindowProc;
    frameClass.cbWndExtra = sizeof(void*);
    frameClass.hInstance = GetModuleHandleA(nullptr);
    frameClass.lpszClassName = "quarls_collision_bench";
    RegisterClassA(&frameClass);
    AppRecord* app = CreateApplication(GetModuleHandleA(nullptr), nullptr);
    if (!app) return 1;
    SetAppDisplayMode(app, 8);
    const int32_t ring = AddRing(app);
    std::printf("FindCollidingSprite, microseconds per call (%dx%d sprites on 640x480)\n", kSide,
                kSide);
    std::printf("%10s | %8s %8s %8s %8s\n", "candidates", "coarse", "fine", "scaled", "turned");
    for (int count : {10, 100, 399}) {
        FrameDescriptor d{};
        d.size = int32_t(kDescriptorBaseSize);
        d.instance = frameClass.hInstance;
        d.width = -640;
        d.height = -480;
        d.style = WS_POPUP;
        d.title = "collision bench";
        d.className = frameClass.lpszClassName;
        d.cursor = HCURSOR(1);
        d.kind = 1;
        FrameRecord* frame = CreateFrame(app, &d);
        // Any result at or below 2 counts as failure, not only null.
        if (uintptr_t(frame) <= 2) return 1;
        // Seeding with the count makes each row's layout repeatable.
        std::mt19937 random{uint32_t(count)};
        SpriteRecord* tested = CreateSprite(frame, 0, 0, uint32_t(ring), 1, 0, 0, 0x9, 0);
        for (int i = 0; i < count; ++i) {
            CreateSprite(frame, int32_t(random() % 640), int32_t(random() % 480), uint32_t(ring), 1,
                         0, 0, 0x9, 0);
        }
        CommitSprites(frame);
        double figures[4];
        for (int form = 0; form < 4; ++form) {
            SetFineCollisions(frame, form == 0 ? 0 : 1);
            const float scale = form == 2 ? 1.5f : 1.0f, angle = form == 3 ? 30.0f : 0.0f;
            constexpr int kCalls = 400;
            // Reseeded for each form so every form tests the same 400 positions.
            std::mt19937 places(7);
            const double start = Seconds();
            for (int i = 0; i < kCalls; ++i) {
                FindCollidingSprite(frame, tested, uint32_t(ring), int32_t(places() % 640),
                                    int32_t(places() % 480), angle, scale, scale, 0, 0);
            }
            figures[form] = (Seconds() - start) / kCalls * 1e6;
        }
        std::printf("%10d | %8.2f %8.2f %8.2f %8.2f\n", count, figures[0], figures[1], figures[2],
                    figures[3]);
        DestroyFrame(frame);
    }
    DestroyApplication(app);
    return 0;
}
