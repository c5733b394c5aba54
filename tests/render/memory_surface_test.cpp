// Memory surfaces made through the library's prototypes: pixel encodings at
// every depth, the transparent colour, clipping, sizes and the alpha plane.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "surface/palette_remap.h"
#include "surface/library_startup.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"
#include "tests/support/library_fixture.h"

namespace {

// Every test gets its surfaces from Make, which passes a cSurface, a depth and a size to
// CreateMemorySurface and returns the implementation it gives back, or null.
class MemorySurfaces : public LibraryTest {
protected:

    static cSurfaceImplementation* Make(cSurface& s, int bits, int w, int h) {
        return CreateMemorySurface(s, bits, w, h);
    }
};

// Packs red into the low byte, green into the next and blue into the third, so Rgb(1, 2, 3) is
// 0x030201.
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

TEST_F(MemorySurfaces, EveryDepthThroughThePrototypes) {
    // A width of 17 leaves padding at each depth's row end, so the pitch rounding is exercised.
    for (int bits : {8, 15, 16, 24, 32}) {
        cSurface s;
        cSurfaceImplementation* impl = Make(s, bits, 17, 3);
        ASSERT_NE(impl, nullptr) << bits;
        EXPECT_EQ(impl->GetKind(), SURFACE_KIND_MEMORY);
        EXPECT_EQ(impl->bitsPerPixel, bits);
        // The byte count rounds up, so 15 bits take 2 bytes per pixel.
        EXPECT_EQ(impl->bytesPerPixel, (bits + 7) / 8);
        const int b = bits == 15 ? 16 : bits;
        // Rows are rounded up to whole 32-bit words, with 15 bits counted as 16. At 24 bits, 17 *
        // 24 + 31 = 439, and 439 / 32 = 13 words, which is 52 bytes. At 8 bits the row is 20
        // bytes, at 16 bits 36 and at 32 bits 68.
        EXPECT_EQ(impl->pitch, (17 * b + 31) / 32 * 4) << bits;
        EXPECT_EQ(impl->bottomUp, 0);
        // The first row must start on an 8-byte boundary at every depth.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(impl->firstRow) % 8, 0u);
        EXPECT_EQ(impl->GetColorIndex(0), 0);
        int32_t w = 0, h = 0, d = 0;
        // GetInfo returns 1 and fills width, height and depth. The depth is the requested bit
        // count, so 15 stays 15.
        EXPECT_EQ(impl->GetInfo(&w, &h, &d), 1);
        EXPECT_EQ(w, 17);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(d, bits);
    }
}

// Written colour, stored native value and colour read back, per depth.
TEST_F(MemorySurfaces, EncodingTable) {
    // Going down to 5 or 6 bits keeps the top bits of each channel, so 255 reads back as 248 (5
    // bits) or 252 (6-bit green). Blue 7 at 16 bits shifts out to 0. At 24 and 32 bits the bytes
    // are stored blue first, so Rgb(1, 2, 3) reads as 0x010203.
    struct Case { int bits; uint32_t rgb; uint32_t native; uint32_t back; } cases[] = {
        {15, Rgb(255, 255, 255), 0x7FFF, Rgb(248, 248, 248)},
        {16, Rgb(255, 255, 255), 0xFFFF, Rgb(248, 252, 248)},
        {15, Rgb(255, 0, 0), 0x7C00, Rgb(248, 0, 0)},
        {16, Rgb(0, 255, 0), 0x07E0, Rgb(0, 252, 0)},
        {16, Rgb(0, 0, 7), 0x0000, 0},
        {24, Rgb(1, 2, 3), 0x010203, Rgb(1, 2, 3)},
        {32, Rgb(1, 2, 3), 0x010203, Rgb(1, 2, 3)},
    };
    for (const Case& c : cases) {
        cSurface s;
        cSurfaceImplementation* impl = Make(s, c.bits, 4, 4);
        ASSERT_NE(impl, nullptr);
        impl->SetPixelRGB(2, 1, c.rgb);
        uint32_t stored = 0;
        // Pixel (2, 1) is one pitch down and two pixels across. Only bytesPerPixel bytes are
        // copied into the low end of stored. At 32 bits the mask is written out in full, because
        // shifting 1u by 32 would be undefined.
        std::memcpy(&stored, impl->firstRow + impl->pitch + 2 * impl->bytesPerPixel, impl->bytesPerPixel);
        // A single-pixel write leaves a 32-bit pixel's fourth byte as it was
        // (a new surface's memory is not cleared): only colour bytes count.
        EXPECT_EQ(stored & (c.bits == 32 ? 0xFFFFFFu : (1u << (8 * impl->bytesPerPixel)) - 1), c.native)
            << c.bits;
        // Starting from 0xDEAD shows up a read that succeeds but writes nothing.
        uint32_t back = 0xDEAD, native = 0xDEAD;
        EXPECT_TRUE(impl->GetPixelRGB(2, 1, &back));
        EXPECT_EQ(back, c.back) << c.bits;
        EXPECT_TRUE(impl->GetPixelNative(2, 1, &native));
        EXPECT_EQ(native, c.back) << "above 8 bits the native read gives the RGB value";
        // The fast read also returns the colour, not the stored bits.
        EXPECT_EQ(impl->GetPixelFast(2, 1), c.back);
    }
}

TEST_F(MemorySurfaces, TransparentColourTable) {
    // native is the encoded key and stored is that key decoded back to a colour. The 8-bit row
    // uses colour 0, which is index 0.
    struct Case { int bits; uint32_t rgb; uint32_t native; uint32_t stored; } cases[] = {
        {15, Rgb(255, 255, 255), 0x7FFF, Rgb(248, 248, 248)},
        {16, Rgb(255, 255, 255), 0xFFFF, Rgb(248, 252, 248)},
        {24, Rgb(10, 20, 30), 0x0A141E, Rgb(10, 20, 30)},
        {32, Rgb(10, 20, 30), 0x0A141E, Rgb(10, 20, 30)},
        {8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        cSurface s;
        cSurfaceImplementation* impl = Make(s, c.bits, 2, 2);
        ASSERT_NE(impl, nullptr);
        // The key is kept in two forms: the encoded value, and the colour decoded from it. The
        // decoded form is the one GetTransparentColor returns, which is why 255 comes back as 248.
        impl->SetTransparentColor(c.rgb);
        EXPECT_EQ(impl->GetTransparentNative(), c.native) << c.bits;
        EXPECT_EQ(impl->GetTransparentColor(), c.stored) << c.bits;
        // A pixel written in the transparent colour reads back as it exactly.
        impl->SetPixelRGB(0, 0, c.rgb);
        // Starting at 1 catches a read that leaves the output as it was.
        uint32_t back = 1;
        EXPECT_TRUE(impl->GetPixelRGB(0, 0, &back));
        EXPECT_EQ(back, impl->GetTransparentColor()) << c.bits;
    }
}

TEST_F(MemorySurfaces, EightBitsPaletteIndexFormAndNearestColour) {
    cSurface s;
    cSurfaceImplementation* impl = Make(s, 8, 4, 4);
    ASSERT_NE(impl, nullptr);
    ASSERT_NE(impl->palette, nullptr);
    // A top byte of 0x01 makes the low byte a palette index, so this stores index 5 as it is.
    impl->SetPixelRGB(0, 0, 0x01000005);
    uint32_t index = 0;
    EXPECT_TRUE(impl->GetPixelNative(0, 0, &index));
    EXPECT_EQ(index, 5u);
    uint32_t rgb = 0;
    EXPECT_TRUE(impl->GetPixelRGB(0, 0, &rgb));
    EXPECT_EQ(rgb, impl->GetIndexColor(5));

    // The fill does not honour the index form: it matches the colour (5, 0, 0).
    EXPECT_TRUE(impl->FillRectRGB(1, 1, 2, 2, 0x01000005));
    EXPECT_TRUE(impl->GetPixelNative(1, 1, &index));
    EXPECT_EQ(index, uint32_t(impl->GetColorIndex(Rgb(5, 0, 0))));
    // This holds only because the palette entry nearest (5, 0, 0) is not entry 5. It shows that
    // the fill ignored the index form.
    EXPECT_NE(index, 5u);

    // A colour missing from the palette: the transparent colour becomes the
    // nearest entry's own colour.
    impl->SetTransparentColor(Rgb(1, 2, 250));
    // The nearest entry is found the same way GetColorIndex finds it, so the key's native value is
    // that index.
    const int32_t nearest = impl->GetColorIndex(Rgb(1, 2, 250));
    EXPECT_EQ(impl->GetTransparentNative(), uint32_t(nearest));
    EXPECT_EQ(impl->GetTransparentColor(), impl->GetIndexColor(nearest));
}

TEST_F(MemorySurfaces, EightBitsWithoutPalette) {
    cSurface s;
    cSurfaceImplementation* impl = Make(s, 8, 4, 4);
    ASSERT_NE(impl, nullptr);
    // With the palette released and cleared, the 8-bit conversions have no table to consult.
    ReleasePalette(impl->palette);
    impl->palette = nullptr;
    // The byte is set to 9 first, so the write can be seen storing 0.
    impl->firstRow[0] = 9;
    impl->SetPixelRGB(0, 0, Rgb(200, 100, 50));
    EXPECT_EQ(impl->firstRow[0], 0) << "RGB to index gives 0";
    uint32_t rgb = 77;
    EXPECT_FALSE(impl->GetPixelRGB(0, 0, &rgb));
    // A failed read leaves its output untouched.
    EXPECT_EQ(rgb, 77u);
    EXPECT_EQ(s.GetPixelFast(0, 0), 0u);
    impl->SetTransparentColor(Rgb(3, 3, 3));
    // With no palette, the key's native value also falls back to index 0.
    EXPECT_EQ(impl->GetTransparentNative(), 0u);
}

TEST_F(MemorySurfaces, ClipRectangleGuardsSinglePixels) {
    cSurface s;
    cSurfaceImplementation* impl = Make(s, 24, 4, 4);
    ASSERT_NE(impl, nullptr);
    // The block is zeroed so that a stray write to a clipped pixel would show in the scan below.
    std::memset(impl->firstRow, 0, size_t(impl->pitch) * 4);
    impl->SetClipRect(1, 1, 2, 2);
    uint32_t out = 0x1234;
    // These points sit one step outside each clip edge, plus one negative point. Both reads and
    // writes must refuse all of them.
    for (auto xy : {std::pair<int, int>{0, 1}, {3, 1}, {1, 0}, {1, 3}, {-1, -1}}) {
        EXPECT_FALSE(impl->GetPixelRGB(xy.first, xy.second, &out));
        impl->SetPixelRGB(xy.first, xy.second, 0xFFFFFF);
    }
    EXPECT_EQ(out, 0x1234u);
    for (int i = 0; i < impl->pitch * 4; ++i) ASSERT_EQ(impl->firstRow[i], 0) << i;
    // (2, 2) lies inside the clip rectangle, so this read succeeds.
    EXPECT_TRUE(impl->GetPixelRGB(2, 2, &out));
    impl->SetPixelNative(1, 1, 0xAB);  // x counts bytes
    // At 24 bits a pixel-based offset would land on byte pitch + 3. Instead exactly byte 1 of row
    // 1 is written.
    EXPECT_EQ(impl->firstRow[impl->pitch + 1], 0xAB);
}

TEST_F(MemorySurfaces, FillRectNativeCountsBytes) {
    cSurface s;
    // At 16 bits, 8 pixels make a pitch of 16 bytes.
    cSurfaceImplementation* impl = Make(s, 16, 8, 2);
    ASSERT_NE(impl, nullptr);
    std::memset(impl->firstRow, 0, size_t(impl->pitch) * 2);
    EXPECT_TRUE(impl->FillRectNative(3, 0, 4, 1, 0x5A));
    // Bytes 3 to 6 are filled. If the arguments counted pixels, bytes 6 to 13 would have been
    // filled instead.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(impl->firstRow[i], i >= 3 && i <= 6 ? 0x5A : 0) << i;
    // x = 20 is past the width of 8, so nothing is left after clipping and the fill returns false.
    EXPECT_FALSE(impl->FillRectRGB(20, 0, 4, 1, 0xFFFFFF)) << "nothing inside";
}

TEST_F(MemorySurfaces, CreateCompatibleAndReallocate) {
    cSurface s;
    cSurfaceImplementation* impl = Make(s, 8, 4, 4);
    ASSERT_NE(impl, nullptr);
    impl->SetTransparentColor(Rgb(255, 255, 255));
    // The original gets a key and an alpha plane, so the test can check which of them the copy
    // inherits.
    ASSERT_NE(impl->CreateAlpha(), nullptr);
    // Even a bottom-up original gives a top-down copy.
    impl->bottomUp = -1;
    // The palette's reference count is recorded, to check that the copy adds one reference and
    // Delete takes it away.
    const int32_t refs = impl->palette->refCount;
    cSurfaceImplementation* copy = impl->CreateCompatible(9, 5);
    impl->bottomUp = 0;
    ASSERT_NE(copy, nullptr);
    // 9 pixels at 8 bits round up to 12 bytes.
    EXPECT_EQ(copy->pitch, 12);
    EXPECT_EQ(copy->bottomUp, 0);
    EXPECT_EQ(copy->palette, impl->palette);
    EXPECT_EQ(impl->palette->refCount, refs + 1);
    EXPECT_EQ(copy->transparentColor, impl->transparentColor);
    EXPECT_EQ(copy->transparentNative, impl->transparentNative);
    EXPECT_FALSE(copy->HasAlpha());
    copy->SetPixelRGB(8, 4, 0x01000007);  // the last byte is writable
    // Pixel (8, 4) is byte 4 * 12 + 8 = 56, the last byte of the 60-byte block.
    EXPECT_EQ(copy->firstRow[4 * 12 + 8], 7);
    copy->Delete();
    EXPECT_EQ(impl->palette->refCount, refs);

    // A width of 0x7FFFFFFF overflows the row size. 0x10000 by 0x10000 overflows the block size. A
    // negative width is refused outright.
    EXPECT_EQ(impl->CreateCompatible(0x7FFFFFFF, 2), nullptr);
    EXPECT_EQ(impl->CreateCompatible(0x10000, 0x10000), nullptr);
    EXPECT_EQ(impl->CreateCompatible(-1, 2), nullptr);

    cSurface t;
    cSurfaceImplementation* fifteen = Make(t, 15, 2, 2);
    ASSERT_NE(fifteen, nullptr);
    ASSERT_NE(fifteen->CreateAlpha(), nullptr);
    uint8_t* before = fifteen->firstRow;
    // A failed Reallocate leaves the pixels, the size and the alpha plane as they were.
    EXPECT_FALSE(fifteen->Reallocate(0x40000000, 4));
    EXPECT_EQ(fifteen->firstRow, before);
    EXPECT_EQ(fifteen->width, 2);
    EXPECT_TRUE(fifteen->HasAlpha());
    EXPECT_TRUE(fifteen->Reallocate(17, 3));
    // 17 pixels at 16 bits is 34 bytes, rounded up to 36. Success also resets the clip rectangle
    // to the new full size and drops the alpha plane.
    EXPECT_EQ(fifteen->pitch, 36);
    EXPECT_EQ(fifteen->pitchAbs, 36);
    EXPECT_EQ(fifteen->clipRight, 17);
    EXPECT_EQ(fifteen->clipBottom, 3);
    EXPECT_FALSE(fifteen->HasAlpha());
    fifteen->SetPixelRGB(16, 2, 0xFFFFFF);
    uint32_t rgb = 0;
    EXPECT_TRUE(fifteen->GetPixelRGB(16, 2, &rgb));
    // White written at 15 bits reads back with every channel cut to 248.
    EXPECT_EQ(rgb, Rgb(248, 248, 248));
}

TEST_F(MemorySurfaces, AlphaPlaneAndItsGreyView) {
    cSurface s;
    cSurfaceImplementation* impl = Make(s, 32, 5, 3);
    ASSERT_NE(impl, nullptr);
    uint8_t* alpha = impl->CreateAlpha();
    ASSERT_NE(alpha, nullptr);
    // The alpha rows are the width of 5 bytes rounded up to 8.
    EXPECT_EQ(impl->alphaPitch, 8);
    for (int i = 0; i < 8 * 3; ++i) ASSERT_EQ(alpha[i], 0);
    // The plane is owned by the surface, so the surface frees it.
    EXPECT_TRUE(impl->flags & SURFACE_FLAG_OWNS_ALPHA);

    // SetAlpha copies the width's bytes of each source row only.
    std::vector<uint8_t> source(5 * 3);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(10 + i);
    // The source is packed 5 bytes per row. Row 1, column 4 is therefore source[9], which holds 19
    // and lands at alpha[8 + 4].
    EXPECT_EQ(impl->SetAlpha(source.data(), 5), 1);
    EXPECT_EQ(alpha[8 + 4], 19);
    EXPECT_EQ(alpha[8 + 5], 0) << "padding untouched";

    // The view is an 8-bit surface whose rows are the alpha plane itself, not a copy of it.
    cSurface* view = s.CreateAlphaSurface();
    ASSERT_NE(view, nullptr);
    cSurfaceImplementation* grey = view->impl;
    EXPECT_EQ(grey->bitsPerPixel, 8);
    EXPECT_EQ(grey->width, 5);
    EXPECT_EQ(grey->firstRow, alpha);
    uint32_t rgb = 0;
    EXPECT_TRUE(grey->GetPixelRGB(4, 1, &rgb));
    // One alpha byte reads as a grey with that value in all three channels.
    EXPECT_EQ(rgb, Rgb(19, 19, 19));
    grey->SetPixelRGB(0, 0, Rgb(200, 200, 200));
    EXPECT_EQ(alpha[0], 200) << "the view writes into the plane";
    grey->SetPixelRGB(1, 0, Rgb(100, 110, 120));
    EXPECT_EQ(alpha[1], 110) << "the nearest grey";
    // A compatible copy of the view gets its own aligned 8-bit memory but shares the view's
    // palette.
    cSurfaceImplementation* owned = grey->CreateCompatible(5, 3);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->bitsPerPixel, 8);
    EXPECT_EQ(owned->pitch, 8);
    EXPECT_EQ(owned->palette, grey->palette);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(owned->firstRow) % 8, 0u);
    owned->SetPixelRGB(4, 2, Rgb(9, 9, 9));
    EXPECT_EQ(owned->firstRow[2 * 8 + 4], 9);
    EXPECT_FALSE(owned->Reallocate(6, 6));
    owned->Delete();
    // A size that overflows is refused here too.
    EXPECT_EQ(grey->CreateCompatible(0x7FFFFFFF, 0x7FFFFFFF), nullptr);
    cSurface::DeleteSurface(view);
    EXPECT_EQ(alpha[0], 200) << "the view did not own the plane";

