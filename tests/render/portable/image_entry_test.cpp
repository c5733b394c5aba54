// Image entries: row and data sizes, depth codes, what DescribeImageEntry
// accepts and refuses, the exact size of unpacked LZ4 bodies, and the three
// ways of splitting the fourth byte of 32-bit pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "io/portable/lz4_blocks.h"
#include "render/portable/image_entry.h"

namespace quarls {
namespace {

using Bytes = std::vector<uint8_t>;

// Expected row sizes: at 8 and 16 bits a row rounds up to an even byte count (3 bytes become 4),
// at 24 bits a 3-wide row of 9 bytes takes 12 and a 1-wide row takes 6, and 15 bits takes 2 bytes
// a pixel like 16.
TEST(ImageSizes, RowSizesPerDepth) {
    const struct {
        int32_t bits;
        int64_t width;
        uint32_t row;
    } cases[] = {
        {8, 3, 4},   {8, 4, 4},   {8, 1, 2},  {8, 0, 0},   {15, 3, 6}, {16, 3, 6},
        {24, 3, 12}, {24, 4, 12}, {24, 1, 6}, {32, 3, 12}, {32, 1, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageRowBytes(c.width, c.bits), c.row)
            << c.bits << " bits, " << c.width << " wide";
    }
    // Depths other than 8, 15, 16, 24 and 32 give no row size.
    for (int32_t bits : {0, 1, 4, 12, 33, -8}) EXPECT_FALSE(ImageRowBytes(3, bits)) << bits;
}

// ImageDataSize returns an empty optional when the size cannot be formed or is too big, e.g.
// 0x1FFFFFFF wide at 4 bytes a pixel is 0x7FFFFFFC and fits, one pixel more reaches 0x80000000 and
// does not.
TEST(ImageSizes, DataAndAlphaPlaneSizes) {
    const struct {
        int64_t width, height;
        int32_t bits;
        std::optional<uint32_t> size;
    } cases[] = {
        {3, 2, 8, 8u},
        {3, 2, 24, 24u},
        {3, 2, 15, 12u},
        {3, 2, 16, 12u},
        {3, 2, 32, 24u},
        {3, 2, 1, 2u},
        {3, 2, 4, 8u},
        {3, 2, 0, 0u},  // bits x height without a row size
        {-1, 2, 8, {}},
        {2, -1, 8, {}},
        {2, 2, -8, {}},
        {0x1FFFFFFF, 1, 32, 0x7FFFFFFCu},
        {0x20000000, 1, 32, {}},  // kSizeLimit
        {0x10000, 0x10000, 8, {}},
        {INT64_MAX, 1, 8, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageDataSize(c.width, c.height, c.bits), c.size)
            << c.width << " x " << c.height << " at " << c.bits;
    }
    // The alpha plane has one byte a pixel with rows padded to a multiple of 4, so 3 and 4 wide
    // take 4 bytes and 5 wide takes 8.
    EXPECT_EQ(AlphaPlaneRowBytes(3), 4u);
    EXPECT_EQ(AlphaPlaneRowBytes(4), 4u);
    EXPECT_EQ(AlphaPlaneRowBytes(5), 8u);
    EXPECT_EQ(AlphaPlaneSize(3, 2), 8u);
    EXPECT_FALSE(AlphaPlaneSize(-1, 2));
    EXPECT_FALSE(AlphaPlaneSize(0x10000, 0x10000));
}

TEST(ImageSizes, DepthCodes) {
    // Expected bits for each code: 3 is 8, 4 is 24, 6 is 15, 7 is 16, 8 is 32, and every other
    // code is 0.
    const int32_t bits[16] = {0, 0, 0, 8, 24, 0, 15, 16, 32, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t code = 0; code < 16; ++code) {
        EXPECT_EQ(ImageBitsOfDepthCode(code), bits[code]) << code;
        // Setting bits above the low nibble must not change the result.
        EXPECT_EQ(ImageBitsOfDepthCode(code | 0x130), bits[code]) << "only the low 4 bits count";
    }
}

// An entry block: the header, then `data`.
Bytes MakeEntry(int32_t width, int32_t height, int32_t depthCode, uint32_t flags, const Bytes& data,
                uint32_t transparentRgb = 0) {
    // Value-initialising zeroes every header field not set below.
    ImageEntryHeader h{};
    h.headerSize = kImageEntryHeaderSize;
    // dataSize counts only the bytes that follow the header.
    h.dataSize = int32_t(data.size());
    h.width = width;
    h.height = height;
    h.depthCode = depthCode;
    h.flags = flags;
    h.transparentColor = transparentRgb;
    Bytes entry(sizeof h);
    // The header is copied byte for byte, so the entry has the struct's in-memory layout followed
    // directly by the data.
    std::memcpy(entry.data(), &h, sizeof h);
    entry.insert(entry.end(), data.begin(), data.end());
    return entry;
}

const ImageEntryHeader* HeaderOf(const Bytes& entry) {
    // Reads the header in place from the vector's storage.
    return reinterpret_cast<const ImageEntryHeader*>(entry.data());
}

// Marks cases whose data gets no first word written.
constexpr int64_t kNoWord = -1;

// Worked sizes for 3 x 2: 8 bits needs 8 pixel bytes and the plane 8 more; with 20 bytes the plane
// sits at offset 12, taken from the end of the data; run-length data counts all bytes not in the
// plane; LZ4 needs U at least the pixel bytes plus the plane, and a split 32-bit body adds 8 bytes
// of plane room to capacity (24 becomes 32).
TEST(DescribeImageEntry, AcceptsWhatTheDataHoldsAndRefusesTheRest) {
    constexpr auto kPlain = ImageDataForm::kPlain;
    constexpr auto kRuns = ImageDataForm::kRunLength;
    constexpr auto kLz4 = ImageDataForm::kLz4;
    constexpr uint32_t kAlphaInPixels = IMAGE_ALPHA | IMAGE_ALPHA_IN_PIXELS;
    constexpr uint32_t kAlphaRgba = IMAGE_ALPHA | IMAGE_RGBA;
    // Each entry is 3 x 2 unless it says otherwise; the data is `size` zero
    // bytes whose first word is `word` (U for LZ4 bodies) when given.
    const struct {
        const char* name;
        int32_t width, height, depthCode;
        uint32_t flags;
        int32_t size;
        int64_t word;
        bool accepted;
        ImageDataForm form;
        uint32_t pixelBytes, alphaOffset, runLengthBytes, capacity;
        bool split, redFirst;
    } cases[] = {
        {"plain 8 bits", 3, 2, 3, 0, 8, kNoWord, true, kPlain, 8, 0, 0, 0, false, false},
        {"plain 8 bits, one byte short", 3, 2, 3, 0, 7, kNoWord, false},
        {"plain 15 bits", 3, 2, 6, 0, 12, kNoWord, true, kPlain, 12, 0, 0, 0, false, false},
        {"plain 24 bits", 3, 2, 4, 0, 24, kNoWord, true, kPlain, 24, 0, 0, 0, false, false},
        {"8-bit data read at 24 bits", 3, 2, 4, 0, 8, kNoWord, false},
        {"depth code high bits", 3, 2, 0x13, 0, 8, kNoWord, true, kPlain, 8, 0, 0, 0, false, false},
        {"plain with plane", 3, 2, 3, IMAGE_ALPHA, 16, kNoWord, true, kPlain, 8, 8, 0, 0, false,
         false},
        {"plane ends the data", 3, 2, 3, IMAGE_ALPHA, 20, kNoWord, true, kPlain, 8, 12, 0, 0, false,
         false},
        {"plane one byte short", 3, 2, 3, IMAGE_ALPHA, 15, kNoWord, false},
        {"fourth-byte flags on plain data", 3, 2, 8, kAlphaRgba, 32, kNoWord, true, kPlain, 24, 24,
         0, 0, false, false},
        {"no depth", 3, 2, 0, 0, 64, kNoWord, false},
        {"4-bit code", 3, 2, 2, 0, 64, kNoWord, false},
        {"code 5", 3, 2, 5, 0, 64, kNoWord, false},
        {"code 9", 3, 2, 9, 0, 64, kNoWord, false},
        {"width 0", 0, 2, 3, 0, 64, kNoWord, false},
        {"height 0", 3, 0, 3, 0, 64, kNoWord, false},
        {"negative width", -3, 2, 3, 0, 64, kNoWord, false},
        {"negative height", 3, -2, 3, 0, 64, kNoWord, false},
        {"rows past the size limit", 0x40000000, 1, 8, 0, 64, kNoWord, false},
        {"plane past the size limit", 0x10000, 0x10000, 3, IMAGE_RUNLENGTH | IMAGE_ALPHA, 64,
         kNoWord, false},
        {"run-length", 3, 2, 3, IMAGE_RUNLENGTH, 10, kNoWord, true, kRuns, 8, 0, 10, 0, false,
         false},
        {"run-length with plane", 3, 2, 3, IMAGE_RUNLENGTH | IMAGE_ALPHA, 10, kNoWord, true, kRuns,
         8, 2, 2, 0, false, false},
        {"run-length, plane too big", 3, 2, 3, IMAGE_RUNLENGTH | IMAGE_ALPHA, 7, kNoWord, false},
        {"LZ4 wins over run-length", 3, 2, 3, IMAGE_RUNLENGTH | IMAGE_LZ4, 6, 8, true, kLz4, 8, 0,
         0, 8, false, false},
        {"LZ4 without its size word", 3, 2, 3, IMAGE_LZ4, 3, kNoWord, false},
        {"LZ4 size word only", 3, 2, 3, IMAGE_LZ4, 4, 8, true, kLz4, 8, 0, 0, 8, false, false},
        {"LZ4 short of the rows", 3, 2, 3, IMAGE_LZ4, 8, 7, false},
        {"LZ4 more than the rows", 3, 2, 3, IMAGE_LZ4, 8, 100, true, kLz4, 8, 0, 0, 100, false,
         false},
        {"LZ4 short of the plane", 3, 2, 3, IMAGE_LZ4 | IMAGE_ALPHA, 8, 15, false},
        {"LZ4 with plane", 3, 2, 3, IMAGE_LZ4 | IMAGE_ALPHA, 8, 16, true, kLz4, 8, 8, 0, 16, false,
         false},
        {"LZ4 24 bits read at its own depth", 3, 2, 4, IMAGE_LZ4, 8, 23, false},
        {"LZ4 alpha in pixels", 3, 2, 8, IMAGE_LZ4 | kAlphaInPixels, 8, 24, true, kLz4, 24, 24, 0,
         32, true, false},
        {"LZ4 RGBA with plane", 3, 2, 8, IMAGE_LZ4 | kAlphaRgba, 8, 24, true, kLz4, 24, 24, 0, 32,
         true, true},
        {"LZ4 RGBA keyed", 3, 2, 8, IMAGE_LZ4 | IMAGE_RGBA, 8, 24, true, kLz4, 24, 0, 0, 24, true,
         true},
        {"LZ4 split, short of the pixels", 3, 2, 8, IMAGE_LZ4 | kAlphaInPixels, 8, 23, false},
        // Below 32 bits the fourth-byte flags are not there: U holds the plane.
        {"LZ4 24 bits with fourth-byte flags", 3, 2, 4, IMAGE_LZ4 | kAlphaRgba, 8, 24, false},
        {"LZ4 24 bits, plane in U", 3, 2, 4, IMAGE_LZ4 | kAlphaRgba, 8, 32, true, kLz4, 24, 24, 0,
         32, false, false},
        {"LZ4 U past the size limit", 3, 2, 3, IMAGE_LZ4, 8, 0x80000000, false},
        {"LZ4 U at the limit", 3, 2, 3, IMAGE_LZ4, 8, 0x7FFFFFFF, true, kLz4, 8, 0, 0, 0x7FFFFFFF,
         false, false},
        {"LZ4 split room past the limit", 3, 2, 8, IMAGE_LZ4 | kAlphaInPixels, 8, 0x7FFFFFFF,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data(size_t(c.size));
        // The word goes in native byte order at the front of otherwise zero data.
        if (c.word != kNoWord) {
            const uint32_t word = uint32_t(c.word);
            std::memcpy(data.data(), &word, 4);
        }
        // The transparent colour is passed only to check that it is carried into the layout
        // unchanged.
        const Bytes entry = MakeEntry(c.width, c.height, c.depthCode, c.flags, data, 0x123456);
        ImageEntryLayout d{};
        // The byte count given is the data after the header, not the whole entry.
        ASSERT_EQ(DescribeImageEntry(HeaderOf(entry), data.size(), &d), c.accepted);
        if (!c.accepted) continue;
        // The data starts right after the 56-byte header.
        EXPECT_EQ(d.data, entry.data() + 56);
        EXPECT_EQ(d.form, c.form);
        EXPECT_EQ(d.bitsPerPixel, ImageBitsOfDepthCode(c.depthCode));
        EXPECT_EQ(d.rowBytes * uint32_t(c.height), d.pixelBytes);
        EXPECT_EQ(d.pixelBytes, c.pixelBytes);
        EXPECT_EQ(d.hasAlpha, (c.flags & IMAGE_ALPHA) != 0);
        // Every 3 x 2 entry with a plane has 4-byte plane rows and 8 plane bytes, matching
        // AlphaPlaneRowBytes(3) and AlphaPlaneSize(3, 2).
        EXPECT_EQ(d.alphaPitch, d.hasAlpha ? 4u : 0u);
        EXPECT_EQ(d.alphaBytes, d.hasAlpha ? 8u : 0u);
        EXPECT_EQ(d.alphaOffset, c.alphaOffset);
        EXPECT_EQ(d.runLengthBytes, c.runLengthBytes);
        EXPECT_EQ(d.unpackCapacity, c.capacity);
        EXPECT_EQ(d.splitFourthByte, c.split);
        EXPECT_EQ(d.redFirst, c.redFirst);
        EXPECT_EQ(d.transparentRgb, 0x123456u);
        // For LZ4 bodies U becomes unpackedSize and the packed stream is the data less its 4-byte
        // word.
        if (c.form == kLz4) {
            EXPECT_EQ(d.unpackedSize, uint32_t(c.word));
            EXPECT_EQ(d.packedBytes, uint32_t(c.size - 4));
        }
    }
}

// The data size stated in the header, at offset 4, must not exceed the bytes given: 8 passes with
// 8 or 100 given, fails with 7, and a negative size or a null header fails.
TEST(DescribeImageEntry, TheHeaderSizeMustLieWithinTheBytesGiven) {
    const Bytes entry = MakeEntry(3, 2, 3, 0, Bytes(8));
    ImageEntryLayout d{};
    EXPECT_TRUE(DescribeImageEntry(HeaderOf(entry), 8, &d));
    EXPECT_TRUE(DescribeImageEntry(HeaderOf(entry), 100, &d));
    EXPECT_FALSE(DescribeImageEntry(HeaderOf(entry), 7, &d));
    Bytes negative = entry;
    const int32_t size = -1;
    std::memcpy(negative.data() + 4, &size, 4);
    EXPECT_FALSE(DescribeImageEntry(HeaderOf(negative), 8, &d));
    EXPECT_FALSE(DescribeImageEntry(nullptr, 8, &d));
}

// An LZ4 entry whose body packs `body`, claiming U = unpackedSize.
Bytes MakeLz4Entry(int32_t width, int32_t height, int32_t depthCode, uint32_t flags,
                   const Bytes& body, uint32_t unpackedSize, uint32_t transparentRgb = 0) {
    // The output buffer gets the worst-case packed size, so a failed compression would show as a
    // non-positive count.
    Bytes packed(Lz4WorstCaseSize(uint32_t(body.size())));
    const int n = Lz4CompressBlock(body.data(), uint32_t(body.size()), 0, packed.data(),
                                   uint32_t(packed.size()), nullptr);
    EXPECT_GT(n, 0);
    // The entry data is the U word followed by the packed stream, and IMAGE_LZ4 is always added to
    // the flags.
    Bytes data(4);
    std::memcpy(data.data(), &unpackedSize, 4);
    data.insert(data.end(), packed.begin(), packed.begin() + n);
    return MakeEntry(width, height, depthCode, flags | IMAGE_LZ4, data, transparentRgb);
}

// The block is sized to the layout's unpack capacity and prefilled with 0xEE, so bytes the
// unpacker never writes stay visible.
bool Unpack(const Bytes& entry, Bytes* block, ImageEntryLayout* d) {
    if (!DescribeImageEntry(HeaderOf(entry), entry.size() - 56, d)) return false;
    block->assign(d->unpackCapacity, 0xEE);
    return UnpackImageBody(*d, block->data(), block->size());
}

TEST(UnpackImageBody, TheBodyMustUnpackToExactlyU) {
    Bytes body(8);
    for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 7 + 1);
    Bytes block;
    ImageEntryLayout d{};
    ASSERT_TRUE(Unpack(MakeLz4Entry(3, 2, 3, 0, body, 8), &block, &d));
    EXPECT_EQ(block, body);

    // U larger than the body: the body comes out short.
    EXPECT_FALSE(Unpack(MakeLz4Entry(3, 2, 3, 0, body, 9), &block, &d));
    // U smaller than the body: it does not fit.
    Bytes longer = body;
    longer.push_back(99);
    EXPECT_FALSE(Unpack(MakeLz4Entry(3, 2, 3, 0, longer, 8), &block, &d));

    // A damaged or cut body.
    Bytes entry = MakeLz4Entry(3, 2, 3, 0, body, 8);
    Bytes cut(entry.begin(), entry.end() - 1);
    // The stated data size is cut to match, so the entry is still described and only the shortened
    // stream fails.
    int32_t cutSize = int32_t(cut.size() - 56);
    std::memcpy(cut.data() + 4, &cutSize, 4);
    EXPECT_FALSE(Unpack(cut, &block, &d));
    Bytes damaged = entry;
    // Offset 60 is the 56-byte header plus the 4-byte U word, the first byte of the packed stream.
    damaged[60] = 0xFF;  // the first token claims more literals than there are
    EXPECT_FALSE(Unpack(damaged, &block, &d));
}

TEST(UnpackImageBody, RefusesBlocksSmallerThanTheLayoutAsks) {
    const Bytes body(24, 7);
    const Bytes entry = MakeLz4Entry(3, 2, 8, IMAGE_ALPHA | IMAGE_ALPHA_IN_PIXELS, body, 24);
    ImageEntryLayout d{};
    ASSERT_TRUE(DescribeImageEntry(HeaderOf(entry), entry.size() - 56, &d));
    // The split 32-bit layout asks for 32 bytes, so a 31-byte block must be refused.
    Bytes block(d.unpackCapacity - 1);
    EXPECT_FALSE(UnpackImageBody(d, block.data(), block.size()));
    const Bytes plain = MakeEntry(3, 2, 3, 0, Bytes(8));
    ASSERT_TRUE(DescribeImageEntry(HeaderOf(plain), 8, &d));
    // The plain layout, whose unpack capacity is 0, is refused here even though the block is
    // larger than that.
    EXPECT_FALSE(UnpackImageBody(d, block.data(), block.size()));
}

// Pixels of a 3 x 2 32-bit image stored blue, green, red, fourth byte.
Bytes FourthBytePixels() {
    // The fourth bytes are 0xFF, 0x00, 0x80, 0x01, 0x00 and 0x7F, covering full, zero and
    // in-between values.
    return {
        0x10, 0x20, 0x30, 0xFF, 0x11, 0x21, 0x31, 0x00, 0x12, 0x22, 0x32, 0x80,
        0x13, 0x23, 0x33, 0x01, 0x14, 0x24, 0x34, 0x00, 0x15, 0x25, 0x35, 0x7F,
    };
}

TEST(UnpackImageBody, AlphaInPixelsBecomesThePlane) {
    Bytes block;
    ImageEntryLayout d{};
    const Bytes entry =
        MakeLz4Entry(3, 2, 8, IMAGE_ALPHA | IMAGE_ALPHA_IN_PIXELS, FourthBytePixels(), 24);
    // U of 24 fills the pixels, and the split then uses the 8 bytes after them as the plane,
    // giving 32 in all.
    ASSERT_TRUE(Unpack(entry, &block, &d));
    ASSERT_EQ(block.size(), 32u);
    const Bytes pixels = {
        0x10, 0x20, 0x30, 0, 0x11, 0x21, 0x31, 0, 0x12, 0x22, 0x32, 0,
        0x13, 0x23, 0x33, 0, 0x14, 0x24, 0x34, 0, 0x15, 0x25, 0x35, 0,
    };
    // After the split each pixel keeps its colour bytes in stored order and its fourth byte is
    // zeroed.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 24), pixels);
    // Rows of 4 plane bytes: the former fourth bytes, then padding left alone.
    const Bytes plane = {0xFF, 0x00, 0x80, 0xEE, 0x01, 0x00, 0x7F, 0xEE};
    EXPECT_EQ(Bytes(block.begin() + d.alphaOffset, block.end()), plane);
}

TEST(SplitFourthByteAlpha, ThreeModes) {
    // The high 0xFF byte passed with the key does not appear in any expected output.
    const uint32_t colour = 0x0A0B0C;  // red 0x0C, green 0x0B, blue 0x0A
    const Bytes in = FourthBytePixels();
    const struct {
        const char* name;
        bool plane, redFirst;
        Bytes pixels;
        Bytes alpha;
    } cases[] = {
        {"plane",
         true,
         false,
         {0x10, 0x20, 0x30, 0, 0x11, 0x21, 0x31, 0, 0x12, 0x22, 0x32, 0,
          0x13, 0x23, 0x33, 0, 0x14, 0x24, 0x34, 0, 0x15, 0x25, 0x35, 0},
         {0xFF, 0x00, 0x80, 0xEE, 0x01, 0x00, 0x7F, 0xEE}},
        {"plane, red first",
         true,
         true,
         {0x30, 0x20, 0x10, 0, 0x31, 0x21, 0x11, 0, 0x32, 0x22, 0x12, 0,
          0x33, 0x23, 0x13, 0, 0x34, 0x24, 0x14, 0, 0x35, 0x25, 0x15, 0},
         {0xFF, 0x00, 0x80, 0xEE, 0x01, 0x00, 0x7F, 0xEE}},
        // Keyed: a fourth byte of 0 makes the pixel the key, stored blue first.
        {"keyed",
         false,
         false,
         {0x10, 0x20, 0x30, 0, 0x0A, 0x0B, 0x0C, 0, 0x12, 0x22, 0x32, 0,
          0x13, 0x23, 0x33, 0, 0x0A, 0x0B, 0x0C, 0, 0x15, 0x25, 0x35, 0},
         {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"keyed, red first",
         false,
         true,
         {0x30, 0x20, 0x10, 0, 0x0A, 0x0B, 0x0C, 0, 0x32, 0x22, 0x12, 0,
          0x33, 0x23, 0x13, 0, 0x0A, 0x0B, 0x0C, 0, 0x35, 0x25, 0x15, 0},
         {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes block = in;
        // Extending to 32 bytes of 0xEE gives room for the 3 x 2 plane; in keyed mode those bytes
        // stay untouched.
        block.resize(32, 0xEE);
        ASSERT_TRUE(SplitFourthByteAlpha(block.data(), block.size(), 3, 2, c.plane, c.redFirst,
                                         colour | 0xFF000000u));
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 24), c.pixels);
        EXPECT_EQ(Bytes(block.begin() + 24, block.end()), c.alpha);
    }
}

// The split must refuse, and leave the block as it was, when the block is too small for the pixels
// (24 bytes for 3 x 2) plus the plane (8 more) or when the size is zero, negative or too large.
TEST(SplitFourthByteAlpha, StaysInsideItsBlock) {
    const struct {
        int32_t width, height;
        bool plane;
        size_t blockBytes;
        bool done;
    } cases[] = {
        {3, 2, true, 32, true},
        {3, 2, true, 31, false},
        {3, 2, false, 24, true},
        {3, 2, false, 23, false},
        {0, 2, false, 64, false},
        {3, -1, false, 64, false},
        {0x40000000, 1, false, 64, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " in " << c.blockBytes);
        Bytes block = FourthBytePixels();
        // This cuts the pixels to fewer bytes or pads them with 0xEE, depending on blockBytes.
        block.resize(c.blockBytes, 0xEE);
        const Bytes before = block;
        EXPECT_EQ(
            SplitFourthByteAlpha(block.data(), block.size(), c.width, c.height, c.plane, false, 0),
            c.done);
        // A refusal must not have touched any byte.
        if (!c.done) EXPECT_EQ(block, before);
    }
}

}  // namespace
}  // namespace quarls
