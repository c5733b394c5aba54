// Reading and seeking through the input streams over a generated file:
// whole files, ranges, seeks inside and outside the buffer from every
// origin, and the memory reader on the same steps.
#include <cstring>
#include <functional>
#include <iterator>

#include "io/input_file.h"
#include "core/memory_blocks.h"
#include "core/portable/byte_order.h"
#include "tests/io/io_test_support.h"

namespace {

using namespace iotest;

constexpr uint32_t kFileSize = 40000;  // two whole chunks and a partial one
constexpr uint32_t OK = FILE_OK, END = FILE_ERR_EOF;
constexpr int32_t FROM_START = FILE_SEEK_FROM_START, FROM_CUR = FILE_SEEK_FROM_CURRENT,
                  FROM_END = FILE_SEEK_FROM_END;

enum Op { READ, SEEK, LENGTH };
struct Step {
    Op op;
    int32_t a, b;    // READ: count; SEEK: offset, origin
    uint32_t code;   // READ: the result
    uint32_t where;  // position afterwards (LENGTH: the length)
};

// Runs the steps on a stream whose position 0 is the file's byte `start`,
// checking every delivered byte against the pattern.
void RunSteps(CInputFile& f, uint32_t start, const std::vector<Step>& steps) {
    std::vector<uint8_t> got(kFileSize + 16);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i);
        uint32_t before = f.GetPosition();
        switch (s.op) {
            case READ: {
                uint32_t n = 0xDEAD;
                EXPECT_EQ(f.Read(got.data(), s.a, &n), s.code);
                EXPECT_EQ(n, s.where - before);
                for (uint32_t k = 0; k < n && k < got.size(); ++k)
                    if (got[k] != PatternByte(start + before + k)) {
                        ADD_FAILURE() << "byte " << before + k;
                        break;
                    }
                break;
            }
            case SEEK: EXPECT_EQ(f.Seek(s.a, s.b), s.where); break;
            case LENGTH: EXPECT_EQ(f.GetLength(), s.where); continue;
        }
        EXPECT_EQ(f.GetPosition(), s.where);
    }
}

const std::vector<Step> kWholeFileSteps = {
    {READ, 0, 0, OK, 0},
    {LENGTH, 0, 0, 0, kFileSize},
    {READ, 100, 0, OK, 100},
    {SEEK, -10, FROM_CUR, 0, 90},  // back inside the buffer
    {SEEK, 5, FROM_CUR, 0, 95},    // forward inside the buffer
    {SEEK, 0, FROM_CUR, 0, 95},
    {READ, 20000, 0, OK, 20095},   // rest of the buffer, then a refill
    {SEEK, -20000, FROM_CUR, 0, 95},  // before the buffer: repositions
    {READ, 1, 0, OK, 96},
    {SEEK, 16434, FROM_START, 0, 16434},
    {READ, 40000, 0, END, kFileSize},  // whole chunks straight in, cut short
    {READ, 1, 0, END, kFileSize},
    {SEEK, -1, FROM_END, 0, 39999},
    {READ, 5, 0, END, kFileSize},
    {SEEK, 50000, FROM_START, 0, kFileSize},  // past the end: lands on it
    {SEEK, -50000, FROM_CUR, 0, 0},           // before the start: lands on it
    {SEEK, 100, FROM_END, 0, kFileSize},
    {SEEK, -5, FROM_START, 0, 0},
    {READ, 40000, 0, OK, kFileSize},  // exactly the whole file
    {SEEK, 0, FROM_START, 0, 0},
    {READ, 40001, 0, END, kFileSize},
    {SEEK, -32768, FROM_END, 0, 7232},
    {READ, 16384, 0, OK, 23616},  // one chunk straight into the caller's memory
    {SEEK, -16384, FROM_CUR, 0, 7232},
    {READ, 16384, 0, OK, 23616},
    // A read that ends with a direct chunk leaves nothing buffered: a short
    // step back must go to the file, not into stale buffer bytes.
    {SEEK, 0, FROM_START, 0, 0},
    {READ, 100, 0, OK, 100},
    {READ, 32668, 0, OK, 32768},
    {SEEK, -10, FROM_CUR, 0, 32758},
    {READ, 10, 0, OK, 32768},
    {SEEK, -1, FROM_CUR, 0, 32767},
    {READ, 2, 0, OK, 32769},
};

