// Building collision masks from pixel blocks: every depth and row layout,
// the alpha plane and the run-length form as sources, the full and the
// platform variant, each record compared byte for byte with the one the
// per-pixel model packs.
#include "render/portable/collision_mask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/render/portable/block_fixture.h"
#include "tests/sprites/portable/mask_models.h"

namespace {

using mask_models::Grid;
using quarls::BuildCollisionMask;
using quarls::test::TestBlock;

// The platform variant of a grid: in each column only the first six solid
// pixels from the top.
Grid FirstSixPerColumn(const Grid& full) {
    // kept lives in the inner loop, so each column starts its own count of six.
    Grid g(full.width, full.height);
    for (int32_t x = 0; x < full.width; ++x)
        for (int32_t y = 0, kept = 0; y < full.height; ++y)
            if (full.At(x, y) && kept < 6) {
                g.Set(x, y, true);
                ++kept;
            }
    return g;
}

// The record is sized by MaskRecordBytes and filled with 0xCD, so any byte the builder leaves
// unwritten keeps that value and fails the byte-for-byte comparison. The size comes back through
// the pointer.
std::vector<uint8_t> Build(const quarls::PixelBlock& block, bool runLength, uint32_t flags,
                           uint32_t* size) {
    std::vector<uint8_t> record(quarls::MaskRecordBytes(block.width, block.height), 0xCD);
    *size = BuildCollisionMask(block, runLength, flags,
                               reinterpret_cast<CollisionMask*>(record.data()));
    return record;
}

// Keyed top-down rows, bottom-up rows with padding, an alpha plane, and the run-length form of the
// keyed pixels.
enum class Source { kKeyed, kBottomUpPadded, kAlpha, kRunLength };

// Random pixels about half of which hold the key; at 32 bits some of those
// get a fourth byte, which makes them solid. With an alpha plane, alpha
// decides and the colours do not matter.
TEST(CollisionMaskBuild, EveryDepthAndSourceMatchesThePixelModel) {
    // A fixed seed makes each failure repeatable; the key is chosen by depth index 0 to 4.
    std::mt19937 random(861);
    const uint32_t keys[5] = {7, 0x7C1F, 0xF81F, 0xFF00FF, 0x00FF00FF};
    for (int depth = 0; depth < 5; ++depth)
        for (Source source :
             {Source::kKeyed, Source::kBottomUpPadded, Source::kAlpha, Source::kRunLength})
            for (uint32_t flags : {0u, quarls::kMaskPlatformVariant})
                for (int trial = 0; trial < 6; ++trial) {
                    const int w = 1 + int(random() % 70), h = 1 + int(random() % 20);
                    quarls::test::BlockOptions options;
                    options.bottomUp = options.padRows = source == Source::kBottomUpPadded;
                    options.withAlpha = source == Source::kAlpha;
                    TestBlock block(depth, w, h, options);
                    block.FillRandom(random);
                    block.b.transparentNative = keys[depth];
                    Grid solid(w, h);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            // Half the pixels are set to the key. At depth index 4 a quarter of
                            // those get one bit of the fourth byte (0x01000000 shifted by 0 to 7),
                            // so they differ from the key and count as solid.
                            if (random() % 2) {
                                uint32_t v = keys[depth];
                                if (depth == 4 && random() % 4 == 0)
                                    v |= 0x01000000u << (random() % 8);
                                block.SetRaw(x, y, v);
                            }
                            solid.Set(x, y,
                                      source == Source::kAlpha ? block.AlphaAt(x, y) != 0
                                                               : block.Raw(x, y) != keys[depth]);
                        }
                    quarls::PixelBlock pixels = block.b;
                    std::vector<uint8_t> runs;
                    // MeasureRuns fills three sizes and returns the total; the sizes go at the
                    // start of the buffer before EncodeRuns fills it, and the block is pointed at
                    // the buffer, which outlives the build in this iteration.
                    if (source == Source::kRunLength) {
                        uint32_t sizes[3];
                        const int32_t total = block.Routines().MeasureRuns(
                            sizes, block.b.firstRow, w, h, block.b.pitch, keys[depth]);
                        ASSERT_GT(total, 0);
                        runs.assign(size_t(total), 0);
                        std::memcpy(runs.data(), sizes, sizeof(sizes));
                        block.Routines().EncodeRuns(runs.data(), block.b.firstRow, w, h,
                                                    block.b.pitch, keys[depth]);
                        pixels.pixelMemory = pixels.firstRow = runs.data();
                    }
                    uint32_t size = 0;
                    const std::vector<uint8_t> built =
                        Build(pixels, source == Source::kRunLength, flags, &size);
                    const std::vector<uint8_t> expected =
                        mask_models::PackRecord(flags ? FirstSixPerColumn(solid) : solid);
                    EXPECT_EQ(size, expected.size());
                    ASSERT_EQ(built, expected) << "depth " << depth << " source " << int(source)
                                               << " flags " << flags << " " << w << "x" << h;
                }
}

// Each row's two mask bytes are read low byte first; 0x3FF sets all ten columns, and rows 6 to 9
// stay clear because the platform variant keeps six pixels per column.
TEST(CollisionMaskBuild, PlatformVariantOfAnOpaqueSquareKeepsSixRows) {
    TestBlock block(2, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) block.SetRaw(x, y, 0x1234);
    uint32_t size = 0;
    const std::vector<uint8_t> built = Build(block.b, false, quarls::kMaskPlatformVariant, &size);
    ASSERT_EQ(size, 10u * 2 + 44);
    const CollisionMask* mask = reinterpret_cast<const CollisionMask*>(built.data());
    EXPECT_EQ(mask->rowBytes, 2);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(quarls::MaskBits(mask)[y * 2] | quarls::MaskBits(mask)[y * 2 + 1] << 8,
                  y < 6 ? 0x3FF : 0)
            << "row " << y;
}

// Each call lacks something: a first row, a depth index within the five used above, or an output
// record; each returns a size of 0.
TEST(CollisionMaskBuild, RefusesWhatItCannotRead) {
    TestBlock block(4, 4, 4);
    CollisionMask record[2];
    quarls::PixelBlock noPixels = block.b;
    noPixels.firstRow = nullptr;
    EXPECT_EQ(BuildCollisionMask(noPixels, false, 0, record), 0u);
    quarls::PixelBlock badDepth = block.b;
    badDepth.depthIndex = 7;
    EXPECT_EQ(BuildCollisionMask(badDepth, false, 0, record), 0u);
    EXPECT_EQ(BuildCollisionMask(block.b, false, 0, nullptr), 0u);
}

}  // namespace
