// A seeded random walk of reads and seeks on the buffered reader (whole file
// and a range) and on the memory reader, compared byte for byte with the
// file.
#include <algorithm>
#include <random>

#include "io/input_file.h"
#include "tests/io/io_test_support.h"

namespace {

using namespace iotest;

// 100003 is 6 × 16384 + 1699, so the file ends in a partial chunk and reads near the end cross
// that boundary.
constexpr uint32_t kFileSize = 100003;

// Sizes are weighted toward the edges: zero, tiny, larger than a chunk, exactly 16384, and whole
// chunks plus 0 to 2 bytes; the default branch takes two of the nine cases.
uint32_t ReadSize(std::mt19937& rng) {
    switch (rng() % 9) {
        case 0: return 0;
        case 1: return 1 + rng() % 4;
        case 2: return 5 + rng() % 100;
        case 3: return 100 + rng() % 5000;
        case 4: return 10000 + rng() % 30000;
        case 5: return 16384;
        case 6: return 16384 * (1 + rng() % 3) + rng() % 3;
        default: return 1 + rng() % 64;
    }
}

// Offsets range from a few bytes to ±120000, beyond the file, so many seeks clamp at either end;
// ±8192 stays within half a chunk.
int32_t SeekOffset(std::mt19937& rng) {
    switch (rng() % 4) {
        case 0: return int32_t(rng() % 101) - 50;
        case 1: return int32_t(rng() % 40001) - 20000;
        case 2: return int32_t(rng() % 240001) - 120000;
        default: return int32_t(rng() % 16385) - 8192;
    }
}

// The stream covers the file's bytes [start, start + length).
void RandomWalk(CInputFile& f, uint32_t start, uint32_t length, uint32_t seed) {
    std::mt19937 rng(seed);
    // This holds the largest possible read, 3 × 16384 + 2 bytes from case 6, plus spare room.
    std::vector<uint8_t> got(3 * 16384 + 16);
    uint32_t pos = 0;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
        // 9 of 20 steps read a block, 2 read one byte, and 9 seek.
        uint32_t op = rng() % 20;
        if (op < 9) {
            uint32_t n = ReadSize(rng);
            // pos never exceeds length, so this subtraction cannot wrap; a read past the end must
            // deliver the remainder and report FILE_ERR_EOF.
            uint32_t expect = std::min(n, length - pos);
            uint32_t delivered = 0;
            uint32_t code = f.Read(got.data(), n, &delivered);
            ASSERT_EQ(code, expect == n ? FILE_OK : FILE_ERR_EOF);
            ASSERT_EQ(delivered, expect);
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + expect,
                                   Pattern(expect, start + pos).begin()));
            pos += expect;
        } else if (op < 11) {
            uint8_t b = 0;
            uint32_t code = f.ReadByte(&b);
            if (pos < length) {
                ASSERT_EQ(code, FILE_OK);
                ASSERT_EQ(b, PatternByte(start + pos));
                ++pos;
            } else {
                ASSERT_EQ(code, FILE_ERR_EOF);
            }
        } else {
            // The model treats origin 0, 1 and 2 as start, current and end.
            int32_t origin = int32_t(rng() % 3);
            int32_t offset = SeekOffset(rng);
            int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(pos) : int64_t(length);
            // Seeks land on the nearest end instead of failing; for example, pos 100 with offset
            // -8000 from the current position gives 0.
            int64_t target = std::clamp<int64_t>(base + offset, 0, length);
            ASSERT_EQ(f.Seek(offset, origin), uint32_t(target));
            pos = uint32_t(target);
        }
        ASSERT_EQ(f.GetPosition(), pos);
    }
}

class InputRandom : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File(L"random.bin");
        WriteWholeFile(path, Pattern(kFileSize));
    }
    TempDir dir;
    std::wstring path;
};

TEST_F(InputRandom, BufferedWholeFile) {
    CInputBufFile f;
    ASSERT_EQ(f.Open(path.c_str()), FILE_OK);
    RandomWalk(f, 0, kFileSize, 1);
}

TEST_F(InputRandom, BufferedRange) {
    CInputBufFile f;
    // The range 777 to 60777 lies inside the file, so its end is the range end, not the file's.
    ASSERT_EQ(f.Open(path.c_str(), 777, 60000), FILE_OK);
    RandomWalk(f, 777, 60000, 2);
}

TEST_F(InputRandom, MemoryReader) {
    auto bytes = Pattern(kFileSize);
    CInputMemFile f;
    f.Attach(bytes.data(), kFileSize);
    RandomWalk(f, 0, kFileSize, 3);
}

}  // namespace
