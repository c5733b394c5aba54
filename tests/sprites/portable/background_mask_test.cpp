// The background mask: creation and refusals as tables, shared planes,
// fills, stamps, top edges, scrolling, clip and origin, and seeded random
// sequences of every operation against the per-pixel model.
#include "sprites/portable/background_mask.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/sprites/portable/mask_models.h"
#include "tests/support/counting_heap.h"

namespace {

using mask_models::Grid;
using quarls::BackgroundMask;
using quarls::MaskRect;
using test_support::CountingHeap;

// Every allocation goes through the counting heap, so the fixture can check for leaks and a test
// can force failures through CountingHeap::limit.
const quarls::MaskAllocator kHeap{CountingHeap::Allocate, CountingHeap::Release};

// A mask record that frees its storage when the test ends.
struct Mask : BackgroundMask {
    // Both planes start absent, like a mask without storage; the destructor frees storage through
    // the same heap, so each case cleans up after itself.
    Mask() : BackgroundMask{} { obstaclePlane = platformPlane = quarls::kPlaneAbsent; }
    ~Mask() { quarls::FreeBackgroundMask(*this, kHeap); }
    // Reads storage directly, turning mask coordinates into row and bit by the left and top
    // bounds; unlike TestBackgroundPoint it takes no account of clip or origin.
    bool Bit(int plane, int32_t x, int32_t y) const {
        const int32_t offset = plane ? platformPlane : obstaclePlane;
        return quarls::MaskBit(storage + offset + (y - top) * rowBytes, x - left);
    }
};

// Records the live allocation count before each test and expects the same count afterwards; each
// Mask is destroyed inside the test body, so any storage it failed to free shows up.
class BackgroundMaskTest : public ::testing::Test {
protected:
    void SetUp() override { live_ = CountingHeap::live; }
    void TearDown() override { EXPECT_EQ(CountingHeap::live, live_) << "storage left behind"; }
    int live_ = 0;
};

// Margin rows: 0,0 on 640 x 480 gives columns 0..655 in 82 bytes. Margin x 1 adds a whole
// 16-column word on each side, -16..671, 688 columns in 86 bytes; 16 still fits that one word,
// while 17 needs two, -32..687 in 90 bytes. Margin y is used as given: 2 gives rows -2..481.
TEST_F(BackgroundMaskTest, CreationBoundsFromMarginsAndRectangles) {
    const struct {
        bool fromRect;
        int32_t a, b, c, d;  // margins x, y, or left, top, right, bottom
        int32_t left, right, top, bottom, rowBytes;
    } cases[] = {
        {false, 0, 0, 0, 0, 0, 655, 0, 479, 82},
        {false, 1, 2, 0, 0, -16, 671, -2, 481, 86},
        {false, 16, 0, 0, 0, -16, 671, 0, 479, 86},
        {false, 17, 0, 0, 0, -32, 687, 0, 479, 90},
        {true, 5, 0, 10, 10, 16, 639, 0, 479, 78},
        {true, -16, -3, 700, 500, -32, 703, -3, 499, 92},
        {true, -1, 0, 0, 0, -16, 639, 0, 479, 82},
        {true, 0, 10, 641, 20, 0, 655, 10, 479, 82},
    };
    for (const auto& c : cases) {
        Mask m;
        const int32_t made =
            c.fromRect ? quarls::CreateBackgroundMaskRect(m, kHeap, 640, 480, c.a, c.b, c.c, c.d, 1)
                       : quarls::CreateBackgroundMask(m, kHeap, 640, 480, c.a, c.b, 1);
        ASSERT_EQ(made, 1);
        EXPECT_EQ(m.left, c.left) << c.a;
        EXPECT_EQ(m.right, c.right) << c.a;
        EXPECT_EQ(m.top, c.top) << c.b;
        EXPECT_EQ(m.bottom, c.bottom) << c.b;
        EXPECT_EQ(m.rowBytes, c.rowBytes) << c.a;
        EXPECT_EQ(m.planeSize, (c.bottom - c.top + 1) * c.rowBytes);
        EXPECT_EQ(m.clip.left, m.left);
        EXPECT_EQ(m.clip.right, m.right);
        EXPECT_EQ(m.clip.top, m.top);
        EXPECT_EQ(m.clip.bottom, m.bottom);
        EXPECT_EQ(m.originX, 0);
    }
}

TEST_F(BackgroundMaskTest, PlanesRequested) {
    const struct {
        uint32_t planes;
        int32_t obstacle, platform;
        bool storage;
    } cases[] = {{0, -1, -1, false}, {1, 0, 0, true}, {2, -1, 0, true}, {3, 0, 480 * 82, true}};
    for (const auto& c : cases) {
        Mask m;
        ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 640, 480, 0, 0, c.planes), 1);
        EXPECT_EQ(m.obstaclePlane, c.obstacle) << c.planes;
        EXPECT_EQ(m.platformPlane, c.platform) << c.planes;
        EXPECT_EQ(m.storage != nullptr, c.storage) << c.planes;
    }
}

