// A sound entry's file descriptor and its stored block from outside: the
// first bytes are the descriptor, the rest the file it points into. What
// is read must lie inside the file, and what is unpacked inside the block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "channels/portable/sound_entry_layout.h"
#include "core/portable/file_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20) || size < 1) return 0;
    const size_t handleBytes = (data[0] & 1) ? 8 : 4;
    ++data;
    --size;
    quarls::SoundFileDescriptor d{};
    if (!quarls::ParseSoundFileDescriptor(data, size, handleBytes, &d)) {
        quarls::SoundFileRange r{};
        if (quarls::ParseSoundFileRange(data, size, handleBytes, &r) && !r.hasHandle &&
            (r.nameOffset + 2 * (r.nameLength + 1) > size))
            __builtin_trap();
        return 0;
    }
    const size_t descriptorBytes = quarls::SoundFileDescriptorBytes(handleBytes);
    const uint8_t* file = data + descriptorBytes;
    const uint64_t fileLength = size - descriptorBytes;
    uint32_t storedLength = 0;
    if (d.compressed && d.offset <= fileLength && fileLength - d.offset >= 4)
        std::memcpy(&storedLength, file + d.offset, 4);
    quarls::StoredBlockPlan plan{};
    if (!quarls::PlanStoredBlock(d, fileLength, storedLength, &plan)) return 0;
    if (plan.readOffset + plan.readBytes > fileLength) __builtin_trap();
    if (d.size > (1u << 22)) return 0;  // room the library would allocate; kept small here
    std::vector<uint8_t> block(d.size + 1, 0xA5);
    const uint32_t code =
        quarls::UnpackStoredBlock(d, file + plan.readOffset, plan.readBytes, block.data());
    if (block[d.size] != 0xA5) __builtin_trap();
    if (code == FILE_OK && !d.compressed &&
        std::memcmp(block.data(), file + plan.readOffset, d.size) != 0)
        __builtin_trap();
    return 0;
}
