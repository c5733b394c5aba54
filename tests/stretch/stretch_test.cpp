// Stretch on memory surfaces: the nearest path at every depth, clipping,
// the checks, forwarding to destinations that take stretches themselves,
// the alpha channel, work-surface failures, and the resampler.
#include <memory>

#include "tests/stretch/stretch_fixture.h"

namespace {

using namespace stretch_test;

// Gives the stretch tests their own fixture; every surface below comes from Surfaces::Make, so it
// is a memory surface made through the library's prototypes.
class Stretching : public Surfaces {};

// Every destination pixel is set to this before a stretch. Outside pixels are then compared with
// pixel (0,0) rather than with this constant, so the check does not depend on how much of it each
// depth keeps.
constexpr uint32_t kSentinel = 0x5A5A5A5A;

TEST_F(Stretching, NearestCasesAtEveryDepth) {
    // Each entry of columns and rows is the source column or row that the destination column or
    // row must copy. For example, 4x4 to 2x2 picks columns 0 and 2 but rows 1 and 3, 2 to 4
    // doubles each pixel, and 3x3 to 4x1 keeps only row 2.
    struct Case { int sw, sh, dw, dh; std::vector<int> columns, rows; } cases[] = {
        {4, 4, 2, 2, {0, 2}, {1, 3}},
        {2, 2, 4, 4, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {3, 3, 4, 1, {0, 1, 2, 2}, {2}},
    };
    // A fixed seed makes the random pixels, and so any failure, repeatable.
    std::mt19937 random(31);
    for (int bits : {8, 15, 16, 24, 32}) {
        for (const Case& c : cases) {
            cSurface source, dest;
            cSurfaceImplementation* s = Make(source, bits, c.sw, c.sh);
            cSurfaceImplementation* d = Make(dest, bits, 6, 6);
            ASSERT_TRUE(s && d);
            FillRandom(s, random);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) SetRaw(d, x, y, kSentinel);
            // The destination rectangle starts at (1,1) and ends at most at column and row 4, so
            // the 6x6 surface keeps a border on all four sides that the stretch must not touch.
            ASSERT_EQ(s->Stretch(d, 1, 1, c.dw, c.dh, 0, 0, c.sw, c.sh, BLIT_OPAQUE, 0, 0, 0), 1);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) {
                    const bool inside = x >= 1 && x < 1 + c.dw && y >= 1 && y < 1 + c.dh;
                    // The source column and row are indexed by x - 1 and y - 1 because the
                    // destination rectangle starts at (1,1).
                    const uint32_t want = inside ? Raw(s, c.columns[x - 1], c.rows[y - 1]) : Raw(d, 0, 0);
                    ASSERT_EQ(Raw(d, x, y), want) << bits << " bits, " << x << "," << y;
                }
        }
    }
}

TEST_F(Stretching, ClippedStretchIsTheUnclippedOneInsideTheClip) {
    std::mt19937 random(32);
    for (int round = 0; round < 60; ++round) {
        const int bits = std::vector<int>{8, 15, 16, 24, 32}[random() % 5];
        const int sw = 1 + random() % 9, sh = 1 + random() % 9, dw = 1 + random() % 20, dh = 1 + random() % 20;
        // Equal sizes are skipped because a same-size stretch is handed to Blit (see
        // SameSizeIsABlit), so it would not exercise the stretch path.
        if (sw == dw && sh == dh) continue;
        cSurface source, whole, clipped;
        // The source is one pixel larger each way because the source rectangle starts at (1,1).
        cSurfaceImplementation* s = Make(source, bits, sw + 1, sh + 1);
        cSurfaceImplementation* a = Make(whole, bits, 24, 24);
        cSurfaceImplementation* b = Make(clipped, bits, 24, 24);
        ASSERT_TRUE(s && a && b);
        FillRandom(s, random);
        FillRandom(a, random);
        // Both destinations start with identical bytes, so any difference inside the clip comes
        // from the stretch alone.
        std::memcpy(b->firstRow, a->firstRow, size_t(a->pitch) * 24);
        const int cx = random() % 12, cy = random() % 12, cw = 1 + random() % 12, ch = 1 + random() % 12;
        b->SetClipRect(cx, cy, cw, ch);
        // dx and dy run from -3 to 6, so some rectangles start left of or above the surface and
        // are cut by its edges.
        const int dx = int(random() % 10) - 3, dy = int(random() % 10) - 3;
        // Each call draws when its rectangle meets the clip rectangle.
        const bool onSurface = dx + dw > 0 && dy + dh > 0;
        // The unclipped destination draws whenever the rectangle reaches into the surface; it can
        // never lie to the right or below, since dx and dy are at most 6.
        EXPECT_EQ(s->Stretch(a, dx, dy, dw, dh, 1, 1, sw, sh, BLIT_OPAQUE, 0, 0, 0), onSurface ? 1 : 0);
        const BOOL drawn = s->Stretch(b, dx, dy, dw, dh, 1, 1, sw, sh, BLIT_OPAQUE, 0, 0, 0);
        const bool meets = dx < cx + cw && dx + dw > cx && dy < cy + ch && dy + dh > cy;
        EXPECT_EQ(drawn, meets ? 1 : 0);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // Only pixels inside the clip are compared: outside it the clipped surface keeps
                // its old bytes, while the whole surface has been drawn over.
                const bool inClip = x >= cx && x < cx + cw && y >= cy && y < cy + ch;
                if (inClip) {
                    ASSERT_EQ(Raw(b, x, y), Raw(a, x, y)) << round << ": " << x << "," << y;
                }
            }
    }
}

