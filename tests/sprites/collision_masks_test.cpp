// Collision masks through the exported operations: image masks built from
// bank images and kept in the bank, the generic CreateMask of surfaces, and
// the background mask of a real frame (creation from its client size,
// stamping bank images, clip, origin, scrolling, teardown).
#include <gtest/gtest.h>
#include <windows.h>

#include "bank/portable/bank_tables.h"
#include "frame/app_bank.h"
#include "frame/frames.h"
#include "images/bank_images.h"
#include "images/driver_images.h"
#include "images/image_masks.h"
#include "sprites/collision_masks.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"
#include "tests/frame/frame_fixture.h"

namespace {

// Fixture that adds a frame to the base fixture's app in SetUp and destroys it in TearDown; the
// frame is created from the fixture's descriptor helper, and the tests below read its 320-column
// width.
class CollisionMasks : public frame_test::Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        FrameDescriptor d = frame_test::Descriptor(false, 1, 0, -320, -240);
        // ASSERT in SetUp stops the test at once, so every test body can use frame without
        // checking it for null.
        frame = CreateFrame(app, &d);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // StorageIsFreedAndGoesWithTheFrame destroys the frame itself and sets the pointer to
        // null, so this check keeps the frame from being destroyed twice.
        if (frame) DestroyFrame(frame);
        Frames::TearDown();
    }
    // A w x h image, transparent (black) but for the listed opaque pixels.
    int32_t Image(int32_t w, int32_t h, int32_t hotX, int32_t hotY,
                  std::initializer_list<POINT> opaque) {
        // A zero id means the image was not added; the helper then returns 0 without touching any
        // surface.
        const int32_t id = AddImage(app, w, h, hotX, hotY, 0, 0, 0, 0, nullptr, nullptr);
        cSurface s;
        // Pixels are written to the stored image's surface, so the masks built later from this
        // image reflect them.
        if (!id || !GetImageSurface(app, id, &s, IMAGE_SURFACE_STORED)) return 0;
        for (const POINT& p : opaque) s.impl->SetPixelRGB(p.x, p.y, 0xFFFFFF);
        // Each GetImageSurface here is paired with a ReleaseImageSurface, in OpaqueImage as well,
        // before the id is handed back.
        ReleaseImageSurface(&s);
        return id;
    }
    // Starts from a fully transparent image of the same size, with its hot spot at 0,0, then fills
    // every pixel with gray so every mask bit of the w x h area is set.
    int32_t OpaqueImage(int32_t w, int32_t h) {
        const int32_t id = Image(w, h, 0, 0, {});
        cSurface s;
        if (!id || !GetImageSurface(app, id, &s, IMAGE_SURFACE_STORED)) return 0;
        s.impl->FillRectRGB(0, 0, w, h, 0x808080);
        ReleaseImageSurface(&s);
        return id;
    }
    FrameRecord* frame = nullptr;
};

// Reads 16-bit word `word` of row `row`, low byte first, so bit n of the word is column 16 * word
// + n; the row stride is rowBytes. Example: pixel (15, 1) is bit 15 of word 0 in row 1, which
// reads 0x8000.
uint32_t Word(const CollisionMask* mask, int32_t row, int32_t word) {
    const uint8_t* p = quarls::MaskBits(mask) + row * mask->rowBytes + word * 2;
    return p[0] | p[1] << 8;
}

