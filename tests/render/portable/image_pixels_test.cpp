// The pixel data image surfaces hand out: rows of the image row size, then
// the alpha plane, whatever the surface's own row step; packed in byte runs
// that decode back to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/portable/byte_runs.h"
#include "render/portable/image_pixels.h"

namespace quarls {
namespace {

struct Image {
    PixelBlock block{};
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> alpha;
};

// w x h pixels of `bits` in rows `pitch` bytes apart, numbered bytes; an
// alpha plane of rows `alphaPitch` apart when alphaPitch > 0.
Image Make(int32_t w, int32_t h, int32_t bits, int32_t pitch, int32_t alphaPitch = 0) {
    Image image;
    image.pixels.resize(size_t(pitch) * h);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i + 1);
    PixelBlock& b = image.block;
    b.width = w;
    b.height = h;
    b.bitsPerPixel = bits;
    b.bytesPerPixel = (bits + 7) / 8;
    b.pixelMemory = b.firstRow = image.pixels.data();
    b.pitch = b.pitchAbs = pitch;
    if (alphaPitch > 0) {
        image.alpha.resize(size_t(alphaPitch) * h);
        for (size_t i = 0; i < image.alpha.size(); ++i) image.alpha[i] = uint8_t(200 + i);
        b.alphaMemory = b.alphaFirstRow = image.alpha.data();
        b.alphaPitch = b.alphaPitchAbs = alphaPitch;
    }
    return image;
}

TEST(ImagePixelData, SizesFollowTheImageRowSize) {
    struct Case {
        int32_t w, h, bits, pitch, alphaPitch;
        uint32_t size;
    } cases[] = {
        {3, 2, 8, 4, 0, 8},    {3, 2, 24, 12, 0, 24}, {3, 2, 15, 6, 0, 12},
        {3, 2, 8, 4, 4, 16},   {5, 1, 32, 20, 0, 20}, {1, 3, 24, 4, 0, 18},
        {0, 3, 8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Image image = Make(c.w, c.h, c.bits, c.pitch, c.alphaPitch);
        EXPECT_EQ(ImagePixelDataSize(image.block), c.size) << c.w << "x" << c.h << "@" << c.bits;
    }
}

// A surface whose rows are padded to 4 bytes (made by CreateCompatible)
// gives the same bytes as an entry would hold: rows of the image row size,
// short rows padded with zeros, the alpha plane's rows after them.
TEST(ImagePixelData, CopiesRowByRowIntoEntryRows) {
    Image wide = Make(5, 2, 8, 8, 8);  // image rows of 6, alpha rows of 8
    std::vector<uint8_t> out(ImagePixelDataSize(wide.block), 0xEE);
    ASSERT_EQ(out.size(), 12u + 16u);
    EXPECT_EQ(CopyImagePixelData(wide.block, out.data()), out.size());
    const std::vector<uint8_t> rows{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 12), rows);
    EXPECT_EQ(out[12], 200);
    EXPECT_EQ(out[27], 215);

    Image narrow = Make(1, 2, 24, 4);  // image rows of 6 bytes from rows of 4
    std::vector<uint8_t> padded(ImagePixelDataSize(narrow.block), 0xEE);
    EXPECT_EQ(CopyImagePixelData(narrow.block, padded.data()), 12u);
    EXPECT_EQ(padded, (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0}));

    PixelBlock empty{};
    EXPECT_EQ(CopyImagePixelData(empty, out.data()), 0u);
}

TEST(ImagePixelData, PackedDataDecodesToTheCopy) {
    for (uint32_t mode : {1u, 2u, 4u}) {
        Image image = Make(6, 4, 16, 12, 8);
        for (size_t i = 0; i < 12; ++i) image.pixels[i] = 7;  // a run to pack
        std::vector<uint8_t> plain(ImagePixelDataSize(image.block));
        CopyImagePixelData(image.block, plain.data());
        const uint32_t measured = MeasurePackedImageData(image.block, mode);
        std::vector<uint8_t> packed(measured);
        ASSERT_EQ(PackImageData(image.block, packed.data(), mode), measured) << mode;
        std::vector<uint8_t> back(plain.size() + 8);
        const ByteRunsDecoded decoded =
            DecodeByteRuns(back.data(), back.size(), packed.data(), packed.size(), mode);
        const size_t whole = plain.size() / ByteRunPixelBytes(mode) * ByteRunPixelBytes(mode);
        ASSERT_EQ(decoded.written, whole) << mode;
        EXPECT_TRUE(std::equal(back.begin(), back.begin() + whole, plain.begin())) << mode;
    }
}

}  // namespace
}  // namespace quarls
