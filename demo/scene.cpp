/*
 * Draws the demo scene into a 32-bit memory canvas. Render first fills a vertical colour gradient,
 * then paints a keyed ball, an alpha glow and tiles of several depths into surfaces owned by an
 * Images holder. It hands them to a Painter, whose methods blit, stretch, rotate and fill onto the
 * canvas and record each call's result as a Step. Render calls the Painter methods in a fixed
 * order with fixed y values, so later rows draw over, or read from, areas painted by earlier ones.
 * ColourHash folds the canvas's colour bytes into one 64-bit FNV-1a value.
 */
#include "demo/scene.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "effects/effect.h"
#include "render/fill_objects.h"
#include "render/portable/ink_effects.h"
#include "surface/surface.h"

namespace scene {

namespace {

// Red goes in the low byte, green in the next and blue in the third, so Rgb(255, 0, 255) is
// 0xFF00FF. Nothing is clamped here, so callers pass 0 to 255 and use Clamp255 where a formula
// could leave that range.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// PaintBall writes this key outside the disc, so keyed blits of the ball and its copies skip those
// pixels.
const uint32_t kMagenta = Rgb(255, 0, 255);

// Owns the surfaces the scene draws from; the handles free them.
class Images {
public:
    // Asks the library for a memory prototype of the given depth and keeps a new handle alive
    // until the Images object goes away. Returns the created implementation, or null when there is
    // no prototype or Create fails; callers check for null. The handle is added before Create, so
    // a failed Create still leaves one in the list.
    cSurfaceImplementation* Make(int bits, int w, int h) {
        cSurface* proto = nullptr;
        if (!cSurface::GetSurfacePrototype(&proto, bits, SURFACE_TYPE_MEMORY, 0)) return nullptr;
        handles_.push_back(std::make_unique<cSurface>());
        return handles_.back()->Create(w, h, *proto);
    }

private:
    // Heap-held handles keep their addresses as the vector grows, and all of them are freed
    // together when Render returns.
    std::vector<std::unique_ptr<cSurface>> handles_;
};

// A shaded disc on a magenta key.
void PaintBall(cSurfaceImplementation* s) {
    s->SetTransparentColor(kMagenta);
    // The radius is two pixels inside the half width: for the 40-pixel ball, r = 18 around the
    // centre (20, 20).
    const int r = s->width / 2 - 2;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            const int dx = x - s->width / 2, dy = y - s->height / 2;
            const bool inside = dx * dx + dy * dy <= r * r;
            // At the centre (20, 20) this gives red 60 + 100 = 160, green 220 - 80 = 140 and blue
            // 90 + 0 = 90. Clamp255 keeps each channel in range for any size.
            s->SetPixelRGB(x, y, inside ? Rgb(Clamp255(60 + x * 5), Clamp255(220 - y * 4), Clamp255(90 + dx * dy / 3))
                                        : kMagenta);
        }
}

// Colour ramps with an alpha channel that fades from the centre.
void PaintGlow(cSurfaceImplementation* s) {
    // This must come before the loop, whose alpha writes index the plane through alphaFirstRow and
    // alphaPitch.
    s->CreateAlpha();
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            const int dx = x - s->width / 2, dy = y - s->height / 2;
            // Red falls and green rises across the surface: at (39, 39) red is 255 - 117 = 138 and
            // green is 80 + 156 = 236.
            s->SetPixelRGB(x, y, Rgb(255 - x * 3, 80 + y * 4, 160));
            // Alpha falls with the squared distance from the centre. It is 255 at the centre, 255
            // - 100 / 2 = 205 at ten pixels away, and 0 from about 22.6 pixels out, so the corners
            // are fully clear.
            s->alphaFirstRow[intptr_t(y) * s->alphaPitch + x] = uint8_t(Clamp255(255 - (dx * dx + dy * dy) / 2));
        }
}

// Checks and stripes at any depth; black is the key.
void PaintTile(cSurfaceImplementation* s, int seed) {
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            // True on alternate 4-pixel squares, where x / 4 and y / 4 differ in their low bit.
            const bool check = ((x / 4) ^ (y / 4)) & 1;
            // The diagonal x == y is 0. The seed shifts the ramps, so each depth and each of the
            // two tiles comes out different.
            const uint32_t colour = x == y                ? 0
                                    : check               ? Rgb(200, (x * 8 + seed) & 255, 40)
                                                          : Rgb((y * 8 + seed) & 255, 60, 220);
            // At 8 bits the tile writes a value with bit 24 set whose low byte comes from x, y and
            // the seed, not the colour computed above.
            if (s->bitsPerPixel == 8)
                s->SetPixelRGB(x, y, 0x01000000 | uint32_t((x * 7 + y * 3 + seed) & 255));
            else
                s->SetPixelRGB(x, y, colour);
        }
}

