// The 4-bit source forms against their byte layouts: sizes, the index each
// value takes, marks, the planar bit order, row padding, and refusal of
// blocks too short for the image.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "bank/portable/four_bit_sources.h"

namespace {

using namespace quarls;

using Converter = bool (*)(uint8_t*, size_t, const uint8_t*, size_t, int32_t, int32_t, bool,
                           uint8_t);

constexpr uint8_t kUnwritten = 0xCD;
constexpr size_t kGuard = 16;

// A destination of exactly `bytes` bytes followed by guard bytes, all
// unwritten, so that both the padding and any write past the end show.
struct Destination {
    explicit Destination(size_t bytes) : bytes(bytes), block(bytes + kGuard, kUnwritten) {}
    uint8_t* data() { return block.data(); }
    std::vector<uint8_t> Pixels() const { return {block.begin(), block.begin() + bytes}; }
    bool GuardIntact() const {
        for (size_t i = bytes; i < block.size(); ++i)
            if (block[i] != kUnwritten) return false;
        return true;
    }
    size_t bytes;
    std::vector<uint8_t> block;
};

size_t DestRow(int32_t w) { return size_t(w + 1) & ~size_t(1); }

uint8_t ModelIndex(unsigned value, bool marks, bool marked, uint8_t count) {
    if (marked) return 0;
    if (marks && value == 0) return count;
    return uint8_t(value < 8 ? value : value + 240);
}

// The 8-bit image the description of each form gives, pixel by pixel.
std::vector<uint8_t> ModelPacked(const std::vector<uint8_t>& src, int32_t w, int32_t h, bool marks,
                                 uint8_t count) {
    const size_t row = size_t(w + 3) / 4 * 2;
    std::vector<uint8_t> out(DestRow(w) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = y * row + x / 2;
            const int shift = x % 2 == 0 ? 4 : 0;
            const unsigned value = (src[at] >> shift) & 15;
            const bool marked = marks && ((src[row * h + at] >> shift) & 8);
            out[y * DestRow(w) + x] = ModelIndex(value, marks, marked, count);
        }
    return out;
}

std::vector<uint8_t> ModelPlanar(const std::vector<uint8_t>& src, int32_t w, int32_t h, bool marks,
                                 uint8_t count) {
    const size_t plane = size_t(w + 15) / 16 * 2;
    std::vector<uint8_t> out(DestRow(w) * h, 0);
    auto bit = [&](size_t rowStart, int32_t x) {
        return (src[rowStart + x / 8] >> (7 - x % 8)) & 1;
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            unsigned value = 0;
            for (int k = 0; k < 4; ++k) value |= bit((4 * y + k) * plane, x) << k;
            const bool marked = marks && bit(4 * h * plane + y * plane, x);
            out[y * DestRow(w) + x] = ModelIndex(value, marks, marked, count);
        }
    return out;
}

TEST(FourBitSources, SourceSizes) {
    using Size = std::optional<uint64_t>;
    struct Case {
        int32_t w, h;
        Size packed, packedMarks, planar, planarMarks;
    };
    const Case cases[] = {
        {1, 1, 2, 4, 8, 10},  // a pixel still takes a 2-byte row and 16-bit planes
        {4, 1, 2, 4, 8, 10},
        {5, 3, 12, 24, 24, 30},
        {16, 2, 16, 32, 16, 20},
        {17, 2, 20, 40, 32, 40},
        {0, 5, 0, 0, 0, 0},
        {5, 0, 0, 0, 0, 0},
        {-1, 1, {}, {}, {}, {}},
        {1, -1, {}, {}, {}, {}},
        // At the 31-bit limit: the marks double or add to what just fits.
        {0x7FFFFFFF, 1, 0x40000000, {}, 0x40000000, 0x50000000},
        {0x7FFFFFF0, 2, 0x7FFFFFF0, {}, 0x7FFFFFF0, {}},
        {0x7FFFFFFF, 0x7FFFFFFF, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(Packed4SourceBytes(c.w, c.h, false), c.packed);
        EXPECT_EQ(Packed4SourceBytes(c.w, c.h, true), c.packedMarks);
        EXPECT_EQ(Planar4SourceBytes(c.w, c.h, false), c.planar);
        EXPECT_EQ(Planar4SourceBytes(c.w, c.h, true), c.planarMarks);
    }
    EXPECT_EQ(Indexed8DestBytes(5, 3), 18u);
    EXPECT_EQ(Indexed8DestBytes(0x7FFFFFFF, 2), std::nullopt);
}

TEST(FourBitSources, PackedValuesBecomeFirstAndLastPaletteEntries) {
    // All sixteen values in one row, the left pixel of each byte high.
    const std::vector<uint8_t> src = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    Destination dest(16);
    ASSERT_TRUE(
        ConvertPacked4To8(dest.data(), dest.bytes, src.data(), src.size(), 16, 1, false, 20));
    const std::vector<uint8_t> expected = {0,   1,   2,   3,   4,   5,   6,   7,
                                           248, 249, 250, 251, 252, 253, 254, 255};
    EXPECT_EQ(dest.Pixels(), expected) << "7 stays 7, 9 becomes 249, and 0 stays 0 without marks";
    EXPECT_TRUE(dest.GuardIntact());
}

TEST(FourBitSources, MarksMakeOnlyMarkedPixelsIndexZero) {
    // Pixels 0, 9, 0, 7; marks on the second and third (bit 3 of the nibble;
    // 7 in the last mark nibble has bit 3 clear and marks nothing).
    const std::vector<uint8_t> packed = {0x09, 0x07, 0x08, 0xF7};
    Destination dest(4);
    ASSERT_TRUE(ConvertPacked4To8(dest.data(), 4, packed.data(), packed.size(), 4, 1, true, 20));
    EXPECT_EQ(dest.Pixels(), (std::vector<uint8_t>{20, 0, 0, 7}));

    // The same image in planar form: values in planes 0 and 3, marks after the rows.
    std::vector<uint8_t> planar(10, 0);
    planar[0] = 0x50;  // plane 0: pixels 1 (9) and 3 (7)
    planar[2] = 0x10;  // plane 1: pixel 3
    planar[4] = 0x10;  // plane 2: pixel 3
    planar[6] = 0x40;  // plane 3: pixel 1
    planar[8] = 0x60;  // marks: pixels 1 and 2
    Destination planarDest(4);
    ASSERT_TRUE(
        ConvertPlanar4To8(planarDest.data(), 4, planar.data(), planar.size(), 4, 1, true, 20));
    EXPECT_EQ(planarDest.Pixels(), (std::vector<uint8_t>{20, 0, 0, 7}));
}

TEST(FourBitSources, PlanarBitOrderAndPadding) {
    // Three pixels: 1 in plane 0, 2 in plane 1, 8 in plane 3, each at its
    // own bit from the top of the first byte; a second row holding 15 at its
    // third pixel in all four planes.
    const int32_t w = 3;
    std::vector<uint8_t> src(*Planar4SourceBytes(w, 2, false), 0);
    src[0] = 0x80;
    src[2] = 0x40;
    src[6] = 0x20;
    for (int k = 0; k < 4; ++k) src[8 + 2 * k] = 0x20;
    Destination dest(8);
    ASSERT_TRUE(ConvertPlanar4To8(dest.data(), dest.bytes, src.data(), src.size(), w, 2, false, 0));
    EXPECT_EQ(dest.Pixels(), (std::vector<uint8_t>{1, 2, 248, 0, 0, 0, 255, 0}))
        << "the padding byte of an odd row is written as 0";
    EXPECT_TRUE(dest.GuardIntact());
}

// Every width from 1 to 40 (odd, even, around multiples of 4 and 16) and
// a few heights, against the pixel-by-pixel model over random bytes.
TEST(FourBitSources, MatchModelOverWidths) {
    struct Form {
        const char* name;
        Converter convert;
        std::optional<uint64_t> (*sourceBytes)(int32_t, int32_t, bool);
        std::vector<uint8_t> (*model)(const std::vector<uint8_t>&, int32_t, int32_t, bool, uint8_t);
    };
    const Form forms[] = {{"packed", ConvertPacked4To8, Packed4SourceBytes, ModelPacked},
                          {"planar", ConvertPlanar4To8, Planar4SourceBytes, ModelPlanar}};
    std::mt19937 random(19);
    for (const Form& form : forms)
        for (bool marks : {false, true})
            for (int32_t h : {1, 2, 5})
                for (int32_t w = 1; w <= 40; ++w) {
                    SCOPED_TRACE(testing::Message()
                                 << form.name << " marks " << marks << " " << w << " x " << h);
                    std::vector<uint8_t> src(*form.sourceBytes(w, h, marks));
                    for (uint8_t& b : src) b = uint8_t(random());
                    const uint8_t count = uint8_t(random());
                    Destination dest(DestRow(w) * h);
                    ASSERT_TRUE(form.convert(dest.data(), dest.bytes, src.data(), src.size(), w, h,
                                             marks, count));
                    EXPECT_EQ(dest.Pixels(), form.model(src, w, h, marks, count));
                    EXPECT_TRUE(dest.GuardIntact());
                }
}

TEST(FourBitSources, RefuseBlocksTooShortWithoutWriting) {
    struct Case {
        const char* name;
        int32_t w, h;
        bool marks;
        int destShort, sourceShort;  // bytes less than the image needs
    };
    const Case cases[] = {
        {"destination a byte short", 5, 3, false, 1, 0},
        {"destination without the last padding byte", 5, 3, true, 1, 0},
        {"source a byte short", 5, 3, false, 0, 1},
        {"marks missing their last byte", 5, 3, true, 0, 1},
    };
    for (const Case& c : cases)
        for (Converter convert : {ConvertPacked4To8, ConvertPlanar4To8}) {
            SCOPED_TRACE(c.name);
            const bool packed = convert == ConvertPacked4To8;
            const uint64_t sourceBytes = packed ? *Packed4SourceBytes(c.w, c.h, c.marks)
                                                : *Planar4SourceBytes(c.w, c.h, c.marks);
            const std::vector<uint8_t> src(sourceBytes, 0x99);
            Destination dest(DestRow(c.w) * c.h);
            EXPECT_FALSE(convert(dest.data(), dest.bytes - c.destShort, src.data(),
                                 src.size() - c.sourceShort, c.w, c.h, c.marks, 20));
            EXPECT_EQ(dest.Pixels(), std::vector<uint8_t>(dest.bytes, kUnwritten));
            EXPECT_TRUE(dest.GuardIntact());
        }
}

TEST(FourBitSources, EmptyAndNegativeSizes) {
    uint8_t byte = kUnwritten;
    for (Converter convert : {ConvertPacked4To8, ConvertPlanar4To8}) {
        EXPECT_TRUE(convert(nullptr, 0, nullptr, 0, 0, 7, true, 20)) << "nothing to convert";
        EXPECT_TRUE(convert(&byte, 1, &byte, 1, 7, 0, false, 20));
        EXPECT_FALSE(convert(&byte, 1, &byte, 1, -1, 1, false, 20));
        EXPECT_FALSE(convert(&byte, 1, &byte, 1, 1, -1, false, 20));
        EXPECT_FALSE(convert(&byte, SIZE_MAX, &byte, SIZE_MAX, 0x7FFFFFFF, 0x7FFFFFFF, false, 20))
            << "sizes past 31 bits are refused whatever the blocks claim";
        EXPECT_EQ(byte, kUnwritten);
    }
}

}  // namespace
