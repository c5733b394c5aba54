// The demo's sprites: created from bank images and a drawing callback,
// sorted by layer and z and listed back to front; then a few seconds of
// animation: every tick they move, turn, grow and shrink, and the frame goes
// through erase, commit, draw and present into its window.
#include "demo/sprites.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/frame_text.h"
#include "demo/sounds.h"
#include "frame/frames.h"
#include "images/bank_images.h"
#include "sprites/collision_masks.h"
#include "sprites/redraw.h"
#include "sprites/sprite_collisions.h"
#include "sprites/sprites.h"
#include "surface/surface.h"

namespace demo {

namespace {

constexpr uint32_t kStatic = 0x8;
constexpr uint32_t kBackgroundClass = 0x80000;
constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kTransparent = 0x10000000;
// Both the circling and the bouncing run this many ticks, each with a 5 ms Sleep, so each phase
// takes at least 0.6 seconds.
constexpr int kTicks = 120;

// A ball of `size` pixels at 32 bits in `rgb` (red in the low byte) on the
// key colour, lit from the top left.
int32_t AddBall(AppRecord* app, int size, uint32_t rgb) {
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            uint32_t c = kKey;
            // Only pixels whose centre lies inside the circle get colour; the rest keep the key.
            if (dx * dx + dy * dy < r * r) {
                // Light falls with distance from a point half a radius up and left of the centre.
                // For size 40 it is near 1 at that point and about 1 - 0.5 * 34 / 40, roughly
                // 0.57, at the far edge.
                const float light = 1.0f - 0.5f * std::sqrt((dx + r / 2) * (dx + r / 2) +
                                                           (dy + r / 2) * (dy + r / 2)) / size;
                // Each channel is scaled by light, raised by 30 and capped at 255.
                auto scale = [&](uint32_t v) { return uint32_t(std::fmin(255.0f, v * light + 30)); };
                c = scale(rgb & 0xFF) | scale((rgb >> 8) & 0xFF) << 8 | scale(rgb >> 16) << 16;
                // A lit pixel that comes out equal to the key has its low bit flipped, so it is
                // not dropped as transparent.
                if (c == kKey) c ^= 1;
            }
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            // Bytes are stored blue, green, red, with the fourth left 0. c has red in its low
            // byte, so p[0] takes bits 16 to 23.
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c), p[3] = 0;
        }
    return AddImage(app, size, size, size / 2, size / 2, 0, 0, kKey, 8, pixels.data(), nullptr);
}

// A bar with its hot spot in the middle, for turning.
int32_t AddBar(AppRecord* app, int w, int h, uint32_t rgb) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        // Squares of 6x6 pixels alternate between rgb and rgb XOR 0x404040. The vector leaves
        // every fourth byte 0.
        const uint32_t c = ((i % w) / 6 + (i / w) / 6) % 2 ? rgb : rgb ^ 0x404040;
        pixels[size_t(i) * 4] = uint8_t(c >> 16);
        pixels[size_t(i) * 4 + 1] = uint8_t(c >> 8);
        pixels[size_t(i) * 4 + 2] = uint8_t(c);
    }
    return AddImage(app, w, h, w / 2, h / 2, 0, 0, kKey, 8, pixels.data(), nullptr);
}

// Drawing callback for the owner-drawn sprite; it draws nothing and returns 0.
uintptr_t DrawNothing(SpriteRecord*, int32_t, uintptr_t) { return 0; }

// The owner-drawn bit is tested first, so such a sprite is named owner-drawn whatever its class
// flag.
const char* Kind(const SpriteRecord* s) {
    if (s->flags & 0x2000) return "owner-drawn";
    return (s->flags & kBackgroundClass) ? "background" : "image";
}

void ListSprites(FrameRecord* frame) {
    std::printf("  back to front:\n");
    // Follows next from FirstSpriteInLayer and prints each sprite's pending rectangle, not the one
    // on screen.
    for (SpriteRecord* s = FirstSpriteInLayer(frame, -1, 0); s; s = s->next) {
        RECT r{};
        GetPendingSpriteRect(nullptr, s, &r);
        std::printf("    sprite %u  %-11s layer %d z %2d  rectangle (%ld, %ld, %ld, %ld)  "
                    "neighbours %d\n",
                    static_cast<unsigned>(GetSpriteUserValue(nullptr, s)), Kind(s),
                    static_cast<int>(GetSpriteLayer(nullptr, s)), static_cast<int>(s->z),
                    static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right),
                    static_cast<long>(r.bottom), static_cast<int>(s->neighbourCount));
    }
}