// Raster callback for BlitRaster. It ignores the destination pixel and the user value and returns
// the complement of the source's low 24 bits, so 0xFF00FF becomes 0x00FF00.
uint32_t InvertColour(uint32_t, uint32_t src, uintptr_t) { return ~src & 0xFFFFFF; }

// Kernel callback: sums each channel over the nine pixels in d and divides by nine, truncating.
// One white pixel among eight black ones gives 255 / 9 = 28 in each channel, and nine times 255
// fits easily in 32 bits.
uint32_t MeanOfNine(const uint32_t* d, const uint32_t*, uintptr_t) {
    uint32_t r = 0, g = 0, b = 0;
    for (int i = 0; i < 9; ++i) {
        r += d[i] & 0xFF;
        g += d[i] >> 8 & 0xFF;
        b += d[i] >> 16 & 0xFF;
    }
    return Rgb(r / 9, g / 9, b / 9);
}

// Draws onto one canvas implementation and appends each call's text and result to steps, which may
// be null to draw without recording.
class Painter {
public:
    Painter(cSurfaceImplementation* canvas, std::vector<Step>* steps) : canvas_(canvas), steps_(steps) {}

    void Record(const std::string& what, int result) {
        if (steps_) steps_->push_back(Step{what, result});
    }

    // The ball with every effect code, keyed, overlapping its neighbours.
    void EffectsRow(cSurfaceImplementation* ball, CEffectEx* effect, int y) {
        // Uses the same gradient formula as Render, taken 20 rows below y: at y = 4, t = 24 * 255
        // / 343 = 17.
        const int t = (y + 20) * 255 / (kHeight - 1);
        const uint32_t keyColour = Rgb(t, 128 - t / 2, 255 - t);  // the background 20 rows down
        // One ball per code, 22 pixels apart, so the 40-pixel balls overlap their neighbours.
        for (int code = 0; code < INK_EFFECT_COUNT; ++code) {
            InkParameter param = 0;
            if (code == INK_BLEND) param = 64;
            // Some codes take a parameter with a top byte and a colour ORed together: green for
            // the over-key blend and the nearby background colour for the except blend.
            if (code == INK_BLEND_OVER_KEY) param = 0x40000000 | Rgb(0, 255, 0);
            if (code == INK_BLEND_EXCEPT) param = 0x50000000 | keyColour;
            // The effect object travels through the parameter as a pointer; Render deletes it only
            // after every Painter call.
            if (code == INK_EFFECTEX) param = reinterpret_cast<InkParameter>(effect);
            char what[96];
            std::snprintf(what, sizeof what, "24-bit ball onto the canvas, keyed, effect %d", code);
            Record(what, ball->Blit(canvas_, 4 + code * 22, y, 0, 0, ball->width, ball->height,
                                    BLIT_TRANSPARENT, code, param, 0));
        }
        // One extra ball at x = 4 + 14 * 22 = 312, with the alpha in the parameter's top byte
        // (0xA0 is 160).
        Record("24-bit ball, alpha in the parameter (160)",
               ball->Blit(canvas_, 4 + 14 * 22, y, 0, 0, ball->width, ball->height, BLIT_TRANSPARENT,
                          INK_ALPHA_PARAM, 0xA0000000, 0));
    }

