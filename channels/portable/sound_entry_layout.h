// The sound entries of the bank's sound table: the header that follows the
// bank's common 16 bytes, the name capacity rule and the descriptors that
// entries hold in place of sound data when the sound lives in a file.
// Plain C++: every size and offset taken from a descriptor or a file is
// checked here before the library reads or copies anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarls {

// Entry flags (bits 0-15 are the caller's).
enum : uint32_t {
    SOUND_KIND_MASK = 0x0F,        // 1 sample, 2 music
    SOUND_FILE_DESCRIPTOR = 0x10,  // the data describes a block of a file
    SOUND_FILE_RANGE = 0x20,       // the sample is read from a range of a file
};
enum : int32_t { kSoundKindSample = 1, kSoundKindMusic = 2 };

// Bytes before the name: the common 16, flags, reserved, name capacity.
constexpr int32_t kSoundEntryFixedBytes = 28;

// The name capacity in UTF-16 units: the smallest multiple of 4 above the
// name's length (room for the terminator included).
constexpr int64_t SoundNameCapacity(int64_t nameLength) { return (nameLength / 4 + 1) * 4; }
// The header size, 28 + 2 x capacity; none for a negative or huge length.
std::optional<int32_t> SoundEntryHeaderBytes(int64_t nameLength);

// A file descriptor entry's data: the file handle (pointer-sized where it
// was stored: handleBytes 4 or 8), then four 32-bit words.
struct SoundFileDescriptor {
    uint64_t handle;
    uint32_t offset;        // where the stored block starts in the file
    uint32_t size;          // bytes of the block once read (decompressed), prefix included
    uint32_t prefixLength;  // bytes of name prefix before the sound's data
    uint32_t compressed;    // 1: the block is a length-prefixed zlib stream
};
constexpr size_t SoundFileDescriptorBytes(size_t handleBytes) { return handleBytes + 16; }

// Reads a descriptor; false when the data is too short, the handle width
// is not 4 or 8, the compressed word is neither 0 nor 1, or the prefix is
// longer than the block.
bool ParseSoundFileDescriptor(const void* data, size_t size, size_t handleBytes,
                              SoundFileDescriptor* out);

// What to read from the file for a descriptor. storedLength is the 32-bit
// length prefix read at the descriptor's offset for a compressed block (it
// is not looked at otherwise). False when the block does not lie inside a
// file of fileLength bytes, its sizes exceed the library's limit, or a
// compressed stream is too short to inflate to the size.
struct StoredBlockPlan {
    uint64_t readOffset;  // file offset of the bytes to read
    uint32_t readBytes;   // how many: the block, or the zlib stream after its prefix
};
bool PlanStoredBlock(const SoundFileDescriptor& descriptor, uint64_t fileLength,
                     uint32_t storedLength, StoredBlockPlan* out);

// Turns the bytes read for a descriptor (readBytes of them) into the block
// of descriptor.size bytes in `block` (that many bytes of room): copied, or
// inflated, which must come out exactly that long. The sound's data is then
// block + prefixLength, size - prefixLength bytes. FILE_OK or FILE_ERR_DATA.
uint32_t UnpackStoredBlock(const SoundFileDescriptor& descriptor, const uint8_t* stored,
                           uint32_t storedBytes, uint8_t* block);

// A range entry's data: handle, offset, size, header length (the bytes at
// the range's start before the sound), then, when the handle is the invalid
// value, the file's UTF-16 name, zero-terminated inside the data.
struct SoundFileRange {
    uint64_t handle;
    bool hasHandle;
    uint32_t offset;
    uint32_t size;
    uint32_t headerLength;
    size_t nameOffset;  // byte offset of the name in the data (0: none)
    size_t nameLength;  // UTF-16 units before the terminator
};
// False when the data is short, the header is longer than the range, the
// range wraps the 32-bit file offsets, or a name is needed but missing or
// unterminated.
bool ParseSoundFileRange(const void* data, size_t size, size_t handleBytes, SoundFileRange* out);
constexpr size_t SoundFileRangeBytes(size_t handleBytes) { return handleBytes + 12; }

}  // namespace quarls
