// Inflating outside data through the chunked stream loop, into a bounded
// destination; the first byte picks the compressed size given to the loop.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/portable/zlib_codec.h"
#include "tests/io/portable/memory_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    static std::vector<uint8_t> in(quarls::kInflateChunk), out(quarls::kInflateChunk), dest(1 << 16);
    uint32_t declared = data[0] == 0xFF ? quarls::kWholeLength : uint32_t(size - 1) * data[0] / 255;
    quarls::MemoryChunkSource source(data + 1, uint32_t(size - 1));
    quarls::FixedChunkSink sink(dest.data(), uint32_t(dest.size()));
    quarls::InflateChunks(sink, source, declared, in.data(), out.data());
    quarls::InflateMemory(dest.data(), data + 1, uint32_t(dest.size()), uint32_t(size - 1));
    return 0;
}
