// Drawing straight onto a sprite frame whose surface is a 32-bit DIB
// section: each operation's pixels and the update rectangles it records,
// measure-only text, the focus-rectangle rule, pens of width 0, polylines'
// boxes, and null frames.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "frame/frames.h"
#include "frame_drawing/frame_drawing.h"
#include "sprites/redraw.h"
#include "surface/surface.h"
#include "tests/frame/frame_fixture.h"
#include "tests/support/recording_surface.h"
#include "tests/support/library_fixture.h"

// RECT lives in the global namespace: its comparisons go there too.
bool operator==(const RECT& a, const RECT& b) {
    // Edge-by-edge equality lets EXPECT_EQ compare single rectangles and whole Rects vectors; two
    // empty rectangles at different places still compare unequal.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Needed by EXPECT_NE, as in the check that drawn text changed some pixels.
bool operator!=(const RECT& a, const RECT& b) { return !(a == b); }
// Lets gtest print a failing RECT as (left,top,right,bottom).
void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// Frame and surface size; Changed scans every one of these pixels.
constexpr int kW = 120, kH = 80;
// Background colour: any pixel that differs from it counts as drawn.
constexpr uint32_t kGrey = RGB(60, 60, 60);

using Rects = std::vector<RECT>;


// Each test gets a frame showing a 32-bit DIB DC surface filled with grey and an empty update
// list, so it sees only its own pixels and records.
class FrameDrawing : public frame_test::Frames {
protected:
    // The surface library is set up before the frames and freed after them in TearDown, in reverse
    // order.
    void SetUp() override {
        InitSurfaceLibrary();
        Frames::SetUp();
        FrameDescriptor d = frame_test::Descriptor(false, 1, 0, -kW, -kH, WS_POPUP | WS_VISIBLE);
        frame = CreateFrame(app, &d);
        ASSERT_TRUE(IsRecord(frame));
        cSurface* surface = cSurface::NewSurface();
        cSurface* prototype = nullptr;
        cSurface::GetSurfacePrototype(&prototype, 32, SURFACE_TYPE_DIB_DC, 0);
        ASSERT_NE(prototype, nullptr);
        ASSERT_NE(surface->Create(kW, kH, *prototype), nullptr);
        // Filled before attaching, so Changed starts out empty.
        surface->Fill(kGrey);
        ASSERT_EQ(AttachFrameSurface(frame, surface), 1);
        // Clears whatever was recorded while setting up, so Updates holds only the test's own
        // records.
        ResetUpdateList(frame);
    }
    // The frame is destroyed while the surface library is still set up; FreeSurfaceLibrary runs
    // last.
    void TearDown() override {
        if (frame) DestroyFrame(frame);
        Frames::TearDown();
        FreeSurfaceLibrary();
    }

    // Reads whichever surface is attached now and drops the top byte, so results compare directly
    // with RGB() values.
    uint32_t At(int x, int y) {
        uint32_t rgb = 0;
        frame->frameSurface->GetPixelRGB(x, y, &rgb);
        return rgb & 0xFFFFFF;
    }
    // Copies the frame's update list into plain RECTs, in recording order.
    Rects Updates() {
        Rects out;
        const UpdateList* list = GetUpdateList(frame);
        for (int i = 0; i < list->count; ++i) {
            const auto& r = list->rects[i];
            out.push_back(RECT{r.left, r.top, r.right, r.bottom});
        }
        return out;
    }
    // The box (right and bottom exclusive) of the pixels that are not grey;
    // empty when all are.
    RECT Changed() {
        // Starts inverted, so the first non-grey pixel sets all four edges; right stays 0 only if
        // no pixel changed.
        RECT box = {kW, kH, 0, 0};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (At(x, y) != kGrey) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // The +1 makes right and bottom exclusive: a last changed pixel at (14,9)
                    // gives right 15, bottom 10.
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        // Unchanged surfaces give the all-zero rectangle the tests compare against.
        return box.right ? box : RECT{0, 0, 0, 0};
    }
    // Edges are inclusive, so a rectangle counts as inside itself.
    static bool Inside(const RECT& inner, const RECT& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }

    FrameRecord* frame = nullptr;
};

TEST_F(FrameDrawing, PenAndColoursAreStored) {
    SetFramePen(frame, RGB(255, 0, 0), PS_SOLID, 0);
    // Width 0 stores 0 here and width 4 stores 3 below, so width 0 is kept as if it were width 1.
    EXPECT_EQ(frame->penWidthMinusOne, 0);
    ASSERT_NE(frame->pen, nullptr);
    LOGPEN pen{};
    GetObjectW(frame->pen, sizeof(pen), &pen);
    EXPECT_LE(pen.lopnWidth.x, 1);  // width 0: GDI draws one pixel
    EXPECT_EQ(pen.lopnColor, RGB(255, 0, 0));

    HPEN first = frame->pen;
    SetFramePen(frame, RGB(0, 0, 255), PS_DASH, 4);
    EXPECT_EQ(frame->penWidthMinusOne, 3);
    // Setting a pen again replaces the stored handle.
    EXPECT_NE(frame->pen, first);
    EXPECT_EQ(frame->penColor, RGB(0, 0, 255u));

    SetFrameBackColor(frame, RGB(1, 2, 3));
    SetFrameBackMode(frame, TRANSPARENT);
    EXPECT_EQ(frame->backgroundColor, RGB(1, 2, 3u));
    // The stored index is the application palette's index for the colour at the frame's depth, the
    // low four bits of displayMode.
    EXPECT_EQ(frame->backgroundColorIndex,
              uint16_t(GetColorIndexForDepth(app, frame->displayMode & 0xF, RGB(1, 2, 3))));
    EXPECT_EQ(frame->backgroundMode, TRANSPARENT);
}

TEST_F(FrameDrawing, TextIsDrawnOrOnlyMeasured) {
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0,
                             NONANTIALIASED_QUALITY, 0, L"Arial");
    // Measuring: the bottom moves, the right edge stays, nothing is drawn
    // or recorded.
    RECT measured = {10, 10, 40, 11};
    // Flag 0x8000 asks only for measuring; the call still returns a positive value.
    EXPECT_GT(DrawFrameTextW(frame, font, &measured, L"one two three four", 0xFFFFFF,
                             0x8000 | DT_CENTER),
              0);
    EXPECT_EQ(measured.left, 10);
    EXPECT_EQ(measured.right, 40);
    // Top 10 plus one line of a 12-pixel font would end near 23, so a larger bottom means the text
    // wrapped.
    EXPECT_GT(measured.bottom, 11 + 12);  // wrapped over several lines
    EXPECT_TRUE(Updates().empty());
    EXPECT_EQ(Changed(), (RECT{0, 0, 0, 0}));

    // Drawing: inside the rectangle, which is recorded; the ANSI form too.
    RECT area = {8, 20, 90, 40};
    EXPECT_GT(DrawFrameTextW(frame, font, &area, L"Score 10", RGB(255, 255, 0), DT_LEFT), 0);
    // The whole rectangle is recorded, not just the box around the glyphs.
    EXPECT_EQ(Updates(), (Rects{area}));
    const RECT wide = Changed();
    EXPECT_TRUE(Inside(wide, area));
    EXPECT_NE(wide, (RECT{0, 0, 0, 0}));

    frame->frameSurface->Fill(kGrey);
    ResetUpdateList(frame);
    // The ANSI form must give the same pixels and the same record as the wide form.
    EXPECT_GT(DrawFrameText(frame, font, &area, "Score 10", RGB(255, 255, 0), DT_LEFT), 0);
    EXPECT_EQ(Changed(), wide);
    EXPECT_EQ(Updates(), (Rects{area}));
    DeleteObject(font);
}