// The smoothing stretch works on the visible part only: clipped by the
// destination's clip rectangle it gives the unclipped result there, with
// and without keys and alpha, and a destination far larger than any work
// surface still draws its visible part.
TEST_F(Stretching, SmoothedStretchDrawsOnlyItsVisiblePart) {
    std::mt19937 random(35);
    // Three plain flag values and one with the alpha flag are run, and each is checked at 16, 24
    // and 32 bits.
    for (uint32_t flags : {1u, 2u, 3u, 1u | STRETCH_WITH_ALPHA}) {
        for (int bits : {16, 24, 32}) {
            cSurface source, whole, clipped;
            cSurfaceImplementation* s = Make(source, bits, 6, 5);
            cSurfaceImplementation* a = Make(whole, bits, 24, 20);
            cSurfaceImplementation* b = Make(clipped, bits, 24, 20);
            ASSERT_TRUE(s && a && b);
            if (flags & STRETCH_WITH_ALPHA) ASSERT_TRUE(s->CreateAlpha());
            FillRandom(s, random);
            // Clears the clipped surface to 0, so every pixel outside the clip must still read 0
            // afterwards.
            b->FillRectNative(0, 0, 24 * 4, 20, 0);
            s->SetTransparentColor(0);
            // Gives the source one pixel equal to the transparent colour, so the keyed runs have a
            // hole to handle.
            SetRaw(s, 2, 2, 0);
            ASSERT_EQ(s->Stretch(a, 2, 1, 19, 17, 0, 0, 6, 5, BLIT_OPAQUE, 0, 0, flags), 1);
            b->SetClipRect(7, 5, 6, 4);
            ASSERT_EQ(s->Stretch(b, 2, 1, 19, 17, 0, 0, 6, 5, BLIT_OPAQUE, 0, 0, flags), 1);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 24; ++x) {
                    const bool inClip = x >= 7 && x < 13 && y >= 5 && y < 9;
                    ASSERT_EQ(Raw(b, x, y), inClip ? Raw(a, x, y) : 0u)
                        << "flags " << flags << ", " << bits << " bits, pixel " << x << "," << y;
                }
        }
    }
    // Here the destination width is INT32_MAX, far beyond any work surface. Only the visible part,
    // columns 1 to 7 and rows 1 to 5, must be drawn.
    for (uint32_t flags : {1u, 2u, 3u}) {
        cSurface source, dest;
        cSurfaceImplementation* s = Make(source, 24, 4, 4);
        cSurfaceImplementation* d = Make(dest, 24, 8, 8);
        ASSERT_TRUE(s && d);
        FillRandom(s, random);
        d->FillRectNative(0, 0, 8 * 3, 8, 0);
        // Setting the top bit of each channel keeps every source pixel, and any mix of them,
        // nonzero. Drawn pixels can then be told apart from the cleared 0.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) SetRaw(s, x, y, Raw(s, x, y) | 0x808080);
        EXPECT_EQ(s->Stretch(d, 1, 1, INT32_MAX, 5, 0, 0, 4, 4, BLIT_OPAQUE, 0, 0, flags), 1) << flags;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(Raw(d, x, y) != 0, x >= 1 && y >= 1 && y < 6) << flags << ": " << x << "," << y;
    }
}

