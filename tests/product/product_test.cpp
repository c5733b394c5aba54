// The focused suite that runs on both architectures, and on the 32-bit
// product under emulation: the export table, virtual tables and layouts as
// callers see them, member calls across the library boundary, and one
// representative scenario per subsystem.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>

#include "io/file_errors.h"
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