TEST_F(FrameDrawing, FillsCoverTheirRectangles) {
    FillFrameRect(frame, 5, 6, 14, 9, RGB(0, 200, 0));  // corners inclusive
    // Inclusive corners (5,6) to (14,9) become the exclusive box {5,6,15,10} in both the pixels
    // and the record.
    EXPECT_EQ(Changed(), (RECT{5, 6, 15, 10}));
    EXPECT_EQ(At(14, 9), RGB(0, 200, 0));
    EXPECT_EQ(Updates(), (Rects{{5, 6, 15, 10}}));

    frame->frameSurface->Fill(kGrey);
    ResetUpdateList(frame);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 220));
    // The brush form's right and bottom are exclusive: pixels (30,40) to (49,44) are filled.
    FillFrameRectBrush(frame, 30, 40, 50, 45, brush);
    DeleteObject(brush);
    EXPECT_EQ(Changed(), (RECT{30, 40, 50, 45}));
    EXPECT_EQ(At(30, 40), RGB(0, 0, 220));
    EXPECT_EQ(Updates(), (Rects{{30, 40, 50, 45}}));

    // The clip rectangle bounds later fills.
    frame->frameSurface->Fill(kGrey);
    // The clip's right and bottom are exclusive too: the full-frame fill below changes only
    // {10,10,20,20}.
    SetFrameClip(frame, 10, 10, 20, 20);
    FillFrameRect(frame, 0, 0, kW - 1, kH - 1, RGB(200, 0, 0));
    frame->frameSurface->ResetClipRect();  // pixels outside it read as nothing
    EXPECT_EQ(Changed(), (RECT{10, 10, 20, 20}));
}

