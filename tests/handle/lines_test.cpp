// Lines and flood fills through the handle on memory and DIB-section
// surfaces: the software line's clipping and origin, palette indices at 8
// bits, GDI for wider lines, and the flood fill's tolerance, rectangle,
// masks and effect path.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <set>
#include <utility>

#include "render/fill_objects.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"
#include "tests/support/library_fixture.h"

namespace {

class HandleLines : public LibraryTest {
protected:
    static bool Make(cSurface& s, int bits, int w, int h, int type = SURFACE_TYPE_MEMORY) {
        cSurface* prototype = nullptr;
        cSurface::GetSurfacePrototype(&prototype, bits, type, 0);
        return prototype && s.Create(w, h, *prototype) && s.Fill(0) != 0;
    }
    static uint32_t At(cSurface& s, int x, int y) {
        uint32_t rgb = 0xDEADBEEF;
        s.GetPixelRGB(x, y, &rgb);
        return rgb & 0xFFFFFF;
    }
    // The positions holding a colour other than black.
    static std::set<std::pair<int, int>> Lit(cSurface& s) {
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < s.GetHeight(); ++y)
            for (int x = 0; x < s.GetWidth(); ++x)
                if (At(s, x, y)) lit.insert({x, y});
        return lit;
    }
};

TEST_F(HandleLines, SoftwareLinesClipAndFollowTheOrigin) {
    const uint32_t red = 0x0000FF;
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        cSurface s;
        ASSERT_TRUE(Make(s, bits, 50, 20));
        // Only the visible part is drawn; the right edge is exclusive.
        EXPECT_EQ(s.DrawLine(-100, 5, 100, 5, 1, red), 1);
        std::set<std::pair<int, int>> want;
        for (int x = 0; x < 50; ++x) want.insert({x, 5});
        EXPECT_EQ(Lit(s), want);
        EXPECT_EQ(At(s, 7, 5), bits == 16 ? 0x0000F8u : red);

        // Handle coordinates: the origin moves the line; the clip keeps it
        // inside (3, 2) .. (9, 9).
        s.Fill(0);
        s.SetOrigin(10, 10);
        s.SetClipRect(13, 12, 7, 8);
        EXPECT_EQ(s.DrawLine(10, 10, 40, 40, 1, red), 1);
        s.SetOrigin(0, 0);
        s.ResetClipRect();
        want.clear();
        for (int i = 3; i <= 9; ++i)
            if (i >= 2) want.insert({i, i});
        EXPECT_EQ(Lit(s), want);
    }
}

TEST_F(HandleLines, EightBitLinesWriteTheNearestIndex) {
    cSurface s;
    ASSERT_TRUE(Make(s, 8, 10, 10));
    const uint32_t colour = 0x10E020;
    EXPECT_EQ(s.DrawLine(0, 0, 9, 9, 1, colour), 1);
    uint32_t index = 0;
    ASSERT_TRUE(s.GetPixelNative(4, 4, &index));
    EXPECT_EQ(int(index), s.GetColorIndex(colour));
}

TEST_F(HandleLines, LinesOutsideOrHugeAreNotWalked) {
    cSurface s;
    ASSERT_TRUE(Make(s, 32, 40, 40));
    EXPECT_EQ(s.DrawLine(-50, -50, -10, 30, 1, 0xFFFFFF), 1);
    EXPECT_TRUE(Lit(s).empty());
    EXPECT_EQ(s.DrawLine(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1, 0xFFFFFF), 1);
    EXPECT_EQ(Lit(s).size(), 40u);  // the diagonal through the surface
}

TEST_F(HandleLines, WideLinesNeedADeviceContext) {
    cSurface memory, dib;
    ASSERT_TRUE(Make(memory, 32, 20, 20));
    EXPECT_EQ(memory.DrawLine(2, 10, 18, 10, 3, 0xFFFFFF), 0);
    EXPECT_EQ(memory.GetErrorCode(), SURFACE_ERR_FAILED);
    ASSERT_TRUE(Make(dib, 32, 20, 20, SURFACE_TYPE_DIB_SECTION));
    EXPECT_EQ(dib.DrawLine(2, 10, 18, 10, 3, 0xFFFFFF), 1);
    EXPECT_EQ(At(dib, 10, 9), 0xFFFFFFu);
    EXPECT_EQ(At(dib, 10, 11), 0xFFFFFFu);
    EXPECT_EQ(At(dib, 10, 14), 0u);
}

