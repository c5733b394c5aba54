// The run-length form: the encoder's exact bytes, measuring against
// encoding, the check of outside blocks, and the run-length routines against
// the plain routines drawing the same image from its rows (the plain
// routines are the oracle), over every depth, mode and effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "render/portable/ink_effects.h"
#include "render/portable/run_length.h"
#include "tests/render/portable/block_fixture.h"

namespace quarls {
namespace test {
namespace {

// Reads a 32-bit word at any byte offset, aligned or not, in host order, as the block's header and
// row table are written.
uint32_t Word(const std::vector<uint8_t>& block, size_t at) {
    uint32_t v;
    std::memcpy(&v, block.data() + at, 4);
    return v;
}
void SetWord(std::vector<uint8_t>& block, size_t at, uint32_t v) {
    std::memcpy(block.data() + at, &v, 4);
}

// The library's encoding of a block's pixels, in a block of exactly the
// measured size (so AddressSanitizer sees any byte written past it).
std::vector<uint8_t> Encode(const PixelBlock& image, uint32_t key) {
    // MeasureRuns fills the three header words, total size, row 0's control offset and row 0's
    // pixel offset, and returns the total; Encode copies them into a block of that size, where
    // EncodeRuns reads them back before writing.
    const PixelRoutines& r = *PortablePixelRoutines(image.depthIndex);
    uint32_t sizes[3] = {};
    const int32_t total =
        r.MeasureRuns(sizes, image.firstRow, image.width, image.height, image.pitch, key);
    EXPECT_EQ(uint32_t(total), sizes[0]);
    std::vector<uint8_t> block(static_cast<size_t>(total));
    // An image with no rows measures to 4 bytes, the total alone, so only that much of the record
    // is copied.
    std::memcpy(block.data(), sizes, std::min<size_t>(12, block.size()));
    EXPECT_EQ(
        r.EncodeRuns(block.data(), image.firstRow, image.width, image.height, image.pitch, key), 1);
    return block;
}

// A block with the same pixels cut into pairs at random: skips and runs in
// several pieces, empty pairs between them. Valid, but not what the encoder
// writes, so the walker meets pair boundaries everywhere.
std::vector<uint8_t> EncodeInRandomPieces(const TestBlock& image, uint32_t key,
                                          std::mt19937& random) {
    const int w = image.b.width, h = image.b.height, bytes = image.b.bytesPerPixel;
    std::vector<uint8_t> table(8 * size_t(h)), control, pixels;
    // A random piece of what is left, from 1 up to 255 or the remainder, or 0 once it is used up.
    auto piece = [&](int left) { return left == 0 ? 0 : 1 + int(random() % std::min(left, 255)); };
    for (int y = 0; y < h; ++y) {
        // Row offsets count from byte 4, the start of the row table, so row 0's control bytes
        // begin right after the h entries of 8 bytes; pixel offsets are first taken within the
        // pixel stream and moved further below.
        SetWord(table, 8 * size_t(y), uint32_t(8 * h + control.size()));
        SetWord(table, 8 * size_t(y) + 4, uint32_t(pixels.size()));
        for (int x = 0; x < w;) {
            int skip = 0, run = 0;
            while (x + skip < w && image.Raw(x + skip, y) == key) ++skip;
            while (x + skip + run < w && image.Raw(x + skip + run, y) != key) ++run;
            for (int v = x + skip; v < x + skip + run; ++v)
                for (int i = 0; i < bytes; ++i)
                    pixels.push_back(uint8_t(image.Raw(v, y) >> (8 * i)));
            x += skip + run;
            // Splits one skip and run into pairs: the skip is spent first and a run piece is added
            // only in the pair that ends the skip, with an empty (0, 0) pair before about one pair
            // in four; the loop ends once both are spent.
            for (;;) {
                if (random() % 4 == 0) control.insert(control.end(), {0, 0});
                const int s = piece(skip);
                skip -= s;
                const int r = skip == 0 ? piece(run) : 0;
                run -= r;
                control.push_back(uint8_t(s));
                control.push_back(uint8_t(r));
                if (skip == 0 && run == 0) break;
            }
        }
    }
    // Now that the size of all control bytes is known, each row's pixel offset is moved past the
    // table and the control bytes.
    for (int y = 0; y < h; ++y)  // the pixels follow all control bytes
        SetWord(table, 8 * size_t(y) + 4,
                Word(table, 8 * size_t(y) + 4) + uint32_t(8 * h + control.size()));
    // Four bytes for the total, set once the block is complete.
    std::vector<uint8_t> block(4);
    block.insert(block.end(), table.begin(), table.end());
    block.insert(block.end(), control.begin(), control.end());
    block.insert(block.end(), pixels.begin(), pixels.end());
    SetWord(block, 0, uint32_t(block.size()));
    return block;
}

// Decodes a block plainly: every row's values (skipped pixels as the key)
// and where both streams ended.
struct Decoded {
    std::vector<uint32_t> values;
    size_t controlEnd = 0, pixelEnd = 0;
};
Decoded Decode(const std::vector<uint8_t>& block, int w, int h, int bytes, uint32_t key) {
    Decoded out;
    // With no rows the block is the total word alone, and there is no row table to read.
    if (h == 0) return out;
    // Both streams start where row 0's entry points, offsets being counted from byte 4.
    size_t c = 4 + Word(block, 4), p = 4 + Word(block, 8);
    for (int y = 0; y < h; ++y) {
        // Each row must start exactly where the previous row's control bytes and pixels ended, so
        // rows lie back to back in both streams.
        EXPECT_EQ(4 + Word(block, 4 + 8 * size_t(y)), c) << "row " << y;
        EXPECT_EQ(4 + Word(block, 8 + 8 * size_t(y)), p) << "row " << y;
        // A pair advances x by its skip plus its run; an empty pair only moves past its two bytes.
        for (int x = 0; x < w; c += 2) {
            const int skip = block.at(c), run = block.at(c + 1);
            for (int i = 0; i < skip; ++i) out.values.push_back(key);
            for (int i = 0; i < run; ++i, p += bytes)
                out.values.push_back(ReadPixel(&block.at(p), 0, bytes, 0, 0));
            x += skip + run;
        }
    }
    out.controlEnd = c;
    out.pixelEnd = p;
    return out;
}

std::vector<uint32_t> Values(const TestBlock& image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.b.height; ++y)
        for (int x = 0; x < image.b.width; ++x) out.push_back(image.Raw(x, y));
    return out;
}

// The pixel block a surface over a run-length image shows: the plain
// image's fields, the block in place of rows, the run-length routines.
PixelBlock RunLengthSource(const PixelBlock& plain, std::vector<uint8_t>& block) {
    PixelBlock s = plain;
    s.pixelMemory = s.firstRow = block.data();
    s.pixelRoutines = RunLengthPixelRoutines(plain.depthIndex);
    return s;
}

// ---- the encoder ----

// One 8-bit row, key 0, from segments: a positive count of stored pixels
// (values 1, 2, 3, ...), a negative count of transparent ones.
TEST(RunLengthEncoding, ExactBytesOfEightBitRows) {
    // control is the row's expected pairs and total the whole block size: the 4-byte total, one
    // 8-byte row entry, the control bytes and the stored pixels.
    struct Case {
        const char* name;
        std::vector<int> segments;
        std::vector<uint8_t> control;
        uint32_t total;
    } cases[] = {
        {"300 transparent", {-300}, {255, 0, 45, 0}, 4 + 8 + 4},
        {"256 opaque", {256}, {0, 255, 0, 1}, 4 + 8 + 4 + 256},
        {"255 opaque, unsplit", {255}, {0, 255}, 4 + 8 + 2 + 255},
        {"1 transparent", {-1}, {1, 0}, 14},
        {"255 transparent, unsplit", {-255}, {255, 0}, 4 + 8 + 2},
        {"256 transparent", {-256}, {255, 0, 1, 0}, 4 + 8 + 4},
        {"510 transparent", {-510}, {255, 0, 255, 0}, 4 + 8 + 4},
        {"511 transparent", {-511}, {255, 0, 255, 0, 1, 0}, 4 + 8 + 6},
        {"2 transparent then 600 opaque", {-2, 600}, {2, 255, 0, 255, 0, 90}, 4 + 8 + 6 + 600},
        {"3 opaque, 300 transparent, 2 opaque", {3, -300, 2}, {0, 3, 255, 0, 45, 2}, 4 + 8 + 6 + 5},
        {"ends transparent", {2, -1}, {0, 2, 1, 0}, 4 + 8 + 4 + 2},
    };
    for (const Case& c : cases) {
        int width = 0;
        // Width is the sum of the segment lengths, whatever their sign.
        for (int n : c.segments) width += n < 0 ? -n : n;
        TestBlock image(0, width, 1);
        std::vector<uint8_t> stored;
        int x = 0;
        for (int n : c.segments)
            for (int i = 0; i < (n < 0 ? -n : n); ++i, ++x) {
                // Stored values cycle through 1 to 250 and never equal the key 0, so every
                // positive segment is encoded as a run.
                const uint8_t v = n < 0 ? 0 : uint8_t(1 + stored.size() % 250);
                image.SetRaw(x, 0, v);
                if (n > 0) stored.push_back(v);
            }
        const std::vector<uint8_t> block = Encode(image.b, 0);
        ASSERT_EQ(block.size(), c.total) << c.name;
        EXPECT_EQ(Word(block, 0), c.total) << c.name;
        // Row 0's control bytes follow its single 8-byte entry.
        EXPECT_EQ(Word(block, 4), 8u) << c.name;
        EXPECT_EQ(Word(block, 8), 8u + c.control.size()) << c.name;
        const size_t controlAt = 12;
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + controlAt,
                                       block.begin() + controlAt + c.control.size()),
                  c.control)
            << c.name;
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + controlAt + c.control.size(), block.end()),
                  stored)
            << c.name;
    }
}

