// Compression on both architectures: a deflate round trip through streams
// and an LZ4 block round trip, checked byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "io/compressed_stream.h"
#include "io/file_functions.h"
#include "io/input_file.h"
#include "io/output_file.h"

namespace {

std::vector<uint8_t> Sample() {
    std::vector<uint8_t> bytes(20000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i % 251) ^ (i / 97));  // compressible, not trivial
    return bytes;
}

TEST(ProductCompression, DeflateAndLz4RoundTrips) {
    const std::vector<uint8_t> original = Sample();

    COutputMemFile packed;
    ASSERT_EQ(packed.Create(0), FILE_OK);
    CInputMemFile source;
    ASSERT_EQ(source.Attach(original.data(), static_cast<uint32_t>(original.size())), FILE_OK);
    ASSERT_EQ(CompressStream(&packed, &source, 0xFFFFFFFFu, 9), FILE_OK);
    const uint32_t packedSize = packed.GetLength();
    EXPECT_LT(packedSize, original.size() / 2);

    std::vector<uint8_t> restored(original.size());
    ASSERT_EQ(DecompressMemory(restored.data(), packed.GetBuffer(),
                               static_cast<uint32_t>(restored.size()), packedSize),
              FILE_OK);
    EXPECT_EQ(restored, original);

    for (int level : {0, 9}) {
        COutputMemFile block;
        ASSERT_EQ(block.Create(0), FILE_OK);
        ASSERT_EQ(Lz4CompressToStream(&block, original.data(),
                                      static_cast<uint32_t>(original.size()), level),
                  FILE_OK);
        std::vector<uint8_t> decoded(original.size());
        ASSERT_EQ(Lz4DecompressMemory(decoded.data(), block.GetBuffer(),
                                      static_cast<int32_t>(decoded.size()),
                                      static_cast<int32_t>(block.GetLength())),
                  FILE_OK)
            << level;
        EXPECT_EQ(decoded, original) << level;
        // One byte short of the real output is an error, never success.
        EXPECT_EQ(Lz4DecompressMemory(decoded.data(), block.GetBuffer(),
                                      static_cast<int32_t>(decoded.size()) + 1,
                                      static_cast<int32_t>(block.GetLength())),
                  FILE_ERR_DATA);
    }
}

// A write that cannot reach the disk is reported, also when the whole
// output fits the writer's buffer and only its final flush fails.
TEST(ProductCompression, AFullDiskIsReportedByTheFinalFlush) {
    const std::vector<uint8_t> original(3000, 7);
    COutputMemFile packed;
    ASSERT_EQ(packed.Create(0), FILE_OK);
    CInputMemFile source;
    ASSERT_EQ(source.Attach(original.data(), static_cast<uint32_t>(original.size())), FILE_OK);
    ASSERT_EQ(CompressStream(&packed, &source, 0xFFFFFFFFu, 6), FILE_OK);
    HANDLE full = OpenExistingFile("Z:\\dev\\full", OPEN_MODE_READWRITE);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    EXPECT_EQ(DecompressMemoryToFile(full, packed.GetBuffer(), packed.GetLength()),
              FILE_ERR_DISKFULL);
    CloseHandle(full);
}

}  // namespace