TEST_F(Stretching, RefusedRequestsDrawNothing) {
    cSurface source, dest;
    cSurfaceImplementation* s = Make(source, 24, 4, 4);
    cSurfaceImplementation* d = Make(dest, 24, 8, 8);
    ASSERT_TRUE(s && d);
    std::mt19937 random(33);
    FillRandom(s, random);
    // A 4x4 clip puts the case with dx 4 wholly outside it.
    d->SetClipRect(0, 0, 4, 4);
    const std::vector<uint8_t> before = Pixels(d);
    // A 3x3 destination never matches any case's source size, so none of these requests is passed
    // on to Blit instead.
    struct Case { const char* what; cSurfaceImplementation* dest; int dx, sx, sw, mode, effect; } cases[] = {
        {"mode 2", d, 0, 0, 4, 2, 0},
        {"effect 14", d, 0, 0, 4, 0, 14},
        {"no destination", nullptr, 0, 0, 4, 0, 0},
        {"source one pixel too wide", d, 0, 1, 4, 0, 0},
        {"source left of the surface", d, 0, -1, 2, 0, 0},
        {"empty source", d, 0, 0, 0, 0, 0},
        {"destination outside the clip", d, 4, 0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->Stretch(c.dest, c.dx, 0, 3, 3, c.sx, 0, c.sw, 4, c.mode, c.effect, 0, 0), 0) << c.what;
        // Destination d is compared even when the call is given no destination, to show nothing at
        // all was drawn.
        EXPECT_EQ(Pixels(d), before) << c.what;
    }
}

// Stretching to the same size is exactly a Blit, whatever the arguments.
TEST_F(Stretching, SameSizeIsABlit) {
    std::mt19937 random(34);
    struct Case { int mode, effect; uint32_t parameter, flags; int sx, sw; } cases[] = {
        {BLIT_OPAQUE, 0, 0, 0, 0, 5}, {BLIT_TRANSPARENT, 0, 0, 0, 1, 4},
        {BLIT_OPAQUE, 1, 64, 0, 0, 5}, {BLIT_OPAQUE, 0, 0, STRETCH_WITH_ALPHA, 0, 5},
        {7, 0, 0, 0, 0, 5},  // a mode Stretch itself refuses
        {BLIT_OPAQUE, 0, 0, 0, 3, 5},  // a source rectangle past the edge
    };
    for (int bits : {8, 16, 24, 32}) {
        for (const Case& c : cases) {
            cSurface source, viaStretch, viaBlit;
            cSurfaceImplementation* s = Make(source, bits, 5, 5);
            cSurfaceImplementation* a = Make(viaStretch, bits, 7, 7);
            cSurfaceImplementation* b = Make(viaBlit, bits, 7, 7);
            ASSERT_TRUE(s && a && b);
            // Every source gets an alpha plane, so the case with the alpha flag has one to copy;
            // the result is not checked.
            s->CreateAlpha();
            FillRandom(s, random);
            FillRandom(a, random);
            std::memcpy(b->firstRow, a->firstRow, size_t(a->pitch) * 7);
            // Using pixel (0,0) as the key makes the transparent case skip at least that pixel.
            s->SetTransparentColor(s->GetPixelFast(0, 0));
            // The stretch's alpha flag corresponds to Blit's alpha flag; no other stretch flag is
            // passed to Blit.
            const uint32_t blitFlags = (c.flags & STRETCH_WITH_ALPHA) ? uint32_t(BLIT_WITH_ALPHA) : 0u;
            // The return values must match too. For the refused mode and the source rectangle past
            // the edge, Stretch gives Blit's answer rather than its own refusal.
            EXPECT_EQ(s->Stretch(a, 1, 2, c.sw, 5, c.sx, 0, c.sw, 5, c.mode, c.effect, c.parameter, c.flags),
                      s->Blit(b, 1, 2, c.sx, 0, c.sw, 5, c.mode, c.effect, c.parameter, blitFlags));
            EXPECT_EQ(Pixels(a), Pixels(b)) << bits << " bits, mode " << c.mode;
        }
    }
}