TEST_F(FrameDrawing, RectanglesOutlineOrFocus) {
    // A copy pen draws the whole outline in the pen colour.
    SetFramePen(frame, RGB(255, 0, 0), PS_SOLID, 1);
    const RECT rect = {10, 10, 30, 20};
    // The outline covers the rectangle up to its exclusive edges: pixel (29,19) is painted.
    EXPECT_TRUE(DrawFrameRect(frame, &rect));
    EXPECT_EQ(Changed(), rect);
    EXPECT_EQ(At(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(At(29, 19), RGB(255, 0, 0));
    EXPECT_EQ(At(15, 15), kGrey);  // no brush
    EXPECT_EQ(Updates(), (Rects{rect}));

    // The XOR pen one pixel wide draws a dotted focus rectangle instead.
    frame->frameSurface->Fill(kGrey);
    // Set on the record directly; with XOR and a pen of width 0 the rectangle is drawn dotted.
    frame->rasterOperation = R2_XORPEN;
    SetFramePen(frame, RGB(255, 0, 0), PS_SOLID, 0);
    EXPECT_TRUE(DrawFrameRect(frame, &rect));
    // On the top edge, XOR over grey never yields pure red, and a dotted line changes some but not
    // all of the 20 pixels.
    int red = 0, changed = 0;
    for (int x = 10; x < 30; ++x) {
        changed += At(x, 10) != kGrey;
        red += At(x, 10) == RGB(255, 0, 0);
    }
    EXPECT_EQ(red, 0);
    EXPECT_GT(changed, 5);
    EXPECT_LT(changed, 20);

    // The short form takes inclusive corners.
    frame->frameSurface->Fill(kGrey);
    // Back to a copy pen, so the short form draws a solid outline.
    frame->rasterOperation = R2_COPYPEN;
    ResetUpdateList(frame);
    // Inclusive corners (40,30) to (59,49) give the exclusive box {40,30,60,50}.
    const int16_t corners[4] = {40, 30, 59, 49};
    EXPECT_TRUE(DrawFrameRectShort(frame, corners));
    EXPECT_EQ(Changed(), (RECT{40, 30, 60, 50}));
    EXPECT_EQ(Updates(), (Rects{{40, 30, 60, 50}}));
}

TEST_F(FrameDrawing, PolylinesRecordABoxCoveringWhatTheyDraw) {
    const POINT points[] = {{20, 30}, {60, 12}, {90, 50}};
    for (int width : {1, 7}) {
        SCOPED_TRACE(width);
        frame->frameSurface->Fill(kGrey);
        ResetUpdateList(frame);
        SetFramePen(frame, RGB(0, 255, 255), PS_SOLID, width);
        // The count is in segments: 2 draws both segments through the three points.
        DrawFramePolyline(frame, points, 2);
        const RECT drawn = Changed();
        ASSERT_EQ(Updates().size(), 1u);
        EXPECT_TRUE(Inside(drawn, Updates()[0]));
        EXPECT_LE(drawn.left, 20);
        EXPECT_GE(drawn.right, 90);
        // At width 1 the record is the points' bounding box plus one on the right and bottom: x
        // 20..90 and y 12..50 give {20,12,91,51}.
        if (width == 1) EXPECT_EQ(Updates()[0], (RECT{20, 12, 91, 51}));
    }

    // No segments, or no points: nothing drawn, nothing recorded.
    frame->frameSurface->Fill(kGrey);
    ResetUpdateList(frame);
    // Zero or negative segment counts and a null point array must each draw and record nothing.
    DrawFramePolyline(frame, points, 0);
    DrawFramePolyline(frame, points, -3);
    DrawFramePolyline(frame, nullptr, 2);
    EXPECT_TRUE(Updates().empty());
    EXPECT_EQ(Changed(), (RECT{0, 0, 0, 0}));
}

TEST_F(FrameDrawing, BlockMovesContextsAndTheScreen) {
    FillFrameRect(frame, 0, 0, 9, 9, RGB(10, 200, 30));
    // Copies the 10 x 10 block at (0,0) to (50,40); the source stays green, as (5,5) shows.
    EXPECT_TRUE(MoveFrameRect(frame, 0, 0, 50, 40, 10, 10));
    EXPECT_EQ(At(55, 45), RGB(10, 200, 30));
    EXPECT_EQ(At(5, 5), RGB(10, 200, 30));

    // The DC reaches the same pixels and is handed back through ReleaseFrameSurfaceDC.
    HDC dc = GetFrameSurfaceDC(frame);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 55, 45), RGB(10, 200, 30));
    ReleaseFrameSurfaceDC(frame, dc);
    EXPECT_EQ(CopyFrameToScreen(frame), 1);
}