// A 10 x 8 surface with a box outline of grey from (2, 2) to (7, 6) and a
// slightly different grey at (4, 4) inside.
void DrawBox(cSurface& s) {
    for (int x = 2; x <= 7; ++x) s.SetPixelRGB(x, 2, 0x808080), s.SetPixelRGB(x, 6, 0x808080);
    for (int y = 2; y <= 6; ++y) s.SetPixelRGB(2, y, 0x808080), s.SetPixelRGB(7, y, 0x808080);
    s.SetPixelRGB(4, 4, 0x080808);
}

TEST_F(HandleLines, FloodFillStopsAtDifferentColoursWithinTolerance) {
    const uint32_t blue = 0xF80000;
    const struct {
        int tolerance;
        int filled;  // pixels holding the fill colour
        int left, top, right, bottom;
    } cases[] = {
        {0, 11, 3, 3, 7, 6},    // inside the box, around the odd grey
        {8, 12, 3, 3, 7, 6},    // the odd grey is within 8 of black
        {128, 80, 0, 0, 10, 8}, // the outline too, and the outside
    };
    for (int bits : {16, 24, 32}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << bits << " bits, tolerance " << c.tolerance);
            cSurface s;
            ASSERT_TRUE(Make(s, bits, 10, 8));
            DrawBox(s);
            int32_t l = -1, t = -1, r = -1, b = -1;
            ASSERT_EQ(s.FloodFill(3, 3, &l, &t, &r, &b, blue, 0, c.tolerance, 0, 0, 0), 1);
            int filled = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x) filled += At(s, x, y) == blue;
            EXPECT_EQ(filled, c.filled);
            EXPECT_EQ(l, c.left);
            EXPECT_EQ(t, c.top);
            EXPECT_EQ(r, c.right);
            EXPECT_EQ(b, c.bottom);
        }
    }
}

