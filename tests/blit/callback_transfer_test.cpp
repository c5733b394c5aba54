// BlitRaster, BlitKernel and the block readers on memory surfaces.
#include <algorithm>

#include "tests/blit/blit_fixture.h"

namespace {

// Swaps byte 0 and byte 2 of the source word, keeps byte 1 and drops byte 3, so 0x00AABBCC becomes
// 0x00CCBBAA. The destination and the user value are ignored.
uint32_t SwapRedBlue(uint32_t, uint32_t src, uintptr_t) {
    return (src & 0xFF) << 16 | (src & 0xFF00) | (src >> 16 & 0xFF);
}

// Adds the two words and keeps 24 bits, with no guard against one channel carrying into the next.
// The test therefore picks sums that stay below 256 in every byte, such as 100 + 30 = 130.
uint32_t AddDest(uint32_t dest, uint32_t src, uintptr_t) { return (dest + src) & 0xFFFFFF; }

TEST_F(Transfers, BlitRasterCallsBackPerPixelSkippingTheKeyInKeyedMode) {
    cSurfaceImplementation* s = Make(24, 3, 1);
    cSurfaceImplementation* d = Make(24, 3, 1);
    s->SetTransparentColor(Rgb(0, 255, 0));
    s->SetPixelRGB(0, 0, Rgb(10, 20, 30));
    s->SetPixelRGB(1, 0, Rgb(0, 255, 0));
    s->SetPixelRGB(2, 0, Rgb(1, 2, 3));
    for (int x = 0; x < 3; ++x) d->SetPixelRGB(x, 0, Rgb(100, 100, 100));
    // In keyed mode the middle pixel equals the key, so the callback is skipped for it and its
    // destination stays grey. The other two become destination plus source: (100,100,100) +
    // (10,20,30) = (110,120,130).
    EXPECT_EQ(s->BlitRaster(d, 0, 0, 0, 0, 3, 1, BLIT_TRANSPARENT, AddDest, 0), 1);
    EXPECT_EQ(RgbAt(d, 0, 0), Rgb(110, 120, 130));
    EXPECT_EQ(RgbAt(d, 1, 0), Rgb(100, 100, 100));
    EXPECT_EQ(RgbAt(d, 2, 0), Rgb(101, 102, 103));
    // In opaque mode the key pixel goes through the callback as well. Swapping red and blue leaves
    // (0,255,0) unchanged, so it lands as it is, while (1,2,3) arrives as (3,2,1).
    EXPECT_EQ(s->BlitRaster(d, 0, 0, 0, 0, 3, 1, BLIT_OPAQUE, SwapRedBlue, 0), 1);
    EXPECT_EQ(RgbAt(d, 1, 0), Rgb(0, 255, 0));
    EXPECT_EQ(RgbAt(d, 2, 0), Rgb(3, 2, 1));
}

TEST_F(Transfers, BlitRasterRefusals) {
    cSurfaceImplementation* s = Make(24, 3, 1);
    EXPECT_EQ(s->BlitRaster(Make(32, 3, 1), 0, 0, 0, 0, 3, 1, 0, AddDest, 0), 0) << "other depth";
    EXPECT_EQ(s->BlitRaster(nullptr, 0, 0, 0, 0, 3, 1, 0, AddDest, 0), 0);
    EXPECT_EQ(s->BlitRaster(Make(24, 3, 1), 0, 0, 0, 0, 3, 1, 0, nullptr, 0), 0) << "no callback";
    // The first coordinate pair is the destination's. An x of 5 on a surface 3 pixels wide leaves
    // nothing to transfer.
    EXPECT_EQ(s->BlitRaster(Make(24, 3, 1), 5, 0, 0, 0, 3, 1, 0, AddDest, 0), 0) << "clipped away";
    PlainSurface locked(24, 3, 1);
    locked.failLock = true;
    EXPECT_EQ(locked.BlitRaster(Make(24, 3, 1), 0, 0, 0, 0, 3, 1, 0, AddDest, 0), 0) << "lock";
}

TEST_F(Transfers, BlitRasterOnEightBitsWorksInPaletteColours) {
    cSurfaceImplementation* s = Make(8, 1, 1);
    cSurfaceImplementation* d = Make(8, 1, 1);
    // White is chosen because the swap leaves it unchanged. If the callback were handed the raw
    // index, the swap would move it into the third byte. Handed the colour, it returns white, and
    // the pixel keeps white's index.
    const int white = s->GetColorIndex(Rgb(255, 255, 255));
    Row(s, 0)[0] = uint8_t(white);
    EXPECT_EQ(s->BlitRaster(d, 0, 0, 0, 0, 1, 1, 0, SwapRedBlue, 0), 1);
    EXPECT_EQ(Row(d, 0)[0], white);
}

TEST_F(Transfers, ReadBlocksClampOrKeyOutsideTheClipRectangle) {
    cSurfaceImplementation* s = Make(32, 3, 3);
    s->SetTransparentColor(Rgb(9, 9, 9));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) s->SetPixelRGB(x, y, Rgb(x, y, 1));
    // Only the 2x2 block at the origin stays inside the clip rectangle.
    s->SetClipRect(0, 0, 2, 2);
    uint32_t clamped[9], keyed[9];
    // The 3x3 block starting at (1,1) overlaps the clip rectangle only at its first entry, (1,1).
    // The clamped read fills every other entry from that same nearest inside pixel.
    s->ReadBlockClamped(1, 1, 3, 3, clamped);
    s->ReadBlockKeyed(1, 1, 3, 3, keyed);
    const uint32_t c11 = Rgb(1, 1, 1), key = Rgb(9, 9, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(clamped[i], c11) << i;
    EXPECT_EQ(keyed[0], c11);
    for (int i = 1; i < 9; ++i) EXPECT_EQ(keyed[i], key) << i;
    uint32_t inside[4];
    // Entries run row by row, so entry 1 is (1,0) and entry 2 is (0,1).
    s->ReadBlockKeyed(0, 0, 2, 2, inside);
    EXPECT_EQ(inside[1], Rgb(1, 0, 1));
    EXPECT_EQ(inside[2], Rgb(0, 1, 1));
}

// Mean of the 3x3 destination block: each destination pixel becomes the
// mean of its neighbourhood as it was before the transfer began.
uint32_t MeanOfDest(const uint32_t* d, const uint32_t*, uintptr_t) {
    uint32_t sum = 0;
    // Only the low byte is summed, which is where the test's graded values lie. Nine values of at
    // most 135 each cannot overflow the sum.
    for (int i = 0; i < 9; ++i) sum += d[i] & 0xFF;
    return sum / 9;
}

TEST_F(Transfers, BlitKernelReadsASnapshotClampedToTheClipRectangle) {
    cSurfaceImplementation* s = Make(24, 4, 4);
    cSurfaceImplementation* d = Make(24, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) d->SetPixelRGB(x, y, Rgb(9 * (y * 4 + x), 0, 0));
    std::vector<uint32_t> before(16);
    // This snapshot is taken before the transfer, because the kernel must see the old neighbours
    // even after some pixels have been rewritten.
    for (int i = 0; i < 16; ++i) before[i] = RgbAt(d, i % 4, i / 4) & 0xFF;
    // The callback ignores the source, so the blank source surface plays no part. Only the
    // destination's old neighbourhood feeds each result.
    EXPECT_EQ(s->BlitKernel(d, 0, 0, 0, 0, 4, 4, 3, 3, 1, 1, 0, 0, MeanOfDest, 0), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t sum = 0;
            for (int k = -1; k <= 1; ++k)
                for (int m = -1; m <= 1; ++m) {
                    // Neighbours are clamped to 0..3, matching the clip rectangle of the whole
                    // surface. For example, at corner (0,0) the sum is 0*4 + 9*2 + 36*2 + 45 =
                    // 135, and 135 / 9 = 15.
                    const int cx = std::min(3, std::max(0, x + m)), cy = std::min(3, std::max(0, y + k));
                    sum += before[cy * 4 + cx];
                }
            EXPECT_EQ(RgbAt(d, x, y), sum / 9) << x << "," << y;
        }
}

TEST_F(Transfers, BlitKernelRefusals) {
    cSurfaceImplementation* s = Make(24, 4, 4);
    cSurfaceImplementation* d = Make(24, 4, 4);
    // A kernel width of 0 is refused.
    EXPECT_EQ(s->BlitKernel(d, 0, 0, 0, 0, 4, 4, 0, 3, 1, 1, 1, 1, MeanOfDest, 0), 0);
    EXPECT_EQ(s->BlitKernel(d, 0, 0, 0, 0, 4, 4, 3, 3, 1, 1, 1, 1, nullptr, 0), 0);
    EXPECT_EQ(s->BlitKernel(Make(16, 4, 4), 0, 0, 0, 0, 4, 4, 3, 3, 1, 1, 1, 1, MeanOfDest, 0), 0);
    // Sizes that would overflow or exhaust memory are refused, not wrapped.
    EXPECT_EQ(s->BlitKernel(d, 0, 0, 0, 0, 4, 4, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0, 0, MeanOfDest, 0), 0);
    EXPECT_EQ(s->BlitKernel(d, 0, 0, 0, 0, 4, 4, 3, 3, 1, 1, 0x40000000, 0x40000000, MeanOfDest, 0), 0);
    EXPECT_EQ(s->BlitKernel(d, 0, 0, 0, 0, 4, 4, 3, 3, 1, 1, -3, -3, MeanOfDest, 0), 0) << "no area";
}

}  // namespace
