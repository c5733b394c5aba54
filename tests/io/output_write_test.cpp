// Writing through the output streams: the buffered writer against a plain
// model of the file, disk-full and other failures, and the memory writer.
#include <algorithm>
#include <cstring>
#include <random>

#include "core/memory_blocks.h"
#include "io/output_file.h"
#include "tests/io/io_test_support.h"

namespace {

using namespace iotest;

// Model::Seek tells the origins apart by comparing against these aliases.
constexpr int32_t FROM_START = FILE_SEEK_FROM_START, FROM_CUR = FILE_SEEK_FROM_CURRENT,
                  FROM_END = FILE_SEEK_FROM_END;

// What a file (or memory block) holds after writes and seeks.
struct Model {
    std::vector<uint8_t> bytes;
    uint32_t pos = 0;
    // Writing past the end grows bytes first, and writing inside overwrites; a write that
    // straddles the end does both, e.g. 10 bytes at pos 8 of a 12-byte model leave 18 bytes.
    void Write(const uint8_t* data, uint32_t n) {
        if (pos + n > bytes.size()) bytes.resize(pos + n);
        std::copy(data, data + n, bytes.begin() + pos);
        pos += n;
    }
    // The target is clamped to 0 through the current size, and RandomWrites requires each stream's
    // Seek to return the same value: from the end with −15000 on 100 bytes lands at 0, and no seek
    // extends the data.
    uint32_t Seek(int32_t offset, int32_t origin) {
        int64_t base = origin == FROM_START ? 0 : origin == FROM_CUR ? int64_t(pos)
                                                                      : int64_t(bytes.size());
        pos = uint32_t(std::clamp<int64_t>(base + offset, 0, bytes.size()));
        return pos;
    }
};

// Asks the handle for the file's size, so it counts only bytes already written to the file, not
// those still waiting in a stream's buffer.
uint32_t OnDiskSize(HANDLE h) {
    LARGE_INTEGER size;
    GetFileSizeEx(h, &size);
    return uint32_t(size.QuadPart);
}

// Random writes and seeks on a stream, mirrored in the model.
void RandomWrites(COutputFile& out, Model& model, uint32_t seed, int steps) {
    // A fixed seed makes the step sequence repeatable, so the step number in a failure trace names
    // the same operation on every run.
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(20000);
    for (auto& b : data) b = uint8_t(rng());
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        // About two steps in three write; the rest seek.
        if (rng() % 3) {
            // Three writes in four are under 300 bytes; the rest go up to 19999, larger than a
            // 4096-byte buffer. n may be 0.
            uint32_t n = rng() % 4 ? rng() % 300 : rng() % 20000;
            // from is chosen so that from + n never passes the end of the 20000-byte source.
            uint32_t from = rng() % (20000 - n + 1);
            ASSERT_EQ(out.Write(data.data() + from, n), FILE_OK);
            model.Write(data.data() + from, n);
        } else {
            int32_t origin = int32_t(rng() % 3);
            int32_t offset = int32_t(rng() % 30001) - 15000;
            // A quarter of seeks return to the end, so many writes append, which the buffered
            // writer handles differently from writes inside the file.
            if (rng() % 4 == 0) offset = 0, origin = FROM_END;  // back to appending
            ASSERT_EQ(out.Seek(offset, origin), model.Seek(offset, origin));
        }
        // Position and length are both checked after every step, so a mismatch stops at the first
        // step that causes it.
        ASSERT_EQ(out.GetPosition(), model.pos);
        ASSERT_EQ(out.GetLength(), model.bytes.size());
    }
}

class OutputWrite : public ::testing::Test {
protected:
    // Each test gets a fresh folder, which is removed with its files when the test ends.
    TempDir dir;
};

