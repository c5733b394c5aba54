// The plain file functions over Windows handles and the memory-block family.
#include <cstring>

#include "io/file_functions.h"
#include "core/memory_blocks.h"
#include "tests/io/io_test_support.h"

namespace {

using namespace iotest;

class FileFunctions : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(FileFunctions, CreateWriteSeekAndMeasure) {
    std::wstring path = dir.File(L"plain.bin");
    EXPECT_EQ(FileExists(path.c_str()), 0);
    HANDLE h = CreateFileForWrite(path.c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileExists(path.c_str()), 1);
    EXPECT_EQ(FileExists(dir.FileA("plain.bin").c_str()), 1);
    // A wildcard name counts as existing when something matches it; here the plain.bin just
    // created does.
    EXPECT_EQ(FileExists(dir.FileA("*.bin").c_str()), 1);  // a search pattern
    EXPECT_EQ(FileExists(static_cast<const char*>(nullptr)), 0);

    auto data = Pattern(300);
    EXPECT_EQ(WriteFileExact(h, data.data(), 300), FILE_OK);
    // After a 300-byte write the position is 300, and each seek returns the new absolute position:
    // 100, then 100 + 50 = 150, then 300 - 10 = 290.
    EXPECT_EQ(GetFilePosition(h), 300u);
    EXPECT_EQ(SeekFileBegin(h, 100), 100u);
    EXPECT_EQ(GetFileLength(h), 300u);
    EXPECT_EQ(GetFilePosition(h), 100u);  // measuring does not move it
    EXPECT_EQ(SeekFileCurrent(h, 50), 150u);
    EXPECT_EQ(SeekFileEnd(h, -10), 290u);

    uint8_t got[20];
    EXPECT_EQ(ReadFileExact(h, got, 10), FILE_OK);
    EXPECT_EQ(0, memcmp(got, data.data() + 290, 10));
    // At the end, an exact read of even one byte reports FILE_ERR_EOF instead of delivering fewer
    // bytes.
    EXPECT_EQ(ReadFileExact(h, got, 1), FILE_ERR_EOF);
    SeekFileEnd(h, -5);
    // The raw read returns how many bytes arrived: 300 - 295 = 5 of the 20 asked for, then 0 at
    // the end, and 0xFFFFFFFF on an invalid handle, so an error differs from end of file.
    EXPECT_EQ(ReadFileRaw(h, got, 20), 5u);
    EXPECT_EQ(ReadFileRaw(h, got, 20), 0u);
    EXPECT_EQ(ReadFileRaw(INVALID_HANDLE_VALUE, got, 1), 0xFFFFFFFFu);
    CloseFile(h);
    // Closing an invalid or null handle must be harmless; the test only checks that these calls
    // return.
    CloseFile(INVALID_HANDLE_VALUE);
    CloseFile(nullptr);

    // Creating again truncates; the ANSI form converts the name.
    h = CreateFileForWrite(dir.FileA("plain.bin").c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileLength(h), 0u);
    CloseFile(h);
    // Missing parent directories are not created, so the create fails with INVALID_HANDLE_VALUE.
    EXPECT_EQ(CreateFileForWrite(dir.File(L"no\\such\\x.bin").c_str()), INVALID_HANDLE_VALUE);
}

TEST_F(FileFunctions, ReadAndWriteFailureCodes) {
    std::wstring path = dir.File(L"codes.bin");
    WriteWholeFile(path, Pattern(10));
    HANDLE readOnly = OpenExistingFile(path.c_str(), OPEN_MODE_READ);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    uint8_t b = 0;
    // A handle opened for reading only refuses writes with FILE_ERR_WRITE, and one opened for
    // writing only refuses reads with FILE_ERR_READ.
    EXPECT_EQ(WriteFileExact(readOnly, &b, 1), FILE_ERR_WRITE);
    CloseFile(readOnly);
    HANDLE writeOnly = OpenExistingFile(path.c_str(), OPEN_MODE_WRITE);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadFileExact(writeOnly, &b, 1), FILE_ERR_READ);
    CloseFile(writeOnly);

    HANDLE full = OpenExistingFile(L"Z:\\dev\\full", OPEN_MODE_READWRITE);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    // The test relies on this path opening read-write and refusing a one-byte write, which must
    // map to FILE_ERR_DISKFULL.
    EXPECT_EQ(WriteFileExact(full, &b, 1), FILE_ERR_DISKFULL);
    CloseFile(full);
}

