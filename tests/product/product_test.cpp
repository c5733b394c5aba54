// The focused suite that runs on both architectures, and on the 32-bit
// product under emulation: the export table, virtual tables and layouts as
// callers see them, member calls across the library boundary, and one
// representative scenario per subsystem.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>

#include "core/portable/file_errors.h"
#include "surface/surface.h"
#include "tests/support/abi_checks.h"
#include "tests/support/io_abi.h"
#include "tests/support/surface_abi.h"
#include "tests/support/test_surface.h"

namespace {

const int kOrdinals[] = {
#include "export_ordinals.inc"
};

HMODULE Library() { return GetModuleHandleA("quarls.dll"); }

TEST(Product, EveryOrdinalResolves) {
    ASSERT_NE(Library(), nullptr);
    EXPECT_EQ(abi_check::UnresolvedOrdinals(Library(), kOrdinals, std::size(kOrdinals)),
              std::vector<int>{});
}

TEST(Product, VirtualTables) {
    EXPECT_EQ(abi_check::VtableMismatches(Library(), surface_abi::kImplementationTable,
                                    surface_abi::kImplementationSlots,
                                    std::size(surface_abi::kImplementationSlots)),
              std::vector<std::string>{});
}

TEST(Product, StreamVirtualTables) {
    for (const io_abi::Table& t : io_abi::kTables)
        EXPECT_EQ(abi_check::VtableMismatches(Library(), t.tableOrdinal, t.slots, t.count),
                  std::vector<std::string>{})
            << t.name;
}

TEST(Product, Layouts) {
    EXPECT_EQ(abi_check::LayoutMismatches(surface_abi::kLayout, std::size(surface_abi::kLayout)),
              std::vector<std::string>{});
    EXPECT_EQ(abi_check::LayoutMismatches(io_abi::kLayout, std::size(io_abi::kLayout)),
              std::vector<std::string>{});
}

// The checkers themselves catch a wrong table and a wrong layout.
TEST(Product, CheckersCatchDeliberateErrors) {
    int slots[std::size(surface_abi::kImplementationSlots)];
    std::copy(std::begin(surface_abi::kImplementationSlots),
              std::end(surface_abi::kImplementationSlots), slots);
    std::swap(slots[20], slots[21]);  // Lock and Unlock exchanged
    auto wrong = abi_check::VtableMismatches(Library(), surface_abi::kImplementationTable, slots,
                                       std::size(slots));
    ASSERT_EQ(wrong.size(), 2u);
    EXPECT_EQ(wrong[0], "slot 20 is not ordinal 869");

    const abi_check::LayoutField bad[] = {{"sizeof(cSurface)", sizeof(cSurface), 20, 32}};
    EXPECT_EQ(abi_check::LayoutMismatches(bad, 1).size(), 1u);

    const int missing[] = {264, 9999};
    EXPECT_EQ(abi_check::UnresolvedOrdinals(Library(), missing, 2), std::vector<int>{9999});
}

// Handles: member calls (thiscall on i686) into the library, with an
// implementation class defined on this side of the boundary.
TEST(Product, HandleScenario) {
    TestSurfaceLog log;
    {
        cSurface proto, s;
        EXPECT_FALSE(s.IsValid());
        EXPECT_TRUE(s.IsPaletted());
        cSurface::SetImplementation(proto, new TestSurface(&log, 9, 32, 4));
        ASSERT_NE(s.Create(0, 30, proto), nullptr);  // 1 x 30: the driver makes it
        EXPECT_EQ(s.GetWidth(), 1);
        EXPECT_EQ(s.GetHeight(), 30);
        EXPECT_EQ(s.GetType(), 4);
        EXPECT_EQ(s.GetDriver(), 5);
        cSurface copy;
        copy = s;
        EXPECT_EQ(copy.GetHeight(), 30);
        EXPECT_EQ(log.calls.back(), "blit 0,0,0,0,1,30,0,0,0,2");

        cSurface* prototype = nullptr;
        EXPECT_FALSE(cSurface::GetSurfacePrototype(&prototype, 12, 0, 0));
        EXPECT_NE(prototype, nullptr);
        cSurface empty;
        EXPECT_EQ(s.Create(5, 5, empty), nullptr);
        EXPECT_EQ(s.GetErrorCode(), FILE_ERR_NOMEM);
    }
    EXPECT_EQ(log.live, 0);
}

// Streams: a file written through the buffered writer, read back through a
// ranged buffered reader with seeks from every origin, and a memory round
// trip with the byte-order readers.
TEST(Product, StreamScenario) {
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, dir), 0u);
    ASSERT_NE(GetTempFileNameW(dir, L"qpt", 0, path), 0u);
    {
        COutputBufFile out;
        ASSERT_EQ(out.Create(path, 64), FILE_OK);
        uint8_t bytes[1000];
        for (int i = 0; i < 1000; ++i) bytes[i] = static_cast<uint8_t>((7 * i + 3) & 0xFF);
        EXPECT_EQ(out.Write(bytes, 1000), FILE_OK);
        EXPECT_EQ(out.GetLength(), 1000u);
    }
    CInputBufFile* in = NewInputBufFile();
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(in->Open(path, 100u, 200u), FILE_OK);
    EXPECT_EQ(in->GetLength(), 200u);
    uint8_t b = 0;
    EXPECT_EQ(in->Seek(10, FILE_SEEK_FROM_START), 10u);
    EXPECT_EQ(in->ReadByte(&b), FILE_OK);
    EXPECT_EQ(b, (7 * 110 + 3) & 0xFF);
    EXPECT_EQ(in->Seek(-1, FILE_SEEK_FROM_END), 199u);
    EXPECT_EQ(in->ReadByte(&b), FILE_OK);
    EXPECT_EQ(b, (7 * 299 + 3) & 0xFF);
    EXPECT_EQ(in->ReadByte(&b), FILE_ERR_EOF);  // the range ends here
    EXPECT_EQ(in->Seek(-100, FILE_SEEK_FROM_CURRENT), 100u);
    uint32_t word = 0;
    EXPECT_EQ(in->ReadDWordBE(&word), FILE_OK);
    EXPECT_EQ(word >> 24, static_cast<uint32_t>((7 * 200 + 3) & 0xFF));
    in->Delete();
    DeleteFileW(path);

    COutputMemFile mem;
    ASSERT_EQ(mem.Create(0), FILE_OK);
    const uint8_t data[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(mem.Write(data, 4), FILE_OK);
    CInputMemFile reader;
    ASSERT_EQ(reader.Attach(mem.GetBuffer(), 4), FILE_OK);
    uint32_t little = 0;
    EXPECT_EQ(reader.ReadDWord(&little), FILE_OK);
    EXPECT_EQ(little, 0x78563412u);
}

}  // namespace