TEST_F(OutputWrite, BufferedWriterKeepsTheLastPartialBuffer) {
    std::wstring path = dir.File(L"big.bin");
    auto data = Pattern(10000);
    {
        COutputBufFile out;
        ASSERT_EQ(out.Create(path.c_str(), 4096), FILE_OK);
        ASSERT_EQ(out.Write(data.data(), 10000), FILE_OK);
        // A 4096-byte buffer puts two full buffers, 8192 bytes, on disk and leaves 10000 − 8192 =
        // 1808 waiting in count.
        EXPECT_EQ(OnDiskSize(out.file), 8192u);
        EXPECT_EQ(out.count, 1808u);
        // GetLength and GetPosition include the bytes still waiting.
        EXPECT_EQ(out.GetLength(), 10000u);
        EXPECT_EQ(out.GetPosition(), 10000u);

        // Back to the start: the waiting bytes go out, then writes are direct.
        EXPECT_EQ(out.Seek(0, FROM_START), 0u);
        EXPECT_EQ(OnDiskSize(out.file), 10000u);
        EXPECT_EQ(out.buffering, 0);
        const uint8_t head[3] = {0xA1, 0xA2, 0xA3};
        ASSERT_EQ(out.Write(head, 3), FILE_OK);
        EXPECT_EQ(out.count, 0u);
        // The overwrite is mirrored in the expected contents.
        std::copy(head, head + 3, data.begin());

        // To the end: appending is buffered again.
        EXPECT_EQ(out.Seek(0, FROM_END), 10000u);
        EXPECT_EQ(out.buffering, 1);
        const uint8_t tail[2] = {0xB1, 0xB2};
        ASSERT_EQ(out.Write(tail, 2), FILE_OK);
        // The two appended bytes wait in the buffer again.
        EXPECT_EQ(out.count, 2u);
        data.insert(data.end(), tail, tail + 2);
        EXPECT_EQ(out.GetLength(), 10002u);
        EXPECT_EQ(out.Flush(), FILE_OK);
        EXPECT_EQ(out.count, 0u);
        // A second Flush with nothing waiting still returns FILE_OK.
        EXPECT_EQ(out.Flush(), FILE_OK);
    }
    // The stream is destroyed at the closing brace, so this reads the finished, closed file.
    EXPECT_EQ(ReadWholeFile(path), data);
}

TEST_F(OutputWrite, BufferedWriterMatchesAPlainModel) {
    // Sizes of 1 and 0 cover one-byte buffering and writing straight through; each size gets its
    // own seed, and the 1-byte run takes fewer steps.
    for (uint32_t bufferSize : {4096u, 1u, 0u}) {
        SCOPED_TRACE(testing::Message() << "buffer " << bufferSize);
        std::wstring path = dir.File(L"model.bin");
        Model model;
        {
            COutputBufFile out;
            ASSERT_EQ(out.Create(path.c_str(), bufferSize), FILE_OK);
            RandomWrites(out, model, 7 + bufferSize, bufferSize == 1 ? 60 : 400);
        }
        // Compared after the stream is destroyed at the brace above, so every waiting byte is
        // included.
        EXPECT_EQ(ReadWholeFile(path), model.bytes);
    }
}

TEST_F(OutputWrite, ZeroBufferSizeWritesStraightThrough) {
    std::wstring path = dir.File(L"direct.bin");
    COutputBufFile out;
    ASSERT_EQ(out.Create(path.c_str(), 0), FILE_OK);
    EXPECT_EQ(out.buffering, 0);
    auto data = Pattern(10);
    ASSERT_EQ(out.Write(data.data(), 10), FILE_OK);
    // With no buffer, the bytes are on disk as soon as Write returns.
    EXPECT_EQ(OnDiskSize(out.file), 10u);
    // Seeking to the end does not switch buffering on without a buffer.
    EXPECT_EQ(out.Seek(0, FROM_END), 10u);
    EXPECT_EQ(out.buffering, 0);
}

TEST_F(OutputWrite, WriterAttachedInsideAFileWritesWhereItStood) {
    std::wstring path = dir.File(L"inside.bin");
    auto expect = Pattern(1000);
    WriteWholeFile(path, expect);
    // The caller opens the file itself and moves its pointer to 500 before handing the handle
    // over, so the stream starts from the handle's position.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, 500, nullptr, FILE_BEGIN);
    {
        COutputBufFile out;
        ASSERT_EQ(out.Create(h, 4096), FILE_OK);
        std::vector<uint8_t> patch(100, 0xEE);
        ASSERT_EQ(out.Write(patch.data(), 100), FILE_OK);
        std::fill(expect.begin() + 500, expect.begin() + 600, 0xEE);
        // 600 = the starting 500 + 100 written.
        EXPECT_EQ(out.GetPosition(), 600u);
        EXPECT_EQ(out.GetLength(), 1000u);  // the waiting bytes overwrite, not extend
        EXPECT_EQ(out.Seek(0, FROM_END), 1000u);
        uint32_t v = 0x11223344;
        // WriteDWordBE puts the most significant byte first, so 0x11223344 appends 11 22 33 44.
        ASSERT_EQ(out.WriteDWordBE(v), FILE_OK);
        expect.insert(expect.end(), {0x11, 0x22, 0x33, 0x44});
        ASSERT_EQ(out.Flush(), FILE_OK);
    }
    // The caller's handle is still open and usable.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 1004u);
    CloseHandle(h);
    EXPECT_EQ(ReadWholeFile(path), expect);
}