// Refused: inverted bounds, rows over 65535 bytes, sizes past 31 bits, and
// a failed allocation; an earlier mask is gone in every case.
TEST_F(BackgroundMaskTest, RefusedMasksLeaveNothing) {
    const struct {
        int32_t left, top, right, bottom;
        int32_t clientWidth, clientHeight;
        size_t heapLimit;
    } cases[] = {
        {100, 0, 50, 10, 0, 0, SIZE_MAX},              // right before left
        {0, 10, 16, 5, 0, 0, SIZE_MAX},                // bottom before top
        {0, 0, 524288, 1, 0, 0, SIZE_MAX},             // 65536 row bytes
        {0, 0, 524272, 1, 0, 0, SIZE_MAX},             // 65534: made (checked below)
        {0, 0, 524272, 40000, 0, 0, SIZE_MAX},         // 65534 x 40000 bytes a plane
        {0, 0, 65536, 140000, 0, 0, SIZE_MAX},         // two planes of 8192 x 140000
        {INT32_MIN, 0, INT32_MAX, 1, 0, 0, SIZE_MAX},  // every column
        {0, 0, 64, 64, 0, 0, 100},                     // no memory
    };
    for (const auto& c : cases) {
        Mask m;
        // Each case starts from a valid two-plane 64 x 64 mask, so a refused creation is seen to
        // release it.
        ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 64, 64, 0, 0, 3), 1);
        // The limit applies only to the creation under test and is reset right after, so the next
        // case allocates normally.
        CountingHeap::limit = c.heapLimit;
        const int32_t made = quarls::CreateBackgroundMaskRect(
            m, kHeap, c.clientWidth, c.clientHeight, c.left, c.top, c.right, c.bottom, 3);
        CountingHeap::limit = SIZE_MAX;
        // In the table only the 524272-column, single-row case is made.
        const bool fits = c.right == 524272 && c.bottom == 1;
        EXPECT_EQ(made, fits ? 1 : 0)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        EXPECT_EQ(m.storage != nullptr, fits);
        if (!fits) {
            EXPECT_EQ(m.obstaclePlane, -1);
            EXPECT_EQ(m.platformPlane, -1);
        }
    }
    Mask m;
    // Margins that push the bounds past 32 bits are refused as well.
    EXPECT_EQ(quarls::CreateBackgroundMask(m, kHeap, 640, 480, INT32_MIN, 0, 1), 0);
    EXPECT_EQ(quarls::CreateBackgroundMask(m, kHeap, INT32_MAX, 480, INT32_MAX, 0, 1), 0);
}

TEST_F(BackgroundMaskTest, SharedPlanesKeepThePlatformValue) {
    Mask m;
    ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 64, 16, 0, 0, 1), 1);
    // With one shared plane, a fill takes the platform bit (bit 1) of values: 1 clears and 2 sets,
    // and both plane numbers read the same bits.
    quarls::FillBackgroundMask(m, 1);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 3, 3, 0), 0);
    quarls::FillBackgroundMask(m, 2);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 3, 3, 0), 1);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 3, 3, 1), 1);
    // Value 1 clears 0..5 x 0..5 of the shared plane, so a width of 6 finds nothing set and a
    // width of 7 reaches column 6.
    EXPECT_EQ(quarls::FillBackgroundMaskRect(m, 0, 0, 5, 5, 1), 1);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 3, 3, 1), 0);
    EXPECT_EQ(quarls::TestBackgroundRect(m, 0, 0, 6, 6, 0), 0);
    EXPECT_EQ(quarls::TestBackgroundRect(m, 0, 0, 7, 6, 0), 1);
}