    // Opaque blits with effects 1 to 12 at one depth, then the strip onto
    // the canvas (a cross-depth copy).
    void DepthStrip(Images& images, int bits, int y) {
        // The surfaces come from images, so they outlive this call. The strip is canvas-wide and
        // 36 rows high, which leaves a 2-row gap within the 38-row spacing Render uses for the
        // strips.
        cSurfaceImplementation* strip = images.Make(bits, kWidth, 36);
        cSurfaceImplementation* tile = images.Make(bits, 32, 32);
        cSurfaceImplementation* under = images.Make(bits, 32, 32);
        // When any of the three surfaces cannot be made, this records a failed step for the depth
        // and skips the strip.
        if (!strip || !tile || !under) return Record("surfaces of " + std::to_string(bits) + " bits", 0);
        // The seeds differ between the two tiles at every depth: at 8 bits they are 136 and 130.
        PaintTile(tile, 17 * bits);
        PaintTile(under, 5 * bits + 90);
        strip->FillRectRGB(0, 0, kWidth, 36, Rgb(30, 30, 60));
        for (int code = 1; code <= 12; ++code) {
            // Twelve 26-pixel slots from x = 2. Code 12's slot starts at 288, and its 24-pixel
            // tile drawn at 292 ends at 316, inside the 320-pixel strip.
            const int x = 2 + (code - 1) * 26;
            // The under tile is copied in first, so each effect lands on known destination pixels.
            under->Blit(strip, x, 2, 0, 0, 32, 32, BLIT_OPAQUE, 0, 0, 0);
            // Blend takes 40, codes 6 and up take a packed parameter carrying the strip's fill
            // colour, and the rest take 0.
            const uint32_t param = code == INK_BLEND ? 40 : code >= 6 ? 0x30000000 | Rgb(30, 30, 60) : 0;
            char what[96];
            std::snprintf(what, sizeof what, "%d-bit tile, opaque, effect %d", bits, code);
            Record(what, tile->Blit(strip, x + 4, 2, 0, 0, 24, 32, BLIT_OPAQUE, code, param, 0));
        }
        Record(std::to_string(bits) + "-bit strip onto the canvas",
               strip->Blit(canvas_, 0, y, 0, 0, kWidth, 36, BLIT_OPAQUE, 0, 0, 0));
    }

    // Keyed and alpha blits of the 24-bit ball and the 32-bit glow onto the 32-bit canvas, then
    // 8-, 15- and 16-bit tiles keyed with mono ink.
    void CrossDepthAndAlpha(Images& images, cSurfaceImplementation* ball, cSurfaceImplementation* glow, int y) {
        Record("ball keyed with blend 32 (24 to 32 bits)",
               ball->Blit(canvas_, 4, y, 0, 0, 40, 40, BLIT_TRANSPARENT, INK_BLEND, 32, 0));
        Record("ball keyed with smoothed edges",
               ball->Blit(canvas_, 50, y, 0, 0, 40, 40, BLIT_TRANSPARENT, 0, 0, BLIT_SMOOTH_EDGES));
        Record("glow by its alpha channel", glow->Blit(canvas_, 96, y, 0, 0, 40, 40, BLIT_TRANSPARENT, 0, 0, 0));
        Record("glow by its alpha channel, added",
               glow->Blit(canvas_, 120, y + 4, 0, 0, 40, 40, BLIT_TRANSPARENT, INK_ADD, 0, 0));
        Record("glow by its alpha channel, subtracted",
               glow->Blit(canvas_, 150, y, 0, 0, 40, 40, BLIT_TRANSPARENT, INK_SUB, 0, 0));
        // A tile that cannot be made is skipped without a Step. The x slot follows the depth: 196,
        // 236 and 276.
        for (int bits : {8, 15, 16}) {
            cSurfaceImplementation* tile = images.Make(bits, 32, 32);
            if (!tile) continue;
            PaintTile(tile, bits);
            const int x = 196 + (bits == 8 ? 0 : bits == 15 ? 40 : 80);
            Record(std::to_string(bits) + "-bit tile keyed onto the canvas with mono",
                   tile->Blit(canvas_, x, y + 4, 0, 0, 32, 32, BLIT_TRANSPARENT, INK_MONO, 0, 0));
        }
    }

    // The blocks moved and mirrored here reach up to 40 rows above y, into what CrossDepthAndAlpha
    // drew at 160, so the call order in Render matters.
    void RasterOperations(Images& images, cSurfaceImplementation* ball, int y) {
        Record("move a block of the canvas down and right", canvas_->MoveRect(8, y, 4, y - 30, 60, 30));
        Record("mirror a block across", canvas_->ReverseX(80, y - 40, 60, 50));
        Record("mirror a block upside down", canvas_->ReverseY(150, y - 40, 40, 50));
        cSurfaceImplementation* copy = images.Make(24, 40, 40);
        if (copy) {
            // The ball is copied opaque first, so its key pixels arrive as magenta and
            // ReplaceColor has pixels to change.
            ball->Blit(copy, 0, 0, 0, 0, 40, 40, BLIT_OPAQUE, 0, 0, 0);
            copy->SetTransparentColor(kMagenta);
            Record("replace the key colour by yellow", copy->ReplaceColor(Rgb(255, 255, 0), kMagenta));
            Record("invert the copy in place through a callback",
                   copy->BlitRaster(copy, 0, 0, 0, 0, 40, 40, BLIT_OPAQUE, InvertColour, 0));
            Record("the copy onto the canvas", copy->Blit(canvas_, 200, y, 0, 0, 40, 40, BLIT_OPAQUE, 0, 0, 0));
        }
        // A 3x3 kernel over this canvas block, written back into the same block and averaged by
        // MeanOfNine.
        Record("blur a block of the canvas",
               canvas_->BlitKernel(canvas_, 250, y, 250, y, 60, 40, 3, 3, 1, 1, 0, 0, MeanOfNine, 0));
    }