// A destination that takes stretches itself gets the call unchanged, once
// the checks and the clip test have passed.
class StretchReceiver : public cSurfaceImplementation {
public:
    QUARLS_SCALAR_DELETING_DESTRUCTOR(StretchReceiver)
    StretchReceiver() {
        // The 50x50 size and clip make the first request pass the clip test, while the one at x 60
        // falls outside.
        width = height = 50;
        clipRight = clipBottom = 50;
        SetDepth(16);
    }
    // Returning null means this receiver can never supply a work surface.
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
    // Answering 1 makes Stretch forward the request to ReceiveStretch instead of drawing itself.
    BOOL AcceptsStretch() override { return 1; }
    BOOL ReceiveStretch(cSurfaceImplementation* source, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                        int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t mode, int32_t effect,
                        InkParameter parameter, uint32_t flags) override {
        // Records all twelve arguments in call order so one vector comparison checks that nothing
        // was changed on the way.
        received = {dx, dy, dw, dh, sx, sy, sw, sh, mode, effect, int32_t(parameter), int32_t(flags)};
        from = source;
        // A return value of 7 can't come from Stretch itself, which shows the receiver's result is
        // passed back unchanged.
        return 7;
    }
    std::vector<int32_t> received;
    cSurfaceImplementation* from = nullptr;
};

TEST_F(Stretching, DestinationsThatAcceptStretchesReceiveTheCall) {
    cSurface source;
    cSurfaceImplementation* s = Make(source, 24, 4, 4);
    ASSERT_NE(s, nullptr);
    StretchReceiver receiver;
    // The rectangle starts at x -5 and still arrives unclipped. The expected vector shows
    // BLIT_TRANSPARENT as 1, the effect 1 | 0x1000 as 0x1001, and the two flags together as 5.
    EXPECT_EQ(s->Stretch(&receiver, -5, 3, 20, 9, 1, 0, 3, 4, BLIT_TRANSPARENT, 1 | 0x1000, 0x80000040,
                         STRETCH_RESAMPLE | STRETCH_WITH_ALPHA),
              7);
    EXPECT_EQ(receiver.from, s);
    EXPECT_EQ(receiver.received, (std::vector<int32_t>{-5, 3, 20, 9, 1, 0, 3, 4, 1, 0x1001, int32_t(0x80000040), 5}));
    receiver.received.clear();
    // Column 60 is past the receiver's clip right of 50, so Stretch returns 0 and ReceiveStretch
    // is never called.
    EXPECT_EQ(s->Stretch(&receiver, 60, 0, 20, 9, 0, 0, 4, 4, 0, 0, 0, 0), 0);  // wholly outside the clip
    EXPECT_TRUE(receiver.received.empty());
}

// A 24-bit source whose work surfaces cannot be made.
class NoWorkSurfaces : public cSurfaceImplementation {
public:
    QUARLS_SCALAR_DELETING_DESTRUCTOR(NoWorkSurfaces)
    NoWorkSurfaces() : block(4 * 12) {
        SetDepth(24);
        width = height = 4;
        clipRight = clipBottom = 4;
        pitch = pitchAbs = 12;
        pixelMemory = firstRow = block.data();
    }
    // Clears the pointers into block before the base destructor runs.
    ~NoWorkSurfaces() { pixelMemory = firstRow = nullptr; }
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
    std::vector<uint8_t> block;
};

TEST_F(Stretching, AMissingWorkSurfaceIsAFailure) {
    NoWorkSurfaces s;
    cSurface dest;
    cSurfaceImplementation* d = Make(dest, 24, 8, 8);
    ASSERT_NE(d, nullptr);
    // Transparency, a blend effect and resampling each need a work surface, so with
    // CreateCompatible returning null each of these calls returns 0.
    EXPECT_EQ(s.Stretch(d, 0, 0, 8, 8, 0, 0, 4, 4, BLIT_TRANSPARENT, 0, 0, 0), 0);
    EXPECT_EQ(s.Stretch(d, 0, 0, 8, 8, 0, 0, 4, 4, BLIT_OPAQUE, 1 /* blend */, 64, 0), 0);
    EXPECT_EQ(s.Stretch(d, 0, 0, 8, 8, 0, 0, 4, 4, BLIT_OPAQUE, 0, 0, STRETCH_RESAMPLE), 0);
    EXPECT_EQ(s.Stretch(d, 0, 0, 8, 8, 0, 0, 4, 4, BLIT_OPAQUE, 0, 0, 0), 1);  // the direct path needs none
}

