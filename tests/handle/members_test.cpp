// Handle members that do more than forward, on real memory surfaces of every
// depth: cropping, the alpha channel, palettes, transparency, the origin and
// the device-context clip, collisions, and an unattached handle.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/portable/file_errors.h"
#include "surface/library_startup.h"
#include "surface/surface.h"
#include "tests/support/guard_page.h"
#include "tests/support/recording_surface.h"
#include "tests/support/library_fixture.h"

namespace {

constexpr int kDepths[] = {8, 15, 16, 24, 32};
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

class HandleMembers : public LibraryTest {
protected:

    // A memory surface of the library, filled with black.
    static bool Make(cSurface& s, int bits, int w, int h) {
        return CreateMemorySurface(s, bits, w, h) && s.Fill(0) != 0;
    }
    static uint32_t At(cSurface& s, int x, int y) {
        uint32_t rgb = 0xDEADBEEF;
        s.GetPixelRGB(x, y, &rgb);
        return rgb;
    }
};

// FillNative writes the value's low byte into every byte of the surface,
// whatever its depth; a clip rectangle limits it to the clipped pixels'
// bytes.
TEST_F(HandleMembers, FillNativeChangesEveryByteAtEveryDepth) {
    for (int bits : {8, 16, 24, 32}) {
        cSurface s;
        ASSERT_TRUE(Make(s, bits, 7, 3)) << bits;
        // Bytes per pixel are rounded up, then multiplied by the width: 24 bits give 3 × 7 = 21
        // bytes. Only these bytes of each row are checked, so any padding up to the pitch is
        // ignored.
        const int rowBytes = 7 * ((bits + 7) / 8);
        // Only the low byte 0xA5 is expected in the surface; the 0x100 bit of the value is
        // dropped.
        ASSERT_TRUE(s.FillNative(0x1A5)) << bits;
        // The implementation must be locked before firstRow and pitch are read, and it is unlocked
        // after the bytes are checked.
        ASSERT_TRUE(s.impl->Lock());
        const uint8_t* first = s.impl->firstRow;
        // Rows are addressed through the pitch rather than rowBytes because a stored row can be
        // longer than its pixels.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < rowBytes; ++x)
                EXPECT_EQ(first[y * s.impl->pitch + x], 0xA5) << bits << " bits, byte " << x << " of row " << y;
        s.impl->Unlock();

        ASSERT_TRUE(s.Fill(0));
        // The arguments are x, y, width, height: pixels 2 to 4 of row 1.
        s.SetClipRect(2, 1, 3, 1);
        ASSERT_TRUE(s.FillNative(0x5A)) << bits;
        ASSERT_TRUE(s.impl->Lock());
        const int bytes = (bits + 7) / 8;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < rowBytes; ++x) {
                // Clipped pixels 2 to 4 cover bytes 2·bytes up to 5·bytes. At 32 bits that is
                // bytes 8 to 19 of row 1.
                const bool inside = y == 1 && x >= 2 * bytes && x < 5 * bytes;
                EXPECT_EQ(first[y * s.impl->pitch + x], inside ? 0x5A : 0) << bits << " bits, byte " << x << " of row " << y;
            }
        s.impl->Unlock();
    }
}

