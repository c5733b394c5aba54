// The chunked zlib loops and the LZ4 block layer, natively under the
// sanitizers, checked against direct calls of the two libraries.
#include <gtest/gtest.h>

#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/portable/byte_order.h"
#include "core/portable/file_errors.h"
#include "io/portable/lz4_blocks.h"
#include "io/portable/zlib_codec.h"
#include "tests/io/portable/memory_chunks.h"

namespace {

using namespace quarls;
using Bytes = std::vector<uint8_t>;

// Compressible but not trivial: runs of a slowly changing pattern.
Bytes Sample(uint32_t size) {
    Bytes v(size);
    uint32_t x = 12345;
    for (uint32_t i = 0; i < size; ++i) {
        // x advances as a linear congruential generator once every 64 bytes, and i % 7 adds a
        // short repeating ramp, so the compressor has structure to find without long plain runs.
        if (i % 64 == 0) x = x * 1103515245 + 12345;
        v[i] = uint8_t((x >> 16) + (i % 7));
    }
    return v;
}

// Collects every chunk in memory and never fails, so any error code comes from the source or the
// codec.
struct VectorSink final : ChunkSink {
    Bytes bytes;
    uint32_t Write(const void* data, uint32_t count) override {
        auto p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return FILE_OK;
    }
};

uint32_t Deflate(const Bytes& in, Bytes* out, int level, uint32_t size, bool inPlace = false) {
    Bytes a(kDeflateInChunk), b(kDeflateOutChunk);
    // With inPlace the source lends its bytes directly instead of copying them into the work
    // buffer.
    MemoryChunkSource source(in.data(), uint32_t(in.size()), inPlace);
    VectorSink sink;
    // size is the number of source bytes to compress; kWholeLength takes the source's whole
    // length.
    uint32_t code = DeflateChunks(sink, source, size, level, a.data(), b.data());
    *out = sink.bytes;
    return code;
}

uint32_t Inflate(const Bytes& in, Bytes* out, uint32_t size) {
    // Both work buffers are kInflateChunk bytes; size is the compressed length to read.
    Bytes a(kInflateChunk), b(kInflateChunk);
    MemoryChunkSource source(in.data(), uint32_t(in.size()));
    VectorSink sink;
    uint32_t code = InflateChunks(sink, source, size, a.data(), b.data());
    *out = sink.bytes;
    return code;
}

Bytes DirectCompress(const Bytes& in, int level) {
    // compressBound gives room for any input, so compress2 cannot run short of space, and n comes
    // back as the compressed length.
    uLongf n = compressBound(uLong(in.size()));
    Bytes out(n);
    EXPECT_EQ(compress2(out.data(), &n, in.data(), uLong(in.size()), level), Z_OK);
    out.resize(n);
    return out;
}

TEST(Deflate, EmptyInputIsACompleteStream) {
    Bytes z, back;
    ASSERT_EQ(Deflate({}, &z, -1, 0), FILE_OK);
    // A zlib header for the default level (78 9C), an empty final block, and the Adler-32 of no
    // data, which is 1.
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
        Bytes lent;  // the same stream from input lent in place
        ASSERT_EQ(Deflate(data, &lent, c.level, uint32_t(data.size()), true), FILE_OK) << c.level;
        // Lending the input in place must not change a single output byte.
        EXPECT_EQ(lent, z) << c.level;
        // Stored blocks (level 0) follow the input chunks; compressed output
        // is the same as one call of zlib.
        if (c.zlibLevel == 0) EXPECT_EQ(z[1], 0x01) << c.level;
        else EXPECT_EQ(z, DirectCompress(data, c.zlibLevel)) << c.level;
        // kWholeLength as the compressed size lets inflation read until the stream or the source
        // ends.
        ASSERT_EQ(Inflate(z, &back, kWholeLength), FILE_OK) << c.level;
        EXPECT_EQ(back, data) << c.level;
    }
}

TEST(Deflate, WholeLengthTakesTheSourceLength) {
    const Bytes data = Sample(100);
    Bytes z, back;
    // kWholeLength compresses all 100 bytes of the source.
    ASSERT_EQ(Deflate(data, &z, 6, kWholeLength), FILE_OK);
    ASSERT_EQ(Inflate(z, &back, uint32_t(z.size())), FILE_OK);
    EXPECT_EQ(back, data);
}

