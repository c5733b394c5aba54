// Releasing a frame record, from a copy compiled into this program so that
// the seams it reaches are the ones this program installs (bank_test.cpp
// compiles them in): each is reached once, and nothing the frame owned
// stays behind.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/memory_blocks.h"
#include "frame/app_seams.h"
#include "frame/frame_release.cpp"
#include "io/handle_list.h"
#include "sprites/portable/sprite_pool.h"

namespace quarls {
// No frame of this program's copy is ever full screen.
FrameRecord* FullScreenFrame() { return nullptr; }
}  // namespace quarls

namespace {

int g_spriteDeletions = 0;
int g_maskReleases = 0;
FrameRecord* g_expected = nullptr;

TEST(FrameRelease, ReachesEachSeamOnceAndFreesWhatTheFrameOwns) {
    AppRecord app{};
    CHandleList frames;
    app.frames = &frames;
    FrameRecord* frame = nullptr;
    ASSERT_TRUE(MemAllocZero(sizeof(FrameRecord), &frame));
    frame->application = &app;
    ASSERT_NE(frames.AddTail(uintptr_t(frame)), 0u);
    ASSERT_TRUE(MemAllocZero(sizeof(quarls::SpritePool) + 2 * quarls::kSpriteBlockHeaderSize,
                             &frame->spritePool));
    ASSERT_TRUE(MemAllocZero(quarls::kUpdateListBytes, &frame->updateList));
    frame->pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HPEN pen = frame->pen;

    const quarls::ApplicationSeams saved = quarls::AppSeams();
    g_spriteDeletions = g_maskReleases = 0;
    g_expected = frame;
    quarls::AppSeams().deleteFrameSprites = [](FrameRecord* f) {
        // Sprites go while the pool is still there.
        g_spriteDeletions += f == g_expected && f->spritePool ? 1 : 100;
    };
    quarls::AppSeams().freeBackgroundMask = [](FrameRecord* f) {
        g_maskReleases += f == g_expected ? 1 : 100;
    };
    quarls::ReleaseFrameRecord(frame);
    quarls::AppSeams() = saved;

    EXPECT_EQ(g_spriteDeletions, 1);
    EXPECT_EQ(g_maskReleases, 1);
    EXPECT_EQ(frames.head, 0u);
    EXPECT_EQ(GetObjectType(pen), 0u) << "the pen is deleted";
    quarls::ReleaseFrameRecord(nullptr);
}

}  // namespace
