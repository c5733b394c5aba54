// Presenting: pacing against a scripted vertical-blank source, the driver
// path on a recording driver surface (layers, transforms, Present), and
// saved frame rectangles and direct image drawing.
#include <memory>

#include "frame/vertical_blank.h"
#include "tests/sprites/redraw_fixture.h"
#include "tests/support/recording_surface.h"

namespace {

using namespace redraw_test;

// Answers scan lines from a script; a line of -1 is a failed poll.
class ScriptedBlank : public quarls::VerticalBlank {
public:
    // Takes the script by value and moves it in. Each scripted entry is consumed once, either by a
    // scan-line read or by a blank poll.
    explicit ScriptedBlank(std::vector<int64_t> script) : script_(std::move(script)) {}
    // Negative entries make the read fail. -1 is the scripted failed poll, and kBlank also fails
    // if it is read here. The cast only fills *line.
    bool GetScanLine(uint32_t* line) override {
        const int64_t next = Next();
        *line = uint32_t(next);
        return next >= 0;
    }
    // Counts every poll. It reports being in the blank only when the next entry is kBlank, and
    // then consumes that entry, so {kBlank} answers exactly one poll. The poll itself always
    // succeeds.
    bool IsInBlank(bool* inBlank) override {
        ++polls;
        *inBlank = position_ < script_.size() && script_[position_] == kBlank;
        if (*inBlank) ++position_;
        return true;
    }
    // Counts the waits and returns at once, so a test that falls back to waiting does not block.
    bool WaitForBlank() override {
        ++waits;
        return true;
    }
    void Release() override {}