    // Scaled and turned copies of the images.
    void Transforms(Images& images, cSurfaceImplementation* ball, cSurfaceImplementation* glow, int y) {
        Record("ball stretched to 60x30, keyed",
               ball->Stretch(canvas_, 4, y, 60, 30, 0, 0, 40, 40, BLIT_TRANSPARENT, 0, 0, 0));
        Record("ball smoothed to 52x52 with keyed holes, blended 48",
               ball->Stretch(canvas_, 66, y - 4, 52, 52, 0, 0, 40, 40, BLIT_TRANSPARENT, INK_BLEND, 48,
                             STRETCH_RESAMPLE_KEYED));
        Record("glow shrunk to 20x20 by its alpha channel",
               glow->Stretch(canvas_, 122, y + 10, 20, 20, 0, 0, 40, 40, BLIT_TRANSPARENT, 0, 0, 0));
        // RotatedBounds fills box with the size the ball needs at 30 degrees, and the turned
        // surface is made that size. A 40x40 box needs about 40 * (cos 30 + sin 30), roughly 55
        // pixels a side.
        RotationBox box{0, 0, ball->width, ball->height};
        cSurfaceImplementation::RotatedBounds(&box, nullptr, nullptr, 30.0f);
        cSurfaceImplementation* turned = images.Make(24, box.width, box.height);
        if (turned) {
            // The destination carries the same key that RotateAngle fills with, so the keyed blit
            // below leaves out the corners the ball does not cover.
            turned->SetTransparentColor(kMagenta);
            Record("ball turned by 30 degrees, smoothly, key kept",
                   ball->RotateAngle(turned, 30.0f, 1, kMagenta, 1));
            Record("the turned ball onto the canvas, keyed",
                   turned->Blit(canvas_, 150, y - 8, 0, 0, box.width, box.height, BLIT_TRANSPARENT, 0, 0, 0));
        }
        // Width and height are swapped for the quarter turn. Both are 40 here, but the swap
        // matches a glow of any shape.
        cSurfaceImplementation* quarter = images.Make(32, glow->height, glow->width);
        if (quarter) {
            Record("glow turned a quarter clockwise", glow->Rotate90(quarter, 1));
            Record("the turned glow onto the canvas by its alpha",
                   quarter->Blit(canvas_, 214, y, 0, 0, quarter->width, quarter->height, BLIT_TRANSPARENT, 0, 0, 0));
        }
        // Stretches the 28x20 block at the canvas origin into 56x40 at (260, y), doubling each
        // side; source and destination are the same surface.
        Record("a strip of the canvas stretched across", canvas_->Stretch(canvas_, 260, y, 56, 40, 0, 0, 28, 20, 0, 0, 0, 0));
    }

