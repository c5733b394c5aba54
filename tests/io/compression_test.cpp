// Deflate, inflate and LZ4 through the exported entry points: files, memory
// and streams, the zlib functions at their ordinals, and the bounds on
// decompression into memory.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "io/compressed_stream.h"
#include "io/file_functions.h"
#include "core/memory_blocks.h"
#include "io/portable/lz4_blocks.h"
#include "tests/io/io_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

void* ByOrdinal(int ordinal) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("quarls.dll"), MAKEINTRESOURCEA(ordinal)));
}

Bytes Sample(uint32_t size) {
    Bytes v(size);
    for (uint32_t i = 0; i < size; ++i) v[i] = uint8_t((i / 97) * 31 + (i % 5));
    return v;
}

Bytes CompressToMemory(const Bytes& data, int level) {
    CInputMemFile in;
    in.Attach(data.data(), uint32_t(data.size()));
    COutputMemFile out;
    EXPECT_EQ(CompressStream(&out, &in, uint32_t(data.size()), level), FILE_OK);
    return Bytes(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

TEST(Compression, EmptyInputAtTheDefaultLevel) {
    Bytes z = CompressToMemory({}, -1);
    EXPECT_EQ(z, (Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    CInputMemFile in;
    in.Attach(z.data(), uint32_t(z.size()));
    COutputMemFile out;
    EXPECT_EQ(DecompressStream(&out, &in, uint32_t(-1)), FILE_OK);
    EXPECT_EQ(out.GetLength(), 0u);
}

TEST(Compression, OneMebibyteThroughFilesAndMemory) {
    iotest::TempDir dir;
    const Bytes data = Sample(1 << 20);
    iotest::WriteWholeFile(dir.File(L"plain"), data);

    // File → file, then file → memory and file → file back.
    HANDLE in = iotest::OpenForReading(dir.File(L"plain"));
    HANDLE out = CreateFileForWrite(dir.File(L"packed").c_str());
    ASSERT_EQ(CompressFileToFile(out, in, uint32_t(-1), 6), FILE_OK);
    CloseHandle(in);
    CloseHandle(out);
    const Bytes packed = iotest::ReadWholeFile(dir.File(L"packed"));
    ASSERT_LT(packed.size(), data.size() / 4);

    uint8_t* dest = nullptr;
    ASSERT_TRUE(MemAlloc(uint32_t(data.size()), &dest));
    in = iotest::OpenForReading(dir.File(L"packed"));
    EXPECT_EQ(DecompressFileToMemory(dest, in, uint32_t(packed.size())), FILE_OK);
    EXPECT_EQ(0, memcmp(dest, data.data(), data.size()));
    SetFilePointer(in, 0, nullptr, FILE_BEGIN);
    out = CreateFileForWrite(dir.File(L"back").c_str());
    EXPECT_EQ(DecompressFileToFile(out, in, uint32_t(packed.size())), FILE_OK);
    CloseHandle(in);
    CloseHandle(out);
    EXPECT_EQ(iotest::ReadWholeFile(dir.File(L"back")), data);

    // Memory → file both ways.
    out = CreateFileForWrite(dir.File(L"packed2").c_str());
    EXPECT_EQ(CompressMemoryToFile(out, data.data(), uint32_t(data.size()), 6), FILE_OK);
    CloseHandle(out);
    EXPECT_EQ(iotest::ReadWholeFile(dir.File(L"packed2")), packed);
    out = CreateFileForWrite(dir.File(L"back2").c_str());
    EXPECT_EQ(DecompressMemoryToFile(out, packed.data(), uint32_t(packed.size())), FILE_OK);
    CloseHandle(out);
    EXPECT_EQ(iotest::ReadWholeFile(dir.File(L"back2")), data);

    // A heap destination one byte short is bounded by its real size.
    uint8_t* small = nullptr;
    ASSERT_TRUE(MemAlloc(uint32_t(data.size() - 1), &small));
    in = iotest::OpenForReading(dir.File(L"packed"));
    EXPECT_EQ(DecompressFileToMemory(small, in, uint32_t(packed.size())), FILE_ERR_BUFFERFULL);
    CloseHandle(in);
    MemFree(&small);
    MemFree(&dest);
}

// Every wrapper that writes a file through its own buffered writer: output
// smaller than the writer's buffer reaches the file only at the final flush,
// so a full disk must show in the result, never a success with nothing
// written.
TEST(Compression, FileWrappersReportTheFinalFlushOnAFullDisk) {
    iotest::TempDir dir;
    const Bytes data = Sample(3000);
    const Bytes packed = CompressToMemory(data, 6);
    ASSERT_LT(packed.size(), 4096u);
    iotest::WriteWholeFile(dir.File(L"plain"), data);
    iotest::WriteWholeFile(dir.File(L"packed"), packed);

    using Run = uint32_t (*)(HANDLE out, HANDLE in, const Bytes& data, const Bytes& packed);
    struct Case {
        const char* name;
        const wchar_t* input;  // the file the wrapper reads; null: it reads memory
        bool unpacks;          // writes the plain bytes, else the packed ones
        Run run;
    } cases[] = {
        {"CompressMemoryToFile", nullptr, false,
         [](HANDLE out, HANDLE, const Bytes& d, const Bytes&) {
             return CompressMemoryToFile(out, d.data(), uint32_t(d.size()), 6);
         }},
        {"CompressFileToFile", L"plain", false,
         [](HANDLE out, HANDLE in, const Bytes&, const Bytes&) {
             return CompressFileToFile(out, in, uint32_t(-1), 6);
         }},
        {"DecompressMemoryToFile", nullptr, true,
         [](HANDLE out, HANDLE, const Bytes&, const Bytes& p) {
             return DecompressMemoryToFile(out, p.data(), uint32_t(p.size()));
         }},
        {"DecompressFileToFile", L"packed", true,
         [](HANDLE out, HANDLE in, const Bytes&, const Bytes& p) {
             return DecompressFileToFile(out, in, uint32_t(p.size()));
         }},
    };
    for (const Case& c : cases) {
        HANDLE full = OpenExistingFile(L"Z:\\dev\\full", OPEN_MODE_READWRITE);
        ASSERT_NE(full, INVALID_HANDLE_VALUE);
        HANDLE in = c.input ? iotest::OpenForReading(dir.File(c.input)) : nullptr;
        EXPECT_EQ(c.run(full, in, data, packed), FILE_ERR_DISKFULL) << c.name;
        if (in) CloseHandle(in);
        CloseHandle(full);

        // The same call onto a file with room writes everything.
        HANDLE out = CreateFileForWrite(dir.File(L"out").c_str());
        in = c.input ? iotest::OpenForReading(dir.File(c.input)) : nullptr;
        EXPECT_EQ(c.run(out, in, data, packed), FILE_OK) << c.name;
        if (in) CloseHandle(in);
        CloseHandle(out);
        EXPECT_EQ(iotest::ReadWholeFile(dir.File(L"out")), c.unpacks ? data : packed) << c.name;
    }
}

TEST(Compression, CutStreamsAndShortInputs) {
    const Bytes data = Sample(40000);
    const Bytes z = CompressToMemory(data, 9);
    CInputMemFile in;
    in.Attach(z.data(), uint32_t(z.size() - 1));
    COutputMemFile out;
    EXPECT_EQ(DecompressStream(&out, &in, uint32_t(z.size() - 1)), FILE_ERR_DATA);
    // More bytes asked for than the input holds: the read's own code.
    CInputMemFile in2;
    in2.Attach(data.data(), 100);
    COutputMemFile out2;
    EXPECT_EQ(CompressStream(&out2, &in2, 200, 6), FILE_ERR_EOF);
}

// A file inflated into a heap block, bounded by the block's size: the
// stream is many times the reader's buffer long, so it arrives over several
// refills; a block one byte short, a size claiming more than the file holds
// and a size cutting the stream give their codes.
TEST(Compression, FileIntoAHeapBlockOverManyRefills) {
    iotest::TempDir dir;
    Bytes data(1 << 20);
    uint32_t x = 99;
    for (uint8_t& b : data) b = uint8_t((x = x * 1103515245u + 12345u) >> 27);  // 5 bits of noise
    const Bytes z = CompressToMemory(data, 6);
    ASSERT_GT(z.size(), 200000u);
    Bytes trailing = z;
    trailing.insert(trailing.end(), 100, 0xEE);  // bytes after the stream
    iotest::WriteWholeFile(dir.File(L"stream"), trailing);
    const uint32_t n = uint32_t(z.size()), whole = uint32_t(data.size());

    const struct Case {
        const char* name;
        uint32_t size;  // the stream size given
        uint32_t capacity;
        uint32_t code;
    } cases[] = {
        {"the whole stream", n, whole, FILE_OK},
        {"room to spare", n, whole + 10, FILE_OK},
        {"a block one byte short", n, whole - 1, FILE_ERR_BUFFERFULL},
        {"a size past the file's end", n + 20000, whole, FILE_ERR_EOF},
        {"a size one short of the stream", n - 1, whole, FILE_ERR_DATA},
    };
    for (const Case& c : cases) {
        uint8_t* dest = nullptr;
        ASSERT_TRUE(MemAlloc(c.capacity, &dest)) << c.name;
        HANDLE in = iotest::OpenForReading(dir.File(L"stream"));
        ASSERT_NE(in, INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(DecompressFileToMemory(dest, in, c.size), c.code) << c.name;
        CloseHandle(in);
        EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, dest)) << c.name;
        if (c.code == FILE_OK) EXPECT_EQ(0, memcmp(dest, data.data(), whole)) << c.name;
        MemFree(&dest);
    }
}

TEST(Compression, DecompressMemoryNeedsTheWholeSize) {
    const Bytes data = Sample(5000);
    const Bytes z = CompressToMemory(data, 6);
    Bytes dest(data.size());
    EXPECT_EQ(DecompressMemory(dest.data(), z.data(), uint32_t(data.size() - 1), uint32_t(z.size())), FILE_ERR_DATA);
    EXPECT_EQ(DecompressMemory(dest.data(), z.data(), uint32_t(data.size()), uint32_t(z.size())), FILE_OK);
    EXPECT_EQ(dest, data);
}

TEST(Compression, ZlibFunctionsAtTheirOrdinals) {
    using Checksum = unsigned long(__cdecl*)(unsigned long, const unsigned char*, unsigned);
    using Version = const char*(__cdecl*)();
    auto crc = reinterpret_cast<Checksum>(ByOrdinal(226));
    auto adler = reinterpret_cast<Checksum>(ByOrdinal(206));
    auto version = reinterpret_cast<Version>(ByOrdinal(225));
    ASSERT_TRUE(crc && adler && version);
    const auto* text = reinterpret_cast<const unsigned char*>("123456789");
    EXPECT_EQ(crc(0, text, 9), 0xCBF43926ul);
    EXPECT_EQ(adler(1, text, 9), 0x091E01DEul);
    EXPECT_EQ(crc(0, nullptr, 0), 0ul);
    EXPECT_EQ(adler(0, nullptr, 0), 1ul);
    EXPECT_STREQ(version(), "1.2.8");
    for (int ordinal = 206; ordinal <= 226; ++ordinal) EXPECT_NE(ByOrdinal(ordinal), nullptr) << ordinal;
}

TEST(Compression, Lz4ThroughStreamsAndMemory) {
    const Bytes data = Sample(100000);
    Bytes packed[4];
    const int levels[] = {0, 1, 8, 9};
    for (int i = 0; i < 4; ++i) {
        COutputMemFile out;
        ASSERT_EQ(Lz4CompressToStream(&out, data.data(), uint32_t(data.size()), levels[i]), FILE_OK);
        packed[i].assign(out.GetBuffer(), out.GetBuffer() + out.GetLength());
        Bytes back(data.size());
        EXPECT_EQ(Lz4DecompressMemory(back.data(), packed[i].data(), int32_t(back.size()),
                                      int32_t(packed[i].size())), FILE_OK);
        EXPECT_EQ(back, data);
    }
    EXPECT_EQ(packed[0], packed[1]);  // both fast
    Bytes back(data.size() + 1);
    const int32_t n = int32_t(packed[0].size());
    EXPECT_EQ(Lz4DecompressMemory(back.data(), packed[0].data(), int32_t(data.size() - 1), n), FILE_ERR_DATA);
    EXPECT_EQ(Lz4DecompressMemory(back.data(), packed[0].data(), int32_t(data.size() + 1), n), FILE_ERR_DATA);
    EXPECT_EQ(Lz4DecompressMemory(back.data(), packed[0].data(), int32_t(data.size()), n - 1), FILE_ERR_DATA);
    EXPECT_EQ(Lz4DecompressMemory(back.data(), packed[0].data(), -1, n), FILE_ERR_DATA);
    EXPECT_EQ(Lz4DecompressMemory(back.data(), packed[0].data(), int32_t(data.size()), -1), FILE_ERR_DATA);
    // A fixed destination too small for the block: the stream's own code.
    uint8_t tiny[8];
    COutputMemFile fixed;
    fixed.Attach(tiny, sizeof tiny);
    EXPECT_EQ(Lz4CompressToStream(&fixed, data.data(), uint32_t(data.size()), 0), FILE_ERR_BUFFERFULL);
}

}  // namespace