    // Kept apart from -1 so a script can tell "in the blank" from "the poll failed".
    static constexpr int64_t kBlank = -2;
    int polls = 0, waits = 0;

private:
    int64_t Next() { return position_ < script_.size() ? script_[position_++] : 100000; }
    std::vector<int64_t> script_;
    size_t position_ = 0;
};

using Pacing = RedrawFrame;

// Yields 1..count, strictly rising, so each poll sees the beam move forward without ever falling
// back.
std::vector<int64_t> Ascending(int count) {
    std::vector<int64_t> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(i);
    return lines;
}

TEST_F(Pacing, PollsUntilTheBeamPassesTheWindow) {
    RECT window;
    GetWindowRect(frame->window, &window);
    const int64_t limit = window.bottom;
    // Ascending(60) must never reach the window's bottom. Only then is the stop after 40 polls
    // what ends the loop.
    ASSERT_GT(limit, 61);
    struct Case {
        const char* what;
        std::vector<int64_t> lines;
        uint32_t sinceLast;
        int polls, waits;
    } cases[] = {
        {"the beam reaches the window's bottom", {10, 20, 30, limit, limit + 5}, 10, 4, 0},
        {"a poll inside the blank counts as line 32000", {ScriptedBlank::kBlank}, 10, 1, 0},
        {"a lower line: a new frame began", {30, 10}, 10, 2, 0},
        {"the same line twice: wait instead", {30, 30}, 10, 2, 1},
        {"a failed poll: wait instead", {-1}, 10, 1, 1},
        {"forty polls at most", Ascending(60), 10, 40, 0},
        {"long enough since the last present", {10}, 25, 0, 0},
    };
    // A fresh ScriptedBlank is made for each case, so its counters start at zero.
    for (Case& c : cases) {
        ScriptedBlank blank(c.lines);
        app->verticalBlank = &blank;
        // The pacing cases run with displayOptions 0x8, and it is reset to 0 after the loop. With
        // it, PresentFrame reads the frame's lastPresentTime and the application's verticalBlank.
        frame->displayOptions = 0x8;
        // Sets the last present 10 ms ago for the polling cases. The 25 ms case expects no poll
        // and no wait at all.
        frame->lastPresentTime = timeGetTime() - c.sinceLast;
        PresentFrame(frame);
        EXPECT_EQ(blank.polls, c.polls) << c.what;
        EXPECT_EQ(blank.waits, c.waits) << c.what;
        // PresentFrame renews lastPresentTime, so the time since it stays under a second.
        EXPECT_LT(timeGetTime() - frame->lastPresentTime, 1000u) << c.what;
        // The blank object dies at the end of this iteration, so the application's pointer to it
        // is cleared first.
        app->verticalBlank = nullptr;
    }
    frame->displayOptions = 0;
}

// A driver surface that records what is drawn on it; the layer surface it
// makes records into the same log.
class DriverSurface : public RecordingSurface {
public:
    // Logs its calls like any RecordingSurface. Its tag, 1 here, tells the driver surface's calls
    // from the layer surfaces' (2) and the images' (3 and 4) in the log's Blit entries.
    DriverSurface(std::vector<std::string>* log, int32_t tagValue)
        : RecordingSurface(log, 9, kW, kH), log_(log) {
        tag = tagValue;
    }
    // A compatible surface is another DriverSurface of the requested size, tagged 2 and writing to
    // the same log. The frame's layer surfaces are made this way.
    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override {
        auto* made = new DriverSurface(log_, 2);
        made->width = w, made->height = h;
        return made;
    }

private:
    std::vector<std::string>* log_;
};

// Owner-drawn sprites call LogOwner, a plain function, so the log it writes to is reached through
// this global, which the test sets before making the sprites.
std::vector<std::string>* g_ownerLog = nullptr;
uintptr_t LogOwner(SpriteRecord*, int32_t action, uintptr_t) {
    g_ownerLog->push_back("owner " + std::to_string(action));
    return 0;
}

// Gives a sprite a stand-in for its transformed image.
void ReplaceTransformed(SpriteRecord* s, cSurfaceImplementation* image) {
    // Deletes any transformed image already made for the sprite before installing the new one, so
    // the sprite holds only one.
    if (s->transformedImage) static_cast<cSurfaceImplementation*>(s->transformedImage)->Delete();
    s->transformedImage = image;
}

TEST_F(RedrawFrame, DriverFramesAreDrawnWholeWithLayers) {
    std::vector<std::string> log;
    // The driver surface is created with new and handed to the handle through SetImplementation.
    auto* driver = new DriverSurface(&log, 1);
    cSurface* handle = cSurface::NewSurface();
    cSurface::SetImplementation(*handle, driver);
    cSurface* memory = frame->frameSurface;
    ASSERT_EQ(AttachFrameSurface(frame, handle), 1);
    cSurface::DeleteSurface(memory);  // the frame keeps only its current handle

    // Three layers: layer 1 is hidden and layer 2 is drawn through a layer surface with effect 5.
    SetLayerCount(frame, 3);
    SetLayerEffect(frame, 1, 1, 128, 0);  // hidden layer
    SetLayerEffect(frame, 2, 5, 0, 0);    // drawn through the layer surface
    g_ownerLog = &log;
    // Sprites of layers 0 and 1 are drawn by LogOwner, so the log shows which owners get called.
    CreateOwnerDrawnSprite(frame, 0, 0, 10, 10, 0, 0, 0, kStatic, 0, LogOwner);
    CreateOwnerDrawnSprite(frame, 0, 0, 10, 10, 1, 0, 0, kStatic, 0, LogOwner);  // hidden layer
    SpriteRecord* plain = CreateSprite(frame, 20, 20, uint32_t(solid8), 2, 0, 0, kStatic, 0);
    SpriteRecord* turned = CreateSprite(frame, 40, 40, uint32_t(solid8), 2, 1, 0, kStatic, 0);
    auto* plainImage = new RecordingSurface(&log, 9, 8, 8);
    plainImage->tag = 3;
    auto* turnedImage = new RecordingSurface(&log, 9, 8, 8);
    turnedImage->tag = 4;
    SetSpriteAngle(frame, turned, 30, 1);
    // Commit runs first, so the recording images tagged 3 and 4 replace the transformed images
    // made for the sprites and are what the draw uses.
    CommitSprites(frame);
    ReplaceTransformed(plain, plainImage);
    ReplaceTransformed(turned, turnedImage);
    // Only the calls of the erase and draw that follow are checked.
    log.clear();
    EraseSprites(frame);
    DrawSprites(frame);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "GetClipRect");
    // Layer 0's owner is called with action 0 right after the clip rectangle is read.
    EXPECT_EQ(log[1], "owner 0");
    // The remaining entries are matched by prefix in any order.
    std::vector<std::string> rest(log.begin() + 2, log.end());
    auto has = [&](const std::string& prefix) {
        return std::any_of(rest.begin(), rest.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("Blit 2,16,16,0,0,8,8,1,0,0,16")) << "unturned: a blit onto the layer surface";
    EXPECT_TRUE(has("BlitFloat 2,4000,4000,4,4,0,0")) << "turned: the driver turns it";
    EXPECT_TRUE(has("Blit 1,0,0,0,0,160,120,1,5,0,0")) << "the layer composited with its effect";
    EXPECT_EQ(std::count(log.begin(), log.end(), "owner 0"), 1) << "the hidden layer draws nothing";

    log.clear();
    frame->displayOptions = 0x8;
    PresentFrame(frame);
    // On a driver surface, pacing waits through the surface and then presents, with no scan-line
    // polling.
    EXPECT_EQ(log, (std::vector<std::string>{"WaitVerticalBlank", "Present"}));
    frame->displayOptions = 0;
    // The present empties the update list.
    EXPECT_EQ(Updates().count, 0);
    // The surfaces record into `log`: they go with the frame, before it.
    DestroyFrame(frame);
    // Cleared so that TearDown does not destroy the frame a second time.
    frame = nullptr;
}

TEST_F(RedrawFrame, StretchedPresentsCoverTheWholeFrame) {
    frame->frameFlags |= FRAME_STRETCH_SURFACE;
    // The window is twice the frame's size, so the frame surface is stretched to fit it.
    SetWindowPos(frame->window, nullptr, 0, 0, kW * 2, kH * 2, SWP_NOMOVE | SWP_NOZORDER);
    AddUpdateRectCoords(frame, 5, 5, 10, 10);
    PresentFrame(frame);
    ASSERT_EQ(Updates().count, 1);
    // A 5x5 update grows to the whole kW x kH frame while the stretch flag is set.
    EXPECT_EQ(Updates().rects[0].right, kW) << "the list becomes the whole frame";
    EXPECT_EQ(Updates().rects[0].bottom, kH);
    frame->frameFlags &= ~FRAME_STRETCH_SURFACE;
    // Without the flag, the present simply empties the list.
    PresentFrame(frame);
    EXPECT_EQ(Updates().count, 0);
}

TEST_F(RedrawFrame, SavedRectanglesAndDirectImages) {
    SavedFrameRect saved{nullptr, {}};
    // The corners are inclusive. The stored rectangle ends one past them, so (19,14) gives right
    // 20 and bottom 15. A return of 0 means the rectangle was saved.
    EXPECT_EQ(SaveFrameRect(frame, &saved, 10, 10, 19, 14), 0);
    ASSERT_NE(saved.surface, nullptr);
    EXPECT_EQ(saved.rect.right, 20);
    EXPECT_EQ(saved.rect.bottom, 15);
    cSurfaceImplementation* first = saved.surface;

    EXPECT_EQ(DrawImageSimple(frame, solid12, 10, 10, 0x2), 1);  // opaque, at its corner
    EXPECT_NE(At(12, 12), BackgroundAt(12, 12));
    // The image drawing adds its own update rectangle.
    EXPECT_EQ(Updates().count, 1);
    // Resetting the list first leaves only the restore's update to be counted.
    ResetUpdateList(frame);
    RestoreFrameRect(frame, &saved);
    EXPECT_EQ(At(12, 12), BackgroundAt(12, 12)) << "the saved background is back";
    EXPECT_EQ(Updates().count, 1);
    // A 2x2 save fits in the surface kept from the 10x5 save.
    EXPECT_EQ(SaveFrameRect(frame, &saved, 12, 12, 13, 13), 0);
    EXPECT_EQ(saved.surface, first) << "a large enough surface is reused";

    // Saving outside the clip returns -1 and leaves no surface in the record. Freeing it and
    // restoring it are then both empty steps.
    EXPECT_EQ(SaveFrameRect(frame, &saved, 500, 500, 600, 600), -1) << "outside the clip";
    EXPECT_EQ(saved.surface, nullptr);
    FreeSavedRect(&saved.surface);
    RestoreFrameRect(frame, &saved);  // nothing to restore

    // Placed by the hot spot (4, 4), transparent.
    EXPECT_EQ(DrawImage(frame, solid8, 50, 50, 0x1, 0x10000000, 0), 1);
    // With the hot spot at (4,4), the 8x8 image drawn at (50,50) starts at (46,46), so (45,45)
    // keeps the background.
    EXPECT_NE(At(46, 46), BackgroundAt(46, 46));
    EXPECT_EQ(At(45, 45), BackgroundAt(45, 45));
    // A nonexistent image and a null frame both make DrawImage return 0.
    EXPECT_EQ(DrawImage(frame, 9999, 0, 0, 0, 0, 0), 0) << "a missing image";
    EXPECT_EQ(DrawImage(nullptr, solid8, 0, 0, 0, 0, 0), 0);
}

}  // namespace