TEST_F(HandleMembers, CropToOpaqueEveryDepth) {
    for (int bits : kDepths) {
        cSurface s;
        ASSERT_TRUE(Make(s, bits, 10, 8)) << bits;
        // The red block covers x 2 to 5 and y 3 to 4. The green pixel lands on its last pixel, so
        // the opaque box is (2, 3) to (6, 5) with right and bottom exclusive.
        s.FillRectRGB(2, 3, 4, 2, Rgb(200, 40, 40));
        s.SetPixelRGB(5, 4, Rgb(40, 200, 40));
        // The colours are read back rather than taken from Rgb, so rounding at 8, 15 and 16 bits
        // does not affect the comparison.
        const uint32_t inside = At(s, 2, 3), corner = At(s, 5, 4);
        RECT box = {};
        ASSERT_TRUE(s.CropToOpaque(&box)) << bits;
        EXPECT_EQ(box.left, 2);
        EXPECT_EQ(box.top, 3);
        EXPECT_EQ(box.right, 6);
        EXPECT_EQ(box.bottom, 5);
        EXPECT_EQ(s.GetWidth(), 4);
        EXPECT_EQ(s.GetHeight(), 2);
        EXPECT_EQ(s.GetDepth(), bits);
        // After the crop, (0, 0) is the old (2, 3) and (3, 1) is the old (5, 4).
        EXPECT_EQ(At(s, 0, 0), inside);
        EXPECT_EQ(At(s, 3, 1), corner);
        // Already cropped: nothing to remove, the implementation stays.
        cSurfaceImplementation* before = s.impl;
        EXPECT_FALSE(s.CropToOpaque()) << bits;
        EXPECT_EQ(s.impl, before);
    }
}

TEST_F(HandleMembers, CropToOpaqueJudgesTheAlphaChannel) {
    cSurface s;
    ASSERT_TRUE(Make(s, 32, 9, 9));
    // Every colour pixel is non-black, so only the alpha plane can narrow the crop.
    s.Fill(Rgb(90, 90, 90));  // every colour pixel opaque
    ASSERT_NE(s.CreateAlpha(), nullptr);
    // Only row 4, column 3 of the alpha plane is opaque, so the crop shrinks to that one pixel.
    s.GetAlphaBuffer()[4 * s.GetAlphaPitch() + 3] = 255;
    ASSERT_TRUE(s.CropToOpaque());
    EXPECT_EQ(s.GetWidth(), 1);
    EXPECT_EQ(s.GetHeight(), 1);
    ASSERT_TRUE(s.HasAlpha()) << "the alpha channel travels with the crop";
    EXPECT_EQ(s.GetAlphaBuffer()[0], 255);
}

TEST_F(HandleMembers, AlphaMembersEveryDepth) {
    for (int bits : kDepths) {
        cSurface s;
        ASSERT_TRUE(Make(s, bits, 5, 3)) << bits;
        EXPECT_FALSE(s.HasAlpha());
        EXPECT_EQ(s.GetAlphaBuffer(), nullptr);
        uint8_t* plane = s.CreateAlpha();
        ASSERT_NE(plane, nullptr);
        EXPECT_TRUE(s.HasAlpha());
        // A width of 5 gives an alpha row step of 8; the plane's rows are longer than the width.
        EXPECT_EQ(s.GetAlphaPitch(), 8);
        EXPECT_EQ(plane[7], 0) << "zero-filled";

        // Each source row is 6 bytes with 99 past the surface's width of 5, and it is passed with
        // a row step of 6.
        const uint8_t rows[3][6] = {{1, 2, 3, 4, 5, 99}, {6, 7, 8, 9, 10, 99}, {11, 12, 13, 14, 15, 99}};
        EXPECT_EQ(s.SetAlpha(&rows[0][0], 6), 1);
        // Row 1, column 4 sits at plane offset 8 + 4 and holds the source's 10.
        EXPECT_EQ(plane[8 + 4], 10);
        // Byte 5 is row 0's padding. The 99 at source column 5 must not reach it.
        EXPECT_EQ(plane[5], 0) << "only the width is copied";

        int32_t pitch = 0;
        // DetachAlpha hands out the plane and its step and leaves the handle without alpha. The
        // plane is released with std::free.
        uint8_t* handed = s.DetachAlpha(&pitch);
        EXPECT_EQ(handed, plane);
        EXPECT_EQ(pitch, 8);
        EXPECT_FALSE(s.HasAlpha());
        std::free(handed);  // the caller owns it now

        // A caller's bottom-up plane: the top row is the last in memory.
        uint8_t mine[3 * 8] = {};
        // With step −8, the top row starts at mine + 16, row 1 at mine + 8 and row 2 at mine
        // itself.
        s.AttachAlpha(mine + 16, -8);
        EXPECT_EQ(s.GetAlphaPitch(), -8);
        // alphaMemory holds the lowest address of the bottom-up plane, not the top row.
        EXPECT_EQ(s.impl->alphaMemory, mine);
        EXPECT_EQ(s.SetAlpha(&rows[0][0], 6), 1);
        EXPECT_EQ(mine[16], 1);
        // Row 2, column 4 takes the source's 15 and sits at mine[4].
        EXPECT_EQ(mine[0 + 4], 15);
        // Row step 0: the plane's own, read top-down from the source.
        const uint8_t packed[3 * 8] = {21, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0, 23};
        // With step 0, source rows are read 8 bytes apart: packed[0], [8] and [16] fill rows 0, 1
        // and 2, which are mine + 16, + 8 and + 0.
        EXPECT_EQ(s.SetAlpha(packed, 0), 1);
        EXPECT_EQ(mine[16], 21);
        EXPECT_EQ(mine[8], 22);
        EXPECT_EQ(mine[0], 23);
        int32_t out = 0;
        // The pointer handed back is the top row given to AttachAlpha, together with its negative
        // step.
        EXPECT_EQ(s.DetachAlpha(&out), mine + 16);
        EXPECT_EQ(out, -8);
        // Once nothing is attached, a null pitch pointer is accepted and the result is null.
        EXPECT_EQ(s.DetachAlpha(nullptr), nullptr);
    }
}