class InputRead : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File(L"pattern.bin");
        WriteWholeFile(path, Pattern(kFileSize));
    }
    TempDir dir;
    std::wstring path;
};

TEST_F(InputRead, WholeFileByName) {
    CInputBufFile f;
    ASSERT_EQ(f.Open(path.c_str()), OK);
    RunSteps(f, 0, kWholeFileSteps);
}

TEST_F(InputRead, MemoryReaderTakesTheSameSteps) {
    auto bytes = Pattern(kFileSize);
    CInputMemFile f;
    ASSERT_EQ(f.Attach(bytes.data(), kFileSize), OK);
    RunSteps(f, 0, kWholeFileSteps);
}

TEST_F(InputRead, Ranges) {
    struct Case {
        uint32_t start, length;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {100, 50, {
            {LENGTH, 0, 0, 0, 50},
            {READ, 30, 0, OK, 30},
            {READ, 30, 0, END, 50},  // crosses offset 150: stops there
            {READ, 1, 0, END, 50},
            {SEEK, -10, FROM_END, 0, 40},
            {READ, 10, 0, OK, 50},
            {SEEK, -100, FROM_CUR, 0, 0},
            {SEEK, 1000, FROM_START, 0, 50},
            {SEEK, -1, FROM_START, 0, 0},
            {SEEK, 7, 9, 0, 0},  // unknown origin: stays
        }},
        {1000, 20000, {
            {READ, 20001, 0, END, 20000},  // a chunk, then the range's last 3616
            {SEEK, 0, FROM_START, 0, 0},
            {READ, 20000, 0, OK, 20000},
            {SEEK, -16384, FROM_END, 0, 3616},
            {READ, 16384, 0, OK, 20000},
            {READ, 0, 0, OK, 20000},
        }},
        {10, 16000, {
            {READ, 16384, 0, END, 16000},  // the direct chunk is cut at the range end
        }},
        // Length 0: no limit; seeks stop at the file's real end.
        {5000, 0, {
            {LENGTH, 0, 0, 0, 0},
            {READ, 10, 0, OK, 10},
            {SEEK, 100, FROM_START, 0, 100},
            {SEEK, 0, FROM_END, 0, kFileSize - 5000},
            {READ, 1, 0, END, kFileSize - 5000},
            {SEEK, -35000, FROM_END, 0, 0},
            {SEEK, 40000, FROM_START, 0, kFileSize - 5000},
            {SEEK, -20000, FROM_CUR, 0, 15000},
            {READ, 20001, 0, END, kFileSize - 5000},
        }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.start << "+" << c.length);
        // By handle (the caller's, left open) and by name.
        HANDLE h = OpenForReading(path);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        {
            CInputBufFile f;
            ASSERT_EQ(f.Create(h, c.start, c.length), OK);
            EXPECT_EQ(FilePointer(h), c.start);
            RunSteps(f, c.start, c.steps);
        }
        CloseHandle(h);
        CInputBufFile g;
        ASSERT_EQ(g.Open(path.c_str(), c.start, c.length), OK);
        RunSteps(g, c.start, c.steps);
    }
}

TEST_F(InputRead, ReadersSharingOneHandleDoNotDisturbEachOther) {
    HANDLE h = OpenForReading(path);
    CInputBufFile a, b;
    ASSERT_EQ(a.Create(h, 0u, 20000u), OK);
    ASSERT_EQ(b.Create(h, 20000u, 20000u), OK);
    std::vector<uint8_t> got(3000);
    for (uint32_t i = 0; i < 6; ++i) {
        CInputBufFile& f = (i % 2) ? b : a;
        uint32_t start = (i % 2) ? 20000 : 0;
        uint32_t at = f.GetPosition();
        ASSERT_EQ(f.Read(got.data(), 3000), OK);
        EXPECT_EQ(got, Pattern(3000, start + at)) << i;
        // Someone else moves the shared file pointer in between.
        SetFilePointer(h, 12345, nullptr, FILE_BEGIN);
    }
    CloseHandle(h);
}