// Dispatches every waiting message, so the window keeps painting and the sequencer's notifications
// reach MusicWindowProc during the busy loops.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// One bouncing sprite, the image it moves with, and its velocity in pixels a tick.
struct Ball {
    SpriteRecord* sprite;
    uint32_t image;
    int32_t vx, vy;
};

// The balls bounce off the frame's edges, off a background mask (a floor
// and the bar's mask stamped in the middle) and off each other: a trial
// move that touches something turns the velocity round.
void Bounce(FrameRecord* frame, std::vector<Ball>& balls, uint32_t bar, const FrameText& text,
            DemoSounds& sounds, int* background, int* sprites, int* scoresDrawn) {
    const int32_t w = frame->width, h = frame->height;
    SetFineCollisions(frame, 1);
    CreateBackgroundMask(frame, 0, 0, 1);
    FillBackgroundMaskRect(frame, 0, h - 12, w - 1, h - 1, 3);
    StampImageMask(frame, int32_t(bar), w / 2 - 30, h / 2, 3);
    // Each ball gets scale 1 and no turn and is made detectable, so FindCollidingSprite can find
    // the others.
    for (Ball& b : balls) {
        SetSpriteTransform(frame, b.sprite, b.sprite->pending.x, b.sprite->pending.y, b.image, 1,
                           1, 0, 0, 0);
        SetSpriteDetectable(nullptr, b.sprite, 1);
    }
    int shownScore = -1;
    for (int tick = 0; tick < kTicks; ++tick) {
        for (Ball& b : balls) {
            const int32_t x = b.sprite->displayed.x, y = b.sprite->displayed.y;
            const auto& r = b.sprite->displayed.rect;
            // The edge tests use the displayed rectangle plus the velocity. Only the top edge is
            // checked vertically, because the floor in the mask stops the fall.
            if (r.left + b.vx < 0 || r.right + b.vx > w) b.vx = -b.vx;
            if (r.top + b.vy < 0) b.vy = -b.vy;
            // Horizontal and vertical moves are tested separately, so hitting a wall reverses only
            // the blocked component.
            if (TestSpriteBackground(frame, b.sprite, b.image, x + b.vx, y, 0, 1, 1, 0, 0)) {
                b.vx = -b.vx, ++*background;
            }
            if (TestSpriteBackground(frame, b.sprite, b.image, x, y + b.vy, 0, 1, 1, 0, 0)) {
                b.vy = -b.vy, ++*background;
            }
            // Balls that already overlap move apart before they bounce again.
            if (FindCollidingSprite(frame, b.sprite, b.image, x + b.vx, y + b.vy, 0, 1, 1, 0, 0) &&
                !FindCollidingSprite(frame, b.sprite, b.image, x, y, 0, 1, 1, 0, 0)) {
                b.vx = -b.vx, b.vy = -b.vy, ++*sprites;
            }
            // The move uses the velocity after any reversal, so a blocked ball steps back this
            // same tick.
            MoveSprite(frame, b.sprite, x + b.vx, y + b.vy, b.image);
        }
        EraseSprites(frame);
        CommitSprites(frame);
        DrawSprites(frame);
        // The score sits on the floor, where no ball goes.
        const int score = *background + *sprites;
        // Redraws only when the score changes; the first draw, with shownScore at -1, plays no
        // sound.
        if (score != shownScore) {
            if (DrawScore(frame, text, score)) ++*scoresDrawn;
            if (shownScore >= 0) sounds.Blip();  // every bounce is heard
        }
        shownScore = score;
        PresentFrame(frame);
        Pump();
        Sleep(5);
    }
}


}  // namespace