// SetAlpha copies min(|row step|, width) bytes of each source row, whatever
// the step: the smallest step has a magnitude no 32-bit value holds, yet
// reads no more than the others. The source is the 4 bytes before a
// no-access page.
TEST_F(HandleMembers, SetAlphaReadsOneRowAtAnyStep) {
    // Reading even one byte past the 4 given bytes would touch the no-access page and fault.
    GuardedBlock source(4);
    ASSERT_TRUE(source);
    const uint8_t values[4] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(source.data(), values, sizeof values);
    struct Case {
        int32_t step;
        int bytes;  // copied into the 4-byte row
    } cases[] = {
        {INT32_MIN, 4}, {INT32_MIN + 1, 4}, {-1, 1}, {0, 4}, {1, 1}, {3, 3}, {4, 4},
        {5, 4},         {INT32_MAX, 4},
    };
    for (const Case& c : cases) {
        cSurface s;
        ASSERT_TRUE(Make(s, 32, 4, 1));
        // SetAlpha on a surface without alpha creates the plane, since GetAlphaBuffer is non-null
        // afterwards.
        EXPECT_EQ(s.SetAlpha(source.data(), c.step), 1) << c.step;
        const uint8_t* plane = s.GetAlphaBuffer();
        ASSERT_NE(plane, nullptr) << c.step;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(plane[x], x < c.bytes ? values[x] : 0) << "step " << c.step << ", byte " << x;
    }
}