TEST_F(BackgroundMaskTest, FillsChangeOnlyTheirOwnBits) {
    Mask m;
    ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 64, 4, 0, 0, 3), 1);
    const struct {
        int32_t x1, x2;
        uint16_t firstWord, secondWord;
    } cases[] = {{3, 9, 0x03F8, 0}, {0, 15, 0xFFFF, 0}, {15, 16, 0x8000, 0x0001},
                 {9, 3, 0, 0},      {-5, 2, 0x0007, 0}, {12, 40, 0xF000, 0xFFFF}};
    for (const auto& c : cases) {
        quarls::FillBackgroundMask(m, 0);
        EXPECT_EQ(quarls::FillBackgroundMaskRect(m, c.x1, 1, c.x2, 1, 1), c.x1 <= c.x2 ? 1 : 0);
        const uint8_t* row = m.storage + m.rowBytes;
        EXPECT_EQ(row[0] | row[1] << 8, c.firstWord) << c.x1 << ".." << c.x2;
        EXPECT_EQ(row[2] | row[3] << 8, c.secondWord) << c.x1 << ".." << c.x2;
        // Row 0, and the platform plane in row 1, stay clear: each fill touched only its own row
        // and plane.
        EXPECT_EQ(quarls::TestBackgroundRect(m, 0, 0, 80, 1, 0), 0);
        EXPECT_EQ(quarls::TestBackgroundRect(m, 0, 1, 80, 1, 1), 0);  // the other plane
    }
    // With the clip at columns 20..30, rectangles lying wholly left or right of it change nothing
    // and return 0.
    const MaskRect clip{20, 0, 30, 3};
    quarls::SetBackgroundMaskClip(m, &clip);
    EXPECT_EQ(quarls::FillBackgroundMaskRect(m, 0, 0, 19, 3, 3), 0);
    EXPECT_EQ(quarls::FillBackgroundMaskRect(m, 31, 0, 60, 3, 3), 0);
}

TEST_F(BackgroundMaskTest, StampsSetAndClearUnderSetPixelsOnly) {
    Mask m;
    ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 64, 8, 0, 0, 3), 1);
    quarls::FillBackgroundMask(m, 3);
    Grid cross(3, 3);
    cross.Set(1, 0, true);
    cross.Set(0, 1, true);
    cross.Set(1, 1, true);
    cross.Set(2, 1, true);
    cross.Set(1, 2, true);
    const std::vector<uint8_t> record = mask_models::PackRecord(cross);
    // A plus sign is stamped at (14, 2) with selected 1 and values 0: the obstacle plane is
    // cleared under each set stamp pixel and stays set elsewhere, and the platform plane stays
    // fully set.
    quarls::StampMask(m, mask_models::AsMask(record), 14, 2, 1, 0);
    for (int y = 1; y < 6; ++y)
        for (int x = 12; x < 19; ++x) {
            EXPECT_EQ(m.Bit(0, x, y), !cross.At(x - 14, y - 2)) << x << "," << y;
            EXPECT_TRUE(m.Bit(1, x, y));
        }
    // A null record changes nothing.
    quarls::StampMask(m, nullptr, 0, 0, 3, 0);
}

TEST_F(BackgroundMaskTest, TopEdgesCopyBitsBelowTheFirstSetPixel) {
    Mask m;
    ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 64, 16, 0, 0, 3), 1);
    quarls::FillBackgroundMask(m, 2);
    // Column 0 set from row 2 with a hole at row 4; column 1 empty.
    Grid g(2, 12);
    for (int y = 2; y < 12; ++y) g.Set(0, y, y != 4);
    const std::vector<uint8_t> record = mask_models::PackRecord(g);
    // From the first set pixel of grid column 0 (row 2), six rows are copied into mask column 5,
    // the hole included, so row 4 becomes clear. Grid column 1 has no set pixel, so column 6 is
    // left alone, and the clear obstacle plane stays clear.
    quarls::StampMaskEdges(m, mask_models::AsMask(record), 5, 0);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(m.Bit(1, 5, y), y != 4) << y;  // rows 2..7 copied, the rest left set
        EXPECT_TRUE(m.Bit(1, 6, y)) << y;
        EXPECT_FALSE(m.Bit(0, 5, y)) << y;
    }
}