TEST_F(InputRead, AttachStartsAtTheFilePointerAndDetachLeavesItAfterTheLastByte) {
    HANDLE h = OpenForReading(path);
    SetFilePointer(h, 1000, nullptr, FILE_BEGIN);
    uint8_t* firstBuffer;
    {
        CInputBufFile f;
        ASSERT_EQ(f.Attach(h), OK);
        EXPECT_EQ(FilePointer(h), 1000u);
        EXPECT_EQ(f.GetPosition(), 0u);
        EXPECT_EQ(f.GetLength(), kFileSize);  // the file's end offset
        std::vector<uint8_t> got(10);
        ASSERT_EQ(f.Read(got.data(), 10), OK);
        EXPECT_EQ(got, Pattern(10, 1000));
        firstBuffer = f.buffer;
        EXPECT_EQ(f.Detach(), h);
        EXPECT_EQ(FilePointer(h), 1010u);  // not the read-ahead's end
        EXPECT_EQ(f.file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(f.Detach(), INVALID_HANDLE_VALUE);

        // Attached again, the stream reuses its buffer.
        SetFilePointer(h, 0, nullptr, FILE_BEGIN);
        ASSERT_EQ(f.Create(h), OK);
        EXPECT_EQ(f.buffer, firstBuffer);
        ASSERT_EQ(f.Read(got.data(), 10), OK);
        EXPECT_EQ(got, Pattern(10));
        EXPECT_EQ(f.Detach(), h);
        EXPECT_EQ(FilePointer(h), 10u);
        ASSERT_EQ(f.Attach(h), OK);
    }
    // The stream never closes a caller's handle.
    uint8_t byte;
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(h, &byte, 1, &n, nullptr));
    EXPECT_EQ(byte, PatternByte(10));
    CloseHandle(h);
}

TEST_F(InputRead, TypedReadsInBothByteOrders) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    CInputMemFile m;
    m.Attach(bytes, 4);
    uint16_t w = 0;
    uint32_t d = 0;
    EXPECT_EQ(m.ReadWordBE(&w), OK);
    EXPECT_EQ(w, 0x1234);
    m.Seek(0, FROM_START);
    EXPECT_EQ(m.ReadWord(&w), OK);
    EXPECT_EQ(w, 0x3412);
    m.Seek(0, FROM_START);
    EXPECT_EQ(m.ReadDWordBE(&d), OK);
    EXPECT_EQ(d, 0x12345678u);
    m.Seek(0, FROM_START);
    EXPECT_EQ(m.ReadDWord(&d), OK);
    EXPECT_EQ(d, 0x78563412u);
    // Three bytes left: the value stays untouched.
    m.Seek(1, FROM_START);
    d = 0xCAFEF00D;
    EXPECT_EQ(m.ReadDWord(&d), END);
    EXPECT_EQ(d, 0xCAFEF00Du);

    // The same readers on the buffered file, across a chunk boundary, and the
    // array forms.
    CInputBufFile f;
    ASSERT_EQ(f.Open(path.c_str()), OK);
    const uint32_t at = 16381;
    auto raw = Pattern(64, at);
    f.Seek(at, FROM_START);
    int32_t l = 0;
    ASSERT_EQ(f.ReadLong(&l), OK);
    EXPECT_EQ(uint32_t(l), quarls::LoadLE32(raw.data()));
    ASSERT_EQ(f.ReadLongBE(&l), OK);
    EXPECT_EQ(uint32_t(l), quarls::LoadBE32(raw.data() + 4));
    ASSERT_EQ(f.ReadWordBE(&w), OK);
    EXPECT_EQ(w, quarls::LoadBE16(raw.data() + 8));
    ASSERT_EQ(f.ReadDWordBE(&d), OK);
    EXPECT_EQ(d, quarls::LoadBE32(raw.data() + 10));

    uint16_t words[3];
    uint32_t dwords[3];
    int32_t longs[3];
    struct ArrayRead {
        std::function<uint32_t()> read;
        std::function<bool(const uint8_t*)> check;
    } reads[] = {
        {[&] { return f.ReadWords(words, 3); },
         [&](const uint8_t* p) { return words[2] == quarls::LoadLE16(p + 4); }},
        {[&] { return f.ReadWordsBE(words, 3); },
         [&](const uint8_t* p) { return words[2] == quarls::LoadBE16(p + 4); }},
        {[&] { return f.ReadDWords(dwords, 3); },
         [&](const uint8_t* p) { return dwords[1] == quarls::LoadLE32(p + 4); }},
        {[&] { return f.ReadDWordsBE(dwords, 3); },
         [&](const uint8_t* p) { return dwords[1] == quarls::LoadBE32(p + 4); }},
        {[&] { return f.ReadLongs(longs, 3); },
         [&](const uint8_t* p) { return uint32_t(longs[2]) == quarls::LoadLE32(p + 8); }},
        {[&] { return f.ReadLongsBE(longs, 3); },
         [&](const uint8_t* p) { return uint32_t(longs[2]) == quarls::LoadBE32(p + 8); }},
    };
    for (size_t i = 0; i < std::size(reads); ++i) {
        f.Seek(at, FROM_START);
        EXPECT_EQ(reads[i].read(), OK) << i;
        EXPECT_TRUE(reads[i].check(raw.data())) << i;
    }
    // A short array read is not swapped; an impossible count reads nothing.
    f.Seek(-5, FROM_END);
    dwords[0] = 0;
    EXPECT_EQ(f.ReadDWordsBE(dwords, 2), END);
    EXPECT_EQ(dwords[0], quarls::LoadLE32(Pattern(4, kFileSize - 5).data()));
    f.Seek(0, FROM_START);
    EXPECT_EQ(f.ReadDWords(dwords, 0x40000001u), END);
    EXPECT_EQ(f.GetPosition(), 0u);
}