// Keys are compared as whole stored values at every depth.
TEST(RunLengthEncoding, ThirtyTwoBitPixelsMatchTheKeyOnlyWithFourthByteZero) {
    // The second pixel differs from the key only in its fourth byte; it is stored, giving pairs
    // (1, 1) and (1, 0) and one 4-byte pixel at byte 16.
    TestBlock image(4, 3, 1);
    image.SetRaw(0, 0, 0x00FF00FF);
    image.SetRaw(1, 0, 0x01FF00FF);
    image.SetRaw(2, 0, 0x00FF00FF);
    const std::vector<uint8_t> block = Encode(image.b, 0x00FF00FF);
    ASSERT_EQ(block.size(), 4u + 8 + 4 + 4);
    EXPECT_EQ(block[12], 1);
    EXPECT_EQ(block[13], 1);
    EXPECT_EQ(block[14], 1);
    EXPECT_EQ(block[15], 0);
    EXPECT_EQ(Word(block, 16), 0x01FF00FFu);
}

TEST(RunLengthEncoding, MeasuredSizeIsWrittenExactlyAndDecodesToTheImage) {
    std::mt19937 random(18);
    for (int depth = 0; depth < 5; ++depth)
        for (int trial = 0; trial < 40; ++trial) {
            // One trial in eight is 200 to 699 wide, so skips and runs longer than 255 get split;
            // the rest are under 30 and may be 0.
            const int w = trial % 8 == 0 ? 200 + int(random() % 500) : int(random() % 30);
            const int h = int(random() % 5);
            TestBlock image(depth, w, h, BlockOptions{random() % 2 == 0, random() % 2 == 0});
            image.FillRandom(random);
            // The key is the first pixel, so at least one key pixel exists; an empty image falls
            // back to 0.
            const uint32_t key = w && h ? image.Raw(0, 0) : 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (random() % 3 == 0 || (y == 1 && x > w / 3)) image.SetRaw(x, y, key);

            const std::vector<uint8_t> block = Encode(image.b, key);
            const Decoded decoded = Decode(block, w, h, image.b.bytesPerPixel, key);
            EXPECT_TRUE(
                ValidateRunLengthBlock(block.data(), block.size(), w, h, image.b.bytesPerPixel));
            if (h == 0) {
                EXPECT_EQ(block.size(), 4u);
                continue;
            }
            EXPECT_EQ(decoded.values, Values(image)) << "depth " << depth << " trial " << trial;
            // Row 0's pixel offset marks where all control bytes end.
            EXPECT_EQ(decoded.controlEnd, 4 + size_t(Word(block, 8))) << "depth " << depth;
            EXPECT_EQ(decoded.pixelEnd, block.size()) << "depth " << depth;

            // The block itself as MeasureRuns' out record.
            const PixelRoutines& r = *PortablePixelRoutines(depth);
            // The out record is the block itself: MeasureRuns writes its three words at the front,
            // where EncodeRuns then reads them, and the bytes must match Encode's.
            std::vector<uint8_t> same(block.size());
            ASSERT_EQ(r.MeasureRuns(reinterpret_cast<uint32_t*>(same.data()), image.b.firstRow, w,
                                    h, image.b.pitch, key),
                      int32_t(block.size()));
            ASSERT_EQ(r.EncodeRuns(same.data(), image.b.firstRow, w, h, image.b.pitch, key), 1);
            EXPECT_EQ(same, block);
        }
}