TEST_F(CollisionMasks, ImageMasksAreBuiltOnceAndKeptInTheBank) {
    // Two of the opaque pixels sit on either side of the 16-column word boundary in row 1, at
    // columns 15 and 16.
    const int32_t id = Image(20, 3, 5, 2, {{0, 0}, {15, 1}, {16, 1}, {19, 2}});
    ASSERT_NE(id, 0);
    CollisionMask* mask = GetImageMask(app, id, 0);
    ASSERT_NE(mask, nullptr);
    // Bits start 44 bytes into the record, and a 20-column row takes two 16-bit words, which is 4
    // bytes.
    EXPECT_EQ(mask->bitsOffset, 44);
    EXPECT_EQ(mask->width, 20);
    EXPECT_EQ(mask->height, 3);
    EXPECT_EQ(mask->rowBytes, 4);
    EXPECT_EQ(mask->hotSpotX, 5);
    EXPECT_EQ(mask->hotSpotY, 2);
    // Row 0 holds column 0; row 1 holds column 15, the top bit of word 0, and column 16, the
    // bottom bit of word 1; row 2 holds column 19, which is bit 3 of word 1.
    const uint32_t expected[3][2] = {{0x0001, 0}, {0x8000, 0x0001}, {0, 0x0008}};
    for (int r = 0; r < 3; ++r)
        for (int w = 0; w < 2; ++w) EXPECT_EQ(Word(mask, r, w), expected[r][w]) << r << "," << w;
    // The full mask (kind 0) is stored in the bank, and the mask pointer returned earlier points
    // 16 bytes past the item's header.
    auto* item = static_cast<quarls::BankItemHeader*>(GetBankItem(app, quarls::kBankFullMasks, id));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(item) + 16, reinterpret_cast<uint8_t*>(mask));
    EXPECT_EQ(item->headerSize, 60);
    EXPECT_EQ(item->dataSize, 16);  // 12 bytes of rows rounded up to 8
    EXPECT_EQ(item->referenceCount, 1);
    EXPECT_EQ(GetImageMask(app, id, 0), mask);  // stored, not rebuilt
    // Building the full mask puts nothing in the platform bank; kind 1 goes there, as the deletion
    // check below requires.
    EXPECT_EQ(GetBankItem(app, quarls::kBankPlatformMasks, id), nullptr);

    // Deleting the image takes its masks with it.
    ASSERT_NE(GetImageMask(app, id, 1), nullptr);
    // DeleteImage returns 0 here, and both stored masks go with the image, so the later lookups
    // find nothing.
    EXPECT_EQ(DeleteImage(app, id), 0);
    EXPECT_EQ(GetBankItem(app, quarls::kBankFullMasks, id), nullptr);
    EXPECT_EQ(GetBankItem(app, quarls::kBankPlatformMasks, id), nullptr);
    EXPECT_EQ(GetImageMask(app, id, 0), nullptr);
    // With a null app, both building a mask and looking one up return null.
    EXPECT_EQ(BuildImageMask(nullptr, id, 0), nullptr);
    EXPECT_EQ(GetImageMask(nullptr, id, 0), nullptr);
}

TEST_F(CollisionMasks, PlatformMaskOfAnOpaqueImageKeepsSixRows) {
    // Every pixel of the 10 x 10 image is set, so each full-mask row reads 0x3FF, which is ten low
    // bits.
    const int32_t id = OpaqueImage(10, 10);
    ASSERT_NE(id, 0);
    const CollisionMask* full = GetImageMask(app, id, 0);
    const CollisionMask* platform = GetImageMask(app, id, 1);
    ASSERT_TRUE(full && platform);
    EXPECT_NE(full, platform);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(Word(full, r, 0), 0x3FFu) << r;
        // The platform mask keeps the first six rows set and clears rows 6 to 9.
        EXPECT_EQ(Word(platform, r, 0), r < 6 ? 0x3FFu : 0u) << r;
    }
    // Rebuilding replaces the stored mask, again with one reference.
    CollisionMask* rebuilt = BuildImageMask(app, id, 1);
    // Rebuilding a kind that is already stored replaces it: the reference count stays at 1 instead
    // of rising to 2.
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(static_cast<quarls::BankItemHeader*>(GetBankItem(app, quarls::kBankPlatformMasks, id))
                  ->referenceCount,
              1);
}

TEST_F(CollisionMasks, SurfacesGiveTheRecordSize) {
    // 17 columns need two words per row (4 bytes), and 3 rows give 12 bytes after the 44-byte
    // head, which makes 56 in all.
    const int32_t id = Image(17, 3, 0, 0, {{16, 2}});
    cSurface s;
    ASSERT_TRUE(GetImageSurface(app, id, &s, IMAGE_SURFACE_STORED));
    // With a null record, CreateMask only reports the size; given a buffer it fills the buffer and
    // returns the same size.
    EXPECT_EQ(s.CreateMask(nullptr, 0), 56u);
    uint8_t record[56] = {};
    EXPECT_EQ(s.CreateMask(reinterpret_cast<CollisionMask*>(record), 0), 56u);
    EXPECT_EQ(record[44 + 2 * 4 + 2], 0x01);  // (16, 2): word 1 of row 2
    ReleaseImageSurface(&s);
}

