// Shared palettes through the library's exports: per-thread de-duplication
// and normal form, reference counts and who may free, the default palette,
// lookups and the inverse table against a brute-force search, entry copies,
// GDI palettes and the static-colour arrangement.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "surface/library_startup.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"
#include "tests/support/nearest_color_reference.h"
#include "tests/support/test_surface.h"
#include "tests/support/test_threads.h"

namespace {

// Mirrors the LOGPALETTE layout, a version word and a count word followed by the entries, with
// room for all 256 entries, so get() can hand the whole struct to functions that take a LOGPALETTE
// pointer. A test that lowers count leaves the later entries in place, unread.
struct LogPal {
    WORD version = 0x300;
    WORD count = 256;
    PALETTEENTRY e[256] = {};
    const LOGPALETTE* get() const { return reinterpret_cast<const LOGPALETTE*>(this); }
};

// Takes 0xRRGGBB, the order the tests write colours in, and splits it into the entry's red, green
// and blue bytes. For example, 0x080000 becomes red 8, green 0 and blue 0.
PALETTEENTRY E(uint32_t rrggbb, BYTE flags = 0) {
    return PALETTEENTRY{BYTE(rrggbb >> 16), BYTE(rrggbb >> 8), BYTE(rrggbb), flags};
}
// Packs an entry into a COLORREF, which keeps red in the low byte. Comparisons made through it
// therefore ignore peFlags.
uint32_t Rgb(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }
bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) { return Rgb(a) == Rgb(b); }

// A palette of distinct colours, different for each seed.
LogPal Distinct(uint32_t seed) {
    LogPal p;
    std::mt19937 rng(seed);
    // The low byte of the RRGGBB value, which is blue, is the index itself, so all 256 colours
    // differ. Only red and green come from the seeded generator.
    for (int i = 0; i < 256; ++i) p.e[i] = E((rng() & 0xFFFF00) | uint32_t(i));
    // Entry 0 is forced to black; every other entry has a blue byte of at least 1, so the colours
    // stay distinct.
    p.e[0] = E(0);
    return p;
}

using test_threads::RunOnThread;

bool PaletteDevice() {
    HDC dc = GetDC(nullptr);
    // RC_PALETTE is set only when the screen is a palette-based device.
    const bool palette = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(nullptr, dc);
    return palette;
}

std::vector<ReferenceColor> Reference(const SharedPalette* p) {
    std::vector<ReferenceColor> r;
    // Copies the palette's 256 colours for the brute-force nearest-colour search, without their
    // flags.
    for (const PALETTEENTRY& e : p->entries) r.push_back({e.peRed, e.peGreen, e.peBlue});
    return r;
}

// The library's search takes the paired form on processors with MMX.
bool Paired() {
    cSurface unattached;
    // Reads bit 0 of the implementation flags of a surface that has no image attached.
    return unattached.impl->flags & 1;
}

TEST(SharedPalettes, DeDuplicatedPerThreadInNormalForm) {
    LogPal source = Distinct(1);
    source.e[5] = E(0);
    source.e[20].peFlags = PC_RESERVED;
    SharedPalette* a = GetSharedPalette(source.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->version, 0x300);
    EXPECT_EQ(a->entryCount, 256);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_TRUE(Same(a->entries[5], E(0x080000)));
    EXPECT_TRUE(Same(a->entries[0], E(0)));
    for (const PALETTEENTRY& e : a->entries) EXPECT_EQ(e.peFlags, 0);
    EXPECT_EQ(a->inverseTable, nullptr);
    EXPECT_EQ(a->gdiPalette, nullptr);

    EXPECT_EQ(GetSharedPalette(source.get()), a);
    source.e[5] = E(0x080000);  // the same palette in normal form
    EXPECT_EQ(GetSharedPalette(source.get()), a);
    // The three requests that returned a share one object, each adding a reference.
    EXPECT_EQ(a->refCount, 3);

    SharedPalette* other = nullptr;
    RunOnThread([&] {
        other = GetSharedPalette(source.get());
        EXPECT_NE(other, nullptr);
        // A second thread starts its own list, so its copy of the same colours is a separate
        // object with one reference.
        EXPECT_EQ(other->refCount, 1);
        ReleasePalette(other);
    });
    EXPECT_NE(other, a);
    for (int i = 0; i < 3; ++i) ReleasePalette(a);
    EXPECT_EQ(GetSharedPalette(nullptr), nullptr);
}

