// Pixel blocks for native tests of the raster routines. The memory of a
// block is allocated to its exact size, so with an unpadded row step the
// last row ends exactly at the end of the allocation and AddressSanitizer
// reports any byte read or written past it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "render/portable/routine_table.h"
#include "tests/support/pixel_access.h"

namespace quarls {
namespace test {

constexpr int kBitsOfDepth[5] = {8, 15, 16, 24, 32};
constexpr int kBytesOfDepth[5] = {1, 2, 2, 3, 4};

struct BlockOptions {
    bool bottomUp = false;
    bool padRows = false;  // pad rows to 4 bytes as memory surfaces do
    bool withAlpha = false;
};

class TestBlock {
public:
    PixelBlock b{};

    TestBlock(int depthIndex, int w, int h, BlockOptions options = {}) {
        const int bytes = kBytesOfDepth[depthIndex];
        b.width = w;
        b.height = h;
        b.clipRight = w;
        b.clipBottom = h;
        b.bitsPerPixel = kBitsOfDepth[depthIndex];
        b.depthIndex = depthIndex;
        b.bytesPerPixel = bytes;
        b.pitchAbs = options.padRows ? (w * bytes + 3) & ~3 : w * bytes;
        pixels_.reset(new uint8_t[size_t(b.pitchAbs) * h + (h == 0)]());
        b.pixelMemory = pixels_.get();
        b.pitch = options.bottomUp ? -b.pitchAbs : b.pitchAbs;
        b.bottomUp = options.bottomUp ? -1 : 0;
        b.firstRow = options.bottomUp ? b.pixelMemory + size_t(h - 1) * b.pitchAbs : b.pixelMemory;
        b.pixelRoutines = PortablePixelRoutines(depthIndex);
        if (options.withAlpha) AddAlpha(options.bottomUp);
    }

    void AddAlpha(bool bottomUp = false) {
        alpha_.reset(new uint8_t[size_t(b.width) * b.height + (b.height == 0)]());
        b.alphaMemory = alpha_.get();
        b.alphaPitchAbs = b.width;
        b.alphaPitch = bottomUp ? -b.width : b.width;
        b.alphaFirstRow = bottomUp ? b.alphaMemory + size_t(b.height - 1) * b.width : b.alphaMemory;
    }

    // 8-bit blocks read their colours from this palette.
    void UsePalette(PaletteView* palette) { b.palette = palette; }

    const PixelRoutines& Routines() const { return *b.pixelRoutines; }

    uint8_t* At(int x, int y) { return b.PixelAt(x, y); }
    uint8_t& AlphaAt(int x, int y) {
        return b.alphaFirstRow[intptr_t(y) * b.alphaPitch + x];
    }

    uint32_t Raw(int x, int y) const {
        return ReadPixel(b.firstRow, b.pitch, b.bytesPerPixel, x, y);
    }
    void SetRaw(int x, int y, uint32_t v) {
        WritePixel(b.firstRow, b.pitch, b.bytesPerPixel, x, y, v);
    }

    // Every byte of every row (and of the alpha plane) from the generator.
    void FillRandom(std::mt19937& random) {
        FillRandomPixels(b.firstRow, b.pitch, b.bytesPerPixel, b.width, b.height, random);
        if (b.alphaMemory)
            FillRandomPixels(b.alphaFirstRow, b.alphaPitch, 1, b.width, b.height, random);
    }

    // The pixel bytes row by row, without padding, for comparisons.
    std::vector<uint8_t> Rows() const {
        return PixelRows(b.firstRow, b.pitch, b.bytesPerPixel, b.width, b.height);
    }

    // A fresh block with the same depth, size, layout and bytes.
    TestBlock Copy() const {
        TestBlock c(b.depthIndex, b.width, b.height,
                    BlockOptions{b.bottomUp != 0, b.pitchAbs != b.width * b.bytesPerPixel,
                                 b.alphaMemory != nullptr});
        std::memcpy(c.b.pixelMemory, b.pixelMemory, size_t(b.pitchAbs) * b.height);
        if (b.alphaMemory) std::memcpy(c.b.alphaMemory, b.alphaMemory, size_t(b.width) * b.height);
        c.b.palette = b.palette;
        c.b.transparentColor = b.transparentColor;
        c.b.transparentNative = b.transparentNative;
        c.b.flags = b.flags;
        return c;
    }

private:
    std::unique_ptr<uint8_t[]> pixels_;
    std::unique_ptr<uint8_t[]> alpha_;
};

// A palette of 256 distinct colours with black at 0, and its inverse table.
struct TestPalette {
    PaletteView view{};
    std::vector<uint8_t> inverse = std::vector<uint8_t>(kInverseTableSize);
    explicit TestPalette(uint32_t seed = 7) {
        std::mt19937 random(seed);
        view.version = 0x300;
        view.entryCount = 256;
        for (int i = 1; i < 256; ++i)
            view.entries[i] = PaletteColor{uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
        FillInverseTable(inverse.data(), view.entries);
        view.inverseTable = inverse.data();
    }
};

}  // namespace test
}  // namespace quarls