TEST_F(CollisionMasks, BackgroundMaskOfAFrame) {
    ASSERT_EQ(frame->width, 320);
    // Margins 0,0 with planes 3. The bounds reach one extra 16-column word past the 320 columns,
    // so there are 336 columns in 42 bytes per row over 240 rows.
    ASSERT_EQ(CreateBackgroundMask(frame, 0, 0, 3), 1);
    EXPECT_EQ(frame->maskLeft, 0);
    EXPECT_EQ(frame->maskRight, 335);
    EXPECT_EQ(frame->maskTop, 0);
    EXPECT_EQ(frame->maskBottom, 239);
    EXPECT_EQ(frame->maskRowBytes, 42);
    EXPECT_EQ(frame->planeSize, 42 * 240);
    EXPECT_EQ(frame->obstaclePlane, 0);
    // The platform plane begins one plane size after the obstacle plane, at 42 * 240 = 10080
    // bytes.
    EXPECT_EQ(frame->platformPlane, 42 * 240);
    EXPECT_EQ(frame->maskClipRight, 335);

    // Value 1 fills columns 10..20 and rows 10..12, both inclusive, in the obstacle plane only.
    EXPECT_EQ(FillBackgroundMaskRect(frame, 10, 10, 20, 12, 1), 1);
    EXPECT_EQ(TestBackgroundPoint(frame, 20, 12, 0), 1);
    EXPECT_EQ(TestBackgroundPoint(frame, 20, 12, 1), 0);
    // TestBackgroundRect takes x, y, width, height: starting at 21 misses column 20, while width
    // 11 from 0 covers columns 0..10 and so reaches (10, 10).
    EXPECT_EQ(TestBackgroundRect(frame, 21, 0, 50, 50, 0), 0);
    EXPECT_EQ(TestBackgroundRect(frame, 0, 0, 11, 11, 0), 1);

    // A bank image stamped into both planes, and its top edges.
    const int32_t id = OpaqueImage(4, 8);
    // The opaque 4 x 8 image, hot spot 0,0, covers columns 100..103 and rows 50..57 in both
    // planes.
    StampImageMask(frame, id, 100, 50, 3);
    EXPECT_EQ(TestBackgroundPoint(frame, 103, 57, 0), 1);
    EXPECT_EQ(TestBackgroundPoint(frame, 104, 57, 1), 0);
    // Clears both planes so that the edge stamp below is the only thing set.
    FillBackgroundMask(frame, 0);
    // Edge stamping writes only the platform plane, and only six rows down from the image's top,
    // rows 50..55, just as the platform mask keeps six rows.
    StampPlatformEdges(frame, id, 100, 50);
    EXPECT_EQ(TestBackgroundPoint(frame, 100, 55, 1), 1);
    EXPECT_EQ(TestBackgroundPoint(frame, 100, 56, 1), 0);
    EXPECT_EQ(TestBackgroundPoint(frame, 100, 55, 0), 0);
    StampImageMask(frame, 9999, 0, 0, 3);  // no such image

    // The clip stays inside the bounds; the origin moves every coordinate.
    const RECT wide{-50, -50, 5000, 5000};
    // The clip is clamped to the mask bounds, 0..335 by 0..239.
    SetBackgroundMaskClip(frame, &wide);
    EXPECT_EQ(frame->maskClipLeft, 0);
    EXPECT_EQ(frame->maskClipRight, 335);
    EXPECT_EQ(frame->maskClipBottom, 239);
    // The origin is added to every coordinate: (200, 105) with origin (-100, -50) reads cell (100,
    // 55), which the edge stamp set.
    SetBackgroundMaskOrigin(frame, -100, -50);
    EXPECT_EQ(TestBackgroundPoint(frame, 200, 105, 1), 1);
    SetBackgroundMaskOrigin(frame, 0, 0);

    // Scrolling by 3 to the right moves one byte and keeps 5 in the origin.
    RECT columns{}, rows{};
    // Here t = 0 - 3 = -3, which rounds down to q = -1 byte, so the new origin is -3 + 8 = 5. The
    // columns rectangle is the strip left to redraw, and the rows rectangle keeps the full height.
    EXPECT_EQ(ScrollBackgroundMask(frame, 3, 0, &columns, &rows), 1);
    EXPECT_EQ(frame->maskOriginX, 5);
    EXPECT_EQ(columns.left, 0);
    EXPECT_EQ(columns.right, 31);
    EXPECT_EQ(rows.bottom, 239);
    // With the origin put back by hand, the edge bit from column 100 reads at 108, one byte to the
    // right.
    frame->maskOriginX = 0;
    EXPECT_EQ(TestBackgroundPoint(frame, 108, 55, 1), 1);
    // Without any movement or output rectangles the call returns 0.
    EXPECT_EQ(ScrollBackgroundMask(frame, 0, 0, nullptr, nullptr), 0);

    BackgroundMaskNoOperation(1, 2);
    // After freeing, the storage pointer is null, the plane offset is -1, and point tests answer
    // 0.
    FreeBackgroundMask(frame);
    EXPECT_EQ(frame->maskStorage, nullptr);
    EXPECT_EQ(frame->obstaclePlane, -1);
    EXPECT_EQ(TestBackgroundPoint(frame, 108, 55, 1), 0);
    // A mask left for the frame's destruction to free.
    EXPECT_EQ(CreateBackgroundMask(frame, 32, 32, 1), 1);
}

