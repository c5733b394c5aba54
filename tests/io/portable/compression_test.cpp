// The chunked zlib loops and the LZ4 block layer, natively under the
// sanitizers, checked against direct calls of the two libraries.
#include <gtest/gtest.h>

#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "core/portable/file_errors.h"
#include "io/portable/lz4_blocks.h"
#include "io/portable/zlib_codec.h"

namespace {

using namespace quarls;
using Bytes = std::vector<uint8_t>;

// Compressible but not trivial: runs of a slowly changing pattern.
Bytes Sample(uint32_t size) {
    Bytes v(size);
    uint32_t x = 12345;
    for (uint32_t i = 0; i < size; ++i) {
        if (i % 64 == 0) x = x * 1103515245 + 12345;
        v[i] = uint8_t((x >> 16) + (i % 7));
    }
    return v;
}

struct VectorSink final : ChunkSink {
    Bytes bytes;
    uint32_t Write(const void* data, uint32_t count) override {
        auto p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return FILE_OK;
    }
};

uint32_t Deflate(const Bytes& in, Bytes* out, int level, uint32_t size) {
    Bytes a(kDeflateInChunk), b(kDeflateOutChunk);
    MemoryChunkSource source(in.data(), uint32_t(in.size()));
    VectorSink sink;
    uint32_t code = DeflateChunks(sink, source, size, level, a.data(), b.data());
    *out = sink.bytes;
    return code;
}

uint32_t Inflate(const Bytes& in, Bytes* out, uint32_t size) {
    Bytes a(kInflateChunk), b(kInflateChunk);
    MemoryChunkSource source(in.data(), uint32_t(in.size()));
    VectorSink sink;
    uint32_t code = InflateChunks(sink, source, size, a.data(), b.data());
    *out = sink.bytes;
    return code;
}

Bytes DirectCompress(const Bytes& in, int level) {
    uLongf n = compressBound(uLong(in.size()));
    Bytes out(n);
    EXPECT_EQ(compress2(out.data(), &n, in.data(), uLong(in.size()), level), Z_OK);
    out.resize(n);
    return out;
}

TEST(Deflate, EmptyInputIsACompleteStream) {
    Bytes z, back;
    ASSERT_EQ(Deflate({}, &z, -1, 0), FILE_OK);
    EXPECT_EQ(z, (Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(Inflate(z, &back, uint32_t(z.size())), FILE_OK);
    EXPECT_TRUE(back.empty());
}

TEST(Deflate, LevelsMatchZlibAndRoundTrip) {
    const Bytes data = Sample(1 << 20);
    // Caller's level → the level zlib must be given.
    const struct { int level, zlibLevel; } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {6, 6}, {9, 9}, {12, 9}, {-5, 0}};
    for (const auto& c : cases) {
        Bytes z, back;
        ASSERT_EQ(Deflate(data, &z, c.level, uint32_t(data.size())), FILE_OK) << c.level;
        // Stored blocks (level 0) follow the input chunks; compressed output
        // is the same as one call of zlib.
        if (c.zlibLevel == 0) EXPECT_EQ(z[1], 0x01) << c.level;
        else EXPECT_EQ(z, DirectCompress(data, c.zlibLevel)) << c.level;
        ASSERT_EQ(Inflate(z, &back, kWholeLength), FILE_OK) << c.level;
        EXPECT_EQ(back, data) << c.level;
    }
}

TEST(Deflate, WholeLengthTakesTheSourceLength) {
    const Bytes data = Sample(100);
    Bytes z, back;
    ASSERT_EQ(Deflate(data, &z, 6, kWholeLength), FILE_OK);
    ASSERT_EQ(Inflate(z, &back, uint32_t(z.size())), FILE_OK);
    EXPECT_EQ(back, data);
}

TEST(Deflate, ShortSourceGivesTheReadCode) {
    const Bytes data = Sample(100);
    Bytes z;
    EXPECT_EQ(Deflate(data, &z, 6, 101), FILE_ERR_EOF);
}

TEST(Inflate, CutCorruptOrTrailingData) {
    const Bytes data = Sample(50000);
    Bytes z, back;
    ASSERT_EQ(Deflate(data, &z, 6, uint32_t(data.size())), FILE_OK);
    Bytes cut(z.begin(), z.end() - 1);
    EXPECT_EQ(Inflate(cut, &back, uint32_t(cut.size())), FILE_ERR_DATA);
    Bytes cutEarly(z.begin(), z.begin() + z.size() / 2);
    EXPECT_EQ(Inflate(cutEarly, &back, uint32_t(cutEarly.size())), FILE_ERR_DATA);
    Bytes bad = z;
    bad[z.size() - 2] ^= 0x55;  // Adler-32 trailer
    EXPECT_EQ(Inflate(bad, &back, uint32_t(bad.size())), FILE_ERR_DATA);
    Bytes gzipHeader = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    EXPECT_EQ(Inflate(gzipHeader, &back, uint32_t(gzipHeader.size())), FILE_ERR_DATA);
    // Bytes after the end of the stream are not read.
    Bytes trailing = z;
    trailing.insert(trailing.end(), 1000, 0xEE);
    MemoryChunkSource source(trailing.data(), uint32_t(trailing.size()));
    VectorSink sink;
    Bytes a(kInflateChunk), b(kInflateChunk);
    ASSERT_EQ(InflateChunks(sink, source, uint32_t(trailing.size()), a.data(), b.data()), FILE_OK);
    EXPECT_EQ(sink.bytes, data);
}

TEST(InflateMemory, BoundedByTheDestination) {
    const Bytes data = Sample(30000);
    const Bytes z = DirectCompress(data, 6);
    Bytes out(data.size());
    EXPECT_EQ(InflateMemory(out.data(), z.data(), uint32_t(out.size() - 1), uint32_t(z.size())), FILE_ERR_DATA);
    EXPECT_EQ(InflateMemory(out.data(), z.data(), uint32_t(out.size()), uint32_t(z.size())), FILE_OK);
    EXPECT_EQ(out, data);
    EXPECT_EQ(InflateMemory(out.data(), z.data(), uint32_t(out.size()), uint32_t(z.size() - 1)), FILE_ERR_DATA);
    EXPECT_EQ(InflateMemory(out.data(), z.data(), uint32_t(out.size()), 0), FILE_ERR_DATA);
}

TEST(LengthPrefixedBlock, InflatesIntoTheRealDestinationOnly) {
    const Bytes data = Sample(20000);
    Bytes block = DirectCompress(data, 6);
    uint32_t n = uint32_t(block.size());
    block.insert(block.begin(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    Bytes a(kInflateChunk), b(kInflateChunk);
    Bytes out(data.size());
    {
        MemoryChunkSource source(block.data(), uint32_t(block.size()));
        EXPECT_EQ(InflateLengthPrefixedBlock(source, out.data(), uint32_t(out.size()), a.data(), b.data()), FILE_OK);
        EXPECT_EQ(out, data);
    }
    {
        MemoryChunkSource source(block.data(), uint32_t(block.size()));
        EXPECT_EQ(InflateLengthPrefixedBlock(source, out.data(), 1000, a.data(), b.data()), FILE_ERR_BUFFERFULL);
    }
    {
        MemoryChunkSource source(block.data(), 3);
        EXPECT_EQ(InflateLengthPrefixedBlock(source, out.data(), 1000, a.data(), b.data()), FILE_ERR_EOF);
    }
}

TEST(Lz4, LevelsMapToTheNamedCompressor) {
    const Bytes data = Sample(200000);
    const uint32_t cap = Lz4WorstCaseSize(uint32_t(data.size()));
    Bytes state(Lz4HighStateSize());
    // Caller's level → LZ4 level (0: the fast compressor).
    const struct { int level, lz4Level; } cases[] = {{-1, 9}, {0, 0}, {1, 0}, {2, 5}, {5, 8}, {8, 11}, {9, 10}};
    for (const auto& c : cases) {
        Bytes ours(cap), direct(cap);
        int n = Lz4CompressBlock(data.data(), uint32_t(data.size()), c.level, ours.data(), cap, state.data());
        int m = c.lz4Level == 0
                    ? LZ4_compress_default(reinterpret_cast<const char*>(data.data()),
                                           reinterpret_cast<char*>(direct.data()), int(data.size()), int(cap))
                    : LZ4_compress_HC(reinterpret_cast<const char*>(data.data()),
                                      reinterpret_cast<char*>(direct.data()), int(data.size()), int(cap),
                                      c.lz4Level);
        ASSERT_GT(n, 0) << c.level;
        ASSERT_EQ(n, m) << c.level;
        EXPECT_EQ(0, std::memcmp(ours.data(), direct.data(), size_t(n))) << c.level;
        Bytes back(data.size());
        EXPECT_EQ(Lz4DecodeBlock(back.data(), ours.data(), int32_t(back.size()), n), FILE_OK);
        EXPECT_EQ(back, data) << c.level;
    }
    EXPECT_EQ(MapLz4Level(3).level, 6);
    EXPECT_TRUE(MapLz4Level(0).fast && MapLz4Level(1).fast && !MapLz4Level(2).fast);
}

TEST(Lz4, WorstCaseSize) {
    EXPECT_EQ(Lz4WorstCaseSize(0), 16u);
    EXPECT_EQ(Lz4WorstCaseSize(255), 255u + 1 + 16);
    EXPECT_EQ(Lz4WorstCaseSize(0x7E000000u), 0x7E000000u + 0x7E000000u / 255 + 16);
    EXPECT_EQ(Lz4WorstCaseSize(0x7E000001u), 0u);
}

TEST(Lz4, DamagedBlocksAndBadSizesAreDataErrors) {
    const Bytes data = Sample(10000);
    Bytes z(Lz4WorstCaseSize(uint32_t(data.size())));
    int n = Lz4CompressBlock(data.data(), uint32_t(data.size()), 0, z.data(), uint32_t(z.size()), nullptr);
    ASSERT_GT(n, 0);
    Bytes out(data.size() + 10);
    const int32_t size = int32_t(data.size());
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size - 1, n), FILE_ERR_DATA);       // too small
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size + 10, n), FILE_ERR_DATA);      // short output
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size, n - 1), FILE_ERR_DATA);       // truncated
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), -1, n), FILE_ERR_DATA);
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size, -5), FILE_ERR_DATA);
    Bytes bad(z.begin(), z.begin() + n);
    bad[0] = 0xFF;
    bad[1] = 0xFF;  // a huge literal run that the block does not hold
    EXPECT_EQ(Lz4DecodeBlock(out.data(), bad.data(), size, n), FILE_ERR_DATA);
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size, n), FILE_OK);
}

}  // namespace
