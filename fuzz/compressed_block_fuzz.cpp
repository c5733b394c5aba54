// The length-prefixed compressed block (as stored in files): a 32-bit
// length from outside, then that much zlib stream, into a small destination.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/portable/zlib_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static std::vector<uint8_t> in(quarls::kInflateChunk), out(quarls::kInflateChunk), dest(4096);
    quarls::MemoryChunkSource source(data, uint32_t(size));
    quarls::InflateLengthPrefixedBlock(source, dest.data(), uint32_t(dest.size()), in.data(), out.data());
    return 0;
}