TEST_F(HandleMembers, TransparencyEveryDepth) {
    // White is stored as the depth can hold it. 15 bits keep 5 bits per channel, giving 248. 16
    // bits keep 6 bits of green, giving 252.
    const struct { int bits; uint32_t stored; } cases[] = {
        {15, Rgb(248, 248, 248)}, {16, Rgb(248, 252, 248)}, {24, Rgb(255, 255, 255)}, {32, Rgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        cSurface s;
        ASSERT_TRUE(Make(s, c.bits, 4, 4));
        s.SetTransparentColor(Rgb(255, 255, 255));
        EXPECT_EQ(s.GetTransparentColor(), c.stored) << c.bits;
        const uint32_t native = s.GetTransparentNative();
        EXPECT_NE(native, 0u);
        // The all-ones value leaves both the stored colour and its native form unchanged.
        s.SetTransparentColor(0xFFFFFFFF);  // no transparent colour: the stored one stays
        EXPECT_EQ(s.GetTransparentColor(), c.stored);
        EXPECT_EQ(s.GetTransparentNative(), native);
    }
    cSurface s8;
    ASSERT_TRUE(Make(s8, 8, 4, 4));
    // At 8 bits the transparent colour becomes the nearest palette entry, and GetTransparentColor
    // reports that entry's colour.
    s8.SetTransparentColor(Rgb(250, 3, 3));
    const uint32_t nearest = s8.GetTransparentColor();
    EXPECT_EQ(nearest, s8.GetIndexColor(int32_t(s8.GetTransparentNative())));
    s8.SetTransparentColor(0xFFFFFFFF);
    EXPECT_EQ(s8.GetTransparentColor(), nearest);
}

TEST_F(HandleMembers, PalettesEveryDepth) {
    // LOGPALETTE already holds one PALETTEENTRY, so 255 more make room for 256.
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    // Entry i is red i, green 255 − i, blue 7. Index 3 is therefore Rgb(3, 252, 7).
    for (int i = 0; i < 256; ++i) logical->palPalEntry[i] = {BYTE(i), BYTE(255 - i), 7, 0};
    HPALETTE gdi = CreatePalette(logical);
    ASSERT_NE(gdi, nullptr);
    for (int bits : kDepths) {
        cSurface s, other;
        ASSERT_TRUE(Make(s, bits, 4, 4));
        ASSERT_TRUE(Make(other, 8, 4, 4));
        if (bits == 8) {
            ASSERT_TRUE(s.SetPaletteFromLogPalette(logical, 0));
            EXPECT_EQ(s.GetIndexColor(3), Rgb(3, 252, 7));
            ASSERT_TRUE(other.SetPaletteFrom(s, 0));
            // The copy leaves both surfaces reporting the same palette pointer.
            EXPECT_EQ(other.GetPalette(), s.GetPalette());
            EXPECT_EQ(s.GetErrorCode(), 0u);
        } else {
            EXPECT_FALSE(s.SetPaletteFromLogPalette(logical, 0));
            EXPECT_EQ(s.GetErrorCode(), SURFACE_ERR_UNSUPPORTED);
            s.Clear();
            ASSERT_TRUE(Make(s, bits, 4, 4));
            EXPECT_FALSE(s.SetPaletteFromHPalette(gdi, 0));
            EXPECT_EQ(s.GetErrorCode(), SURFACE_ERR_UNSUPPORTED);
            EXPECT_FALSE(s.SetPalette(other.GetPalette(), 0));
            EXPECT_EQ(s.GetColorCount(), 4) << "no palette";
        }
    }
    // A GDI palette of 3 entries on an 8-bit surface: the missing entries
    // are black, which shared palettes keep as (8, 0, 0) past entry 0.
    cSurface s;
    ASSERT_TRUE(Make(s, 8, 4, 4));
    logical->palNumEntries = 3;
    HPALETTE small = CreatePalette(logical);
    ASSERT_TRUE(s.SetPaletteFromHPalette(small, 0));
    EXPECT_EQ(s.GetIndexColor(2), Rgb(2, 253, 7));
    for (int i = 3; i < 256; ++i) ASSERT_EQ(s.GetIndexColor(i), Rgb(8, 0, 0)) << i;
    // A null GDI palette fails with SURFACE_ERR_UNSUPPORTED.
    EXPECT_FALSE(s.SetPaletteFromHPalette(nullptr, 0));
    EXPECT_EQ(s.GetErrorCode(), SURFACE_ERR_UNSUPPORTED);
    DeleteObject(small);
    DeleteObject(gdi);
}

TEST_F(HandleMembers, RemapToPaletteOfAnother) {
    // Each palette puts pure-ish red and green at the given indices. Every other entry has blue
    // 100, so the nearest match for red and green is unambiguous.
    auto paletteWith = [](int redIndex, int greenIndex) {
        auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(bytes->data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = {BYTE(i & 0x0F), BYTE(i & 0xF0), 100, 0};
        lp->palPalEntry[redIndex] = {220, 10, 10, 0};
        lp->palPalEntry[greenIndex] = {10, 220, 10, 0};
        return bytes;
    };
    auto mine = paletteWith(1, 2), theirs = paletteWith(5, 9);
    cSurface s, other;
    ASSERT_TRUE(Make(s, 8, 3, 1));
    ASSERT_TRUE(Make(other, 8, 3, 1));
    ASSERT_TRUE(s.SetPaletteFromLogPalette(reinterpret_cast<LOGPALETTE*>(mine->data()), 0));
    ASSERT_TRUE(other.SetPaletteFromLogPalette(reinterpret_cast<LOGPALETTE*>(theirs->data()), 0));
    s.SetPixelNative(0, 0, 1);
    s.SetPixelNative(1, 0, 2);
    // Indices are remapped by colour. Red moves from index 1 to 5, and green from 2 to 9.
    s.RemapToPaletteOf(other);
    uint32_t index = 0;
    ASSERT_TRUE(s.GetPixelNative(0, 0, &index));
    EXPECT_EQ(index, 5u);
    ASSERT_TRUE(s.GetPixelNative(1, 0, &index));
    EXPECT_EQ(index, 9u);
    // Not both 8-bit: nothing happens.
    cSurface deep;
    ASSERT_TRUE(Make(deep, 24, 3, 1));
    s.RemapToPaletteOf(deep);
    ASSERT_TRUE(s.GetPixelNative(0, 0, &index));
    EXPECT_EQ(index, 5u);
}

TEST_F(HandleMembers, OriginTranslatesAndReachesTheDeviceContext) {
    cSurface s;
    ASSERT_TRUE(Make(s, 24, 8, 8));
    s.SetOrigin(2, 3);
    // OffsetOrigin returns 0 here, yet the origin still moves: (2, 3) becomes (3, 4).
    EXPECT_EQ(s.OffsetOrigin(1, 1), 0) << "memory surfaces have no device-context origin";
    int32_t x = 0, y = 0;
    s.GetOrigin(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    s.SetPixelRGB(3, 4, Rgb(1, 2, 3));
    // Handle position (3, 4) minus the origin is implementation pixel (0, 0), which GetPixelFast
    // reads without translation.
    EXPECT_EQ(s.GetPixelFast(0, 0), Rgb(1, 2, 3)) << "fast members ignore the origin";
    POINT p = {};
    s.SetOrigin(POINT{-5, 6});
    s.GetOrigin(&p);
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, 6);

    std::vector<std::string> log;
    cSurface r;
    auto* rec = new RecordingSurface(&log);
    // dcOrigin makes the recording implementation take origin calls. The log shows SetOrigin and
    // OffsetOrigin each passing the resulting absolute origin, (4, 5) then (5, 4).
    rec->dcOrigin = true;
    cSurface::SetImplementation(r, rec);
    r.SetOrigin(4, 5);
    EXPECT_EQ(r.OffsetOrigin(POINT{1, -1}), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"SetDCOrigin 4,5", "SetDCOrigin 5,4"}));
}