// The clip reaches 16 columns further when its right edge lies within 120
// columns of the mask's left bound, never past the right bound.
TEST_F(BackgroundMaskTest, TopEdgesWidenANarrowClip) {
    const struct {
        int32_t clientWidth, clipRight, lastColumnWritten;
    } cases[] = {{640, 100, 116}, {640, 120, 136}, {640, 121, 121}, {640, 650, 650}, {64, 70, 79}};
    for (const auto& c : cases) {
        Mask m;
        ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, c.clientWidth, 16, 0, 0, 2), 1);
        const MaskRect clip{0, 0, c.clipRight, 15};
        quarls::SetBackgroundMaskClip(m, &clip);
        // The 656-column bar is as wide as the 640 mask's bounds, 0..655, so the clip alone limits
        // which columns are written.
        Grid bar(656, 1);
        for (int x = 0; x < 656; ++x) bar.Set(x, 0, true);
        const std::vector<uint8_t> record = mask_models::PackRecord(bar);
        quarls::StampMaskEdges(m, mask_models::AsMask(record), 0, 0);
        EXPECT_TRUE(m.Bit(1, c.lastColumnWritten, 0)) << c.clipRight;
        // The column after the last one written is checked only when it lies inside the bounds.
        if (c.lastColumnWritten < m.right)
            EXPECT_FALSE(m.Bit(1, c.lastColumnWritten + 1, 0)) << c.clipRight;
        EXPECT_EQ(m.clip.right, c.clipRight);  // only this call's copy widened
    }
}

TEST_F(BackgroundMaskTest, ClipStaysInsideTheBounds) {
    Mask m;
    ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 64, 16, 0, 0, 3), 1);
    const MaskRect wide{-1000, -1000, 1000, 1000};
    quarls::SetBackgroundMaskClip(m, &wide);
    EXPECT_EQ(m.clip.left, 0);
    EXPECT_EQ(m.clip.top, 0);
    EXPECT_EQ(m.clip.right, 79);
    EXPECT_EQ(m.clip.bottom, 15);
    // A fill over everything sets 0..79 by 0..15; column 80 lies outside the bounds and reads 0.
    EXPECT_EQ(quarls::FillBackgroundMaskRect(m, -1000, -1000, 1000, 1000, 3), 1);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 79, 15, 1), 1);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 80, 15, 1), 0);
    quarls::SetBackgroundMaskClip(m, nullptr);
    EXPECT_EQ(m.clip.right, 79);
    // Without storage the clip and origin stay as they are.
    Mask none;
    quarls::SetBackgroundMaskClip(none, &wide);
    quarls::SetBackgroundMaskOrigin(none, 5, 5);
    EXPECT_EQ(none.clip.left, 0);
    EXPECT_EQ(none.originX, 0);
}

TEST_F(BackgroundMaskTest, ScrollingMovesWholeBytesAndKeepsTheRest) {
    Mask m;
    ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 64, 8, 0, 0, 1), 1);
    MaskRect columns{}, rows{};
    const struct {
        int32_t originBefore, dx, dy;
        int32_t result, originAfter;
        MaskRect columns, rows;
    } cases[] = {
        {0, 3, 0, 1, 5, {0, 0, 31, 7}, {0, 0, 79, 7}},    // q = -1: one byte right
        {5, -3, 0, 1, 0, {64, 0, 79, 7}, {0, 0, 79, 7}},  // q = 1: one byte left
        {5, 2, 0, 0, 3, {}, {}},                          // q = 0: nothing moves
        {0, 0, 2, 1, 0, {0, 0, 15, 7}, {0, 0, 79, 1}},    // two rows down
        {0, 0, -3, 1, 0, {0, 0, 15, 7}, {0, 4, 79, 7}},   // three rows up
        {0, -80, 0, 1, 0, {0, 0, 79, 7}, {0, 0, 79, 7}},  // a whole row: nothing moves
        {0, 0, 8, 1, 0, {0, 0, 15, 7}, {0, 0, 79, 7}},
        {0, 0, -100, 1, 0, {0, 0, 15, 7}, {0, 0, 79, 7}},
        {0, INT32_MAX, INT32_MIN, 1, 1, {0, 0, 79, 7}, {0, 0, 79, 7}},
    };
    for (const auto& c : cases) {
        m.originX = c.originBefore;
        columns = rows = MaskRect{};
        EXPECT_EQ(quarls::ScrollBackgroundMask(m, c.dx, c.dy, &columns, &rows), c.result) << c.dx;
        EXPECT_EQ(m.originX, c.originAfter) << c.dx;
        if (!c.result) continue;
        EXPECT_EQ(columns.left, c.columns.left) << c.dx << "," << c.dy;
        EXPECT_EQ(columns.right, c.columns.right) << c.dx << "," << c.dy;
        EXPECT_EQ(rows.top, c.rows.top) << c.dx << "," << c.dy;
        EXPECT_EQ(rows.bottom, c.rows.bottom) << c.dx << "," << c.dy;
    }
    // With null rectangle pointers the call returns 0, yet it still leaves the origin at (7, -2),
    // which are the dx and dy given.
    EXPECT_EQ(quarls::ScrollBackgroundMask(m, 7, -2, nullptr, nullptr), 0);
    EXPECT_EQ(m.originX, 7);
    EXPECT_EQ(m.originY, -2);
}