// The alpha plane follows the nearest path, over the whole destination
// rectangle as far as it lies inside the destination (its own view has no
// clip rectangle); colours stay inside the clip.
TEST_F(Stretching, AlphaFollowsTheNearestPath) {
    std::mt19937 random(35);
    cSurface source, dest;
    cSurfaceImplementation* s = Make(source, 32, 2, 2);
    cSurfaceImplementation* d = Make(dest, 32, 6, 6);
    ASSERT_TRUE(s && d);
    ASSERT_NE(s->CreateAlpha(), nullptr);
    FillRandom(s, random);
    // The colour clip covers columns 0 to 2 only. Column 3 of the 4x4 rectangle then tests that
    // alpha ignores the clip.
    d->SetClipRect(0, 0, 3, 6);
    ASSERT_EQ(s->Stretch(d, 0, 0, 4, 4, 0, 0, 2, 2, BLIT_OPAQUE, 0, 0, STRETCH_WITH_ALPHA), 1);
    ASSERT_TRUE(d->HasAlpha());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Each source pixel covers a 2x2 block, so destination (x,y) takes source (x/2, y/2),
            // including column 3, which lies outside the clip.
            EXPECT_EQ(Alpha(d, x, y), Alpha(s, x / 2, y / 2)) << x << "," << y;
            if (x < 3) {
                EXPECT_EQ(Raw(d, x, y), Raw(s, x / 2, y / 2));
            }
        }
    // Pixel (5,5) lies outside the destination rectangle, so its alpha must stay 0.
    EXPECT_EQ(Alpha(d, 5, 5), 0);
}

// Resampler passes in place on 24-bit surfaces (red channel only).
TEST_F(Stretching, ResamplerResultsTable) {
    const uint32_t key = 0x00FF00;
    struct Case {
        // Names the case in failure messages.
        const char* what;
        std::vector<uint32_t> row;  // the source row (every source row equal)
        int sourceRows, dw, dh;
        bool keyed;
        std::vector<uint32_t> want;  // every result row
    } cases[] = {
        {"rows 2 -> 4", {10, 200}, 1, 4, 1, false, {10, 105, 200, 200}},
        {"rows 4 -> 2", {100, 200, 0, 50}, 1, 2, 1, false, {125, 50}},
        {"both ways 4x4 -> 2x2", {100, 200, 0, 50}, 4, 2, 2, false, {125, 50}},
        {"keyed holes outweigh", {0x102030, key, key, key}, 1, 2, 1, true, {0x102030, key}},
        {"columns only 4 -> 4x3", {100, 200, 0, 50}, 4, 4, 3, false, {100, 200, 0, 50}},
    };
    for (const Case& c : cases) {
        const int sw = int(c.row.size());
        cSurface source, dest;
        cSurfaceImplementation* s = Make(source, 24, sw, c.sourceRows);
        // One extra column and row is left around the result to show the resampler writes nothing
        // beyond dw by dh.
        cSurfaceImplementation* d = Make(dest, 24, c.dw + 1, c.dh + 1);
        ASSERT_TRUE(s && d);
        // Marks the whole destination so any pixel the resampler skips can be recognised.
        d->FillRectRGB(0, 0, c.dw + 1, c.dh + 1, 0x010203);
        for (int y = 0; y < c.sourceRows; ++y)
            for (int x = 0; x < sw; ++x) s->SetPixelRGB(x, y, c.row[x]);
        s->Resample(0, 0, sw, c.sourceRows, d, c.dw, c.dh, c.keyed, key);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) EXPECT_EQ(d->GetPixelFast(x, y), c.want[x]) << c.what << " " << x << "," << y;
        EXPECT_EQ(d->GetPixelFast(c.dw, c.dh), 0x010203u) << c.what << ": nothing past the result";
    }
}

