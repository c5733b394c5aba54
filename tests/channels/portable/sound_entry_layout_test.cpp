// Sound entry sizes and the descriptors of sounds kept in files: every
// size a descriptor or a file gives is checked before anything is read.
#include "channels/portable/sound_entry_layout.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "core/portable/file_errors.h"

namespace quarls {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends v as four bytes, lowest first, so 0x01020304 becomes 04 03 02 01; every word the
// descriptor and range parsers read in these tests is built this way.
void PutWord(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Lays out a descriptor as the handle (one word, or two with the low half first when handleBytes
// is 8), then offset, size, prefix length and the compressed word. That gives 20 bytes for width 4
// and 24 for width 8.
Bytes Descriptor(size_t handleBytes, uint64_t handle, uint32_t offset, uint32_t size,
                 uint32_t prefix, uint32_t compressed) {
    Bytes b;
    PutWord(b, uint32_t(handle));
    if (handleBytes == 8) PutWord(b, uint32_t(handle >> 32));
    PutWord(b, offset);
    PutWord(b, size);
    PutWord(b, prefix);
    PutWord(b, compressed);
    return b;
}

// compressBound gives the worst-case output size; compress lowers size to the bytes it actually
// wrote, and the resize trims the rest. EXPECT_EQ is used instead of ASSERT_EQ because ASSERT
// cannot be used in a function that returns a value.
Bytes Deflate(const Bytes& plain) {
    uLongf size = compressBound(uLong(plain.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, plain.data(), uLong(plain.size())), Z_OK);
    out.resize(size);
    return out;
}

// The capacity is the next multiple of 4 strictly above the length, so it is never equal to the
// length. For example, 3 gives 4 but 4 gives 8, and 7 gives 8 but 8 gives 12. The header is 28
// bytes plus two per capacity slot, so length 4 gives 28 + 16 = 44.
TEST(SoundEntryLayout, HeaderHoldsTheNameRoundedUpAboveItsLength) {
    struct Case {
        int64_t length;
        int32_t capacity;
    } cases[] = {{0, 4}, {3, 4}, {4, 8}, {7, 8}, {8, 12}};
    for (const Case& c : cases) {
        EXPECT_EQ(SoundNameCapacity(c.length), c.capacity) << c.length;
        EXPECT_EQ(SoundEntryHeaderBytes(c.length), 28 + 2 * c.capacity) << c.length;
    }
    // A negative length and a length of 2^31 both give a false (zero) header size rather than a
    // wrapped one.
    EXPECT_FALSE(SoundEntryHeaderBytes(-1));
    EXPECT_FALSE(SoundEntryHeaderBytes(int64_t(1) << 31));
}

TEST(SoundEntryLayout, DescriptorsReadInBothHandleWidths) {
    for (size_t width : {size_t(4), size_t(8)}) {
        // The 8-byte handle sets bits above bit 31, so the equality below fails if the parser
        // drops the high word.
        const uint64_t handle = width == 8 ? 0x123456789ull : 0x1234u;
        const Bytes data = Descriptor(width, handle, 100, 50, 6, 1);
        SoundFileDescriptor d{};
        ASSERT_TRUE(ParseSoundFileDescriptor(data.data(), data.size(), width, &d));
        EXPECT_EQ(d.handle, handle);
        EXPECT_EQ(d.offset, 100u);
        EXPECT_EQ(d.size, 50u);
        EXPECT_EQ(d.prefixLength, 6u);
        EXPECT_EQ(d.compressed, 1u);
        // Data one byte shorter than a full descriptor is refused at either width.
        EXPECT_FALSE(ParseSoundFileDescriptor(data.data(), data.size() - 1, width, &d));
    }
}

TEST(SoundEntryLayout, HostileDescriptorsAreRefused) {
    struct Case {
        const char* what;
        uint32_t size, prefix, compressed;
    } cases[] = {
        {"prefix longer than the block", 10, 11, 0},
        {"compressed word neither 0 nor 1", 10, 0, 2},
        {"block beyond the size limit", 0x80000000u, 0, 0},
    };
    // Each case has handle 1 and offset 0, so the only wrong value is the one its label names.
    for (const Case& c : cases) {
        const Bytes data = Descriptor(4, 1, 0, c.size, c.prefix, c.compressed);
        SoundFileDescriptor d{};
        EXPECT_FALSE(ParseSoundFileDescriptor(data.data(), data.size(), 4, &d)) << c.what;
    }
    const Bytes data = Descriptor(4, 1, 0, 10, 0, 0);
    SoundFileDescriptor d{};
    // The bytes are a valid width-4 descriptor, yet width 6 is refused because only 4 and 8 are
    // accepted.
    EXPECT_FALSE(ParseSoundFileDescriptor(data.data(), data.size(), 6, &d)) << "odd handle width";
    // Null data is refused even though the length claims 20 bytes.
    EXPECT_FALSE(ParseSoundFileDescriptor(nullptr, 20, 4, &d));
}

// A plain block reads size bytes at offset and needs offset + size <= fileLength: 10 + 90 = 100
// fits, 11 + 90 = 101 does not. A compressed block has its stream after a 4-byte length word, so
// reading starts at offset + 4 = 14 for storedLength bytes: 14 + 86 = 100 fits, 87 does not. The
// unpacked size may be at most 1032 times the stored length, so 86 * 1032 passes and one more byte
// fails.
TEST(SoundEntryLayout, StoredBlocksMustLieInsideTheFile) {
    struct Case {
        const char* what;
        uint32_t offset, size, compressed, storedLength;
        uint64_t fileLength;
        bool fits;
        uint64_t readOffset;
        uint32_t readBytes;
    } cases[] = {
        {"plain block ending at the file's end", 10, 90, 0, 0, 100, true, 10, 90},
        {"plain block one byte past it", 11, 90, 0, 0, 100, false, 0, 0},
        {"offset past the end", 200, 0, 0, 0, 100, false, 0, 0},
        {"offset near 4 GiB does not wrap", 0xFFFFFFF0u, 0x20, 0, 0, 100, false, 0, 0},
        {"compressed stream after its length", 10, 1000, 1, 86, 100, true, 14, 86},
        {"compressed stream longer than the file", 10, 1000, 1, 87, 100, false, 0, 0},
        {"compressed length of all ones", 10, 1000, 1, 0xFFFFFFFFu, 0x1'0000'0000ull, false, 0, 0},
        {"empty compressed stream", 10, 0, 1, 0, 100, false, 0, 0},
        {"size deflate cannot reach", 10, 86 * 1032 + 1, 1, 86, 100, false, 0, 0},
        {"size deflate can just reach", 10, 86 * 1032, 1, 86, 100, true, 14, 86},
    };
    for (const Case& c : cases) {
        // The fields are, in order, handle, offset, size, prefix length (0 here) and the
        // compressed word.
        const SoundFileDescriptor d{1, c.offset, c.size, 0, c.compressed};
        StoredBlockPlan plan{};
        ASSERT_EQ(PlanStoredBlock(d, c.fileLength, c.storedLength, &plan), c.fits) << c.what;
        // The plan's contents are only checked when the block fits.
        if (!c.fits) continue;
        EXPECT_EQ(plan.readOffset, c.readOffset) << c.what;
        EXPECT_EQ(plan.readBytes, c.readBytes) << c.what;
    }
}

// plain starts with a 6-byte name prefix, then 300 bytes of i * 7 cut to a byte, so that the data
// varies.
TEST(SoundEntryLayout, StoredBlocksUnpackToExactlyTheirSize) {
    Bytes plain = {'n', 'a', 'm', 'e', 0, 0};
    for (int i = 0; i < 300; ++i) plain.push_back(uint8_t(i * 7));
    const Bytes packed = Deflate(plain);
    const uint32_t size = uint32_t(plain.size());
    struct Case {
        const char* what;
        SoundFileDescriptor d;
        const Bytes* stored;
        uint32_t result;
    } cases[] = {
        {"plain", {1, 0, size, 6, 0}, &plain, FILE_OK},
        {"compressed", {1, 0, size, 6, 1}, &packed, FILE_OK},
        {"compressed, makes more than described", {1, 0, size - 1, 6, 1}, &packed, FILE_ERR_DATA},
        {"compressed, makes less than described", {1, 0, size + 1, 6, 1}, &packed, FILE_ERR_DATA},
        {"plain, read length differs", {1, 0, size - 1, 6, 0}, &plain, FILE_ERR_DATA},
    };
    for (const Case& c : cases) {
        // The buffer is 16 bytes longer than the described size and filled with 0xEE. Any byte
        // past size that changes means the unpacking wrote beyond the block.
        Bytes block(c.d.size + 16, 0xEE);
        EXPECT_EQ(
            UnpackStoredBlock(c.d, c.stored->data(), uint32_t(c.stored->size()), block.data()),
            c.result)
            << c.what;
        for (size_t i = c.d.size; i < block.size(); ++i)
            ASSERT_EQ(block[i], 0xEE) << c.what << ": wrote past the block";
        // The whole block, prefix included, is compared with plain, so at this level the prefix is
        // kept in the output.
        if (c.result == FILE_OK) EXPECT_EQ(0, std::memcmp(block.data(), plain.data(), size));
    }
    // A stream cut by one byte must report a data error rather than a short success.
    Bytes cut(packed.begin(), packed.end() - 1);
    Bytes block(size);
    EXPECT_EQ(UnpackStoredBlock({1, 0, size, 6, 1}, cut.data(), uint32_t(cut.size()), block.data()),
              FILE_ERR_DATA);
}

TEST(SoundEntryLayout, RangesWithHandlesOrNames) {
    Bytes withHandle;
    PutWord(withHandle, 0x44);
    PutWord(withHandle, 1000);
    PutWord(withHandle, 500);
    PutWord(withHandle, 44);
    SoundFileRange r{};
    ASSERT_TRUE(ParseSoundFileRange(withHandle.data(), withHandle.size(), 4, &r));
    EXPECT_TRUE(r.hasHandle);
    EXPECT_EQ(r.offset, 1000u);
    EXPECT_EQ(r.size, 500u);
    EXPECT_EQ(r.headerLength, 44u);

    Bytes named;
    for (int i = 0; i < 8; ++i) named.push_back(0xFF);
    PutWord(named, 0);
    PutWord(named, 10);
    PutWord(named, 0);
    for (char ch : {'a', '.', 'w', 'a', 'v'}) named.insert(named.end(), {uint8_t(ch), 0});
    const Bytes terminated = [&] {
        Bytes b = named;
        b.insert(b.end(), {0, 0});
        return b;
    }();
    ASSERT_TRUE(ParseSoundFileRange(terminated.data(), terminated.size(), 8, &r));
    EXPECT_FALSE(r.hasHandle);
    EXPECT_EQ(r.nameOffset, 20u);
    EXPECT_EQ(r.nameLength, 5u);
    EXPECT_FALSE(ParseSoundFileRange(named.data(), named.size(), 8, &r)) << "unterminated name";

    struct Case {
        const char* what;
        uint32_t offset, size, header;
    } bad[] = {
        {"header as long as the range", 0, 10, 10},
        {"range wrapping 4 GiB", 0xFFFFFF00u, 0x200, 0},
        {"range beyond the size limit", 0, 0x80000001u, 0},
    };
    for (const Case& c : bad) {
        Bytes b;
        PutWord(b, 0x44);
        PutWord(b, c.offset);
        PutWord(b, c.size);
        PutWord(b, c.header);
        EXPECT_FALSE(ParseSoundFileRange(b.data(), b.size(), 4, &r)) << c.what;
    }
    EXPECT_FALSE(ParseSoundFileRange(withHandle.data(), withHandle.size() - 1, 4, &r));
}

}  // namespace
}  // namespace quarls