TEST_F(InputRead, ReadBlockAndFreeBlock) {
    CInputBufFile f;
    ASSERT_EQ(f.Open(path.c_str()), OK);
    f.Seek(500, FROM_START);
    EXPECT_EQ(f.ReadBlock(0), nullptr);
    uint8_t* block = f.ReadBlock(20000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 20000), Pattern(20000, 500));
    EXPECT_EQ(MemSize(block), 20000u);
    f.FreeBlock(block);
    f.FreeBlock(nullptr);
    f.Seek(-10, FROM_END);
    EXPECT_EQ(f.ReadBlock(11), nullptr);  // short: freed, null
    EXPECT_EQ(f.GetPosition(), kFileSize);

    // The memory reader hands out pointers into its own block.
    auto bytes = Pattern(100);
    CInputMemFile m;
    m.Attach(bytes.data(), 100);
    EXPECT_EQ(m.ReadBlock(0), nullptr);
    EXPECT_EQ(m.ReadBlock(60), bytes.data());
    EXPECT_EQ(m.ReadBlock(41), nullptr);
    EXPECT_EQ(m.ReadBlock(40), bytes.data() + 60);
    m.FreeBlock(bytes.data());  // ignored
}

TEST_F(InputRead, ZeroByteReadsChangeNothing) {
    CInputBufFile f;
    ASSERT_EQ(f.Open(path.c_str()), OK);
    const uint8_t bytes[3] = {1, 2, 3};
    CInputMemFile m;
    m.Attach(bytes, 3);
    CInputFile* streams[] = {&f, &m};
    for (CInputFile* s : streams) {
        uint32_t n = 77;
        EXPECT_EQ(s->Read(nullptr, 0, &n), OK);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(s->GetPosition(), 0u);
    }
    EXPECT_EQ(f.left, 0u);  // nothing was read ahead
}