TEST_F(OutputWrite, TypedWrites) {
    COutputMemFile out;
    uint32_t d = 0x12345678;
    int32_t l = -2;
    uint16_t w = 0xABCD;
    ASSERT_EQ(out.WriteDWord(d), FILE_OK);
    ASSERT_EQ(out.WriteDWordBE(d), FILE_OK);
    ASSERT_EQ(out.WriteWord(w), FILE_OK);
    ASSERT_EQ(out.WriteWordBE(w), FILE_OK);
    ASSERT_EQ(out.WriteLong(l), FILE_OK);
    // d little-endian, d big-endian, w little-endian, w big-endian, then −2 as little-endian two's
    // complement FE FF FF FF: 16 bytes in all.
    const uint8_t want[] = {0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x56, 0x78, 0xCD,
                            0xAB, 0xAB, 0xCD, 0xFE, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(out.GetLength(), sizeof(want));
    EXPECT_EQ(0, memcmp(out.GetBuffer(), want, sizeof(want)));
}

TEST_F(OutputWrite, DiskFull) {
    auto data = Pattern(5000);
    COutputBufFile out;
    // Create is expected to succeed on this path, while every write to it reports
    // FILE_ERR_DISKFULL.
    ASSERT_EQ(out.Create(L"Z:\\dev\\full", 4096), FILE_OK);
    ASSERT_EQ(out.Write(data.data(), 100), FILE_OK);  // waits in the buffer
    EXPECT_EQ(out.Flush(), FILE_ERR_DISKFULL);
    EXPECT_EQ(out.count, 100u);  // kept for another attempt
    EXPECT_EQ(out.Write(data.data(), 5000), FILE_ERR_DISKFULL);
    // The failed 5000-byte write is expected to leave the buffer full at its 4096-byte size.
    EXPECT_EQ(out.count, 4096u);
    out.count = 0;  // drop what cannot be written
    // Resetting cur together with count leaves nothing waiting, so destroying out does not attempt
    // the failing write again.
    out.cur = out.buffer;

    COutputBufFile direct;
    // The narrow-name Create; GetFileName returns the name exactly as given.
    ASSERT_EQ(direct.Create("Z:\\dev\\full", 0), FILE_OK);
    EXPECT_STREQ(direct.GetFileName(), "Z:\\dev\\full");
    EXPECT_EQ(direct.Write(data.data(), 10), FILE_ERR_DISKFULL);
}

TEST_F(OutputWrite, OtherWriteAndCreateFailures) {
    std::wstring path = dir.File(L"readonly.bin");
    WriteWholeFile(path, Pattern(10));
    // The handle has read access only, so writes through it must fail with FILE_ERR_WRITE.
    HANDLE h = OpenForReading(path);
    {
        COutputBufFile out;
        ASSERT_EQ(out.Create(h, 0), FILE_OK);
        uint8_t b = 1;
        EXPECT_EQ(out.Write(&b, 1), FILE_ERR_WRITE);
    }
    CloseHandle(h);

    COutputBufFile out;
    // A path inside folders that do not exist cannot be created, and the file field stays
    // INVALID_HANDLE_VALUE.
    EXPECT_EQ(out.Create(dir.File(L"no\\such\\folder.bin").c_str(), 4096), FILE_ERR_CREATE);
    EXPECT_EQ(out.file, INVALID_HANDLE_VALUE);
    // The cast selects the narrow overload for a null name.
    EXPECT_EQ(out.Create(static_cast<const char*>(nullptr), 4096), FILE_ERR_CREATE);
    // A stream that never got a file refuses writes instead of hanging.
    COutputBufFile fresh;
    uint8_t b = 1;
    EXPECT_EQ(fresh.Write(&b, 1), FILE_ERR_WRITE);
    EXPECT_EQ(fresh.GetFileName(), nullptr);
    EXPECT_EQ(fresh.GetFileNameW(), nullptr);
}

TEST_F(OutputWrite, WriterNamesAndClosing) {
    std::wstring path = dir.File(L"named.bin");
    // Allocated with new because the call with flag 1 below deletes the object; out must not be
    // used after that call.
    auto* out = new COutputBufFile();
    ASSERT_EQ(out->Create(path.c_str(), 4096), FILE_OK);
    EXPECT_STREQ(out->GetFileNameW(), path.c_str());
    // The narrow name equals the wide path narrowed character by character, which is exact here
    // because the folder name is ASCII.
    EXPECT_EQ(std::string(out->GetFileName()), std::string(path.begin(), path.end()));
    uint8_t b = 0x5A;
    ASSERT_EQ(out->Write(&b, 1), FILE_OK);
    // Deleting through slot 0 writes what waits and closes the file.
    out->ScalarDeletingDestructor(1);
    EXPECT_EQ(ReadWholeFile(path), std::vector<uint8_t>{0x5A});
    // The open uses share mode 0, so it succeeds only if the stream closed its own handle.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(OutputWrite, FixedMemoryWriterRefusesTheByteTooMany) {
    uint8_t block[10];
    COutputMemFile out;
    // Attach wraps the caller's 10-byte block as a fixed stream.
    ASSERT_EQ(out.Attach(block, 10), FILE_OK);
    auto data = Pattern(11);
    EXPECT_EQ(out.Write(data.data(), 10), FILE_OK);
    // The eleventh byte is refused as a whole, so the length stays 10 and nothing is written past
    // the block.
    EXPECT_EQ(out.Write(data.data() + 10, 1), FILE_ERR_BUFFERFULL);
    EXPECT_EQ(out.GetLength(), 10u);
    EXPECT_EQ(0, memcmp(block, data.data(), 10));
    EXPECT_EQ(out.GetBuffer(), block);
    // Flush on a memory stream returns FILE_OK, and the stream has no file name.
    EXPECT_EQ(out.Flush(), FILE_OK);
    EXPECT_EQ(out.GetFileName(), nullptr);
}

TEST_F(OutputWrite, GrowableMemoryWriter) {
    COutputMemFile out;
    ASSERT_EQ(out.Create(100), FILE_OK);
    // The size given to Create becomes the grow step.
    EXPECT_EQ(out.growStep, 100u);
    auto data = Pattern(150);
    ASSERT_EQ(out.Write(data.data(), 150), FILE_OK);
    // 150 bytes need two steps of 100, so capacity is 200, which is also the allocated block's
    // size.
    EXPECT_EQ(out.capacity, 200u);
    EXPECT_EQ(MemSize(out.GetBuffer()), 200u);

    Model model;
    model.Write(data.data(), 150);
    RandomWrites(out, model, 11, 300);
    uint32_t size = out.GetLength();
    ASSERT_EQ(size, model.bytes.size());
    uint8_t* block = out.DetachBuffer();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MemSize(block), size);  // shrunk to the length
    EXPECT_TRUE(std::equal(model.bytes.begin(), model.bytes.end(), block));
    // The detached block now belongs to the caller, who frees it with MemFree.
    MemFree(&block);
    // Detaching leaves the stream empty and at position 0.
    EXPECT_EQ(out.GetLength(), 0u);
    EXPECT_EQ(out.GetPosition(), 0u);
    // The stream starts over with a new block.
    ASSERT_EQ(out.Write(data.data(), 5), FILE_OK);
    EXPECT_EQ(out.GetLength(), 5u);
}

TEST_F(OutputWrite, MemoryWriterWithoutCreateOrWithZeroSize) {
    COutputMemFile a;
    // A stream that was never created is growable with a 512-byte step and has no block to detach.
    EXPECT_EQ(a.growStep, 512u);
    EXPECT_EQ(a.growable, 1);
    EXPECT_EQ(a.DetachBuffer(), nullptr);
    uint8_t b = 7;
    ASSERT_EQ(a.Write(&b, 1), FILE_OK);
    EXPECT_EQ(a.capacity, 512u);

    COutputMemFile z;
    ASSERT_EQ(z.Create(0), FILE_OK);
    // A size of 0 falls back to the 512-byte step; 700 bytes then need two steps, so capacity is
    // 1024.
    EXPECT_EQ(z.growStep, 512u);
    auto data = Pattern(700);
    ASSERT_EQ(z.Write(data.data(), 700), FILE_OK);
    EXPECT_EQ(z.capacity, 1024u);
    // 700 − 100 = 600; seeking 5000 further stops at the length, 700, and does not extend the
    // data.
    EXPECT_EQ(z.Seek(-100, FROM_END), 600u);
    EXPECT_EQ(z.Seek(5000, FROM_CUR), 700u);
}

}  // namespace