TEST_F(BackgroundMaskTest, ScrollMovesThePixels) {
    Mask m;
    ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 64, 8, 0, 0, 3), 1);
    quarls::FillBackgroundMaskRect(m, 8, 2, 8, 2, 1);
    quarls::FillBackgroundMaskRect(m, 3, 0, 3, 0, 1);
    quarls::FillBackgroundMaskRect(m, 20, 5, 20, 5, 2);
    MaskRect columns, rows;
    // The pixel at (8, 2) should land on (16, 3), (3, 0) on (11, 1), and the platform pixel at
    // (20, 5) on (28, 6).
    ASSERT_EQ(quarls::ScrollBackgroundMask(m, 3, 1, &columns, &rows), 1);  // q = -1, one row down
    // The origin is put back so that the points below read plain mask coordinates.
    m.originX = 0;
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 16, 3, 0), 1);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 11, 1, 0), 1);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 3, 0, 0), 1);  // uncovered: kept
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 8, 2, 0), 0);  // moved over from (0, 1)
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 28, 6, 1), 1);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 20, 5, 1), 0);  // moved over by row 4
}

TEST_F(BackgroundMaskTest, NothingHappensWithoutStorage) {
    Mask m;
    // Planes 0 succeeds but allocates nothing; every operation after it does nothing and returns
    // 0.
    ASSERT_EQ(quarls::CreateBackgroundMask(m, kHeap, 64, 8, 0, 0, 0), 1);
    EXPECT_EQ(m.storage, nullptr);
    quarls::FillBackgroundMask(m, 3);
    EXPECT_EQ(quarls::FillBackgroundMaskRect(m, 0, 0, 10, 10, 3), 0);
    EXPECT_EQ(quarls::TestBackgroundPoint(m, 0, 0, 0), 0);
    EXPECT_EQ(quarls::TestBackgroundRect(m, 0, 0, 10, 10, 1), 0);
    MaskRect r;
    EXPECT_EQ(quarls::ScrollBackgroundMask(m, 8, 1, &r, &r), 0);
}