TEST(SharedPalettes, UsedColoursCountUpToTheEntryNearestBlack) {
    LogPal source = Distinct(2);
    // Entry 77 becomes the colour nearest black among entries 1 to 255, and the count follows its
    // position.
    source.e[77] = E(0x010101);
    SharedPalette* p = GetSharedPalette(source.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->usedColors, 77);  // 1 + its position among entries 1..255
    ReleasePalette(p);
}

TEST(SharedPalettes, ShortLogicalPalettesReadOnlyTheirEntries) {
    LogPal source = Distinct(3);
    source.count = 16;
    SharedPalette* p = GetSharedPalette(source.get());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Same(p->entries[15], source.e[15]));
    // Entries past count are not read from source; they hold black, stored as (8, 0, 0) like any
    // black away from entry 0.
    EXPECT_TRUE(Same(p->entries[16], E(0x080000)));  // black, in normal form
    EXPECT_TRUE(Same(p->entries[255], E(0x080000)));
    ReleasePalette(p);
}

TEST(SharedPalettes, TheDefaultPalette) {
    SharedPalette* def = GetDefaultPalette();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(GetDefaultPalette(), def);
    EXPECT_EQ(def->usedColors, 245);  // the last (8, 0, 0) entry
    if (!PaletteDevice()) {
        // The 768 colour bytes as the library ships them.
        uint32_t crc = 0xFFFFFFFFu;
        // A CRC-32 with the reflected polynomial 0xEDB88320, computed over the red, green and blue
        // bytes of every entry, 768 bytes in all.
        for (const PALETTEENTRY& e : def->entries) {
            for (BYTE b : {e.peRed, e.peGreen, e.peBlue}) {
                crc ^= b;
                for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
            }
        }
        EXPECT_EQ(~crc, 0x5712DB6Eu);
    }
    // Registering again returns it with one more reference.
    EXPECT_EQ(RegisterThreadPalettes(), def);
    UnregisterThreadPalettes();
    EXPECT_EQ(GetDefaultPalette(), def);
    for (int i = 0; i < 4; ++i) ReleasePalette(def);
}

TEST(SharedPalettes, AThreadWithoutRegistrationGetsNone) {
    RunOnThread([] {
        // The thread was registered when it started; take that away.
        UnregisterThreadPalettes();
        LogPal source = Distinct(4);
        EXPECT_EQ(GetSharedPalette(source.get()), nullptr);
        EXPECT_EQ(GetDefaultPalette(), nullptr);
        SharedPalette* def = RegisterThreadPalettes();
        EXPECT_NE(def, nullptr);
        EXPECT_EQ(GetDefaultPalette(), def);
        UnregisterThreadPalettes();
    });
}

TEST(SharedPalettes, OnlyTheOwnerThreadFreesAndThreadEndFreesAll) {
    LogPal source = Distinct(5);
    SharedPalette* p = GetSharedPalette(source.get());
    ASSERT_NE(p, nullptr);
    HPALETTE gdi = GetGDIPalette(p);
    ASSERT_NE(gdi, nullptr);
    // Another thread dropping the last reference leaves it in its list.
    RunOnThread([&] { ReleasePalette(p); });
    // The count has reached zero, yet the object and its GDI palette survive, because only the
    // owning thread frees.
    EXPECT_EQ(p->refCount, 0);
    EXPECT_EQ(GetObjectType(gdi), DWORD(OBJ_PAL));
    // Asking again on the owning thread finds the same object still in the list.
    EXPECT_EQ(GetSharedPalette(source.get()), p);
    // The owner frees it, through either ordinal.
    ReleasePaletteAlias(p);
    EXPECT_EQ(GetObjectType(gdi), 0u);
    ReleasePalette(nullptr);
    EXPECT_EQ(AddRefPalette(nullptr), nullptr);

    // A thread's end frees its palettes whatever their counts, also after
    // extra registrations.
    HPALETTE left[2] = {};
    RunOnThread([&] {
        RegisterThreadPalettes();
        InitSurfaceLibrary();
        // Both palettes are made on the worker thread and never released there.
        left[0] = GetGDIPalette(GetSharedPalette(Distinct(6).get()));
        left[1] = GetGDIPalette(GetDefaultPalette());
    });
    for (HPALETTE h : left) {
        ASSERT_NE(h, nullptr);
        // The thread's end deleted both GDI palettes, even though the thread registered a second
        // time and never released either palette.
        EXPECT_EQ(GetObjectType(h), 0u);
    }
}