TEST(Deflate, ShortSourceGivesTheReadCode) {
    const Bytes data = Sample(100);
    Bytes z;
    // Asking for 101 bytes from a 100-byte source gives the source's end-of-file code rather than
    // a data error.
    EXPECT_EQ(Deflate(data, &z, 6, 101), FILE_ERR_EOF);
}

TEST(Inflate, CutCorruptOrTrailingData) {
    const Bytes data = Sample(50000);
    Bytes z, back;
    ASSERT_EQ(Deflate(data, &z, 6, uint32_t(data.size())), FILE_OK);
    Bytes cut(z.begin(), z.end() - 1);
    // Missing even the last trailer byte is a data error, and so is a stream cut off halfway.
    EXPECT_EQ(Inflate(cut, &back, uint32_t(cut.size())), FILE_ERR_DATA);
    Bytes cutEarly(z.begin(), z.begin() + z.size() / 2);
    EXPECT_EQ(Inflate(cutEarly, &back, uint32_t(cutEarly.size())), FILE_ERR_DATA);
    Bytes bad = z;
    bad[z.size() - 2] ^= 0x55;  // Adler-32 trailer
    EXPECT_EQ(Inflate(bad, &back, uint32_t(bad.size())), FILE_ERR_DATA);
    // Inflation expects the zlib format, so a gzip header is rejected.
    Bytes gzipHeader = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    EXPECT_EQ(Inflate(gzipHeader, &back, uint32_t(gzipHeader.size())), FILE_ERR_DATA);
    // Bytes after the end of the stream are not read.
    Bytes trailing = z;
    trailing.insert(trailing.end(), 1000, 0xEE);
    MemoryChunkSource source(trailing.data(), uint32_t(trailing.size()));
    VectorSink sink;
    Bytes a(kInflateChunk), b(kInflateChunk);
    // The size includes the 1000 extra bytes, yet inflation stops at the end of the stream and
    // still returns FILE_OK.
    ASSERT_EQ(InflateChunks(sink, source, uint32_t(trailing.size()), a.data(), b.data()), FILE_OK);
    EXPECT_EQ(sink.bytes, data);
}

TEST(InflateMemory, BoundedByTheDestination) {
    const Bytes data = Sample(30000);
    const Bytes z = DirectCompress(data, 6);
    Bytes out(data.size());
    // Destination, source, destination size, source size: one byte too little room is reported as
    // a data error, not as a full buffer.
    EXPECT_EQ(InflateMemory(out.data(), z.data(), uint32_t(out.size() - 1), uint32_t(z.size())), FILE_ERR_DATA);
    EXPECT_EQ(InflateMemory(out.data(), z.data(), uint32_t(out.size()), uint32_t(z.size())), FILE_OK);
    EXPECT_EQ(out, data);
    EXPECT_EQ(InflateMemory(out.data(), z.data(), uint32_t(out.size()), uint32_t(z.size() - 1)), FILE_ERR_DATA);
    // A source size of 0 is a data error as well.
    EXPECT_EQ(InflateMemory(out.data(), z.data(), uint32_t(out.size()), 0), FILE_ERR_DATA);
}