TEST_F(FrameDrawing, NullFramesAndMissingArgumentsDoNothing) {
    RECT rect = {0, 0, 10, 10};
    const int16_t corners[4] = {0, 0, 5, 5};
    const POINT points[2] = {{0, 0}, {5, 5}};
    SetFrameBackColor(nullptr, 0);
    SetFramePen(nullptr, 0, PS_SOLID, 1);
    SetFrameBackMode(nullptr, OPAQUE);
    EXPECT_EQ(DrawFrameText(nullptr, nullptr, &rect, "x", 0, 0), 0);
    EXPECT_EQ(DrawFrameTextW(nullptr, nullptr, &rect, L"x", 0, 0), 0);
    // A real frame with no rectangle returns 0 as well.
    EXPECT_EQ(DrawFrameTextW(frame, nullptr, nullptr, L"x", 0, 0), 0);
    FillFrameRectBrush(nullptr, 0, 0, 1, 1, HBRUSH(GetStockObject(BLACK_BRUSH)));
    SetFrameClip(nullptr, 0, 0, 1, 1);
    FillFrameRect(nullptr, 0, 0, 1, 1, 0);
    EXPECT_EQ(DrawFrameRect(nullptr, &rect), 0);
    EXPECT_EQ(DrawFrameRect(frame, nullptr), 0);
    EXPECT_EQ(DrawFrameRectShort(nullptr, corners), 0);
    EXPECT_EQ(DrawFrameRectShort(frame, nullptr), 0);
    DrawFramePolyline(nullptr, points, 1);
    EXPECT_EQ(MoveFrameRect(nullptr, 0, 0, 1, 1, 1, 1), 0);
    EXPECT_EQ(GetFrameSurfaceDC(nullptr), nullptr);
    ReleaseFrameSurfaceDC(nullptr, nullptr);
    EXPECT_EQ(CopyFrameToScreen(nullptr), 0);
    // None of these calls drew on or recorded anything for the fixture's frame.
    EXPECT_TRUE(Updates().empty());
    EXPECT_EQ(Changed(), (RECT{0, 0, 0, 0}));
}