TEST(SharedPalettes, LookupsAgreeWithABruteForceSearch) {
    LogPal source = Distinct(7);
    source.e[9] = E(0x010000);
    source.e[200] = E(0xC80505);  // red byte 200: found at once...
    source.e[50] = E(0xC80505);   // ...although an earlier entry matches too
    SharedPalette* p = GetSharedPalette(source.get());
    ASSERT_NE(p, nullptr);
    const std::vector<ReferenceColor> ref = Reference(p);
    const bool paired = Paired();

    EXPECT_EQ(GetPaletteIndex(p, 0), 0);  // black is 0 even with a near-black entry
    EXPECT_EQ(GetPaletteIndex(p, RGB(200, 5, 5)), 200);
    EXPECT_EQ(GetPaletteIndex(p, RGB(1, 0, 0)), 9);
    EXPECT_EQ(GetPaletteIndex(nullptr, RGB(1, 2, 3)), 0);
    std::mt19937 rng(11);
    for (int k = 0; k < 200; ++k) {
        const uint32_t c = rng() & 0xFFFFFF;
        // Skips colours that equal the entry indexed by their red byte exactly, since those take
        // the direct hit shown for entry 200 rather than the search.
        if (int32_t(c & 0xFF) < 256 && Rgb(p->entries[c & 0xFF]) == c) continue;
        ASSERT_EQ(GetPaletteIndex(p, c), ReferenceNearestIndex(ref, c, paired)) << std::hex << c;
    }
    EXPECT_EQ(p->inverseTable, nullptr) << "searching alone makes no table";

    EXPECT_EQ(BuildInverseTable(nullptr), 0);
    ASSERT_EQ(BuildInverseTable(p), 1);
    uint8_t* table = p->inverseTable;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(BuildInverseTable(p), 1);
    EXPECT_EQ(p->inverseTable, table);
    auto key = [](uint32_t c) {
        // Builds a 15-bit key from the top five bits of red (bits 10 to 14), green (5 to 9) and
        // blue (0 to 4). For example, RGB(200, 5, 5) gives 25 << 10, which is 25600.
        return ((c & 0xFF) >> 3) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 19) & 0x1F);
    };
    // Entries 50 and 200 hold the same colour, and the table keeps 200.
    EXPECT_EQ(table[key(RGB(200, 5, 5))], 200);  // the later entry of one key

    // Each key is searched for the first colour that asks and kept.
    std::vector<int> first(32768, -1);
    // Snapshot of the table as BuildInverseTable left it. The loop below expects a slot holding 0
    // to be filled by the first lookup that lands on it.
    std::vector<uint8_t> preset(table, table + 32768);
    for (int k = 0; k < 3000; ++k) {
        const uint32_t c = rng() & 0xFFFFFF;
        const uint32_t slot = key(c);
        const int got = GetCachedIndex(p, c);
        if (preset[slot] != 0) {
            ASSERT_EQ(got, preset[slot]);
        } else if (first[slot] < 0) {
            ASSERT_EQ(got, ReferenceNearestIndex(ref, c, paired)) << std::hex << c;
            first[slot] = got;
        } else {
            ASSERT_EQ(got, first[slot]);
        }
        // Whichever branch applied, the answer is now stored in the table.
        ASSERT_EQ(table[slot], got);
    }
    EXPECT_EQ(GetCachedIndex(nullptr, 0x123456), 0);
    ReleasePalette(p);
}

TEST(SharedPalettes, CopyPaletteEntriesClipsItsRange) {
    SharedPalette* p = GetSharedPalette(Distinct(8).get());
    ASSERT_NE(p, nullptr);
    struct Case { int first, count, copied; };
    const Case cases[] = {
        {0, 256, 256}, {250, 10, 6}, {255, 1, 1}, {10, 0, 0}, {10, -1, 0},
        {-1, 5, 0},    {256, 1, 0},  {0x7FFFFFFF, 1, 0}, {5, 0x7FFFFFFF, 251},
    };
    for (const Case& c : cases) {
        // Each entry starts with flags 0xCD, so a slot the copy did not touch still shows that
        // value.
        std::vector<PALETTEENTRY> out(260, E(0xCDCDCD, 0xCD));
        CopyPaletteEntries(p, out.data(), c.first, c.count);
        for (int i = 0; i < 260; ++i) {
            if (i < c.copied)
                EXPECT_EQ(std::memcmp(&out[i], &p->entries[c.first + i], 4), 0) << c.first;
            else
                EXPECT_EQ(out[i].peFlags, 0xCD) << c.first << " " << c.count << " at " << i;
        }
    }
    std::vector<PALETTEENTRY> out(4, E(0xCDCDCD, 0xCD));
    CopyPaletteEntries(nullptr, out.data(), 0, 4);
    EXPECT_EQ(out[0].peFlags, 0xCD);
    // A null destination is accepted and writes nothing.
    CopyPaletteEntries(p, nullptr, 0, 4);
    ReleasePalette(p);
}