TEST_F(Stretching, ResamplerKeysByTheSourceAlphaAndChecksItsRectangles) {
    cSurface source, dest;
    cSurfaceImplementation* s = Make(source, 24, 4, 1);
    cSurfaceImplementation* d = Make(dest, 24, 2, 1);
    ASSERT_TRUE(s && d);
    ASSERT_NE(s->CreateAlpha(), nullptr);
    for (int x = 0; x < 4; ++x) s->SetPixelRGB(x, 0, x == 0 ? 0x102030 : 0x405060);
    // Only pixel 0 gets an alpha value. The results show it is the only pixel kept, while the
    // other three count as holes.
    Alpha(s, 0, 0) = 255;
    s->ResampleRows(0, 0, 4, 1, d, 2, 1, 1, 0x0000FF);
    EXPECT_EQ(d->GetPixelFast(0, 0), 0x102030u);
    EXPECT_EQ(d->GetPixelFast(1, 0), 0x0000FFu);  // all holes: the key colour
    // Rectangles outside either surface draw nothing.
    const std::vector<uint8_t> before = Pixels(d);
    // The source rectangle runs from column 1 to column 4, one past the 4-wide source.
    s->ResampleRows(1, 0, 4, 1, d, 2, 1, 0, 0);
    // A result 3 pixels wide is larger than the 2-wide destination.
    s->ResampleRows(0, 0, 4, 1, d, 3, 1, 0, 0);
    // The source rectangle is 4 rows tall on a 1-row source, and the result is taller than the
    // destination.
    s->ResampleColumns(0, 0, 1, 4, d, 1, 2, 0, 0);
    // A source rectangle starting at row -1 lies partly above the surface.
    s->Resample(0, -1, 4, 1, d, 2, 1, 0, 0);
    EXPECT_EQ(Pixels(d), before);
}

// The smoothing stretch: resampled at the destination size, then blitted.
TEST_F(Stretching, ResampleFlagSmoothsIntoTheDestination) {
    cSurface source, dest;
    cSurfaceImplementation* s = Make(source, 24, 2, 1);
    cSurfaceImplementation* d = Make(dest, 24, 6, 2);
    ASSERT_TRUE(s && d);
    d->FillRectRGB(0, 0, 6, 2, 0x010203);
    s->SetPixelRGB(0, 0, 10);
    s->SetPixelRGB(1, 0, 200);
    ASSERT_EQ(s->Stretch(d, 1, 1, 4, 1, 0, 0, 2, 1, BLIT_OPAQUE, 0, 0, STRETCH_RESAMPLE), 1);
    // These values match the 2 to 4 case of the resampler table, now placed at (1,1) in the
    // destination.
    const uint32_t want[4] = {10, 105, 200, 200};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d->GetPixelFast(1 + x, 1), want[x]) << x;
    // The pixel left of the result keeps its marker, so the smoothing wrote nothing outside the
    // destination rectangle.
    EXPECT_EQ(d->GetPixelFast(0, 1), 0x010203u);
}

// Other depths resample exactly as their pixels converted to 24 bits and
// resampled there, each pass's result stored at the surface's depth (the
// rows go into a middle image like the source), also when the lines go
// through the work surface in several bands (long lines make small bands).
TEST_F(Stretching, ResamplerAtOtherDepthsMatchesTheTwentyFourBitPath) {
    std::mt19937 random(77);
    // The first size has 3000-pixel rows and the second 2900-pixel columns. Both long lines force
    // the work surface into several bands.
    const struct { int sw, sh, dw, dh; } sizes[] = {{3000, 130, 1900, 97}, {37, 300, 61, 2900}};
    for (int bits : {16, 32}) {
        for (const auto& z : sizes) {
            SCOPED_TRACE(testing::Message() << bits << " bits " << z.sw << "x" << z.sh);
            cSurface source, dest, s24h, midh, mid24h, d24h, wanth;
            cSurfaceImplementation* s = Make(source, bits, z.sw, z.sh);
            cSurfaceImplementation* d = Make(dest, bits, z.dw, z.dh);
            cSurfaceImplementation* s24 = Make(s24h, 24, z.sw, z.sh);
            // The middle image is kept at the tested depth so the reference loses the same
            // precision as the library's own middle image.
            cSurfaceImplementation* mid = Make(midh, bits, z.dw, z.sh);
            cSurfaceImplementation* mid24 = Make(mid24h, 24, z.dw, z.sh);
            cSurfaceImplementation* d24 = Make(d24h, 24, z.dw, z.dh);
            cSurfaceImplementation* want = Make(wanth, bits, z.dw, z.dh);
            ASSERT_TRUE(s && d && s24 && mid && mid24 && d24 && want);
            FillRandom(s, random);
            auto copy = [](cSurfaceImplementation* from, cSurfaceImplementation* to) {
                return from->Blit(to, 0, 0, 0, 0, from->width, from->height, BLIT_OPAQUE, 0, 0, 0);
            };
            ASSERT_EQ(copy(s, s24), 1);
            s24->ResampleRows(0, 0, z.sw, z.sh, mid24, z.dw, z.sh, 0, 0);
            // Converting the middle image to the tested depth and back reproduces the rounding
            // that happens between the two passes.
            ASSERT_EQ(copy(mid24, mid), 1);
            ASSERT_EQ(copy(mid, mid24), 1);
            mid24->ResampleColumns(0, 0, z.dw, z.sh, d24, z.dw, z.dh, 0, 0);
            ASSERT_EQ(copy(d24, want), 1);
            // The library does the whole resample in one call, and its result must match the
            // reference pipeline above pixel for pixel.
            s->Resample(0, 0, z.sw, z.sh, d, z.dw, z.dh, 0, 0);
            for (int y = 0; y < z.dh; ++y)
                for (int x = 0; x < z.dw; ++x)
                    ASSERT_EQ(Raw(d, x, y), Raw(want, x, y)) << x << "," << y;
        }
    }
}