TEST_F(InputRead, MemoryStreamShortReadThenEof) {
    const uint8_t bytes[3] = {1, 2, 3};
    CInputMemFile m;
    m.Attach(bytes, 3);
    uint8_t out[5] = {};
    uint32_t n = 0;
    EXPECT_EQ(m.Read(out, 5, &n), END);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(m.Read(out, 1, &n), END);
    EXPECT_EQ(n, 0u);
    uint8_t b = 9;
    EXPECT_EQ(m.ReadByte(&b), END);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(m.GetLength(), 3u);
    EXPECT_EQ(m.Attach(HANDLE(nullptr)), OK);
    EXPECT_EQ(m.Detach(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(m.GetFileName(), nullptr);
    EXPECT_EQ(m.GetFileNameW(), nullptr);
}

TEST_F(InputRead, OwnedMemoryBlock) {
    CInputMemFile* m = NewInputMemFile();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Create(64), OK);
    EXPECT_EQ(m->owned, 1);
    ASSERT_NE(m->GetBuffer(), nullptr);
    memcpy(m->GetBuffer(), Pattern(64).data(), 64);
    EXPECT_EQ(m->GetLength(), 64u);
    uint8_t b = 0;
    m->Seek(63, FROM_START);
    EXPECT_EQ(m->ReadByte(&b), OK);
    EXPECT_EQ(b, PatternByte(63));
    // Attaching a caller's block frees the owned one first.
    uint8_t mine[4] = {9, 8, 7, 6};
    m->Attach(mine, 4);
    EXPECT_EQ(m->owned, 0);
    EXPECT_EQ(m->ReadByte(&b), OK);
    EXPECT_EQ(b, 9);
    m->Delete();
    EXPECT_EQ(mine[0], 9);  // the caller's block is untouched
}

TEST_F(InputRead, OpenFailuresLeaveTheStreamWithoutAHandle) {
    CInputBufFile f;
    EXPECT_EQ(f.Open(dir.File(L"missing.bin").c_str()), FILE_ERR_OPEN);
    EXPECT_EQ(f.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(f.Open(static_cast<const wchar_t*>(nullptr)), FILE_ERR_OPEN);
    EXPECT_EQ(f.Open(dir.FileA("missing.bin").c_str(), 0, 10), FILE_ERR_OPEN);
    // A later attempt succeeds, and an open stream that fails the next open
    // closes what it had.
    ASSERT_EQ(f.Open(path.c_str()), OK);
    EXPECT_EQ(f.Open(dir.File(L"missing.bin").c_str()), FILE_ERR_OPEN);
    EXPECT_EQ(f.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(f.GetFileName(), nullptr);
    // Reading without a handle fails cleanly; a stream that never had one
    // has no read buffer either.
    uint8_t b;
    EXPECT_EQ(f.ReadByte(&b), FILE_ERR_READ);
    CInputBufFile fresh;
    EXPECT_EQ(fresh.Read(&b, 1), FILE_ERR_DATA);
    EXPECT_EQ(fresh.Create(INVALID_HANDLE_VALUE, 5u, 6u), OK);  // only notes the range
    EXPECT_EQ(fresh.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fresh.buffer, nullptr);
    EXPECT_EQ(fresh.Attach(INVALID_HANDLE_VALUE), OK);
}

// True when nobody else holds the file open (an exclusive open succeeds).
bool NobodyHolds(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

TEST_F(InputRead, NamesAndClosingWhatWasOpened) {
    {
        CInputBufFile f;
        ASSERT_EQ(f.Open(path.c_str()), OK);
        EXPECT_FALSE(NobodyHolds(path));
        EXPECT_STREQ(f.GetFileNameW(), path.c_str());
        // The ANSI name is built once, with the exact wide name behind it.
        const char* ansi = f.GetFileName();
        ASSERT_NE(ansi, nullptr);
        EXPECT_EQ(std::string(ansi), std::string(path.begin(), path.end()));
        EXPECT_EQ(f.GetFileName(), ansi);
        EXPECT_EQ(MemSize(f.nameA), strlen(ansi) + 2 * path.size() + 3);
        std::wstring behind;
        const char* w = ansi + strlen(ansi) + 1;
        for (;; w += 2) {
            wchar_t c;
            memcpy(&c, w, 2);
            if (!c) break;
            behind += c;
        }
        EXPECT_EQ(behind, path);
    }
    EXPECT_TRUE(NobodyHolds(path));

    std::string ansiPath = dir.FileA("pattern.bin");
    CInputBufFile* g = NewInputBufFile();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Open(ansiPath.c_str(), 10, 20), OK);
    EXPECT_STREQ(g->GetFileName(), ansiPath.c_str());
    EXPECT_STREQ(g->GetFileNameW(), path.c_str());
    EXPECT_EQ(g->GetLength(), 20u);
    g->Delete();
    EXPECT_TRUE(NobodyHolds(path));

    // Detach hands an opened file to the caller, who then closes it.
    CInputBufFile d;
    ASSERT_EQ(d.Open(path.c_str()), OK);
    HANDLE h = d.Detach();
    EXPECT_EQ(d.GetFileName(), nullptr);
    EXPECT_FALSE(NobodyHolds(path));
    CloseHandle(h);
}

}  // namespace