TEST(SharedPalettes, GDIPaletteKeepsTheFreeEntriesApart) {
    SharedPalette* p = GetSharedPalette(Distinct(9).get());
    ASSERT_NE(p, nullptr);
    HPALETTE h = GetGDIPalette(p);
    ASSERT_NE(h, nullptr);
    // The GDI palette is made once and the same handle is returned afterwards.
    EXPECT_EQ(GetGDIPalette(p), h);
    PALETTEENTRY read[256];
    ASSERT_EQ(GetPaletteEntries(h, 0, 256, read), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_TRUE(Same(read[i], p->entries[i])) << i;
        // Entries 10 to 245 carry PC_NOCOLLAPSE; the 10 entries at each end carry no flags.
        EXPECT_EQ(read[i].peFlags, i >= 10 && i <= 245 ? PC_NOCOLLAPSE : 0) << i;
    }
    EXPECT_EQ(GetGDIPalette(nullptr), nullptr);
    ReleasePalette(p);
}

TEST(SharedPalettes, StaticCompatiblePalettes) {
    SharedPalette* def = GetDefaultPalette();
    ASSERT_NE(def, nullptr);
    const int refs = def->refCount;
    uint8_t map[256];
    EXPECT_EQ(GetStaticCompatiblePalette(def, map), def);
    EXPECT_EQ(def->refCount, refs + 1);
    // The default palette is already arranged, so the map sends each index to itself.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(map[i], i);

    // The default colours in reverse order: the static ones come back (but
    // black, which became (8, 0, 0) away from entry 0, and white, whose
    // position then holds a colour found elsewhere too).
    LogPal reversed;
    for (int i = 0; i < 256; ++i) reversed.e[i] = def->entries[255 - i];
    SharedPalette* source = GetSharedPalette(reversed.get());
    ASSERT_NE(source, nullptr);
    SharedPalette* arranged = GetStaticCompatiblePalette(source, map);
    ASSERT_NE(arranged, nullptr);
    EXPECT_NE(arranged, source);
    // These positions hold the default palette's colours again after arranging.
    for (int i : {1, 3, 9, 246, 250}) EXPECT_TRUE(Same(arranged->entries[i], def->entries[i])) << i;
    // map[s] gives the position in arranged that holds source entry s.
    for (int s = 0; s < 256; ++s) EXPECT_TRUE(Same(arranged->entries[map[s]], source->entries[s]));
    EXPECT_EQ(GetStaticCompatiblePalette(nullptr, map), nullptr);

    PALETTEENTRY out[256];
    // With a null map, the arrangement is still written and matches the one made above.
    ArrangeStaticColors(out, source->entries, nullptr);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(Same(out[i], arranged->entries[i]));
    ArrangeStaticColors(nullptr, source->entries, map);  // ignored
    ArrangeStaticColors(out, nullptr, map);

    ReleasePalette(arranged);
    ReleasePalette(source);
    ReleasePalette(def);
    ReleasePalette(def);
}

TEST(SharedPalettes, SurfacesHoldOneReference) {
    TestSurfaceLog log;
    LogPal source = Distinct(10);
    {
        cSurface s;
        cSurface::SetImplementation(s, new TestSurface(&log, 1, 8));
        ASSERT_EQ(s.impl->SetPaletteFromLogPalette(source.get(), 0), 1);
        SharedPalette* p = s.impl->palette;
        ASSERT_NE(p, nullptr);
        // The surface holds the only reference to the palette it was given.
        EXPECT_EQ(p->refCount, 1);
        // The surface's colour count is the palette's usedColors.
        EXPECT_EQ(s.impl->GetColorCount(), p->usedColors);
        EXPECT_EQ(GetSharedPalette(source.get()), p);
        EXPECT_EQ(p->refCount, 2);
        ReleasePalette(p);

        PALETTEENTRY out[4];
        EXPECT_EQ(s.impl->GetPaletteEntries(out, -1, 4), 0);
        EXPECT_EQ(s.impl->GetPaletteEntries(out, 0, -4), 0);
        EXPECT_EQ(s.impl->GetPaletteEntries(out, 254, 4), 4);
        EXPECT_EQ(s.impl->SetPaletteFromLogPalette(nullptr, 0), 0);
    }
    // Leaving the scope destroyed the implementation, so the log counts no live TestSurface.
    EXPECT_EQ(log.live, 0);
}

}  // namespace