    int32_t pitch = 0;
    // DetachAlpha returns the plane and its pitch and leaves the surface without one. From then on
    // the caller owns the memory, which is released with free below.
    uint8_t* taken = impl->DetachAlpha(&pitch);
    EXPECT_EQ(taken, alpha);
    EXPECT_EQ(pitch, 8);
    EXPECT_FALSE(impl->HasAlpha());
    // A bottom-up plane of the caller's, attached and then dropped unfreed.
    impl->AttachAlpha(taken + 2 * 8, -8);
    EXPECT_EQ(impl->alphaMemory, taken);
    EXPECT_FALSE(impl->flags & SURFACE_FLAG_OWNS_ALPHA);
    // The plane is not owned, so FreeAlpha drops it without freeing it, and its bytes stay
    // readable.
    impl->FreeAlpha();
    EXPECT_EQ(taken[0], 200);
    free(taken);

    // An alpha plane too large to allocate leaves none.
    impl->width = 0x7FFFFFF0;
    impl->height = 4;
    EXPECT_EQ(impl->CreateAlpha(), nullptr);
    EXPECT_EQ(impl->alphaPitch, 0);
    impl->width = 5;
    impl->height = 3;
}

TEST_F(MemorySurfaces, HandleFastPixels) {
    cSurface s;
    cSurfaceImplementation* impl = Make(s, 16, 3, 3);
    ASSERT_NE(impl, nullptr);
    std::memset(impl->firstRow, 0, size_t(impl->pitch) * 3);
    // The origin is set far off. Because the fast members ignore it, the pixel still lands at (1,
    // 2).
    s.originX = 100;  // the fast members ignore the origin
    s.SetPixelFast(1, 2, Rgb(255, 255, 255));
    EXPECT_EQ(s.GetPixelFast(1, 2), Rgb(248, 252, 248));
    EXPECT_EQ(s.GetPixelIndexFast(1, 2), 0) << "8-bit surfaces only";
    // On a 16-bit surface the index members do nothing: reads give 0 and writes are dropped.
    s.SetPixelIndexFast(0, 0, 9);
    EXPECT_EQ(impl->firstRow[0], 0);

    cSurface e;
    cSurfaceImplementation* eight = Make(e, 8, 3, 3);
    ASSERT_NE(eight, nullptr);
    e.SetPixelIndexFast(2, 1, 42);
    EXPECT_EQ(e.GetPixelIndexFast(2, 1), 42);
    EXPECT_EQ(e.GetPixelFast(2, 1), eight->GetIndexColor(42));
    // The handle's fast write also honours the 0x01 index form.
    e.SetPixelFast(0, 0, 0x01000003);
    EXPECT_EQ(eight->GetPixelIndexFast(0, 0), 3);

    cSurface empty;
    // A handle with no implementation reads 0 and ignores writes.
    EXPECT_EQ(empty.GetPixelFast(0, 0), 0u);
    empty.SetPixelFast(0, 0, 1);
    empty.SetPixelIndexFast(0, 0, 1);
}

