// The BMP plug-in's header and row parsing: every supported layout read
// from files built here, hostile headers refused before any allocation,
// and the writer's headers read back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plugins/bmp/portable/bmp_format.h"
#include "tests/plugins/portable/bmp_file_builder.h"

namespace {

using bmp::BitmapInfo;
using bmp::HeaderError;
using bmp::RowKind;
using bmp_test::FileLayout;
using bmp_test::MakeFile;

// The second argument is how many bytes lie at the pointer and the third is the file's full
// length; here both are the whole file, while the hostile-header test below passes fewer bytes
// than the length to show a header cut short is refused.
HeaderError Parse(const std::vector<uint8_t>& file, BitmapInfo& info) {
    return bmp::ParseHeader(file.data(), file.size(), file.size(), info);
}

// The picture rows of a parsed file, top row first.
std::vector<std::vector<uint8_t>> DecodeRows(const std::vector<uint8_t>& file,
                                             const BitmapInfo& info) {
    // File row r starts at pixelOffset + r * fileRowBytes, which includes the 32-bit padding.
    // Whatever pointer Decode returns is copied for one picture row of PictureRowBytes(info)
    // bytes, the size the scratch buffer was given.
    const bmp::RowDecoder decoder(info);
    std::vector<std::vector<uint8_t>> rows(size_t(info.height));
    std::vector<uint8_t> scratch(bmp::PictureRowBytes(info));
    for (int32_t r = 0; r < info.height; ++r) {
        const uint8_t* row =
            decoder.Decode(&file[info.pixelOffset + r * info.fileRowBytes], scratch.data());
        // Bottom-up files store the last picture row first, so file row r goes to height-1-r. With
        // height 2, file row 0 becomes rows[1], the bottom row.
        rows[size_t(info.topDown ? r : info.height - 1 - r)].assign(row, row + scratch.size());
    }
    return rows;
}

TEST(BmpFormat, ReadsEveryLayoutIntoThePictureFormat) {
    const struct Case {
        const char* name;
        // Fields in FileLayout order: infoSize, width, height, bits, compression, masks,
        // colorsUsed, paletteEntries, pixels. A negative height marks a top-down file.
        FileLayout layout;
        int32_t depth;
        RowKind kind;
        // Expected output bytes per pixel are blue, green, red and, at depth 32, a fourth byte of
        // 0. In the 10-bit case the pixel 0x200003FF gives red 0x200 and blue 0x3FF, whose top 8
        // bits are 0x80 and 0xFF. In the 4-4-4 case the pixel 0x0F8F gives 0xF stretched to 0xFF
        // and 0x8 stretched to 0x88.
        std::vector<uint8_t> top, bottom;  // decoded rows
    } cases[] = {
        // clang-format off
        {"8-bit bottom-up", {40, 3, 2, 8, 0, {}, 0, 256, {4, 5, 6, 0, 1, 2, 3, 0}},
         8, RowKind::Copy, {1, 2, 3}, {4, 5, 6}},
        {"8-bit top-down, 3 colours used", {40, 3, -2, 8, 0, {}, 3, 3, {0, 1, 2, 0, 2, 1, 0, 0}},
         8, RowKind::Copy, {0, 1, 2}, {2, 1, 0}},
        {"24-bit", {40, 1, 2, 24, 0, {}, 0, 0, {1, 2, 3, 0, 4, 5, 6, 0}},
         24, RowKind::Copy, {4, 5, 6}, {1, 2, 3}},
        {"24-bit, core header", {12, 1, 2, 24, 0, {}, 0, 0, {1, 2, 3, 0, 4, 5, 6, 0}},
         24, RowKind::Copy, {4, 5, 6}, {1, 2, 3}},
        {"32-bit, fourth byte cleared", {40, 1, 2, 32, 0, {}, 0, 0, {1, 2, 3, 9, 4, 5, 6, 9}},
         32, RowKind::ClearFourth, {4, 5, 6, 0}, {1, 2, 3, 0}},
        {"32-bit bit fields, standard masks",
         {40, 1, -2, 32, 3, {0xFF0000, 0xFF00, 0xFF}, 0, 0, {1, 2, 3, 9, 4, 5, 6, 9}},
         32, RowKind::ClearFourth, {1, 2, 3, 0}, {4, 5, 6, 0}},
        {"32-bit bit fields, red and blue swapped, in a 124-byte header",
         {124, 1, -1, 32, 3, {0xFF, 0xFF00, 0xFF0000}, 0, 0, {1, 2, 3, 9}},
         32, RowKind::Masked32, {3, 2, 1, 0}, {3, 2, 1, 0}},
        // Red 0x200, green 0, blue 0x3FF.
        {"32-bit bit fields, 10 bits a channel keep their top 8",
         {40, 1, 1, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF}, 0, 0, {0xFF, 0x03, 0x00, 0x20}},
         32, RowKind::Masked32, {0xFF, 0x00, 0x80, 0}, {0xFF, 0x00, 0x80, 0}},
        {"16-bit without masks is 5-5-5", {40, 1, 1, 16, 0, {}, 0, 0, {0x1F, 0x7C, 0, 0}},
         15, RowKind::Copy, {0x1F, 0x7C}, {0x1F, 0x7C}},
        {"16-bit 5-6-5 bit fields",
         {40, 1, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, 0, 0, {0xE0, 0x07, 0, 0}},
         16, RowKind::Copy, {0xE0, 0x07}, {0xE0, 0x07}},
        {"16-bit 4-4-4 bit fields stretched to 8 bits",
         {40, 1, 1, 16, 3, {0x0F00, 0x00F0, 0x000F}, 0, 0, {0x8F, 0x0F, 0, 0}},
         32, RowKind::Masked16, {0xFF, 0x88, 0xFF, 0}, {0xFF, 0x88, 0xFF, 0}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = MakeFile(c.layout);
        BitmapInfo info;
        ASSERT_EQ(Parse(file, info), HeaderError::None);
        EXPECT_EQ(info.width, c.layout.width);
        // The reported height is always positive, and its sign only sets topDown.
        EXPECT_EQ(info.height, c.layout.height < 0 ? -c.layout.height : c.layout.height);
        EXPECT_EQ(info.topDown, c.layout.height < 0);
        EXPECT_EQ(info.pictureDepth, c.depth);
        EXPECT_EQ(info.kind, c.kind);
        const auto rows = DecodeRows(file, info);
        EXPECT_EQ(rows.front(), c.top);
        EXPECT_EQ(rows.back(), c.bottom);
        // The builder writes colour i as red i, green 2i, blue 3i, truncated to bytes. With 256
        // entries the last one is 255, 254, 253.
        if (c.depth == 8) {
            ASSERT_EQ(uint32_t(info.paletteCount), c.layout.paletteEntries);
            const bmp::Rgb last = info.palette[info.paletteCount - 1];
            const uint32_t i = c.layout.paletteEntries - 1;
            EXPECT_EQ(last.red, uint8_t(i));
            EXPECT_EQ(last.green, uint8_t(2 * i));
            EXPECT_EQ(last.blue, uint8_t(3 * i));
        }
    }
}

// With width 5, a 1-bit row is 5 bits and a 4-bit row is 20 bits; both round up to one 32-bit
// word. Core headers carry 3-byte palette entries and 40-byte headers 4-byte ones; palette[1] is
// (1, 2, 3) in either.
TEST(BmpFormat, OneAndFourBitPicturesReportTheirDepthAndPalette) {
    const struct {
        uint32_t bits, entries, infoSize;
        uint32_t rowBytes;
    } cases[] = {{1, 2, 40, 4}, {4, 16, 40, 4}, {1, 2, 12, 4}, {4, 16, 12, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, info header " << c.infoSize);
        FileLayout s;
        s.infoSize = c.infoSize;
        s.width = 5;
        s.bits = c.bits;
        s.paletteEntries = c.entries;
        s.pixels.assign(2 * c.rowBytes, 0x5A);
        BitmapInfo info;
        ASSERT_EQ(Parse(MakeFile(s), info), HeaderError::None);
        EXPECT_EQ(info.pictureDepth, int32_t(c.bits));
        EXPECT_EQ(info.kind, RowKind::Packed);
        EXPECT_EQ(info.fileRowBytes, c.rowBytes);
        EXPECT_EQ(info.paletteCount, int32_t(c.entries));
        EXPECT_EQ(info.palette[1].green, 2);
    }
}

TEST(BmpFormat, HostileHeadersAreRefused) {
    // The unchanged layout is a 3x2 8-bit picture with a full 256-entry palette. It must parse
    // first, so each case below fails only through its single change.
    const FileLayout good{40, 3, 2, 8, 0, {}, 0, 256, std::vector<uint8_t>(8)};
    BitmapInfo goodInfo;
    ASSERT_EQ(Parse(MakeFile(good), goodInfo), HeaderError::None);
    const struct Case {
        const char* name;
        void (*change)(FileLayout&);
        HeaderError expected;
    } cases[] = {
        {"unknown info header size", [](FileLayout& s) { s.infoSize = 44; }, HeaderError::NotBitmap},
        {"two planes", [](FileLayout& s) { s.planes = 2; }, HeaderError::BadLayout},
        {"zero width", [](FileLayout& s) { s.width = 0; }, HeaderError::BadLayout},
        {"negative width", [](FileLayout& s) { s.width = -3; }, HeaderError::BadLayout},
        {"zero height", [](FileLayout& s) { s.height = 0; }, HeaderError::BadLayout},
        {"the most negative height", [](FileLayout& s) { s.height = INT32_MIN; },
         HeaderError::TooLarge},
        {"width past the limit", [](FileLayout& s) { s.width = 40000; }, HeaderError::TooLarge},
        {"too many pixels", [](FileLayout& s) { s.width = s.height = 30000; }, HeaderError::TooLarge},
        {"more colours than 8 bits index", [](FileLayout& s) { s.colorsUsed = 257; },
         HeaderError::BadLayout},
        {"palette past the file",
         [](FileLayout& s) {
             // With no palette and no rows the file is just the 54 header bytes. Both the palette
             // an 8-bit picture reads and the two 4-byte rows would lie past its end.
             s.paletteEntries = 0;
             s.pixels.clear();
         },
         HeaderError::Truncated},
        {"pixels inside the palette", [](FileLayout& s) { s.pixelOffsetDelta = -4; },
         HeaderError::BadLayout},
        {"pixels past the end", [](FileLayout& s) { s.pixelOffsetDelta = 1; },
         HeaderError::Truncated},
        {"offset far past the end", [](FileLayout& s) { s.pixelOffsetDelta = 0x7FFFFF00; },
         HeaderError::Truncated},
        {"rows cut short", [](FileLayout& s) { s.pixels.resize(7); }, HeaderError::Truncated},
        {"run-length compression", [](FileLayout& s) { s.compression = 1; },
         HeaderError::Unsupported},
        {"bit fields on 8 bits", [](FileLayout& s) { s.compression = 3; }, HeaderError::Unsupported},
        {"2 bits a pixel", [](FileLayout& s) { s.bits = 2; }, HeaderError::Unsupported},
        {"32 bits in a core header",
         [](FileLayout& s) {
             // Core headers accept only the depths without bit fields. The palette is dropped so
             // only the depth is wrong.
             s.infoSize = 12;
             s.bits = 32;
             s.paletteEntries = 0;
         },
         HeaderError::Unsupported},
        {"masks with holes",
         [](FileLayout& s) {
             // Red's mask 0xF0F000 has a gap of zero bits between its two runs.
             s.bits = 32;
             s.compression = 3;
             s.masks = {0xF0F000, 0xF00, 0xF};
         },
         HeaderError::Unsupported},
        {"overlapping masks",
         [](FileLayout& s) {
             // Red 0xFF00 and green 0xFF0 share bits 8 to 11.
             s.bits = 32;
             s.compression = 3;
             s.masks = {0xFF00, 0xFF0, 0xF};
         },
         HeaderError::Unsupported},
        {"16-bit masks beyond 16 bits",
         [](FileLayout& s) {
             // Bit 16 lies outside a 16-bit pixel.
             s.bits = 16;
             s.compression = 3;
             s.masks = {0xF0000, 0xF0, 0xF};
         },
         HeaderError::Unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLayout s = good;
        c.change(s);
        BitmapInfo info;
        EXPECT_EQ(Parse(MakeFile(s), info), c.expected);
    }
    // Too short to say anything, or not a bitmap at all.
    std::vector<uint8_t> file = MakeFile(good);
    BitmapInfo info;
    // 17 bytes end one byte short of the 4-byte info header size at bytes 14 to 17.
    EXPECT_EQ(bmp::ParseHeader(file.data(), 17, 17, info), HeaderError::Truncated);
    // The info header needs bytes 14 to 53, but only 40 bytes are given even though the stated
    // length is the whole file.
    EXPECT_EQ(bmp::ParseHeader(file.data(), 40, file.size(), info), HeaderError::Truncated);
    // Bit fields whose masks would lie past the bytes given.
    FileLayout masked = good;
    masked.bits = 32;
    masked.compression = 3;
    masked.masks = {0xFF0000, 0xFF00, 0xFF};
    const std::vector<uint8_t> maskedFile = MakeFile(masked);
    // The masks follow the 40-byte header at bytes 54, 58 and 62. Sixty bytes end halfway through
    // the second mask.
    EXPECT_EQ(bmp::ParseHeader(maskedFile.data(), 60, 60, info), HeaderError::Truncated);
    file[0] = 'M';
    EXPECT_EQ(Parse(file, info), HeaderError::NotBitmap);
    // Only the first signature byte was changed, and that alone makes both the parser and the
    // quick check reject the file.
    EXPECT_FALSE(bmp::LooksLikeBitmap(file.data(), file.size()));
}

TEST(BmpFormat, WrittenHeadersReadBack) {
    for (int32_t depth : {8, 24, 32}) {
        SCOPED_TRACE(depth);
        const int32_t width = 5, height = 3, colours = depth == 8 ? 7 : 0;
        const uint32_t rowBytes = bmp::FileRowBytes(width, depth);
        // Exactly headers, 4 bytes per palette entry and padded rows. Nothing extra, so the
        // parser's length checks see a file that is just big enough.
        std::vector<uint8_t> file(bmp::kWrittenHeaderSize + 4 * colours + rowBytes * height);
        ASSERT_TRUE(bmp::WriteHeaders(file.data(), width, height, depth, colours));
        BitmapInfo info;
        ASSERT_EQ(Parse(file, info), HeaderError::None);
        EXPECT_EQ(info.width, width);
        EXPECT_EQ(info.height, height);
        EXPECT_FALSE(info.topDown);
        EXPECT_EQ(info.pictureDepth, depth);
        EXPECT_EQ(info.paletteCount, colours);
        EXPECT_EQ(info.pixelOffset, bmp::kWrittenHeaderSize + 4 * colours);
        EXPECT_EQ(info.fileRowBytes, rowBytes);
    }
    uint8_t header[bmp::kWrittenHeaderSize];
    EXPECT_FALSE(bmp::WriteHeaders(header, 0, 1, 24, 0));
    EXPECT_FALSE(bmp::WriteHeaders(header, 1, 1, 16, 0));
    EXPECT_FALSE(bmp::WriteHeaders(header, 1, 1, 8, 257));
    // An 8-bit picture must be written with at least one colour.
    EXPECT_FALSE(bmp::WriteHeaders(header, 1, 1, 8, 0));
    // A file past 2 GiB cannot be described.
    EXPECT_FALSE(bmp::WriteHeaders(header, 30000, 30000, 32, 0));
}

TEST(BmpFormat, FileRowsArePaddedTo32Bits) {
    const struct {
        int64_t width;
        int32_t bits;
        uint32_t bytes;
    } cases[] = {
        {1, 1, 4},
        {33, 1, 8},
        {9, 4, 8},
        {5, 8, 8},
        {5, 24, 16},
        {3, 32, 12},
        {int64_t(1) << 31, 32, 0},
    };
    // Each row rounds its bits up to 32. For example, 33 one-bit pixels make 5 bytes, padded to 8,
    // and 5 24-bit pixels make 15 bytes, padded to 16. A 2^31-wide 32-bit row needs 2^33 bytes,
    // which a 32-bit count cannot hold, and the expected result for it is 0.
    for (const auto& c : cases)
        EXPECT_EQ(bmp::FileRowBytes(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
}

}  // namespace