TEST_F(HandleLines, FloodFillRefusesItsOwnColourAndSeedsOutsideTheClip) {
    cSurface s;
    ASSERT_TRUE(Make(s, 24, 10, 10));
    EXPECT_EQ(s.FloodFillAt(5, 5, 0x000000, 0, 0, 0, 0, 0), 0);
    s.SetClipRect(0, 0, 4, 4);
    EXPECT_EQ(s.FloodFillAt(5, 5, 0x00FF00, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(s.FloodFillAt(1, 1, 0x00FF00, 0, 0, 0, 0, 0), 1);
    s.ResetClipRect();
    EXPECT_EQ(At(s, 3, 3), 0x00FF00u);
    EXPECT_EQ(At(s, 4, 4), 0u);  // the fill stays inside the clip

    // With the origin the seed and the rectangle are in handle coordinates.
    cSurface o;
    ASSERT_TRUE(Make(o, 24, 10, 10));
    o.SetOrigin(100, 200);
    int32_t l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(o.FloodFill(105, 205, &l, &t, &r, &b, 0x00FF00, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(l == 100 && t == 200 && r == 110 && b == 210) << l << " " << t << " " << r << " " << b;
}

TEST_F(HandleLines, FloodFillThroughAnEffectMatchesTheDirectFill) {
    for (int bits : {8, 16, 32}) {
        SCOPED_TRACE(bits);
        cSurface direct, through;
        ASSERT_TRUE(Make(direct, bits, 10, 8));
        ASSERT_TRUE(Make(through, bits, 10, 8));
        DrawBox(direct);
        DrawBox(through);
        ASSERT_EQ(direct.FloodFillAt(3, 3, 0x30C060, 0, 0, 0, 0, 0), 1);
        // A parameter without an effect: drawn in a black copy, then
        // blitted with black transparent.
        ASSERT_EQ(through.FloodFillAt(3, 3, 0x30C060, 0, 0, 0, 0, 1), 1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) ASSERT_EQ(At(through, x, y), At(direct, x, y)) << x << "," << y;
    }
}

// Rotation through the handle: quarter and half turns exact, negative and
// large angles brought into [0, 360), created destinations sized to fit.
TEST_F(HandleLines, RotationsThroughTheHandle) {
    cSurface source;
    ASSERT_TRUE(Make(source, 32, 4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) source.SetPixelRGB(x, y, uint32_t(x * 40 + y * 0x1000 + 1));
    cSurface minus90, plus270, half, created45;
    ASSERT_TRUE(Make(minus90, 32, 3, 4));
    ASSERT_TRUE(Make(plus270, 32, 3, 4));
    ASSERT_TRUE(source.Rotate(minus90, -90, 0, 0, 0));
    ASSERT_TRUE(source.Rotate(plus270, 630.0, 0, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At(minus90, x, y), At(plus270, x, y)) << x << "," << y;

    ASSERT_TRUE(source.CreateRotated(half, 180, 0, 0));
    ASSERT_EQ(half.GetWidth(), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(half, x, y), At(source, 3 - x, 2 - y));

    cSurface square;
    ASSERT_TRUE(Make(square, 32, 10, 10));
    ASSERT_TRUE(square.CreateRotated(created45, 45.0, 0, 0x123456));
    int32_t w = 10, h = 10;
    cSurface::GetRotatedSize(&w, &h, 45.0f);
    EXPECT_EQ(created45.GetWidth(), w);
    EXPECT_EQ(created45.GetHeight(), h);
    EXPECT_GT(w, 10);
    EXPECT_EQ(At(created45, 0, 0), 0x123456u);  // the corner outside the turned square

    int32_t sw = 7, sh = 3;
    cSurface::GetRotatedSize(&sw, &sh, -90.0f);
    EXPECT_TRUE(sw == 3 && sh == 7);
    cSurface::GetRotatedSize(&sw, &sh, 180.0f);
    EXPECT_TRUE(sw == 3 && sh == 7);
}

// Plain-colour shapes: GDI's ellipses and polygons need a device context,
// rectangles are bands on any surface.
TEST_F(HandleLines, ShapesInPlainColours) {
    cSurface memory;
    ASSERT_TRUE(Make(memory, 32, 20, 20));
    EXPECT_EQ(memory.DrawEllipse(2, 2, 18, 18, 0xFF0000, 1, 0x00FF00, 1), 0);
    EXPECT_EQ(memory.GetErrorCode(), SURFACE_ERR_FAILED);

    // Either corner order; bands of 2 on a 10 x 10 box, right and bottom
    // exclusive.
    cSurface a, b;
    ASSERT_TRUE(Make(a, 32, 12, 12));
    ASSERT_TRUE(Make(b, 32, 12, 12));
    EXPECT_EQ(a.DrawRectangle(10, 10, 0, 0, 0x0000FF, 2, 0x00FF00, 1), 1);
    EXPECT_EQ(b.DrawRectangle(0, 0, 10, 10, 0x0000FF, 2, 0x00FF00, 1), 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            ASSERT_EQ(At(a, x, y), At(b, x, y));
            const bool inBox = x < 10 && y < 10;
            const bool band = inBox && (x < 2 || y < 2 || x >= 8 || y >= 8);
            ASSERT_EQ(At(a, x, y), band ? 0x00FF00u : inBox ? 0x0000FFu : 0u) << x << "," << y;
        }
    a.Fill(0);
    a.RectangleOutline(1, 1, 5, 5, 0, 0xFFFFFF);  // no width: nothing
    EXPECT_TRUE(Lit(a).empty());

    // On a DIB section: a filled ellipse, its outline inside its box; a
    // filled triangle moved by the origin.
    cSurface dib;
    ASSERT_TRUE(Make(dib, 32, 30, 30, SURFACE_TYPE_DIB_SECTION));
    EXPECT_EQ(dib.DrawEllipse(0, 0, 20, 20, 0x0000FF, 3, 0x00FF00, 1), 1);
    EXPECT_EQ(At(dib, 10, 10), 0x0000FFu);
    EXPECT_EQ(At(dib, 0, 0), 0u);
    EXPECT_EQ(At(dib, 10, 1), 0x00FF00u);
    EXPECT_EQ(At(dib, 21, 10), 0u);
    dib.Fill(0);
    dib.SetOrigin(100, 100);
    const POINT triangle[3] = {{105, 105}, {125, 105}, {105, 125}};
    EXPECT_EQ(dib.DrawPolygon(triangle, 3, 0xFF0000, 0, 0, 1), 1);
    dib.SetOrigin(0, 0);
    EXPECT_EQ(At(dib, 8, 8), 0xFF0000u);
    EXPECT_EQ(At(dib, 20, 20), 0u);
    EXPECT_EQ(dib.DrawPolygon(nullptr, 3, 0, 1, 0, 0), 0);
}

// Shapes painted with a flat fill equal the plain shapes drawn in its
// colour; a black flat fill is kept away from black (black would be
// transparent), so it paints the shape in (8, 0, 0); a box outside the clip
// draws nothing.
TEST_F(HandleLines, FillObjectShapesMatchThePlainShapes) {
    const uint32_t colour = 0x3060C0;
    CFillFlat flat(colour);
    CFillFlat black(0);
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const struct {
            const char* what;
            void (*plain)(cSurface&, uint32_t);
            BOOL (*filled)(cSurface&, CFillData*);
        } cases[] = {
            {"ellipse", [](cSurface& s, uint32_t c) { s.DrawEllipse(2, 3, 24, 19, c, 0, 0, 1); },
             [](cSurface& s, CFillData* f) { return s.DrawEllipseWith(24, 19, 2, 3, f, 0, nullptr, 0, 0, 0, 0, 1); }},
            {"polygon", [](cSurface& s, uint32_t c) {
                 const POINT t[3] = {{3, 2}, {25, 6}, {8, 22}};
                 s.DrawPolygon(t, 3, c, 0, 0, 1);
             },
             [](cSurface& s, CFillData* f) {
                 const POINT t[3] = {{3, 2}, {25, 6}, {8, 22}};
                 return s.DrawPolygonWith(t, 3, f, 0, nullptr, 0, 0, 0, 0, 1);
             }},
            {"rectangle", [](cSurface& s, uint32_t c) { s.DrawRectangle(4, 5, 20, 17, c, 0, 0, 1); },
             [](cSurface& s, CFillData* f) { return s.DrawRectangleWith(4, 5, 20, 17, f, 0, nullptr, 0, 0, 0, 0, 1); }},
            {"ellipse outline", [](cSurface& s, uint32_t c) { s.EllipseOutline(2, 3, 24, 19, 3, c); },
             [](cSurface& s, CFillData* f) { return s.DrawEllipseWith(2, 3, 24, 19, nullptr, 3, f, 0, 0, 0, 0, 0); }},
            {"polygon outline", [](cSurface& s, uint32_t c) {
                 const POINT t[3] = {{3, 2}, {25, 6}, {8, 22}};
                 s.PolygonOutline(t, 3, 2, c);
             },
             [](cSurface& s, CFillData* f) {
                 const POINT t[3] = {{3, 2}, {25, 6}, {8, 22}};
                 return s.DrawPolygonWith(t, 3, nullptr, 2, f, 0, 0, 0, 0, 0);
             }},
            {"line", [](cSurface& s, uint32_t c) { s.DrawLine(1, 28, 27, 3, 1, c); },
             [](cSurface& s, CFillData* f) { return s.DrawLineWith(1, 28, 27, 3, 1, f, 0, 0, 0, 0); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            cSurface plain, composed, untouched;
            ASSERT_TRUE(Make(plain, bits, 30, 30, SURFACE_TYPE_DIB_SECTION));
            ASSERT_TRUE(Make(composed, bits, 30, 30, SURFACE_TYPE_DIB_SECTION));
            ASSERT_TRUE(Make(untouched, bits, 30, 30, SURFACE_TYPE_DIB_SECTION));
            c.plain(plain, colour);
            ASSERT_TRUE(c.filled(composed, &flat));
            ASSERT_FALSE(Lit(plain).empty());
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x) ASSERT_EQ(At(composed, x, y), At(plain, x, y)) << x << "," << y;
            untouched.Fill(0x102030);
            c.filled(untouched, &black);
            c.plain(plain, 0x000008);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x) {
                    const bool shape = At(plain, x, y) == 0x000008u;
                    ASSERT_EQ(At(untouched, x, y), shape ? 0x000008u : 0x102030u) << x << "," << y;
                }
        }
    }
    cSurface clipped;
    ASSERT_TRUE(Make(clipped, 32, 30, 30));
    clipped.SetClipRect(0, 0, 10, 10);
    EXPECT_EQ(clipped.DrawEllipseWith(15, 15, 25, 25, &flat, 0, nullptr, 0, 0, 0, 0, 1), 0);
    clipped.ResetClipRect();
    EXPECT_TRUE(Lit(clipped).empty());
}

}  // namespace