// Effects: the virtual table and layout, then an effect built, attached to a
// surface implemented on this side, changed, copied and deleted in both
// orders.
#include "effects/effect.h"
#include "tests/effects/effect_surface.h"
#include "tests/support/effects_abi.h"

namespace {

TEST(Product, EffectScenario) {
    EXPECT_EQ(abi_check::VtableMismatches(GetModuleHandleA("quarls.dll"), effects_abi::kEffectTable,
                                          effects_abi::kEffectSlots,
                                          std::size(effects_abi::kEffectSlots)),
              std::vector<std::string>{});
    EXPECT_EQ(abi_check::LayoutMismatches(effects_abi::kLayout, std::size(effects_abi::kLayout)),
              std::vector<std::string>{});
    TestSurfaceLog log;
    {
        cSurface handle;
        cSurface::SetImplementation(handle, new EffectSurface(&log, 3));
        CEffectEx* effect = CEffectEx::NewEffect();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetColorWord(), -1);
        const uint8_t types[] = {1, 3};
        ASSERT_EQ(effect->InitEffect("glow", 4, 0, 2, "Radius\0Mask\0", types), 1);
        EXPECT_EQ(effect->GetEffectFlags(), EFFECT_FLAG_SURFACE_PARAM);
        EXPECT_EQ(effect->FindParam("radius"), 0);
        EXPECT_TRUE(effect->AttachEffectToSurface(&handle));
        effect->SetParamInt(0, 3);
        effect->SetParamFloat(0, 3.0f);  // unchanged: no notification
        EXPECT_EQ(effect->GetParamFloat(0), 3.0f);
        EXPECT_EQ(effect->CallEffect(&handle, 1, 2), 102);
        CEffectEx* copy = new CEffectEx(*effect);
        CEffectEx::DeleteEffect(effect);
        EXPECT_EQ(copy->GetParamInt(0), 3);
        CEffectEx::DeleteEffect(copy);
    }
    EXPECT_EQ(log.calls, (std::vector<std::string>{"attach", "changed 0", "call 1 2",
                                                   "detach p0=3", "detach p0=3",
                                                   "notify-destroyed 0 0"}));
    EXPECT_EQ(log.live, 0);
}

}  // namespace

