/*
 * Reads the little-endian fields of sound table entries and checks every size and offset before
 * anything is copied. Descriptors and ranges are parsed from entry data, a stored block is placed
 * inside the file, and the block is then copied or inflated into a buffer of exactly the declared
 * size. Inflation reads through a source that lends the stored bytes where they lie. It writes
 * through a sink that refuses anything past the block, so an over-long stream fails instead of
 * writing beyond it. Handles are 4 or 8 bytes wide, as the caller says, and the other fields
 * follow them.
 */
#include "channels/portable/sound_entry_layout.h"

#include <cstring>

#include "core/portable/file_errors.h"
#include "core/portable/sizes.h"
#include "io/portable/zlib_codec.h"

namespace quarls {

namespace {

// Assembles the value independent of host byte order and alignment: bytes 01 02 03 04 give
// 0x04030201.
uint32_t Word(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// An 8-byte handle is two words, the low word first.
uint64_t Handle(const uint8_t* at, size_t handleBytes) {
    uint64_t value = Word(at);
    if (handleBytes == 8) value |= uint64_t(Word(at + 4)) << 32;
    return value;
}

// The stored bytes, lent where they lie.
struct BlockSource final : ChunkSource {
    const uint8_t* at;
    uint32_t left;
    uint32_t total;
    BlockSource(const uint8_t* data, uint32_t size) : at(data), left(size), total(size) {}
    // All or nothing: a read past the end copies nothing and reports end of file.
    uint32_t Read(void* out, uint32_t count) override {
        if (count > left) return FILE_ERR_EOF;
        std::memcpy(out, at, count);
        at += count;
        left -= count;
        return FILE_OK;
    }
    uint32_t Length() override { return total; }
    // Returns a pointer into the stored data instead of copying. A count of zero or more than is
    // left gives null.
    const uint8_t* ReadInPlace(uint32_t count) override {
        if (count == 0 || count > left) return nullptr;
        const uint8_t* lent = at;
        at += count;
        left -= count;
        return lent;
    }
};

// The block being filled; output past its end is refused.
struct BlockSink final : ChunkSink {
    uint8_t* block;
    uint32_t capacity;
    uint32_t written = 0;
    BlockSink(uint8_t* to, uint32_t size) : block(to), capacity(size) {}
    uint32_t Write(const void* data, uint32_t count) override {
        // written never passes capacity, so the subtraction cannot wrap. With capacity 100 and
        // written 96, a 5-byte write is refused and nothing is copied.
        if (count > capacity - written) return FILE_ERR_BUFFERFULL;
        if (count) std::memcpy(block + written, data, count);
        written += count;
        return FILE_OK;
    }
};

constexpr uint64_t kMostInflation = 1032;

// The all-ones value at the stored width, one of the two handle values that mean a range entry has
// no handle.
uint64_t InvalidHandle(size_t handleBytes) {
    return handleBytes == 8 ? ~uint64_t(0) : uint64_t(0xFFFFFFFFu);
}

}  // namespace

std::optional<int32_t> SoundEntryHeaderBytes(int64_t nameLength) {
    // A negative length, or one above half the size limit, gives no size. Length 5 gives capacity
    // 8 and so 28 + 2 × 8 = 44 bytes, unless BlockBytes refuses the total.
    if (nameLength < 0 || nameLength > kSizeLimit / 2) return std::nullopt;
    const auto bytes = BlockBytes(SoundNameCapacity(nameLength), 2, kSoundEntryFixedBytes);
    if (!bytes) return std::nullopt;
    return int32_t(*bytes);
}

bool ParseSoundFileDescriptor(const void* data, size_t size, size_t handleBytes,
                              SoundFileDescriptor* out) {
    if (!data || (handleBytes != 4 && handleBytes != 8)) return false;
    if (size < SoundFileDescriptorBytes(handleBytes)) return false;
    const auto* at = static_cast<const uint8_t*>(data);
    SoundFileDescriptor d;
    // The four words follow the handle at 0, 4, 8 and 12 bytes past it: offset, size, prefix
    // length, compressed.
    d.handle = Handle(at, handleBytes);
    at += handleBytes;
    d.offset = Word(at);
    d.size = Word(at + 4);
    d.prefixLength = Word(at + 8);
    d.compressed = Word(at + 12);
    if (d.compressed > 1 || d.size > kSizeLimit || d.prefixLength > d.size) return false;
    *out = d;
    return true;
}

bool PlanStoredBlock(const SoundFileDescriptor& d, uint64_t fileLength, uint32_t storedLength,
                     StoredBlockPlan* out) {
    // Checks the descriptor again here, without relying on ParseSoundFileDescriptor.
    if (d.size > kSizeLimit || d.prefixLength > d.size || d.compressed > 1) return false;
    // start is 64-bit, so adding the 4-byte prefix to a 32-bit offset cannot wrap.
    uint64_t start = d.offset;
    uint64_t bytes = d.size;
    if (d.compressed) {
        // The stream after its 4-byte length; an empty stream never inflates
        // to anything, and a non-empty block needs at least its zlib header.
        start += 4;
        bytes = storedLength;
        if (bytes < 2 || bytes > kSizeLimit) return false;
        // Deflate expands at most 1032 to 1: a larger size is a lie, and
        // would only make the reader allocate for nothing.
        if (d.size > bytes * kMostInflation) return false;
    }
    // The range is tested as bytes > fileLength - start so no sum can overflow. In a 1000-byte
    // file, start 996 with 8 bytes fails because 8 > 4.
    if (start > fileLength || bytes > fileLength - start) return false;
    *out = {start, uint32_t(bytes)};
    return true;
}

uint32_t UnpackStoredBlock(const SoundFileDescriptor& d, const uint8_t* stored,
                           uint32_t storedBytes, uint8_t* block) {
    if (d.prefixLength > d.size) return FILE_ERR_DATA;
    if (!d.compressed) {
        // An uncompressed block is the stored bytes themselves, so exactly size bytes must have
        // been read.
        if (storedBytes != d.size) return FILE_ERR_DATA;
        if (d.size) std::memcpy(block, stored, d.size);
        return FILE_OK;
    }
    // The stream must make exactly size bytes: more do not fit the sink,
    // fewer are counted.
    BlockSink sink(block, d.size);
    BlockSource source(stored, storedBytes);
    uint8_t inBuffer[kInflateChunk];
    uint8_t outBuffer[kInflateChunk];
    const uint32_t code = InflateChunks(sink, source, storedBytes, inBuffer, outBuffer);
    // A stream that ends early leaves written below size and fails. A longer one has its excess
    // write refused by the sink, which makes InflateChunks fail.
    return code == FILE_OK && sink.written == d.size ? FILE_OK : FILE_ERR_DATA;
}

bool ParseSoundFileRange(const void* data, size_t size, size_t handleBytes, SoundFileRange* out) {
    if (!data || (handleBytes != 4 && handleBytes != 8)) return false;
    const size_t fixed = SoundFileRangeBytes(handleBytes);
    if (size < fixed) return false;
    const auto* at = static_cast<const uint8_t*>(data);
    SoundFileRange r{};
    r.handle = Handle(at, handleBytes);
    // Both 0 and the all-ones value mean no handle, and a name must then follow the fixed fields.
    r.hasHandle = r.handle != InvalidHandle(handleBytes) && r.handle != 0;
    r.offset = Word(at + handleBytes);
    r.size = Word(at + handleBytes + 4);
    r.headerLength = Word(at + handleBytes + 8);
    // The header must leave at least one byte of sound, and offset + size must fit in 32 bits.
    // This keeps offset + headerLength in range for readers.
    if (r.headerLength >= r.size || r.size > kSizeLimit) return false;
    if (uint64_t(r.offset) + r.size > 0xFFFFFFFFull) return false;
    if (!r.hasHandle) {
        // A UTF-16 name inside the data, terminated before its end.
        size_t units = (size - fixed) / 2;
        size_t length = 0;
        while (length < units && (at[fixed + 2 * length] | at[fixed + 2 * length + 1]) != 0)
            ++length;
        if (length == 0 || length == units) return false;
        r.nameOffset = fixed;
        r.nameLength = length;
    }
    *out = r;
    return true;
}

}  // namespace quarls