TEST_F(MemorySurfaces, SavedPixelsLoadBack) {
    cSurface s, t;
    cSurfaceImplementation* a = Make(s, 24, 3, 2);
    cSurfaceImplementation* b = Make(t, 24, 3, 2);
    ASSERT_TRUE(a && b);
    // The pattern i * 7 wraps modulo 256 and makes every byte of the two 12-byte rows distinct.
    for (int i = 0; i < a->pitch * 2; ++i) a->firstRow[i] = uint8_t(i * 7);
    wchar_t dir[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"qpx", 0, name);
    HANDLE f = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(a->SavePixels(f));
    // The file is rewound so that LoadPixels reads what SavePixels just wrote.
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    EXPECT_TRUE(b->LoadPixels(f));
    EXPECT_EQ(std::memcmp(a->firstRow, b->firstRow, size_t(a->pitch) * 2), 0);
    EXPECT_FALSE(b->LoadPixels(f)) << "nothing left to read";
    CloseHandle(f);
    DeleteFileW(name);
}

TEST(MakeRemapTable, ExportedForm) {
    // The struct mirrors LOGPALETTE with a full 256-entry array. Entry i is (i, 255 - i, 0) in
    // both palettes.
    struct { WORD version, count; PALETTEENTRY e[256]; } a{0x300, 256, {}}, b{0x300, 256, {}};
    for (int i = 0; i < 256; ++i) a.e[i] = b.e[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 0, 0};
    uint8_t table[256];
    std::memset(table, 0xEE, sizeof table);
    auto* la = reinterpret_cast<const LOGPALETTE*>(&a);
    auto* lb = reinterpret_cast<const LOGPALETTE*>(&b);
    // Identical palettes return 0 and leave the table untouched, so it still reads 0xEE.
    EXPECT_EQ(MakeRemapTable(table, la, lb, 1), 0);
    EXPECT_EQ(table[7], 0xEE);
    // b's entry 7 now equals a's entry 9, so table[7] maps b's index 7 to a's index 9.
    b.e[7] = PALETTEENTRY{9, 246, 0, 0};
    EXPECT_EQ(MakeRemapTable(table, la, lb, 0x10000), 1);  // only the low 16 bits count
    EXPECT_EQ(table[7], 9);
    EXPECT_EQ(table[0], 1) << "a non-black colour never maps to entry 0 of a full palette";
    EXPECT_EQ(MakeRemapTable(table, nullptr, lb, 1), 0);
    // Entry 3 holds (3, 252, 0), the entry closest to the colour asked for.
    EXPECT_EQ(FindNearestEntry(la, 3, 250, 0), 3);
}

}  // namespace