TEST_F(FileFunctions, OpenExistingFileModes) {
    std::wstring path = dir.File(L"modes.bin");
    WriteWholeFile(path, Pattern(4));
    auto opens = [&](DWORD access, DWORD share) {
        HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    };
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, ALL = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // Each case gives a mode value, the access the returned handle grants, and which accesses a
    // second open with full sharing still gets while that handle is held.
    struct Case {
        uint32_t mode;
        bool canRead, canWrite;
        bool othersRead, othersWrite;  // what a second open may do meanwhile
    } cases[] = {
        {0, true, false, true, false},      // read access, read sharing
        {1, false, true, false, false},     // write access, never shared
        {0x41, true, false, true, true},    // not exactly 1: read access, shared
        {2, true, true, true, false},       // read and write access
        {0x10, true, false, false, false},  // no sharing
        {0x50, true, false, false, false},  // 0x10 wins over 0x40
        {0x40, true, false, true, true},    // read and write sharing
        {0x60, true, false, true, true},    // 0x40 wins over 0x20
        {0x20, true, false, false, false},  // no sharing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        HANDLE h = OpenExistingFile(path.c_str(), c.mode);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        uint8_t b = 0;
        DWORD n = 0;
        // Reading one byte probes read access; the rewind puts the write probe back at offset 0.
        EXPECT_EQ(ReadFile(h, &b, 1, &n, nullptr) != 0, c.canRead);
        SetFilePointer(h, 0, nullptr, FILE_BEGIN);
        EXPECT_EQ(WriteFile(h, &b, 1, &n, nullptr) != 0, c.canWrite);
        // The probes request full sharing, so they fail only when the mode's own share flags
        // exclude that access.
        EXPECT_EQ(opens(R, ALL), c.othersRead);
        EXPECT_EQ(opens(W, ALL), c.othersWrite);
        CloseFile(h);
    }
    EXPECT_EQ(OpenExistingFile(dir.File(L"missing").c_str(), 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenExistingFile(dir.FileA("missing").c_str(), 0), INVALID_HANDLE_VALUE);
    HANDLE h = OpenExistingFile(dir.FileA("modes.bin").c_str(), 2);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseFile(h);
}

TEST_F(FileFunctions, LengthPrefixedBlocks) {
    std::wstring path = dir.File(L"blocks.bin");
    std::vector<uint8_t> bytes = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o',  // 32-bit length
                                  3, 0, 'a', 'b', 'c',                   // 16-bit length
                                  2, 0, 'x', 'y',                        // string
                                  0, 0,                                  // empty string
                                  9, 0, 1, 2};                           // too short
    WriteWholeFile(path, bytes);
    HANDLE h = OpenExistingFile(path.c_str(), 0);
    void* block = nullptr;
    ASSERT_EQ(ReadBlock32(h, &block), FILE_OK);
    EXPECT_EQ(MemSize(block), 5u);
    EXPECT_EQ(0, memcmp(block, "hello", 5));
    MemFree(&block);
    ASSERT_EQ(ReadBlock16(h, &block), FILE_OK);
    EXPECT_EQ(0, memcmp(block, "abc", 3));
    MemFree(&block);
    char* text = nullptr;
    ASSERT_EQ(ReadString16(h, &text), FILE_OK);
    EXPECT_STREQ(text, "xy");
    MemFree(&text);
    ASSERT_EQ(ReadString16(h, &text), FILE_OK);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    MemFree(&text);
    // A non-null value is stored first so the test can see that a failed read resets the pointer
    // to null.
    block = &block;
    EXPECT_EQ(ReadBlock16(h, &block), FILE_ERR_EOF);  // 9 announced, 2 there
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(ReadBlock32(h, &block), FILE_ERR_EOF);  // not even the length
    EXPECT_EQ(block, nullptr);
    CloseFile(h);
}

// MemAlloc and MemRealloc return 1 on success, and MemSize reports the size last requested.
TEST(MemoryBlocks, AllocateResizeAndFree) {
    void* p = nullptr;
    ASSERT_EQ(MemAlloc(100, &p), 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemSize(p), 100u);
    memset(p, 0xAB, 100);
    ASSERT_EQ(MemRealloc(5000, &p), 1);
    EXPECT_EQ(MemSize(p), 5000u);
    // Growing from 100 to 5000 bytes keeps the old contents, shown by byte 99 still holding 0xAB.
    EXPECT_EQ(static_cast<uint8_t*>(p)[99], 0xAB);
    ASSERT_EQ(MemRealloc(10, &p), 1);
    EXPECT_EQ(MemSize(p), 10u);
    MemFree(&p);
    EXPECT_EQ(p, nullptr);
    // MemFree accepts both a pointer to a null block and a null address without failing.
    MemFree(&p);  // null: nothing
    MemFree(static_cast<void**>(nullptr));

    uint8_t* z = nullptr;
    ASSERT_EQ(MemAllocZero(64, &z), 1);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(z[i], 0);
    void* copy = z;
    // MemFreeBlock takes the block itself, not its address, and also accepts null.
    MemFreeBlock(copy);
    MemFreeBlock(nullptr);

    // Resizing nothing allocates.
    void* fresh = nullptr;
    ASSERT_EQ(MemRealloc(32, &fresh), 1);
    EXPECT_EQ(MemSize(fresh), 32u);
    MemFree(&fresh);
    EXPECT_EQ(MemSize(nullptr), 0u);

    // These calls have no observable result here; the test only checks that they run, including
    // one decrement more than increments.
    MemCompact();
    MemCounterUp();
    MemCounterDown();
    MemCounterDown();  // stays at zero
}

}  // namespace
