// Single pixels whose results pin the arithmetic of the block transfers,
// the fourth byte at 32 bits, and the cases the kernels refuse.
#include <gtest/gtest.h>

#include <cstdint>

#include "render/portable/ink_effects.h"
#include "tests/render/portable/block_fixture.h"

namespace quarls {
namespace test {
namespace {

struct PinnedCase {
    const char* what;
    int depth;
    bool keyed;
    int code;
    uint32_t parameter;
    bool mmx;
    uint32_t src;
    uint32_t dst;
    int alpha;  // source alpha byte, or -1 for none
    uint32_t key;
    uint32_t expected;
};

// Each row is one 1x1 transfer. Take the first row as a worked example: blend gives (s x (128 - p)
// + d x p) >> 7 per channel, so p = 64 is the mean. Red is (200 + 100) / 2 = 0x96, green is (100 +
// 200) / 2 = 0x96, and blue is (0 + 50) / 2 = 0x19. Mono of pure red gives (5 x 255) >> 4 = 79 =
// 0x4F. At 15 bits, 20 + 20 red saturates at 31.
const PinnedCase kPinned[] = {
    {"blend p=64 at 24 bits", 3, false, INK_BLEND, 64, false, 0xC86400, 0x64C832, -1, 0, 0x969619},
    {"blend p=64 at 32 bits writes fourth byte 0", 4, false, INK_BLEND, 64, false, 0xABC86400, 0x7764C832, -1, 0,
     0x00969619},
    {"blend p=64 keeps the source's fourth byte with MMX", 4, true, INK_BLEND, 64, true, 0xABC86400, 0x7764C832, -1,
     1, 0xAB969619},
    {"blend p=0 copies", 3, false, INK_BLEND, 0, false, 0x123456, 0x654321, -1, 0, 0x123456},
    {"blend p=128 keeps the destination", 3, false, INK_BLEND, 128, false, 0x123456, 0x654321, -1, 0, 0x654321},
    {"mono of pure red", 3, false, INK_MONO, 0, false, 0xFF0000, 0x000000, -1, 0, 0x4F4F4F},
    {"15-bit add saturates", 1, false, INK_ADD, 0, false, 20 << 10, 20 << 10, -1, 0, 31 << 10},
    {"15-bit subtract stops at 0", 1, false, INK_SUB, 0, false, 5 << 10, 3 << 10, -1, 0, 0},
    {"16-bit green adds to 63", 2, false, INK_ADD, 0, false, 40 << 5, 40 << 5, -1, 0, 63 << 5},
    {"15-bit invert flips all 16 bits", 1, false, INK_INVERT, 0, false, 0x0001, 0, -1, 0, 0xFFFE},
    {"32-bit keyed copy skips the key word", 4, true, INK_NONE, 0, false, 0x00000000, 0x11223344, -1, 0, 0x11223344},
    {"32-bit keyed copy copies black with a fourth byte", 4, true, INK_NONE, 0, false, 0xFF000000, 0x11223344, -1, 0,
     0xFF000000},
    {"alpha 128 mixes evenly", 3, true, INK_NONE, 0, false, 0xC86400, 0x64C832, 128, 0, 0x969619},
    {"alpha 0 leaves the destination", 3, true, INK_NONE, 0, false, 0xC86400, 0x64C832, 0, 0x999999, 0x64C832},
    {"alpha 255 copies even the key", 4, true, INK_NONE, 0, false, 0x00000000, 0x64C832, 255, 0, 0x00000000},
    {"alpha 128 at 32 bits writes fourth byte 0", 4, true, INK_NONE, 0, false, 0xFFC86400, 0xFF64C832, 128, 0,
     0x00969619},
    {"keyed invert keeps the fourth byte", 4, true, INK_INVERT, 0, false, 0xAB123456, 0, -1, 1, 0xABEDCBA9},
    {"opaque invert inverts the fourth byte", 4, false, INK_INVERT, 0, false, 0xAB123456, 0, -1, 0, 0x54EDCBA9},
    {"xor on the whole word", 4, false, INK_XOR, 0, false, 0xFF000000, 0x0F0000FF, -1, 0, 0xF00000FF},
    {"add at 32 bits writes fourth byte 0", 4, false, INK_ADD, 0, false, 0xFF808080, 0xFF808080, -1, 0, 0x00FFFFFF},
    {"andnot", 3, false, INK_ANDNOT, 0, false, 0x0F0F0F, 0xFFFFFF, -1, 0, 0xF0F0F0},
    {"over-key blend: the key stands for the colour", 3, true, INK_BLEND_OVER_KEY, (64u << 24) | 0x0000C8, false,
     0x000000, 0x000001, -1, 0x000001, 0x640000},
    {"except blend leaves the colour", 3, true, INK_BLEND_EXCEPT, (64u << 24) | 0x030201, false, 0xFFFFFF,
     0x010203, -1, 0, 0x010203},
    {"code 7 copies", 2, false, 7, 0, false, 0xBEEF, 0x1234, -1, 0, 0xBEEF},
    {"code 13 copies", 2, true, INK_EFFECTEX, 0, false, 0xBEEF, 0x1234, -1, 0, 0xBEEF},
    {"an unknown code copies", 4, false, 500, 0, false, 0xBEEF, 0x1234, -1, 0, 0xBEEF},
    {"8-bit invert works on the index", 0, false, INK_INVERT, 0, false, 5, 0, -1, 0, 0xFA},
};

// For every pinned case, a 1x1 source and destination are built, and the routine is picked as Blit
// would pick it. The routine must report 1, and the destination's raw word must equal the expected
// value.
TEST(BlitEdges, PinnedResults) {
    TestPalette palette;
    for (const PinnedCase& c : kPinned) {
        // The source gets an alpha plane only when the case gives an alpha byte. Without an alpha
        // plane, keyed mode compares with the key.
        TestBlock s(c.depth, 1, 1, BlockOptions{false, false, c.alpha >= 0}), d(c.depth, 1, 1);
        // Only the 8-bit case reads this palette. It holds black at index 0, so for "8-bit invert"
        // index 5 ^ 0xFF becomes 0xFA.
        s.UsePalette(&palette.view);
        d.UsePalette(&palette.view);
        s.SetRaw(0, 0, c.src);
        d.SetRaw(0, 0, c.dst);
        if (c.alpha >= 0) s.AlphaAt(0, 0) = uint8_t(c.alpha);
        s.b.transparentNative = c.key;
        // The MMX capability is read from the destination's flags. With it, a 32-bit blend keeps
        // the source's fourth byte (0xAB) instead of writing 0.
        d.b.flags = c.mmx ? kCapabilityMMX : 0;
        // The routine table comes from the source block.
        const PixelRoutines& r = s.Routines();
        // Code 0 selects the plain copy routines, and any other code selects the ink variants with
        // the parameter. In the over-key case the destination 0x000001 equals the key, so it is
        // blended as the colour 0x0000C8, whose red byte is 0xC8. That gives red (0 + 200) / 2 =
        // 0x64.
        const int32_t result =
            c.keyed ? (c.code == 0 ? r.CopyKeyed(&d.b, 0, 0, &s.b, 0, 0, 1, 1)
                                   : r.CopyKeyedInk(&d.b, 0, 0, &s.b, 0, 0, 1, 1, c.code, c.parameter))
                    : (c.code == 0 ? r.CopyOpaque(&d.b, 0, 0, &s.b, 0, 0, 1, 1)
                                   : r.CopyOpaqueInk(&d.b, 0, 0, &s.b, 0, 0, 1, 1, c.code, c.parameter));
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(d.Raw(0, 0), c.expected) << c.what << std::hex << " got " << d.Raw(0, 0);
    }
}

// The callback ignores both colours and returns white. It exists only to show that ApplyOpaque
// refuses work without a palette.
uint32_t White(uint32_t, uint32_t, uintptr_t) { return 0xFFFFFF; }

// Without a destination palette the 8-bit routines that need colours draw
// nothing and report 0; index arithmetic still works.
TEST(BlitEdges, EightBitsWithoutPalette) {
    // Four 8-bit pixels are used, and neither block gets a palette. Every source alpha byte is
    // 128, so a keyed transfer must mix colours instead of picking one side.
    TestBlock s(0, 4, 1, BlockOptions{false, false, true}), d(0, 4, 1);
    for (int x = 0; x < 4; ++x) s.SetRaw(x, 0, 0x0F), d.SetRaw(x, 0, 0xF0), s.AlphaAt(x, 0) = 128;
    const PixelRoutines& r = s.Routines();
    EXPECT_EQ(r.CopyOpaqueInk(&d.b, 0, 0, &s.b, 0, 0, 4, 1, INK_BLEND, 64), 0);
    // With the source's alpha plane, even a keyed copy has to mix, and mixing needs colours.
    EXPECT_EQ(r.CopyKeyed(&d.b, 0, 0, &s.b, 0, 0, 4, 1), 0);
    EXPECT_EQ(r.CopyKeyedInk(&d.b, 0, 0, &s.b, 0, 0, 4, 1, INK_XOR, 0), 0) << "the alpha mix needs colours";
    EXPECT_EQ(r.ApplyOpaque(&d.b, 0, 0, &s.b, 0, 0, 4, 1, White, 0), 0);
    // The refused calls left the destination as it was.
    EXPECT_EQ(d.Raw(0, 0), 0xF0u);
    // OR works on the indices alone: 0x0F | 0xF0 = 0xFF.
    EXPECT_EQ(r.CopyOpaqueInk(&d.b, 0, 0, &s.b, 0, 0, 4, 1, INK_OR, 0), 1);
    EXPECT_EQ(d.Raw(3, 0), 0xFFu);
}

// At every depth, a zero-width or zero-height rectangle succeeds and writes nothing. A keyed
// callback transfer with a null callback is refused with 0.
TEST(BlitEdges, EmptyRectanglesAndNullCallbacks) {
    for (int depth = 0; depth < 5; ++depth) {
        TestBlock s(depth, 2, 2), d(depth, 2, 2);
        s.SetRaw(0, 0, 0x55);
        const PixelRoutines& r = s.Routines();
        EXPECT_EQ(r.CopyOpaque(&d.b, 0, 0, &s.b, 0, 0, 0, 2), 1);
        EXPECT_EQ(r.CopyKeyedInk(&d.b, 0, 0, &s.b, 0, 0, 2, 0, INK_INVERT, 0), 1);
        // The destination still holds the zero bytes it was allocated with.
        EXPECT_EQ(d.Raw(0, 0), 0u);
        EXPECT_EQ(r.ApplyKeyed(&d.b, 0, 0, &s.b, 0, 0, 1, 1, nullptr, 0), 0);
    }
}

}  // namespace
}  // namespace test
}  // namespace quarls