// Memory surfaces: made through the library's prototypes at every depth,
// written and read back pixel by pixel through the virtual table and the
// handle's fast members, with an alpha plane viewed as a grey surface.
#include "surface/library_startup.h"

namespace {

TEST(Product, MemorySurfaceScenario) {
    InitSurfaceLibrary();
    const struct { int bits; uint32_t back, red; } depths[] = {
        {8, 0, 0}, {15, 0xF8F8F8, 0xF8}, {16, 0xF8FCF8, 0xF8}, {24, 0xFFFFFF, 0xFF}, {32, 0xFFFFFF, 0xFF}};
    for (const auto& d : depths) {
        cSurface* proto = nullptr;
        ASSERT_TRUE(cSurface::GetSurfacePrototype(&proto, d.bits, SURFACE_TYPE_MEMORY, 0));
        cSurface s;
        cSurfaceImplementation* impl = s.Create(7, 5, *proto);
        ASSERT_NE(impl, nullptr) << d.bits;
        int32_t w = 0, h = 0, bits = 0;
        EXPECT_TRUE(impl->GetInfo(&w, &h, &bits));
        EXPECT_EQ(bits, d.bits);
        impl->SetPixelRGB(6, 4, 0xFFFFFF);
        uint32_t rgb = 0;
        ASSERT_TRUE(impl->GetPixelRGB(6, 4, &rgb));
        EXPECT_EQ(rgb, d.bits == 8 ? impl->GetIndexColor(impl->GetColorIndex(0xFFFFFF)) : d.back);
        EXPECT_EQ(s.GetPixelFast(6, 4), rgb);
        s.SetPixelFast(0, 0, d.bits == 8 ? 0x01000005 : 0x0000FF);
        EXPECT_EQ(impl->GetPixelFast(0, 0), d.bits == 8 ? impl->GetIndexColor(5) : d.red);
        EXPECT_FALSE(impl->GetPixelRGB(7, 0, &rgb));
        impl->SetTransparentColor(0xFFFFFF);
        EXPECT_EQ(impl->GetTransparentNative(),
                  d.bits == 15 ? 0x7FFFu : d.bits == 16 ? 0xFFFFu : d.bits == 8 ? uint32_t(impl->GetColorIndex(0xFFFFFF)) : 0xFFFFFFu);

        ASSERT_NE(impl->CreateAlpha(), nullptr);
        impl->alphaFirstRow[3] = 77;
        cSurface* grey = s.CreateAlphaSurface();
        ASSERT_NE(grey, nullptr);
        EXPECT_EQ(grey->GetPixelFast(3, 0), 0x4D4D4Du);
        cSurface::DeleteSurface(grey);
    }
    FreeSurfaceLibrary();
}

}  // namespace

// The demo's scene: every ink effect at every depth, keyed and alpha blits
// across depths, smoothing and the raster operations. Both architectures
// must produce exactly these pixels.
#include "demo/scene.h"

namespace {

TEST(Product, SceneRendersTheSamePixelsOnEveryArchitecture) {
    InitSurfaceLibrary();
    {
        cSurface canvas;
        std::vector<scene::Step> steps;
        ASSERT_TRUE(scene::Render(canvas, &steps));
        for (const scene::Step& step : steps) EXPECT_TRUE(step.result) << step.what;
        EXPECT_EQ(scene::ColourHash(canvas.impl), 0xB0C8BFEF77A9E21Dull);
    }
    FreeSurfaceLibrary();
}

}  // namespace