    // Flat, modulated, tiled and gradient fills through the canvas's handle.
    // The gradient paints through a device context, so it goes to a DIB
    // section first.
    void Fills(cSurface& canvas, int y) {
        CFillFlat black(0), teal(Rgb(0, 128, 128));
        Record("flat fill with black (kept from the key)", canvas.FillRectWith(0, y, 40, 40, &black));
        Record("flat fill with teal", canvas.FillRectWith(40, y, 40, 40, &teal));
        // PaintRectEx takes the rectangle by its corners, (80, y) to (160, y + 40), while
        // FillRectWith takes a width and a height.
        Record("teal modulated by a colour coefficient",
               teal.PaintRectEx(&canvas, 80, y, 160, y + 40, 0, 0xFF80FF80u, 0));
        cSurface tile;
        // The tile is made like the canvas: a 16x16 yellow square with blue top-left and
        // bottom-right quarters, so repeating it gives a checker.
        if (tile.Create(16, 16, canvas)) {
            tile.FillRectRGB(0, 0, 16, 16, Rgb(240, 200, 40));
            tile.FillRectRGB(0, 0, 8, 8, Rgb(40, 40, 160));
            tile.FillRectRGB(8, 8, 8, 8, Rgb(40, 40, 160));
            CFillMosaic mosaic(&tile, -3, 0);
            Record("checker tiles from x = -3", canvas.FillRectWith(160, y, 80, 40, &mosaic));
        }
        cSurface* proto = nullptr;
        // When no prototype is found, proto stays null and the check below records a failed step.
        cSurface::GetSurfacePrototype(&proto, 32, SURFACE_TYPE_DIB_SECTION, 0);
        cSurface section;
        if (proto && section.Create(80, 40, *proto)) {
            CFillDir gradient(Rgb(255, 0, 0), Rgb(0, 0, 255), FALSE, 0, 0);
            Record("red to blue gradient in a DIB section", section.FillRectWith(0, 0, 80, 40, &gradient));
            Record("the gradient onto the canvas",
                   section.impl->Blit(canvas_, 240, y, 0, 0, 80, 40, BLIT_OPAQUE, 0, 0, 0));
        } else {
            Record("a 32-bit DIB section", 0);
        }
    }

private:
    cSurfaceImplementation* canvas_;
    std::vector<Step>* steps_;
};

}  // namespace

// Creates the canvas first. On any failure before drawing it returns false without recording
// steps, so steps stay untouched.
bool Render(cSurface& canvas, std::vector<Step>* steps) {
    cSurface* proto = nullptr;
    if (!cSurface::GetSurfacePrototype(&proto, 32, SURFACE_TYPE_MEMORY, 0)) return false;
    cSurfaceImplementation* c = canvas.Create(kWidth, kHeight, *proto);
    if (!c) return false;
    for (int y = 0; y < kHeight; ++y) {
        // t runs from 0 on the top row to 255 on row 343, so the colour goes from (0, 128, 255)
        // down to (255, 1, 0).
        const int t = y * 255 / (kHeight - 1);
        c->FillRectRGB(0, y, kWidth, 1, Rgb(t, 128 - t / 2, 255 - t));
    }

    // images owns the ball, the glow and every surface the Painter makes, and frees them all when
    // Render returns.
    Images images;
    cSurfaceImplementation* ball = images.Make(24, 40, 40);
    cSurfaceImplementation* glow = images.Make(32, 40, 40);
    CEffectEx* effect = CEffectEx::NewEffect();
    if (!ball || !glow || !effect) {
        CEffectEx::DeleteEffect(effect);
        return false;
    }
    PaintBall(ball);
    PaintGlow(glow);
    // The colour word is set before EffectsRow passes the effect as a parameter.
    effect->SetColorWord(int32_t(0x90000000u | Rgb(10, 20, 30)));

    Painter painter(c, steps);
    // The rows are drawn top to bottom, and later rows overlap or reuse earlier ones, so this
    // order has to be kept.
    painter.EffectsRow(ball, effect, 4);
    painter.DepthStrip(images, 8, 48);
    painter.DepthStrip(images, 15, 86);
    painter.DepthStrip(images, 16, 124);
    painter.CrossDepthAndAlpha(images, ball, glow, 160);
    painter.RasterOperations(images, ball, 200);
    painter.Transforms(images, ball, glow, 252);
    painter.Fills(canvas, 300);
    CEffectEx::DeleteEffect(effect);
    return true;
}

// Walks rows by pitch, so bytes past the row's pixels are never hashed. It steps bytesPerPixel per
// pixel but hashes only colourBytes, so a 32-bit pixel contributes its first three bytes.
uint64_t ColourHash(cSurfaceImplementation* s) {
    // The 64-bit FNV-1a offset basis. Each byte is XORed in and the hash is multiplied by the FNV
    // prime, so the same pixels in another order hash differently.
    uint64_t hash = 14695981039346656037ull;
    const int colourBytes = s->bitsPerPixel == 32 ? 3 : s->bytesPerPixel;
    for (int y = 0; y < s->height; ++y) {
        const uint8_t* p = s->firstRow + intptr_t(y) * s->pitch;
        for (int x = 0; x < s->width; ++x, p += s->bytesPerPixel)
            for (int i = 0; i < colourBytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    }
    return hash;
}

}  // namespace scene
