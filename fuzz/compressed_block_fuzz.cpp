// The compressed block as the files store it: a 32-bit length from outside,
// then that much zlib stream, read into a small destination. What comes out
// must stay within the destination and be the stream's own inflated bytes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/portable/file_errors.h"
#include "io/portable/zlib_codec.h"
#include "tests/io/portable/memory_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static std::vector<uint8_t> in(quarls::kInflateChunk), out(quarls::kInflateChunk), dest(4096);
    quarls::MemoryChunkSource source(data, uint32_t(size));
    quarls::FixedChunkSink sink(dest.data(), uint32_t(dest.size()));
    if (quarls::ReadCompressedBlock(source, sink, in.data(), out.data()) != FILE_OK) return 0;
    if (sink.written > dest.size()) __builtin_trap();
    // A block read whole is a complete stream: zlib alone inflates it the same.
    std::vector<uint8_t> direct(dest.size());
    uLongf directSize = uLongf(direct.size());
    if (size < 4 || uncompress(direct.data(), &directSize, data + 4, uLong(size - 4)) != Z_OK ||
        directSize != sink.written || std::memcmp(direct.data(), dest.data(), directSize) != 0)
        __builtin_trap();
    return 0;
}
