// The redraw cycle on a memory frame surface: the edge cases as cycles with
// pixel probes and the update list, and seeded random sequences of changes
// checked against sprites drawn afresh onto the background.
#include <random>

#include "tests/sprites/redraw_fixture.h"

// Found by std::vector's comparison: RECT lives in the global namespace.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

using namespace redraw_test;

// Copies the update list's rectangles into RECTs so whole lists can be compared with one
// expectation.
std::vector<RECT> Rects(const UpdateList& list) {
    std::vector<RECT> out;
    for (int32_t i = 0; i < list.count; ++i) {
        out.push_back(
            {list.rects[i].left, list.rects[i].top, list.rects[i].right, list.rects[i].bottom});
    }
    return out;
}

TEST_F(RedrawFrame, StaticSpritesCostNothingOnceDrawn) {
    // A 12 x 12 solid image placed at (20, 20) as a static sprite.
    SpriteRecord* s = CreateSprite(frame, 20, 20, uint32_t(solid12), 1, 0, 0, kStatic, 0);
    Cycle();
    EXPECT_TRUE(MatchesOracle());
    EXPECT_NE(At(25, 25), BackgroundAt(25, 25));
    // After a cycle the redraw bits 0x40 and 0x1000 are cleared.
    EXPECT_EQ(s->flags & 0x1040, 0u);
    EXPECT_EQ(Rects(Updates()), (std::vector<RECT>{{20, 20, 33, 33}}))
        << "drawn: right and bottom + 1";
    // The saved background starts at the sprite's left edge. A value of -1 means nothing was
    // saved, as the later tests use it.
    EXPECT_EQ(s->saved.left, 20);

    ResetUpdateList(frame);
    Cycle();
    // With nothing changed, a static sprite is neither restored nor redrawn, so the update list
    // stays empty.
    EXPECT_EQ(Updates().count, 0) << "an untouched static sprite adds nothing";
    EXPECT_TRUE(MatchesOracle());
}

TEST_F(RedrawFrame, MovingASpriteUpdatesItsOldAndNewPlace) {
    SpriteRecord* s = CreateSprite(frame, 20, 20, uint32_t(solid12), 1, 0, 0, kStatic, 0);
    Cycle();
    ResetUpdateList(frame);
    MoveSprite(frame, s, 60, 20, uint32_t(solid12));
    Cycle();
    EXPECT_TRUE(MatchesOracle());
    EXPECT_EQ(At(25, 25), BackgroundAt(25, 25)) << "the old place is restored";
    // The restored old place is added as the exact 12 x 12 box, while the newly drawn place gets
    // the + 1 on its right and bottom.
    EXPECT_EQ(Rects(Updates()), (std::vector<RECT>{{20, 20, 32, 32}, {60, 20, 73, 33}}));

    ResetUpdateList(frame);
    MoveSprite(frame, s, 65, 25, uint32_t(solid12));  // overlapping places merge
    Cycle();
    // The old box {60, 20, 72, 32} and the new box {65, 25, 78, 38} overlap, so they merge into
    // their union {60, 20, 78, 38}.
    EXPECT_EQ(Rects(Updates()), (std::vector<RECT>{{60, 20, 78, 38}}));
    EXPECT_TRUE(MatchesOracle());
}

TEST_F(RedrawFrame, ClippedAwayHiddenAndDeletedSprites) {
    frame->frameSurfaceImpl->SetClipRect(0, 0, 100, 100);
    SpriteRecord* away = CreateSprite(frame, 120, 110, uint32_t(solid8), 1, 0, 0, kStatic, 0);
    SpriteRecord* shown = CreateSprite(frame, 30, 30, uint32_t(solid8), 1, 0, 0, kStatic, 0);
    SpriteRecord* doomed = CreateSprite(frame, 50, 50, uint32_t(solid8), 1, 0, 0, kStatic, 0);
    Cycle();
    // Clip rectangle reset so At() can read pixels outside the old clip.
    frame->frameSurfaceImpl->ResetClipRect();  // to read the pixels outside it
    EXPECT_EQ(away->saved.left, -1) << "outside the clip: nothing saved";
    EXPECT_EQ(At(120, 110), BackgroundAt(120, 110)) << "and not drawn";
    EXPECT_NE(At(30, 30), BackgroundAt(30, 30));

    ShowSprite(frame, shown, 0);
    // Hiding a sprite that is already drawn only sets 0x10. The sprite is erased at the next
    // cycle.
    EXPECT_TRUE(shown->flags & 0x10) << "drawn: hide pending";
    DeleteSpriteLater(frame, doomed);
    Cycle();
    EXPECT_EQ(At(30, 30), BackgroundAt(30, 30));
    EXPECT_EQ(At(50, 50), BackgroundAt(50, 50));
    // After the cycle, 0x10 is cleared and 0x80 marks the sprite as hidden, with no saved
    // background.
    EXPECT_EQ(shown->flags & 0x90, 0x80u);
    EXPECT_EQ(shown->saved.left, -1);
    // DeleteSpriteLater frees the record at the cycle, so the next creation reuses it.
    EXPECT_EQ(CreateSprite(frame, 0, 0, uint32_t(solid8), 1, 0, 0, kStatic, 0), doomed)
        << "the deleted record is free again";
}