// Header words that do not describe room for the encoding: the encoder
// refuses or stops at the total, and the exact-size block shows any write
// past it.
TEST(RunLengthEncoding, EncodeNeverWritesPastTheRecordedTotal) {
    TestBlock image(2, 40, 3);
    std::mt19937 random(5);
    image.FillRandom(random);
    // Ten key pixels at the start of row 1 give it a skip.
    for (int x = 0; x < 10; ++x) image.SetRaw(x, 1, 0x1234);
    uint32_t sizes[3];
    ASSERT_GT(image.Routines().MeasureRuns(sizes, image.b.firstRow, 40, 3, image.b.pitch, 0x1234),
              0);
    struct Case {
        const char* name;
        uint32_t total, control, pixels;
        int32_t result;
    } cases[] = {
        {"as measured", sizes[0], sizes[1], sizes[2], 1},
        {"total one short", sizes[0] - 1, sizes[1], sizes[2], 0},
        {"control offset inside the row table", sizes[0], sizes[1] - 8, sizes[2], 0},
        {"pixels start inside the control bytes", sizes[0], sizes[1], sizes[2] - 2, 0},
        {"pixels start before the control bytes", sizes[0], sizes[1], sizes[1] - 1, 0},
        {"pixels start past the total", sizes[0], sizes[1], sizes[0], 0},
    };
    for (const Case& c : cases) {
        // Each block is exactly its recorded total, so a write past it is caught, and its header
        // words are the case's own.
        std::vector<uint8_t> block(c.total);
        SetWord(block, 0, c.total);
        SetWord(block, 4, c.control);
        SetWord(block, 8, c.pixels);
        EXPECT_EQ(image.Routines().EncodeRuns(block.data(), image.b.firstRow, 40, 3, image.b.pitch,
                                              0x1234),
                  c.result)
            << c.name;
    }
    // Nothing to measure into or from.
    uint32_t none[3] = {};
    // A pitch of 80 is 40 pixels of two bytes; with no record or no rows there is nothing to
    // measure or encode into, and the result is 0.
    EXPECT_EQ(image.Routines().MeasureRuns(nullptr, image.b.firstRow, 40, 3, 80, 0), 0);
    EXPECT_EQ(image.Routines().MeasureRuns(none, nullptr, 40, 3, 80, 0), 0);
    EXPECT_EQ(image.Routines().EncodeRuns(nullptr, image.b.firstRow, 40, 3, 80, 0), 0);
}