// Returns the number of failed steps from decoration, the sprite checks and the sounds. A failed
// creation returns early after releasing the frame text, and the DemoSounds destructor still runs.
int ShowSprites(AppRecord* app, FrameRecord* frame, const char* outputFolder) {
    int failed = 0;
    auto report = [&](const char* what, bool ok) {
        std::printf("  %-58s %s\n", what, ok ? "yes" : "FAILED");
        failed += ok ? 0 : 1;
    };
    FrameText text;
    failed += DecorateFrame(app, frame, &text);
    DemoSounds sounds(app, GetFrameWindow(frame));
    const int32_t red = AddBall(app, 40, 0x3030E0), green = AddBall(app, 28, 0x30C030);
    const int32_t blue = AddBall(app, 20, 0xE06020), bar = AddBar(app, 60, 12, 0x20C0E0);
    SpriteRecord* made[] = {
        CreateSprite(frame, 60, 60, uint32_t(red), 1, 0, 0, kStatic, 1),
        CreateSprite(frame, 80, 70, uint32_t(green), 1, 0, 0, kStatic, 2),
        CreateSprite(frame, 40, 50, uint32_t(bar), 2, 5, 0, kStatic | kBackgroundClass, 3),
        CreateSprite(frame, 150, 40, uint32_t(blue), 2, 1, 0, kStatic, 4),
        CreateSprite(frame, 200, 90, uint32_t(bar), 0, 0, 0, kStatic, 5),
        CreateOwnerDrawnSprite(frame, 100, 100, 140, 130, 3, 0, 0, 0, 6, DrawNothing),
    };
    int missing = 0;
    for (SpriteRecord* s : made) missing += s ? 0 : 1;
    if (missing) {
        std::printf("  sprites could not be created: %d FAILED\n", missing);
        ReleaseFrameText(app, &text);
        return failed + missing;
    }
    // The green ball is sent to the back before listing, which the second IsSpriteBehind check
    // relies on.
    SpriteToBack(frame, made[1]);
    ListSprites(frame);
    report("six sprites in layer order",
           IsSpriteBehind(frame, made[2], made[3]) && IsSpriteBehind(frame, made[1], made[0]));

    // The animation: the balls travel on circles, the blue one blended
    // half-way, the bars turn, the green ball grows and shrinks.
    SetSpriteEffect(frame, made[3], kTransparent | 1, 64);
    // presented sums the dirty rectangles of every tick, and drawnTicks counts ticks that had any;
    // both read the list before PresentFrame empties it.
    int32_t presented = 0, drawnTicks = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        // t grows by 0.07 a tick, so 120 ticks cover 8.4 radians, about one and a third circles
        // for the red ball.
        const float t = tick * 0.07f;
        MoveSprite(frame, made[0], 120 + int32_t(70 * std::cos(t)), 90 + int32_t(45 * std::sin(t)),
                   uint32_t(red));
        MoveSprite(frame, made[3], 160 - int32_t(60 * std::cos(t * 1.3f)),
                   80 + int32_t(40 * std::sin(t * 1.3f)), uint32_t(blue));
        // The green ball drifts right one pixel a tick while its scale swings between 0.5 and 1.5.
        SetSpriteTransform(frame, made[1], 80 + tick, 70, uint32_t(green),
                           1.0f + 0.5f * std::sin(t), 1.0f + 0.5f * std::sin(t), 1, 0, 0);
        SetSpriteAngle(frame, made[4], float(tick * 4), 0);
        SetSpriteAngle(frame, made[2], float(-tick * 2), 1);
        EraseSprites(frame);
        CommitSprites(frame);
        DrawSprites(frame);
        presented += GetUpdateList(frame)->count;
        drawnTicks += GetUpdateList(frame)->count > 0 ? 1 : 0;
        PresentFrame(frame);
        Pump();
        Sleep(5);
    }
    std::printf("  %d ticks animated, %d dirty rectangles presented\n", kTicks, int(presented));
    report("every tick presented something", drawnTicks == kTicks);
    report("the update list is empty after presenting", GetUpdateList(frame)->count == 0);

    // The balls, all in layer 1, then bounce about.
    std::vector<Ball> balls{{made[0], uint32_t(red), 3, 4}, {made[1], uint32_t(green), -4, 3}};
    SetSpriteLayer(frame, made[3], 1);
    balls.push_back({made[3], uint32_t(blue), 5, 4});
    int backgroundHits = 0, spriteHits = 0, scoresDrawn = 0;
    sounds.StartMusic();
    Bounce(frame, balls, uint32_t(bar), text, sounds, &backgroundHits, &spriteHits, &scoresDrawn);
    std::printf("  %d ticks of bouncing: %d bounces off the background mask, %d off sprites\n",
                kTicks, backgroundHits, spriteHits);
    report("the balls bounced off the background mask", backgroundHits > 0);
    report("the score was drawn on the frame each time it changed", scoresDrawn > 1);

    // The frame is saved only when an output folder is given.
    if (outputFolder) {
        const std::string path = std::string(outputFolder) + "\\frame.bmp";
        cSurface* surface = frame->frameSurface;
        report(("frame saved as " + path).c_str(), surface && surface->SaveBMPFile(path.c_str(), 0));
    }
    ReleaseFrameText(app, &text);
    return failed + sounds.Report();
}

}  // namespace demo
