// LZ4 block decoding of outside data into a destination of exact size; the
// first two bytes give the expected size. Blocks that decode are compressed
// again and must round-trip.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/portable/file_errors.h"
#include "io/portable/lz4_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    int32_t capacity = int32_t(data[0] | data[1] << 8);
    std::vector<uint8_t> dest(size_t(capacity) + 1);
    if (quarls::Lz4DecodeBlock(dest.data(), data + 2, capacity, int32_t(size - 2)) != FILE_OK) return 0;
    std::vector<uint8_t> packed(quarls::Lz4WorstCaseSize(uint32_t(capacity)));
    int n = quarls::Lz4CompressBlock(dest.data(), uint32_t(capacity), 0, packed.data(),
                                     uint32_t(packed.size()), nullptr);
    std::vector<uint8_t> back(size_t(capacity) + 1);
    if (n <= 0 || quarls::Lz4DecodeBlock(back.data(), packed.data(), capacity, n) != FILE_OK ||
        std::memcmp(back.data(), dest.data(), size_t(capacity)) != 0)
        __builtin_trap();
    return 0;
}