// ---- the check of outside blocks ----

TEST(RunLengthValidation, AcceptsWhatTheEncoderWritesAndRefusesDamage) {
    // 16 bits, 7 x 3: (0, 2) (3, 2); (7, 0); (1, 6).
    TestBlock image(2, 7, 3);
    const uint16_t rows[3][7] = {
        {5, 6, 0, 0, 0, 7, 8}, {0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) image.SetRaw(x, y, rows[y][x]);
    const std::vector<uint8_t> good = Encode(image.b, 0);
    // 4 bytes of total, 24 of row table for three rows, four pairs of control bytes and ten stored
    // pixels of two bytes.
    ASSERT_EQ(good.size(), 4u + 24 + 8 + 20);
    constexpr size_t control = 28;  // the first control byte

    struct Case {
        const char* name;
        // Each case changes the block, the count of bytes it offers, or the width and height
        // passed to the check.
        void (*damage)(std::vector<uint8_t>& block, size_t& available, int& width, int& height);
        bool valid;
    } cases[] = {
        {"as encoded", [](std::vector<uint8_t>&, size_t&, int&, int&) {}, true},
        {"more bytes available than the total",
         [](std::vector<uint8_t>& b, size_t& n, int&, int&) { b.resize(n += 9); }, true},
        {"total past the available bytes",
         [](std::vector<uint8_t>&, size_t& n, int&, int&) { --n; }, false},
        {"fewer than four bytes", [](std::vector<uint8_t>&, size_t& n, int&, int&) { n = 3; },
         false},
        {"total shorter than the row table",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) { SetWord(b, 0, 27); }, false},
        {"total cuts the last stored pixel",
         [](std::vector<uint8_t>& b, size_t& n, int&, int&) { SetWord(b, 0, uint32_t(--n)); },
         false},
        {"row 1 control offset past the block",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) { SetWord(b, 12, 0x7FFFFFF0); }, false},
        {"row 2 pixel offset past the block",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) { SetWord(b, 24, 0xFFFFFFFF); }, false},
        {"row 2 starting over row 0's bytes",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) {
             SetWord(b, 20, Word(b, 4));
             SetWord(b, 24, Word(b, 8));
         },
         false},
        {"row 0 control bytes inside the row table",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) { SetWord(b, 4, 16); }, false},
        {"pixels before the control bytes",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) { SetWord(b, 8, 20); }, false},
        {"pair stepping past the width",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) { b[control + 3] = 3; }, false},
        {"skip stepping past the width",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) { b[control + 4] = 8; }, false},
        {"row 0 short of the width",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) { b[control + 3] = 1; }, false},
        {"last row short of the width",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) { b[control + 7] = 5; }, false},
        {"image wider than the pairs", [](std::vector<uint8_t>&, size_t&, int& w, int&) { ++w; },
         false},
        {"image narrower than the pairs", [](std::vector<uint8_t>&, size_t&, int& w, int&) { --w; },
         false},
        {"image taller than the row table",
         [](std::vector<uint8_t>&, size_t&, int&, int& h) { h = 4; }, false},
        {"negative width", [](std::vector<uint8_t>&, size_t&, int& w, int&) { w = -7; }, false},
        {"negative height", [](std::vector<uint8_t>&, size_t&, int&, int& h) { h = -1; }, false},
        {"height that overflows the row table",
         [](std::vector<uint8_t>&, size_t&, int&, int& h) { h = 0x7FFFFFFF; }, false},
        {"stored pixels past the total",
         [](std::vector<uint8_t>& b, size_t&, int&, int&) {
             b[control + 6] = 0;
             b[control + 7] = 7;
         },
         false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = good;
        size_t available = block.size();
        int width = 7, height = 3;
        c.damage(block, available, width, height);
        EXPECT_EQ(ValidateRunLengthBlock(block.data(), available, width, height, 2), c.valid)
            << c.name;
    }
    // Bytes per pixel of 0 or 5 match no depth, and a null block is refused whatever the size
    // offered.
    EXPECT_FALSE(ValidateRunLengthBlock(good.data(), good.size(), 7, 3, 0));
    EXPECT_FALSE(ValidateRunLengthBlock(good.data(), good.size(), 7, 3, 5));
    EXPECT_FALSE(ValidateRunLengthBlock(nullptr, good.size(), 7, 3, 2));

    // Empty images: the total and the row table are all there is.
    const std::vector<uint8_t> empty = {4, 0, 0, 0};
    EXPECT_TRUE(ValidateRunLengthBlock(empty.data(), 4, 9, 0, 1));
    // Width 0 and two rows: the total is 20, 4 bytes plus two 8-byte entries, and every offset
    // points to 16, the end of the table; no control bytes or pixels follow.
    std::vector<uint8_t> emptyRows = {20, 0, 0,  0, 16, 0, 0,  0, 16, 0,
                                      0,  0, 16, 0, 0,  0, 16, 0, 0,  0};
    EXPECT_TRUE(ValidateRunLengthBlock(emptyRows.data(), emptyRows.size(), 0, 2, 1));
    // A total of 19 cuts the row table short.
    emptyRows[0] = 19;
    EXPECT_FALSE(ValidateRunLengthBlock(emptyRows.data(), emptyRows.size(), 0, 2, 1));
}

