// A sprite frame with a memory frame surface (32 bits unless a test asks
// for 8) over a patterned
// background, bank images of solid and holed squares, and an oracle that
// draws the displayed sprites afresh, back to front, onto the background.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "frame/frames.h"
#include "images/bank_images.h"
#include "images/driver_images.h"
#include "sprites/redraw.h"
#include "sprites/sprites.h"
#include "tests/frame/frame_fixture.h"
#include "tests/support/library_fixture.h"

namespace redraw_test {

constexpr int kW = 160, kH = 120;
constexpr uint32_t kKey = 0xFF00FF;  // transparent, red in the low byte
constexpr uint32_t kStatic = 0x8;

inline uint32_t BackgroundAt(int x, int y) {
    return uint32_t((x * 7) & 0xFF) | uint32_t((y * 5) & 0xFF) << 8 | 0x400000;
}

class RedrawFrame : public frame_test::Frames {
protected:
    void SetUp() override {
        InitSurfaceLibrary();
        Frames::SetUp();
        ASSERT_EQ(SetAppDisplayMode(app, uint32_t(depthCode)) & 0xF, depthCode);
        FrameDescriptor d = frame_test::Descriptor(false, 1, 0, -kW, -kH, WS_POPUP | WS_VISIBLE);
        frame = CreateFrame(app, &d);
        ASSERT_TRUE(IsRecord(frame));
        cSurface* surface = cSurface::NewSurface();
        cSurface* prototype = nullptr;
        cSurface::GetSurfacePrototype(&prototype, bits, surfaceType, 0);
        ASSERT_NE(prototype, nullptr);
        ASSERT_NE(surface->Create(kW, kH, *prototype), nullptr);
        PaintBackground(*surface->impl);
        // The background as painted, for the oracle: repainting it could
        // match colours differently on a palette.
        ASSERT_NE(CreateMemorySurface(background, bits, kW, kH), nullptr);
        background.impl->CopyPalette(surface->impl, 0);
        ASSERT_TRUE(surface->impl->Blit(background.impl, 0, 0, 0, 0, kW, kH, 0, 0, 0, 0));
        ASSERT_EQ(AttachFrameSurface(frame, surface), 1);
        // Images: solid squares of three sizes, and a ring with a hole.
        solid8 = AddSquare(8, 8, 4, 4, 0x0000C0, false);
        solid12 = AddSquare(12, 12, 0, 0, 0x00C000, false);
        ring = AddSquare(16, 10, 8, 5, 0xC00000, true);
        runs = AddSquare(14, 9, 7, 4, 0x808000, true, ADD_IMAGE_STORE_RUNLENGTH);
        ASSERT_TRUE(solid8 && solid12 && ring && runs);
    }
    void TearDown() override {
        if (frame) DestroyFrame(frame);
        background.Delete();
        Frames::TearDown();
        FreeSurfaceLibrary();
    }

    static void PaintBackground(cSurfaceImplementation& s) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) s.SetPixelRGB(x, y, BackgroundAt(x, y));
    }
    // A w x h image in `colour`, with a transparent middle when `holed`;
    // `stored` adds flags of the stored form.
    int32_t AddSquare(int w, int h, int hotX, int hotY, uint32_t colour, bool holed,
                      uint32_t stored = 0) {
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool hole = holed && x > 2 && x < w - 3 && y > 2 && y < h - 3;
                const uint32_t rgb = hole ? kKey : (colour ^ uint32_t(x * 9 + y * 3));
                uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(rgb >> 16), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb), p[3] = 0;
            }
        return AddImage(app, w, h, hotX, hotY, 0, 0, kKey, 8 | stored, pixels.data(), nullptr);
    }

    void Cycle() {
        EraseSprites(frame);
        CommitSprites(frame);
        DrawSprites(frame);
    }
    uint32_t At(int x, int y) {
        uint32_t rgb = 0;
        frame->frameSurfaceImpl->GetPixelRGB(x, y, &rgb);
        return rgb;
    }
    UpdateList& Updates() { return *GetUpdateList(frame); }
    quarls::SpritePool* Pool() { return static_cast<quarls::SpritePool*>(frame->spritePool); }

    // The background with every shown sprite drawn afresh in display order.
    void Expected(cSurface& out) {
        ASSERT_NE(CreateMemorySurface(out, bits, kW, kH), nullptr);
        out.impl->CopyPalette(frame->frameSurfaceImpl, 0);
        ASSERT_TRUE(background.impl->Blit(out.impl, 0, 0, 0, 0, kW, kH, 0, 0, 0, 0));
        for (SpriteRecord* s = Pool()->displayHead; s; s = s->next) {
            if (s->flags & 0x80) continue;
            cSurfaceImplementation* source =
                static_cast<cSurfaceImplementation*>(s->transformedImage);
            cSurface image;
            if (!source) {
                ASSERT_TRUE(GetImageSurface(app, int32_t(s->image), &image, 0));
                source = image.impl;
            }
            source->Blit(out.impl, s->displayed.rect.left, s->displayed.rect.top, 0, 0,
                         source->width, source->height, (s->effect >> 28) & 1,
                         int32_t(s->effect & 0xFFFF), s->effectParameter, 0);
        }
    }
    // The first pixel where the frame surface differs from the oracle.
    testing::AssertionResult MatchesOracle() {
        cSurface expected;
        Expected(expected);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t want = 0;
                expected.impl->GetPixelRGB(x, y, &want);
                if (At(x, y) != want) {
                    return testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is " << std::hex << At(x, y)
                           << ", expected " << want;
                }
            }
        return testing::AssertionSuccess();
    }

    // The frame surface's kind and depth, and the application's depth code.
    int32_t surfaceType = SURFACE_TYPE_MEMORY;
    int bits = 32;
    int32_t depthCode = 8;
    cSurface background;
    FrameRecord* frame = nullptr;
    int32_t solid8 = 0, solid12 = 0, ring = 0, runs = 0;  // runs: stored as runs
};

}  // namespace redraw_test