// A compressed block: the 32-bit little-endian length, then `body`.
Bytes Block(uint32_t length, const Bytes& body) {
    Bytes block(4);
    // The length prefix is stored least significant byte first.
    StoreLE32(block.data(), length);
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

TEST(CompressedBlock, ResultsOfGoodShortAndDamagedBlocks) {
    const Bytes data = Sample(20000);
    const Bytes z = DirectCompress(data, 6);
    const uint32_t n = uint32_t(z.size());
    // Keeping the stream shorter than one chunk makes the padded and past-31-bit cases depend only
    // on what the first chunk holds.
    ASSERT_LT(n, kInflateChunk);  // the whole stream arrives in the first chunk
    Bytes padded = z;
    padded.insert(padded.end(), kInflateChunk, 0xEE);
    Bytes badTrailer = z;
    badTrailer[n - 2] ^= 0x55;  // Adler-32
    const Bytes gzipHeader = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    Bytes cutLength = Block(n, z);
    // Only three of the four bytes of the length prefix remain.
    cutLength.resize(3);
    const uint32_t whole = uint32_t(data.size());

    const struct Case {
        const char* name;
        Bytes block;
        uint32_t capacity;
        uint32_t code;
    } cases[] = {
        {"the whole block", Block(n, z), whole, FILE_OK},
        {"more room than needed", Block(n, z), whole + 100, FILE_OK},
        {"bytes after the stream are not read", Block(n + kInflateChunk, padded), whole, FILE_OK},
        {"a length past 31 bits, the stream ending in the first chunk", Block(0x80000000u, padded),
         whole, FILE_OK},
        {"a length past 31 bits, nothing after the stream", Block(0x80000000u, z), whole,
         FILE_ERR_EOF},
        {"a length of -1: the source's length, prefix included", Block(kWholeLength, z), whole,
         FILE_ERR_EOF},
        {"the destination one byte short", Block(n, z), whole - 1, FILE_ERR_BUFFERFULL},
        {"the destination far too small", Block(n, z), 1000, FILE_ERR_BUFFERFULL},
        {"no destination", Block(n, z), 0, FILE_ERR_BUFFERFULL},
        {"no bytes at all", {}, whole, FILE_ERR_EOF},
        {"the length cut short", cutLength, whole, FILE_ERR_EOF},
        {"the stream cut short", Block(n, Bytes(z.begin(), z.end() - 1)), whole, FILE_ERR_EOF},
        {"a length one short of the stream", Block(n - 1, z), whole, FILE_ERR_DATA},
        {"a length of 0", Block(0, z), whole, FILE_ERR_DATA},
        {"a damaged check sum", Block(n, badTrailer), whole, FILE_ERR_DATA},
        {"not a zlib stream", Block(uint32_t(gzipHeader.size()), gzipHeader), whole, FILE_ERR_DATA},
    };
    // One pair of work buffers serves every case, so no case may depend on what an earlier case
    // left in them.
    Bytes a(kInflateChunk), b(kInflateChunk);
    // Copied through the work buffers, or lent in place by the source and
    // inflated straight into the destination: the same results either way.
    for (bool inPlace : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (inPlace ? ", in place" : ", copied");
            // A guard after the destination catches writes past its capacity.
            Bytes out(size_t(c.capacity) + 16, 0xAB);
            MemoryChunkSource source(c.block.data(), uint32_t(c.block.size()), inPlace);
            FixedChunkSink sink(out.data(), c.capacity, inPlace);
            EXPECT_EQ(ReadCompressedBlock(source, sink, a.data(), b.data()), c.code) << name;
            // The 16 guard bytes must still read 0xAB, whether the case succeeds or fails.
            EXPECT_EQ(Bytes(out.begin() + c.capacity, out.end()), Bytes(16, 0xAB)) << name;
            // Output is checked only for successful cases; a failed case may have written part of
            // the data.
            if (c.code != FILE_OK) continue;
            // written must equal the data length even when the destination has room to spare.
            EXPECT_EQ(sink.written, whole) << name;
            EXPECT_EQ(Bytes(out.begin(), out.begin() + whole), data) << name;
        }
    }
}

// A stream longer than a lent span, inflated with its input copied or lent
// in place and its output written or inflated into the destination's room:
// the same codes and bytes across destinations that end exactly at, just
// before and well inside the output, and sources cut short inside the
// stream.
TEST(Inflate, InPlaceMatchesCopiedAcrossManyChunks) {
    Bytes data(1u << 20);
    uint32_t x = 777;
    // Each byte takes the top 4 bits of an LCG step, enough noise that level-1 output stays large,
    // as the check below requires.
    for (uint8_t& b : data) b = uint8_t((x = x * 1103515245u + 12345u) >> 28);  // 4 bits of noise
    const Bytes z = DirectCompress(data, 1);
    const uint32_t n = uint32_t(z.size()), whole = uint32_t(data.size());
    // The compressed stream must be longer than twice 256 KiB, so an in-place source cannot lend
    // it in one or two such pieces.
    ASSERT_GT(n, 2 * (256u << 10));
    // available cuts the source and capacity limits the destination; kInflateChunk + 5 of room
    // ends just past one chunk of output, and 300000 bytes cut the source inside the stream.
    const struct { uint32_t available, capacity, code; } cases[] = {
        {n, whole, FILE_OK},
        {n, whole + 1, FILE_OK},
        {n, whole - 1, FILE_ERR_BUFFERFULL},
        {n, kInflateChunk + 5, FILE_ERR_BUFFERFULL},
        {n, 0, FILE_ERR_BUFFERFULL},
        {n - 1, whole, FILE_ERR_EOF},
        {n - kInflateChunk - 1, whole, FILE_ERR_EOF},
        {300000, whole, FILE_ERR_EOF},
    };
    Bytes a(kInflateChunk), b(kInflateChunk);
    for (const auto& c : cases) {
        for (bool inPlace : {false, true}) {
            const std::string name = std::to_string(c.available) + " bytes into " +
                                     std::to_string(c.capacity) + (inPlace ? ", in place" : "");
            Bytes out(size_t(c.capacity) + 16, 0xAB);
            MemoryChunkSource source(z.data(), c.available, inPlace);
            FixedChunkSink sink(out.data(), c.capacity, inPlace);
            // n is passed as the size even when the source holds fewer bytes, so a cut source
            // shows up as FILE_ERR_EOF.
            EXPECT_EQ(InflateChunks(sink, source, n, a.data(), b.data()), c.code) << name;
            EXPECT_EQ(Bytes(out.begin() + c.capacity, out.end()), Bytes(16, 0xAB)) << name;
            // Whatever was written is the start of the data.
            EXPECT_EQ(Bytes(out.begin(), out.begin() + sink.written),
                      Bytes(data.begin(), data.begin() + sink.written))
                << name;
            if (c.code == FILE_OK) EXPECT_EQ(sink.written, whole) << name;
        }
    }
}