TEST_F(HandleMembers, ClipIntoDeviceContext) {
    cSurface s;
    ASSERT_TRUE(Make(s, 24, 40, 30));
    s.SetOrigin(10, 20);
    s.SetClipRect(15, 25, 10, 5);  // implementation (5, 5, 10, 5)
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 100, 100);
    HGDIOBJ old = SelectObject(dc, bitmap);

    // The context's clip box is the handle-coordinate rectangle (15, 25) to (25, 30), not the
    // implementation's (5, 5) one.
    HRGN previous = s.SelectClipIntoDC(dc);
    EXPECT_EQ(previous, nullptr) << "the context had no clip region";
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 15);
    EXPECT_EQ(box.top, 25);
    EXPECT_EQ(box.right, 25);
    EXPECT_EQ(box.bottom, 30);
    // The returned region was null, so restoring removes the clip and the box spans the whole 100
    // × 100 bitmap.
    EXPECT_NE(cSurface::RestoreDCClip(dc, previous), 0);
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 100);

    // An existing clip region comes back after the restore.
    HRGN own = CreateRectRgn(0, 0, 20, 28);
    SelectClipRgn(dc, own);
    // GDI keeps its own copy of a selected region, so the handle can be deleted at once.
    DeleteObject(own);
    previous = s.SelectClipIntoDC(dc);
    ASSERT_NE(previous, nullptr);
    // The existing region (0, 0, 20, 28) is intersected with the surface clip (15, 25, 25, 30),
    // giving (15, 25, 20, 28).
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 15);
    EXPECT_EQ(box.top, 25);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 28);
    cSurface::RestoreDCClip(dc, previous);
    // After the restore, the clip box is the region that was selected before, (0, 0) to (20, 28).
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 28);

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(HandleMembers, Collides) {
    for (int bits : kDepths) {
        cSurface a, b;
        ASSERT_TRUE(Make(a, bits, 6, 6));
        ASSERT_TRUE(Make(b, bits, 6, 6));
        a.SetPixelRGB(2, 2, Rgb(200, 200, 200));
        b.SetPixelRGB(3, 3, Rgb(200, 200, 200));
        // Diagonal neighbours only: no common opaque position.
        EXPECT_FALSE(a.Collides(b, 0, 0, 0, 0, 6, 6)) << bits;
        // b shifted by one: its pixel (3, 3) meets a's (2, 2).
        EXPECT_TRUE(a.Collides(b, 1, 1, 0, 0, 5, 5)) << bits;
        // A rectangle reaching outside is limited to the surfaces.
        EXPECT_TRUE(a.Collides(b, 1, 1, 0, 0, 500, 500)) << bits;
        // A 40 × 40 rectangle at −50 lies entirely off both surfaces, so nothing can collide.
        EXPECT_FALSE(a.Collides(b, -50, -50, -50, -50, 40, 40)) << bits;
        // The implementation's own member answers the same.
        EXPECT_EQ(a.impl->Collides(b.impl, 0, 0, 0, 0, 6, 6), 0) << bits;
        EXPECT_EQ(a.impl->Collides(b.impl, 1, 1, 0, 0, 5, 5), 1) << bits;
        // A null other implementation is reported as a collision.
        EXPECT_EQ(a.impl->Collides(nullptr, 0, 0, 0, 0, 6, 6), 1) << bits;
    }
    cSurface eight, sixteen;
    ASSERT_TRUE(Make(eight, 8, 4, 4));
    ASSERT_TRUE(Make(sixteen, 16, 4, 4));
    EXPECT_TRUE(eight.Collides(sixteen, 0, 0, 0, 0, 4, 4)) << "different depths are assumed to collide";
}

// A handle with no implementation returns each member's failure value and does not crash.
TEST_F(HandleMembers, UnattachedHandleFailsQuietly) {
    cSurface s, other;
    EXPECT_FALSE(s.Fill(Rgb(1, 2, 3)));
    EXPECT_FALSE(s.BlitTo(other));
    EXPECT_FALSE(s.CropToOpaque());
    EXPECT_EQ(s.CreateAlpha(), nullptr);
    int32_t pitch = 5;
    EXPECT_EQ(s.DetachAlpha(&pitch), nullptr);
    // DetachAlpha clears the caller's pitch to 0 even when there is nothing to hand out.
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(s.GetDC(), nullptr);
    EXPECT_EQ(s.LockBuffer(), nullptr);
    EXPECT_FALSE(s.SetPalette(nullptr, 0));
    EXPECT_EQ(s.GetErrorCode(), SURFACE_ERR_UNSUPPORTED);
    EXPECT_EQ(s.GetColorCount(), 0);
}

}  // namespace