// Transparency, effects and depth changes go through a work surface of the
// visible part's size, then a Blit.
TEST_F(Stretching, WorkSurfacePathCases) {
    const uint32_t key = 0x00FF00, red = 0x0000FF, blue = 0xFF0000;
    // Each want entry is a destination pixel; source pixel 0 is the key and pixel 1 is red, each
    // doubled by the 2 to 4 stretch.
    struct Case { const char* what; int sourceBits, mode; int clipLeft; std::vector<uint32_t> want; } cases[] = {
        {"transparent: key pixels are skipped", 24, BLIT_TRANSPARENT, 0, {blue, blue, red, red}},
        {"opaque with a depth change (5-6-5 colours)", 16, BLIT_OPAQUE, 0, {0x00FC00, 0x00FC00, 0xF8, 0xF8}},
        {"transparent and clipped", 24, BLIT_TRANSPARENT, 3, {blue, blue, blue, red}},
    };
    for (const Case& c : cases) {
        cSurface source, dest;
        cSurfaceImplementation* s = Make(source, c.sourceBits, 2, 1);
        cSurfaceImplementation* d = Make(dest, 24, 4, 1);
        ASSERT_TRUE(s && d);
        s->SetPixelRGB(0, 0, key);
        s->SetPixelRGB(1, 0, red);
        s->SetTransparentColor(key);
        d->FillRectRGB(0, 0, 4, 1, blue);
        // The clip is 4 wide from clipLeft, so it may extend past the 4-pixel destination.
        d->SetClipRect(c.clipLeft, 0, 4, 1);
        ASSERT_EQ(s->Stretch(d, 0, 0, 4, 1, 0, 0, 2, 1, c.mode, 0, 0, 0), 1) << c.what;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(d->GetPixelFast(x, 0), c.want[x]) << c.what << " " << x;
    }
}

// With the alpha flag the alpha plane is smoothed like a grey image.
TEST_F(Stretching, ResampleFlagSmoothsTheAlphaPlaneToo) {
    cSurface source, dest;
    cSurfaceImplementation* s = Make(source, 24, 2, 1);
    cSurfaceImplementation* d = Make(dest, 24, 4, 1);
    ASSERT_TRUE(s && d);
    ASSERT_NE(s->CreateAlpha(), nullptr);
    Alpha(s, 0, 0) = 10;
    Alpha(s, 1, 0) = 200;
    s->SetPixelRGB(0, 0, 0x202020);
    s->SetPixelRGB(1, 0, 0x404040);
    ASSERT_EQ(s->Stretch(d, 0, 0, 4, 1, 0, 0, 2, 1, BLIT_OPAQUE, 0, 0, STRETCH_RESAMPLE | STRETCH_WITH_ALPHA), 1);
    ASSERT_TRUE(d->HasAlpha());
    // The alpha values come out like the colour row 10, 200 in the table, with 105 halfway between
    // the two.
    const uint8_t want[4] = {10, 105, 200, 200};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Alpha(d, x, 0), want[x]) << x;
    // The colour is smoothed too: 0x303030 lies halfway between 0x202020 and 0x404040.
    EXPECT_EQ(d->GetPixelFast(1, 0), 0x303030u);
}

}  // namespace
