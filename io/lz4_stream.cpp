// LZ4 blocks into output streams and back out of memory.
#include "io/compressed_stream.h"
#include "core/memory_blocks.h"
#include "io/portable/lz4_blocks.h"

uint32_t Lz4CompressToStream(COutputFile* out, const void* source, uint32_t size, int level) {
    uint32_t capacity = quarls::Lz4WorstCaseSize(size);
    if (capacity == 0) return FILE_ERR_DATA;  // larger than LZ4 can take
    uint8_t* block = nullptr;
    if (!MemAlloc(capacity, &block)) return FILE_ERR_NOMEM;
    // The high-compression state is large: made for the call, freed after.
    void* state = nullptr;
    if (!quarls::MapLz4Level(level).fast && !MemAlloc(quarls::Lz4HighStateSize(), &state)) {
        MemFree(&block);
        return FILE_ERR_NOMEM;
    }
    int packed = quarls::Lz4CompressBlock(source, size, level, block, capacity, state);
    uint32_t code = packed > 0 ? out->Write(block, uint32_t(packed)) : FILE_ERR_DATA;
    MemFree(&state);
    MemFree(&block);
    return code;
}

uint32_t Lz4DecompressMemory(void* dest, const void* source, int32_t capacity, int32_t sourceSize) {
    return quarls::Lz4DecodeBlock(dest, source, capacity, sourceSize);
}