// Whether the process heap, where the library's blocks live, holds a block
// in use at `address`.
bool HeapHoldsBlock(const void* address) {
    PROCESS_HEAP_ENTRY entry{};
    bool found = false;
    // The heap is locked for the walk so that no other thread changes it midway; only busy entries
    // whose data pointer matches are counted.
    HeapLock(GetProcessHeap());
    while (HeapWalk(GetProcessHeap(), &entry))
        found |= (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) && entry.lpData == address;
    HeapUnlock(GetProcessHeap());
    return found;
}

TEST_F(CollisionMasks, StorageIsFreedAndGoesWithTheFrame) {
    // A one-plane mask, freed explicitly; the second mask is freed only by DestroyFrame.
    ASSERT_EQ(CreateBackgroundMask(frame, 0, 0, 1), 1);
    void* first = frame->maskStorage;
    ASSERT_TRUE(HeapHoldsBlock(first));
    FreeBackgroundMask(frame);
    EXPECT_FALSE(HeapHoldsBlock(first));
    ASSERT_EQ(CreateBackgroundMask(frame, 16, 16, 3), 1);
    void* second = frame->maskStorage;
    ASSERT_TRUE(HeapHoldsBlock(second));
    DestroyFrame(frame);
    // Clearing the pointer stops TearDown from destroying the frame a second time.
    frame = nullptr;
    EXPECT_FALSE(HeapHoldsBlock(second));
}

TEST_F(CollisionMasks, RefusedAndNullFrames) {
    // 600000 columns would need more than 65535 bytes per row, so creation is refused and no
    // storage is left.
    EXPECT_EQ(CreateBackgroundMaskRect(frame, 0, 0, 600000, 10, 1), 0);
    EXPECT_EQ(frame->maskStorage, nullptr);
    // Each export is given a null frame; the calls with results return 0, and the void ones are
    // called only to show they return.
    EXPECT_EQ(CreateBackgroundMask(nullptr, 0, 0, 3), 0);
    EXPECT_EQ(CreateBackgroundMaskRect(nullptr, 0, 0, 10, 10, 3), 0);
    EXPECT_EQ(FillBackgroundMaskRect(nullptr, 0, 0, 10, 10, 3), 0);
    EXPECT_EQ(TestBackgroundPoint(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(TestBackgroundRect(nullptr, 0, 0, 1, 1, 0), 0);
    RECT r;
    EXPECT_EQ(ScrollBackgroundMask(nullptr, 1, 1, &r, &r), 0);
    FreeBackgroundMask(nullptr);
    FillBackgroundMask(nullptr, 3);
    StampMask(nullptr, nullptr, 0, 0, 3, 3);
    StampMaskEdges(nullptr, nullptr, 0, 0);
    StampImageMask(nullptr, 1, 0, 0, 3);
    StampPlatformEdges(nullptr, 1, 0, 0);
    SetBackgroundMaskClip(nullptr, nullptr);
    SetBackgroundMaskOrigin(nullptr, 1, 1);
}

// The primitives as exported, on the masks of the examples.
TEST_F(CollisionMasks, PrimitivesThroughTheExports) {
    // a, 16 x 1, has only column 8 set; b, 8 x 1, has only column 3. With b placed at x = 5 its
    // pixel falls on column 8, and at x = 6 it falls on column 9.
    const uint8_t a[] = {0x00, 0x01}, b[] = {0x08, 0x00};
    EXPECT_EQ(TestMaskOverlap(a, b, 0, 0, 16, 1, 5, 0, 8, 1), 1);
    EXPECT_EQ(TestMaskOverlap(a, b, 0, 0, 16, 1, 6, 0, 8, 1), 0);
    // Rows of 16 columns: only column 15 of row 1 is set. A width of 15 from 0 stops at column 14,
    // and row 2 lies past the 2 rows.
    const uint8_t corner[] = {0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(TestMaskRect(corner, 16, 2, 10, -5, 100, 100), 1);
    EXPECT_EQ(TestMaskRect(corner, 16, 2, 0, 0, 15, 2), 0);
    EXPECT_EQ(TestMaskPoint(corner, 15, 1, 16, 2), 1);
    EXPECT_EQ(TestMaskPoint(corner, 15, 2, 16, 2), 0);
}

}  // namespace