// Random masks (margins, planes) and random sequences of every operation,
// with clips and origins anywhere (also outside the bounds), against the
// model; the planes are compared whole after each operation and every test
// answer is checked.
TEST_F(BackgroundMaskTest, OperationsMatchThePixelModel) {
    // The fixed seed makes any failing round and step repeat exactly.
    std::mt19937 random(104);
    for (int round = 0; round < 40; ++round) {
        Mask m;
        // Widths of 33..122 and heights of 1..30; margins and rectangles are random too, some of
        // them negative.
        const int32_t w = 33 + random() % 90, h = 1 + random() % 30;
        const uint32_t planes = 1 + random() % 3;
        ASSERT_EQ(
            random() % 2
                ? quarls::CreateBackgroundMask(m, kHeap, w, h, random() % 20, random() % 5, planes)
                : quarls::CreateBackgroundMaskRect(m, kHeap, w, h, int32_t(random() % 40) - 20,
                                                   int32_t(random() % 10) - 5, random() % 100,
                                                   random() % 30, planes),
            1);
        mask_models::Background model(m);
        // Picks a value from 20 below low to 20 above high, so operations also land outside the
        // bounds.
        auto coordinate = [&](int32_t low, int32_t high) {
            return low - 20 + int32_t(random() % uint32_t(high - low + 41));
        };
        for (int step = 0; step < 120; ++step) {
            // The model is refreshed from the mask before each step, so a mismatch points at that
            // step's operation alone.
            model.m = m;
            model.Load(m);
            const int op = random() % 9;
            const int32_t x = coordinate(m.left, m.right), y = coordinate(m.top, m.bottom);
            if (op == 0) {
                const int32_t x2 = x + int32_t(random() % 60) - 5;
                const int32_t y2 = y + int32_t(random() % 12) - 2;
                const uint32_t values = random() % 4;
                ASSERT_EQ(quarls::FillBackgroundMaskRect(m, x, y, x2, y2, values),
                          model.FillRect(x, y, x2, y2, values));
            } else if (op == 1 || op == 2) {
                const Grid g =
                    mask_models::RandomGrid(random, 1 + random() % 40, 1 + random() % 12, 50);
                const std::vector<uint8_t> record = mask_models::PackRecord(g);
                if (op == 1) {
                    const uint32_t selected = random() % 4, values = random() % 4;
                    quarls::StampMask(m, mask_models::AsMask(record), x, y, selected, values);
                    model.Stamp(g, x, y, selected, values);
                } else {
                    quarls::StampMaskEdges(m, mask_models::AsMask(record), x, y);
                    model.StampEdges(g, x, y);
                }
            } else if (op == 3) {
                if (random() % 4 == 0) {
                    quarls::SetBackgroundMaskClip(m, nullptr);
                } else {
                    const MaskRect clip{x, y, x + int32_t(random() % 100) - 10,
                                        y + int32_t(random() % 30) - 3};
                    quarls::SetBackgroundMaskClip(m, &clip);
                }
                // Clip and origin changes have no result to compare, so they skip the whole-plane
                // check at the end of the step.
                continue;
            } else if (op == 4) {
                quarls::SetBackgroundMaskOrigin(m, int32_t(random() % 21) - 10,
                                                int32_t(random() % 11) - 5);
                continue;
            } else if (op == 5) {
                const int32_t dx = int32_t(random() % 41) - 20, dy = int32_t(random() % 9) - 4;
                const int64_t t = int64_t(m.originX) - dx;
                // Division by 8 rounded toward minus infinity, in 64 bits; for example origin 0
                // and dx 3 give t = -3 and q = -((7 + 3) / 8) = -1.
                const int64_t q = t >= 0 ? t / 8 : -((7 - t) / 8);
                MaskRect columns, rows;
                const int32_t moved = quarls::ScrollBackgroundMask(m, dx, dy, &columns, &rows);
                // The call reports a move exactly when whole bytes or rows shift.
                ASSERT_EQ(moved, q != 0 || dy != 0);
                if (moved) {
                    model.Scroll(q, dy);
                    // Both redraw rectangles must lie inside the mask bounds.
                    for (const MaskRect& r : {columns, rows}) {
                        ASSERT_GE(r.left, m.left);
                        ASSERT_LE(r.right, m.right);
                        ASSERT_GE(r.top, m.top);
                        ASSERT_LE(r.bottom, m.bottom);
                    }
                }
            } else if (op == 6) {
                const uint32_t values = random() % 4;
                // FillBackgroundMask returns nothing, so the model is updated by hand: each
                // present plane takes bit p of values, or bit 1 when the planes are shared.
                quarls::FillBackgroundMask(m, values);
                for (int p = 0; p < 2; ++p)
                    if (model.Present(p))
                        for (auto& s : model.planes[p].solid)
                            s = (values >> (model.Shared() ? 1 : p)) & 1;
            } else {
                // Twenty point and rectangle queries per step, on plane numbers 0 to 2, with
                // widths from -2 and heights from -1, so empty and negative rectangles are queried
                // too.
                for (int i = 0; i < 20; ++i) {
                    const int32_t px = coordinate(m.left, m.right),
                                  py = coordinate(m.top, m.bottom);
                    const int32_t plane = random() % 3;
                    ASSERT_EQ(quarls::TestBackgroundPoint(m, px, py, plane),
                              model.Point(px, py, plane));
                    const int32_t rw = int32_t(random() % 40) - 2, rh = int32_t(random() % 8) - 1;
                    ASSERT_EQ(quarls::TestBackgroundRect(m, px, py, rw, rh, plane),
                              model.Rect(px, py, rw, rh, plane));
                }
            }
            // After every fill, stamp, scroll or query step, the planes must match the model
            // whole.
            ASSERT_TRUE(model.Matches(m)) << "round " << round << " step " << step << " op " << op;
        }
    }
}

}  // namespace