TEST_F(RedrawFrame, ContainmentModeAndSuspendedPresents) {
    // In containment mode, a rectangle that lies inside one already listed is not added, so the
    // list stays at one entry.
    frame->frameFlags |= FRAME_CONTAIN_UPDATES;
    AddUpdateRectCoords(frame, 0, 0, 50, 50);
    AddUpdateRectCoords(frame, 10, 10, 20, 20);
    EXPECT_EQ(Updates().count, 1);
    // A null rectangle stands for the whole surface, kW x kH, and replaces what the list held.
    AddUpdateRect(frame, nullptr);
    EXPECT_EQ(Rects(Updates()), (std::vector<RECT>{{0, 0, kW, kH}}));

    // 0 suspends presenting and 1 resumes it. While suspended, PresentFrame leaves the update list
    // untouched; once resumed, presenting empties it.
    SuspendPresent(frame, 0);
    PresentFrame(frame);
    EXPECT_EQ(Updates().count, 1) << "suspended: nothing presented";
    SuspendPresent(frame, 1);
    PresentFrame(frame);
    EXPECT_EQ(Updates().count, 0);
}

class RedrawDibFrame : public RedrawFrame {
protected:
    void SetUp() override {
        // The surface type is set before the base SetUp so the fixture builds a DIB-section
        // surface.
        surfaceType = SURFACE_TYPE_DIB_SECTION;
        RedrawFrame::SetUp();
    }
};

TEST_F(RedrawDibFrame, PresentCopiesTheDirtyRectanglesToTheWindow) {
    CreateSprite(frame, 40, 40, uint32_t(solid12), 1, 0, 0, kStatic, 0);
    // Window messages are pumped before the cycle and after the present so the window has painted
    // before its pixels are read back.
    frame_test::Pump();
    Cycle();
    PresentFrame(frame);
    EXPECT_EQ(Updates().count, 0);
    frame_test::Pump();
    HDC dc = GetDC(frame->window);
    const COLORREF shown = GetPixel(dc, 45, 45);
    ReleaseDC(frame->window, dc);
    // The window pixel must equal the frame surface pixel, so the present copied the dirty
    // rectangle.
    EXPECT_EQ(uint32_t(shown), At(45, 45));
    RECT client{};
    GetClientRect(frame->window, &client);
    EXPECT_EQ(client.right, kW);
}

TEST_F(RedrawFrame, OwnerSavedColourErasedAndSavePerSprite) {
    // Option 10 with bit 0x10 gives each sprite its own save surface instead of one shared
    // background copy.
    SetFrameOption(frame, 10, 0x10, 0);  // each sprite saves its own background
    SpriteRecord* a = CreateSprite(frame, 10, 10, uint32_t(ring), 1, 0, 0, kStatic, 0);
    // 0x408 makes a colour-erased sprite with fill colour 0x123456. It is erased by filling its
    // old place with that colour.
    SpriteRecord* erased = CreateSprite(frame, 90, 60, uint32_t(solid8), 1, 0, 0x123456, 0x408, 0);
    Cycle();
    ASSERT_NE(a->saveSurface, nullptr);
    EXPECT_EQ(erased->saveSurface, nullptr) << "colour-erased sprites save nothing";
    EXPECT_TRUE(MatchesOracle());
    MoveSprite(frame, a, 100, 100, uint32_t(ring));
    MoveSprite(frame, erased, 20, 90, uint32_t(solid8));
    Cycle();
    EXPECT_EQ(At(10, 10), BackgroundAt(10, 10));
    // The old place of the erased sprite holds its fill colour, not the background.
    EXPECT_EQ(At(90, 60), 0x123456u) << "erased with its fill colour";
}