// ---- the routines ----

TEST(RunLengthRoutines, TablesFillOnlyTheBlockTransferSlots) {
    // Run-length tables hold only the four block copies; every other slot is left empty, and
    // depths outside 0 to 4 have no table.
    for (int depth = 0; depth < 5; ++depth) {
        const PixelRoutines* r = RunLengthPixelRoutines(depth);
        ASSERT_NE(r, nullptr);
        EXPECT_NE(r, PortablePixelRoutines(depth));
        EXPECT_TRUE(r->CopyKeyed && r->CopyKeyedInk && r->CopyOpaque && r->CopyOpaqueInk);
        EXPECT_FALSE(r->PutPixel || r->FetchPixel || r->FillBlock || r->ApplyKeyed ||
                     r->ApplyOpaque || r->MirrorBlock || r->SwapColor || r->ConvertRows ||
                     r->MeasureRuns || r->EncodeRuns);
    }
    EXPECT_EQ(RunLengthPixelRoutines(5), nullptr);
    EXPECT_EQ(RunLengthPixelRoutines(-1), nullptr);
}

// An opaque blit writes the transparent colour where pixels were skipped; a
// keyed blit leaves those destination pixels as they were.
TEST(RunLengthRoutines, OpaqueWritesTheKeyWhereKeyedLeavesTheDestination) {
    // One key per depth, each a value the depth can store; at 32 bits the fourth byte is 0.
    const uint32_t key[5] = {0x00, 0x7C1F, 0xF81F, 0xFF00FF, 0x00FF00FF};
    for (int depth = 0; depth < 5; ++depth) {
        TestBlock image(depth, 5, 1);
        const uint32_t row[5] = {key[depth], 0x21, key[depth], key[depth], 0x42};
        for (int x = 0; x < 5; ++x) image.SetRaw(x, 0, row[x]);
        image.b.transparentNative = key[depth];
        std::vector<uint8_t> block = Encode(image.b, key[depth]);
        const PixelBlock source = RunLengthSource(image.b, block);
        for (int opaque = 0; opaque < 2; ++opaque) {
            TestBlock dest(depth, 5, 1);
            // A destination value that is neither a row value nor the key, so pixels a keyed copy
            // leaves alone stay visibly 0x09.
            for (int x = 0; x < 5; ++x) dest.SetRaw(x, 0, 0x09);
            const PixelRoutines& r = *source.pixelRoutines;
            ASSERT_EQ(opaque ? r.CopyOpaque(&dest.b, 0, 0, &source, 0, 0, 5, 1)
                             : r.CopyKeyed(&dest.b, 0, 0, &source, 0, 0, 5, 1),
                      1);
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(dest.Raw(x, 0), row[x] == key[depth] && !opaque ? 0x09 : row[x])
                    << "depth " << depth << " opaque " << opaque << " x " << x;
        }
    }
}

