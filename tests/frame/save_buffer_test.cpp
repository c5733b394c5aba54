// cSaveBufferSurface: a surface over a block it never frees. The class is
// internal to the library, so its source is compiled into this program; the
// base class comes from the library.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/memory_blocks.h"
#include "render/save_buffer_surface.cpp"
#include "tests/support/library_fixture.h"

namespace {

class SaveBuffers : public LibraryTest {};

TEST_F(SaveBuffers, ShowsTheCallersBlockWithPackedRows) {
    std::vector<uint8_t> block(8 * 2, 0xAA);  // 3 x 2 at 15 bits: rows of 8 bytes
    auto* s = new cSaveBufferSurface();
    s->InitOver(block.data(), 3, 2, 15);
    EXPECT_EQ(s->pitch, 8);
    EXPECT_EQ(s->bitsPerPixel, 15);
    EXPECT_EQ(s->palette, nullptr);
    EXPECT_EQ(s->CreateCompatible(3, 2), nullptr);
    ASSERT_EQ(s->FillRectRGB(0, 1, 3, 1, RGB(255, 255, 255)), 1);
    EXPECT_EQ(block[8], 0xFF);
    EXPECT_EQ(block[13], 0x7F);
    EXPECT_EQ(block[14], 0xAA) << "row padding stays";
    s->Delete();
    EXPECT_EQ(block[0], 0xAA) << "the block outlives the surface";
}

TEST_F(SaveBuffers, AllocatesAZeroFilledBlockItsOwnerFrees) {
    cSaveBufferSurface s;
    ASSERT_EQ(s.InitAlloc(5, 3, 24), 1);
    EXPECT_EQ(s.pitch, 16);
    uint8_t* block = s.pixelMemory;
    for (int i = 0; i < 16 * 3; ++i) ASSERT_EQ(block[i], 0) << i;
    MemFree(&block);
    s.pixelMemory = s.firstRow = nullptr;

    cSaveBufferSurface refused;
    EXPECT_EQ(refused.InitAlloc(0x10000, 0x10000, 32), 0) << "past the size limit";
    EXPECT_EQ(refused.InitAlloc(-4, 4, 32), 0);
    EXPECT_EQ(refused.InitAlloc(4, 0, 32), 0);
    EXPECT_EQ(refused.pixelMemory, nullptr);
}

}  // namespace