namespace {

// An implementation with no pixels of its own, to receive InitFrom.
class Bare : public cSurfaceImplementation {
public:
    QUARLS_SCALAR_DELETING_DESTRUCTOR(Bare)
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
};

TEST_F(MemorySurfaces, InitFromTakesTheOrientation) {
    cSurface s;
    cSurfaceImplementation* impl = Make(s, 8, 4, 4);
    ASSERT_NE(impl, nullptr);
    for (int32_t orientation : {0, -1}) {
        impl->bottomUp = orientation;
        Bare bare;
        const int32_t refs = impl->palette->refCount;
        // InitFrom is given a pitch of 8 and takes the orientation from impl. For a bottom-up
        // source it negates the pitch and keeps pitchAbs positive. It allocates no pixels and adds
        // a reference to impl's palette.
        EXPECT_TRUE(bare.InitFrom(impl, 6, 3, 8));
        EXPECT_EQ(bare.bottomUp, orientation);
        EXPECT_EQ(bare.pitch, orientation ? -8 : 8);
        EXPECT_EQ(bare.pitchAbs, 8);
        EXPECT_EQ(bare.width, 6);
        EXPECT_EQ(bare.clipBottom, 3);
        EXPECT_EQ(bare.pixelMemory, nullptr);
        EXPECT_EQ(bare.palette, impl->palette);
        EXPECT_EQ(impl->palette->refCount, refs + 1);
    }
    // The orientation is restored so the surface is torn down in its normal top-down state.
    impl->bottomUp = 0;
}

}  // namespace