// Order matters: kRoutineNames is indexed by these values.
enum Routine { kKeyed, kOpaque, kKeyedInk, kOpaqueInk };
const char* const kRoutineNames[] = {"keyed", "opaque", "keyed ink", "opaque ink"};

// Calls through the source's own table, so a plain source takes the plain routine and a run-length
// source the run-length one with the same arguments; -1 is returned only for a value outside the
// enum.
int32_t Run(Routine routine, int code, uint32_t parameter, PixelBlock* d, int dx, int dy,
            const PixelBlock* s, int sx, int sy, int w, int h) {
    const PixelRoutines& r = *s->pixelRoutines;
    switch (routine) {
        case kKeyed: return r.CopyKeyed(d, dx, dy, s, sx, sy, w, h);
        case kOpaque: return r.CopyOpaque(d, dx, dy, s, sx, sy, w, h);
        case kKeyedInk: return r.CopyKeyedInk(d, dx, dy, s, sx, sy, w, h, code, parameter);
        case kOpaqueInk: return r.CopyOpaqueInk(d, dx, dy, s, sx, sy, w, h, code, parameter);
    }
    return -1;
}

// Rows of transparent and stored spans, as sprites have: mostly short
// spans, some long enough to be split.
void SprinkleSpans(TestBlock& image, uint32_t key, std::mt19937& random) {
    // Alternates transparent and kept spans from a random start; only transparent spans are
    // written, with the key, while kept spans keep their random fill.
    for (int y = 0; y < image.b.height; ++y) {
        bool transparent = random() % 2 == 0;
        for (int x = 0; x < image.b.width; transparent = !transparent) {
            const int kind = int(random() % 20);
            // One span in twenty is 200 to 599 long, so it needs more than one pair; thirteen in
            // twenty are 1 to 6 and the rest 1 to 40.
            const int span =
                kind == 0 ? 200 + int(random() % 400) : 1 + int(random() % (kind < 14 ? 6 : 40));
            for (int i = 0; i < span && x < image.b.width; ++i, ++x)
                if (transparent) image.SetRaw(x, y, key);
        }
    }
}