// A driver screen surface draws rectangles and lines itself (the handle's
// bands and the driver's lines) and is presented whole: nothing is recorded.
class DriverScreen : public RecordingSurface {
public:
    // 32 bits per pixel, like the fixture's DIB surface it stands in for.
    explicit DriverScreen(std::vector<std::string>* log) : RecordingSurface(log, 21, kW, kH) {
        bitsPerPixel = 32;
    }
    // Reporting line support sends polylines to DrawLine instead of pixel drawing.
    BOOL CanDrawLine() override { return 1; }
    BOOL DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                  uint32_t colour) override {
        // Keeps each line's ends, width and colour for comparison.
        lines.push_back({x1, y1, x2, y2, width, int32_t(colour)});
        return 1;
    }
    std::vector<std::vector<int32_t>> lines;
};

TEST_F(FrameDrawing, DriverScreensDrawThemselves) {
    std::vector<std::string> log;
    auto* screen = new DriverScreen(&log);
    cSurface* handle = cSurface::NewSurface();
    cSurface::SetImplementation(*handle, screen);
    ASSERT_EQ(handle->GetType(), SURFACE_TYPE_DRIVER_SCREEN);
    // DrawFrameRect's calls are searched for on their own, with the pen set first.
    cSurface* dib = frame->frameSurface;  // put back for the teardown
    ASSERT_EQ(AttachFrameSurface(frame, handle), 1);
    ResetUpdateList(frame);
    SetFramePen(frame, RGB(9, 8, 7), PS_SOLID, 3);
    // Only calls made after the pen is set stay in the log.
    log.clear();

    const RECT rect = {10, 20, 40, 50};
    EXPECT_TRUE(DrawFrameRect(frame, &rect));
    // The outline as four bands of the pen's width in the pen colour.
    const uint32_t pen = RGB(9, 8, 7);
    // Builds the log text the recording surface writes for FillRectRGB: x, y, width, height,
    // colour.
    auto band = [&](int x, int y, int w, int h) {
        return "FillRectRGB " + std::to_string(x) + "," + std::to_string(y) + "," +
               std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(pen);
    };
    // For {10,20,40,50} and a pen of width 3: top at y 20, left at x 10, bottom at 50 - 3 = 47,
    // right at 40 - 3 = 37.
    for (const std::string& b : {band(10, 20, 30, 3), band(10, 20, 3, 30), band(10, 47, 30, 3),
                                 band(37, 20, 3, 30)})
        EXPECT_NE(std::find(log.begin(), log.end(), b), log.end()) << b;

    const POINT points[] = {{1, 2}, {30, 4}, {5, 60}};
    DrawFramePolyline(frame, points, 2);
    // Each of the two segments becomes one DrawLine with the pen's width 3 and colour.
    EXPECT_EQ(screen->lines, (std::vector<std::vector<int32_t>>{{1, 2, 30, 4, 3, int32_t(pen)},
                                                                {30, 4, 5, 60, 3, int32_t(pen)}}));
    EXPECT_TRUE(Updates().empty());
    // The driver handle comes off and is deleted, and the DIB goes back on, so TearDown destroys
    // the frame with its original surface.
    DetachFrameSurface(frame);
    cSurface::DeleteSurface(handle);
    AttachFrameSurface(frame, dib);
}

}  // namespace