std::vector<int32_t> g_ownerActions;
// Records every owner callback action in order. As the expectations below show, 0 is draw, 1
// restore, 2 save and 3 delete.
uintptr_t RecordOwner(SpriteRecord*, int32_t action, uintptr_t) {
    g_ownerActions.push_back(action);
    return 0;
}

TEST_F(RedrawFrame, OwnersDrawSaveAndRestoreThemselves) {
    g_ownerActions.clear();
    SpriteRecord* s =
        CreateOwnerDrawnSprite(frame, 10, 10, 30, 30, 1, 0, 0, kStatic | 0x4000, 0, RecordOwner);
    const int32_t draws = app->drawCounter;
    Cycle();
    // One cycle advances the application's draw counter by exactly one.
    EXPECT_EQ(app->drawCounter, draws + 1);
    EXPECT_EQ(g_ownerActions, (std::vector<int32_t>{2, 0})) << "save, then draw";
    SetSpriteRect(frame, s, 40, 40, 60, 60);
    g_ownerActions.clear();
    Cycle();
    EXPECT_EQ(g_ownerActions, (std::vector<int32_t>{1, 2, 0})) << "restore, save, draw";
    g_ownerActions.clear();
    DeleteSprite(frame, s);
    // Deleting an owner-drawn sprite calls the owner at once with action 3, without waiting for a
    // cycle.
    EXPECT_EQ(g_ownerActions, (std::vector<int32_t>{3}));
}

TEST_F(RedrawFrame, RunLengthImagesScaleAndTurn) {
    SpriteRecord* s = CreateSprite(frame, 50, 50, uint32_t(runs), 1, 0, 0, kStatic, 0);
    Cycle();
    EXPECT_TRUE(MatchesOracle());
    // Scale 2 by 1.5 and a 270 degree turn force a transformed copy of the run-length image.
    SetSpriteTransform(frame, s, 50, 50, uint32_t(runs), 2, 1.5f, 0, 270, 0);
    Cycle();
    ASSERT_NE(s->transformedImage, nullptr);
    EXPECT_TRUE(MatchesOracle());
}

TEST_F(RedrawFrame, FrozenAndUnsavedSprites) {
    SpriteRecord* frozen = CreateSprite(frame, 20, 20, uint32_t(solid8), 1, 0, 0, kStatic, 0);
    SpriteRecord* unsaved =
        CreateSprite(frame, 60, 60, uint32_t(solid8), 1, 0, 0, kStatic | 0x200, 0);
    Cycle();
    EXPECT_EQ(unsaved->saved.left, -1) << "0x200: nothing saved";
    EXPECT_NE(At(62, 62), BackgroundAt(62, 62)) << "but drawn";
    // State 8 freezes a sprite: after a move it is neither erased from its old place nor drawn at
    // the new one.
    SetSpriteState(frame, frozen, 8);
    MoveSprite(frame, frozen, 100, 20, uint32_t(solid8));
    MoveSprite(frame, unsaved, 100, 60, uint32_t(solid8));
    Cycle();
    EXPECT_NE(At(22, 22), BackgroundAt(22, 22)) << "frozen: not erased";
    EXPECT_EQ(At(102, 22), BackgroundAt(102, 22)) << "nor drawn";
    // A 0x200 sprite saves nothing, so its old pixels are never restored, while its new place is
    // still drawn.
    EXPECT_NE(At(62, 62), BackgroundAt(62, 62)) << "0x200: never restored";
    EXPECT_NE(At(102, 62), BackgroundAt(102, 62));
}