uint32_t ParameterFor(int code, std::mt19937& random) {
    // Mostly 0 to 128, one in eight 129 to 255, so weights above 128 are exercised too.
    const uint32_t weight = random() % 8 == 0 ? 129 + random() % 127 : random() % 129;
    if (code == INK_BLEND) return weight;
    // These two effects take the weight in the top byte and a random colour in the low 24 bits;
    // other effects take a random word.
    if (code == INK_BLEND_OVER_KEY || code == INK_BLEND_EXCEPT)
        return (weight << 24) | (random() & 0xFFFFFF);
    return random();
}

// One random case: the same image plain and run-length (from the encoder or
// cut into pieces at random), drawn by the plain routine and the run-length
// routine into copies of one destination, whole rows or clipped.
void CheckRandomCase(int depth, Routine routine, int code, bool mmx, std::mt19937& random,
                     PaletteView* palette, PaletteView* runPalette) {
    const bool wide = random() % 6 == 0;
    const int sw = wide ? 256 + int(random() % 500) : 1 + int(random() % 40);
    const int sh = 1 + int(random() % 6);
    const bool withAlpha = random() % 4 == 0;
    TestBlock image(depth, sw, sh, BlockOptions{random() % 2 == 0, random() % 2 == 0, withAlpha});
    image.FillRandom(random);
    // The key is a value the image already holds; at 32 bits three times in four its fourth byte
    // is cleared, so the key often differs from stored pixels only there.
    uint32_t key = image.Raw(int(random() % sw), int(random() % sh));
    if (depth == 4 && random() % 4 != 0) key &= 0xFFFFFF;
    image.b.transparentNative = key;
    SprinkleSpans(image, key, random);
    if (depth == 4)  // the key's colour with another fourth byte is stored
        image.SetRaw(int(random() % sw), int(random() % sh), key ^ 0x5A000000);
    if (withAlpha)
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                // Alpha is 0 a quarter of the time, 255 a quarter and random otherwise.
                const uint32_t a = random() % 4;
                image.AlphaAt(x, y) = uint8_t(a == 0 ? 0 : a == 1 ? 255 : random());
            }
    image.UsePalette(palette);

    const bool pieces = random() % 2 == 0;
    std::vector<uint8_t> block =
        pieces ? EncodeInRandomPieces(image, key, random) : Encode(image.b, key);
    // Both encodings must pass the check before the run-length routines see them.
    ASSERT_TRUE(ValidateRunLengthBlock(block.data(), block.size(), sw, sh, image.b.bytesPerPixel))
        << "depth " << depth << " pieces " << pieces << " " << sw << "x" << sh;
    const PixelBlock runs = RunLengthSource(image.b, block);

    const bool wholeRows = random() % 3 == 0;
    // Whole rows one time in three, otherwise a random width; sx and sy keep the rectangle inside
    // the source.
    const int w = wholeRows ? sw : 1 + int(random() % sw), h = 1 + int(random() % sh);
    const int sx = int(random() % (sw - w + 1)), sy = int(random() % (sh - h + 1));
    // The destination is up to three pixels wider and two taller than the rectangle, which is
    // placed at a random offset within it.
    const int dw = w + int(random() % 4), dh = h + int(random() % 3);
    const int dx = int(random() % (dw - w + 1)), dy = int(random() % (dh - h + 1));
    TestBlock plainDest(depth, dw, dh, BlockOptions{random() % 2 == 0, random() % 2 == 0});
    plainDest.FillRandom(random);
    // About a quarter of the destination writes set the key, or 0 at 8 bits, so pixels equal to
    // the key also appear there.
    for (int i = 0; i < dw * dh / 4; ++i)
        plainDest.SetRaw(int(random() % dw), int(random() % dh), depth == 0 ? 0 : key);
    // Now and then an 8-bit destination without the palette some calls need.
    if (!(depth == 0 && random() % 8 == 0)) plainDest.UsePalette(palette);
    // Both copies share the flags; the MMX bit is set or cleared per case.
    plainDest.b.flags = mmx ? kCapabilityMMX : 0;
    // Matches into 8 bits fill in the destination palette's inverse table as
    // they go, so each side draws with a palette of its own, equal before.
    TestBlock runDest = plainDest.Copy();
    if (plainDest.b.palette) runDest.UsePalette(runPalette);
    const uint32_t parameter = ParameterFor(code, random);

    // The plain routine's result and pixels are the expected ones; the run-length routine must
    // return the same value and leave the same destination bytes.
    const int32_t want =
        Run(routine, code, parameter, &plainDest.b, dx, dy, &image.b, sx, sy, w, h);
    const int32_t got = Run(routine, code, parameter, &runDest.b, dx, dy, &runs, sx, sy, w, h);
    const auto where = [&] {
        std::ostringstream text;
        text << "depth " << depth << ", " << kRoutineNames[routine] << ", code " << code << ", mmx "
             << mmx << ", alpha " << withAlpha << ", pieces " << pieces << ", image " << sw << "x"
             << sh << ", rect (" << sx << "," << sy << ") " << w << "x" << h;
        return text.str();
    };
    ASSERT_EQ(got, want) << where();
    ASSERT_EQ(runDest.Rows(), plainDest.Rows()) << where();
}

TEST(RunLengthRoutines, EveryDepthRoutineAndEffectMatchesThePlainRoutines) {
    TestPalette palette, runPalette;
    std::mt19937 random(1818);
    for (int depth = 0; depth < 5; ++depth)
        for (int routine = kKeyed; routine <= kOpaqueInk; ++routine) {
            // Only the ink routines take an effect code, from 0 to INK_EFFECTEX; the plain copies
            // run once, with code 0.
            const int codes = routine == kKeyedInk || routine == kOpaqueInk ? INK_EFFECTEX + 1 : 1;
            for (int code = 0; code < codes; ++code)
                for (int mmx = 0; mmx < 2; ++mmx)
                    for (int trial = 0; trial < 10; ++trial) {
                        CheckRandomCase(depth, Routine(routine), code, mmx != 0, random,
                                        &palette.view, &runPalette.view);
                        // An ASSERT inside CheckRandomCase stops only that call, so the loop
                        // checks for a fatal failure and stops at the first one.
                        if (HasFatalFailure()) return;
                    }
        }
}

}  // namespace
}  // namespace test
}  // namespace quarls