TEST(Lz4, LevelsMapToTheNamedCompressor) {
    const Bytes data = Sample(200000);
    // The worst-case size is room enough for any 200000-byte input, so compression cannot fail for
    // lack of space.
    const uint32_t cap = Lz4WorstCaseSize(uint32_t(data.size()));
    // The high-compression state buffer is passed at every level.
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
        // The same length and bytes as the direct library call show that the level was mapped and
        // passed on as the table says.
        ASSERT_EQ(n, m) << c.level;
        EXPECT_EQ(0, std::memcmp(ours.data(), direct.data(), size_t(n))) << c.level;
        Bytes back(data.size());
        // The output size given for decoding is the exact original size.
        EXPECT_EQ(Lz4DecodeBlock(back.data(), ours.data(), int32_t(back.size()), n), FILE_OK);
        EXPECT_EQ(back, data) << c.level;
    }
    EXPECT_EQ(MapLz4Level(3).level, 6);
    EXPECT_TRUE(MapLz4Level(0).fast && MapLz4Level(1).fast && !MapLz4Level(2).fast);
}

TEST(Lz4, WorstCaseSize) {
    // The worst case is size + size / 255 + 16: 0 gives 16, and 255 gives 255 + 1 + 16 = 272.
    EXPECT_EQ(Lz4WorstCaseSize(0), 16u);
    EXPECT_EQ(Lz4WorstCaseSize(255), 255u + 1 + 16);
    // 0x7E000000 is LZ4's largest input size; one byte more gives 0.
    EXPECT_EQ(Lz4WorstCaseSize(0x7E000000u), 0x7E000000u + 0x7E000000u / 255 + 16);
    EXPECT_EQ(Lz4WorstCaseSize(0x7E000001u), 0u);
}

TEST(Lz4, DamagedBlocksAndBadSizesAreDataErrors) {
    const Bytes data = Sample(10000);
    Bytes z(Lz4WorstCaseSize(uint32_t(data.size())));
    // Level 0 uses the fast compressor and works with a null state pointer.
    int n = Lz4CompressBlock(data.data(), uint32_t(data.size()), 0, z.data(), uint32_t(z.size()), nullptr);
    ASSERT_GT(n, 0);
    Bytes out(data.size() + 10);
    const int32_t size = int32_t(data.size());
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size - 1, n), FILE_ERR_DATA);       // too small
    // An output size 10 bytes larger than the block decodes to is also an error, so the decoded
    // size must match exactly.
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size + 10, n), FILE_ERR_DATA);      // short output
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size, n - 1), FILE_ERR_DATA);       // truncated
    // A negative output size or a negative compressed size is rejected as a data error.
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), -1, n), FILE_ERR_DATA);
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size, -5), FILE_ERR_DATA);
    Bytes bad(z.begin(), z.begin() + n);
    bad[0] = 0xFF;
    bad[1] = 0xFF;  // a huge literal run that the block does not hold
    EXPECT_EQ(Lz4DecodeBlock(out.data(), bad.data(), size, n), FILE_ERR_DATA);
    // The undamaged block with the exact sizes still decodes, so each failure above came from the
    // bad argument or the damage alone.
    EXPECT_EQ(Lz4DecodeBlock(out.data(), z.data(), size, n), FILE_OK);
}

}  // namespace