TEST_F(RedrawFrame, ScaledTurnedAndZeroScaledSprites) {
    SpriteRecord* s = CreateSprite(frame, 40, 40, uint32_t(solid12), 1, 0, 0, kStatic, 0);
    SetSpriteScale(frame, s, 2, 2, 0);
    Cycle();
    ASSERT_NE(s->transformedImage, nullptr);
    auto* t = static_cast<cSurfaceImplementation*>(s->transformedImage);
    // The 12 pixel wide image at scale 2 gives a 24 pixel wide transformed image.
    EXPECT_EQ(t->width, 24);
    EXPECT_TRUE(MatchesOracle());
    SetSpriteAngle(frame, s, 90, 0);
    Cycle();
    EXPECT_TRUE(MatchesOracle());
    SetSpriteScale(frame, s, 0, 0, 0);
    Cycle();
    // A zero scale drops the transformed image and draws nothing, not even the image at full size.
    EXPECT_EQ(s->transformedImage, nullptr);
    EXPECT_EQ(s->saved.left, -1) << "a zero scale is neither saved nor drawn";
    EXPECT_EQ(At(45, 45), BackgroundAt(45, 45)) << "never drawn at its full size";
    SetSpriteTransform(frame, s, 40, 40, uint32_t(solid12), 1, 1, 0, 0, 0);
    Cycle();
    // Back at scale 1 with no turn, no transformed image is kept and the plain image is drawn.
    EXPECT_EQ(s->transformedImage, nullptr);
    EXPECT_TRUE(MatchesOracle());
}

// Seeded random changes to static and dynamic sprites; after every cycle the
// frame surface equals the displayed sprites drawn afresh.
// Parameters: save per sprite (else one background copy), 8-bit frame.
class RandomRedraw : public RedrawFrame,
                     public testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    void SetUp() override {
        // The second parameter switches to an 8-bit frame with depth code 3, set before the base
        // SetUp builds the surface.
        if (std::get<1>(GetParam())) bits = 8, depthCode = 3;
        RedrawFrame::SetUp();
    }
};

TEST_P(RandomRedraw, FrameEqualsSpritesDrawnAfresh) {
    if (std::get<0>(GetParam())) SetFrameOption(frame, 10, 0x10, 0);
    std::mt19937 random(17);
    const int32_t images[] = {solid8, solid12, ring, runs};
    std::vector<SpriteRecord*> live;
    // Positions range from -10 to kW + 9, so some sprites hang over the surface edges and get
    // clipped.
    auto place = [&] { return int32_t(random() % (kW + 20)) - 10; };
    for (int cycle = 0; cycle < 120; ++cycle) {
        for (int change = int(random() % 4); change >= 0; --change) {
            SpriteRecord* s = live.empty() ? nullptr : live[random() % live.size()];
            const uint32_t image = uint32_t(images[random() % 4]);
            // With no live sprites only creation (case 0) is possible. Otherwise each of the nine
            // changes is equally likely.
            switch (s ? random() % 9 : 0) {
                case 0:
                    // At most 12 sprites live at a time. Three in four are created static, the
                    // rest dynamic (flags 0).
                    if (live.size() < 12) {
                        live.push_back(CreateSprite(frame, place(), place(), image,
                                                    int32_t(random() % 3), 0, 0,
                                                    random() % 4 ? kStatic : 0, 0));
                    }
                    break;
                case 1: MoveSprite(frame, s, place(), place(), s->pendingImage); break;
                // Keeps the position and swaps only the image.
                case 2: MoveSprite(frame, s, s->pending.x, s->pending.y, image); break;
                case 3: SetSpriteScale(frame, s, float(1 + random() % 3) / 2, 1, 0); break;
                case 4: SetSpriteAngle(frame, s, float(random() % 4) * 90, 0); break;
                case 5: SetSpriteLayer(frame, s, int32_t(random() % 3)); break;
                case 6: ShowSprite(frame, s, random() % 2); break;
                case 7: SpriteToFront(frame, s); break;
                case 8:
                    DeleteSpriteLater(frame, s);
                    // The deleted sprite leaves the live list so it is never picked again after
                    // its record is freed.
                    live.erase(std::find(live.begin(), live.end(), s));
                    break;
            }
        }
        Cycle();
        ASSERT_TRUE(MatchesOracle()) << "cycle " << cycle;
        // The list is cleared each cycle so the next cycle's updates start from nothing.
        ResetUpdateList(frame);
    }
}

INSTANTIATE_TEST_SUITE_P(SavesAndDepths, RandomRedraw,
                         testing::Combine(testing::Bool(), testing::Bool()));

}  // namespace
