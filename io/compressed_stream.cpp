// The stream wrappers around the chunked zlib loops: each builds its streams
// on the stack, runs the loop and destroys them (a buffered writer's
// destructor writes what is still waiting).
#include "io/compressed_stream.h"

#include "io/file_functions.h"
#include "core/memory_blocks.h"
#include "io/portable/zlib_codec.h"

namespace {

constexpr uint32_t kWriteBuffer = 4096;
constexpr uint32_t kRunawayGuard = 0x7FFFFFF;

struct StreamSource final : quarls::ChunkSource {
    CInputFile* in;
    explicit StreamSource(CInputFile* stream) : in(stream) {}
    uint32_t Read(void* out, uint32_t count) override { return in->Read(out, count); }
    uint32_t Length() override { return in->GetLength(); }
};

struct StreamSink final : quarls::ChunkSink {
    COutputFile* out;
    explicit StreamSink(COutputFile* stream) : out(stream) {}
    uint32_t Write(const void* data, uint32_t count) override { return out->Write(data, count); }
};

// Two work buffers from the memory-block functions, freed on every path.
struct WorkBuffers {
    uint8_t* in = nullptr;
    uint8_t* out = nullptr;
    WorkBuffers(uint32_t inSize, uint32_t outSize) {
        if (MemAlloc(inSize, &in)) MemAlloc(outSize, &out);
    }
    ~WorkBuffers() {
        MemFree(&in);
        MemFree(&out);
    }
    bool ok() const { return in && out; }
};

// A compressed block from a file handle: its length prefix straight from the
// handle, then the stream through a buffered reader attached where the
// prefix ends.
struct BlockFileSource final : quarls::ChunkSource {
    HANDLE file;
    CInputBufFile reader;
    bool prefixRead = false;
    explicit BlockFileSource(HANDLE handle) : file(handle) {}
    uint32_t Read(void* out, uint32_t count) override {
        if (prefixRead) return reader.Read(out, count);
        prefixRead = true;
        if (uint32_t code = ReadFileExact(file, out, count)) return code;
        return reader.Attach(file);
    }
    uint32_t Length() override { return reader.GetLength(); }
};

// The size of the heap block that dest starts, or 0 when it starts none.
uint32_t HeapBlockSize(void* dest) {
    HANDLE heap = GetProcessHeap();
    if (!dest || !HeapValidate(heap, 0, dest)) return 0;
    SIZE_T size = HeapSize(heap, 0, dest);
    if (size == SIZE_T(-1)) return 0;
    return size > kRunawayGuard ? kRunawayGuard : uint32_t(size);
}

}  // namespace

uint32_t CompressStream(COutputFile* out, CInputFile* in, uint32_t size, int level) {
    WorkBuffers buffers(quarls::kDeflateInChunk, quarls::kDeflateOutChunk);
    if (!buffers.ok()) return FILE_ERR_NOMEM;
    StreamSink sink(out);
    StreamSource source(in);
    return quarls::DeflateChunks(sink, source, size, level, buffers.in, buffers.out);
}

uint32_t DecompressStream(COutputFile* out, CInputFile* in, uint32_t compressedSize) {
    WorkBuffers buffers(quarls::kInflateChunk, quarls::kInflateChunk);
    if (!buffers.ok()) return FILE_ERR_NOMEM;
    StreamSink sink(out);
    StreamSource source(in);
    return quarls::InflateChunks(sink, source, compressedSize, buffers.in, buffers.out);
}

uint32_t CompressMemoryToFile(HANDLE out, const void* source, uint32_t size, int level) {
    CInputMemFile reader;
    reader.Attach(source, size);
    COutputBufFile writer;
    writer.Create(out, kWriteBuffer);
    uint32_t code = CompressStream(&writer, &reader, size, level);
    return code ? code : writer.Flush();
}

uint32_t CompressFileToFile(HANDLE out, HANDLE in, uint32_t size, int level) {
    CInputBufFile reader;
    if (uint32_t code = reader.Attach(in)) return code;
    COutputBufFile writer;
    writer.Create(out, kWriteBuffer);
    uint32_t code = CompressStream(&writer, &reader, size, level);
    return code ? code : writer.Flush();
}

uint32_t DecompressMemoryToFile(HANDLE out, const void* source, uint32_t compressedSize) {
    CInputMemFile reader;
    reader.Attach(source, compressedSize);
    COutputBufFile writer;
    writer.Create(out, kWriteBuffer);
    uint32_t code = DecompressStream(&writer, &reader, compressedSize);
    return code ? code : writer.Flush();
}

uint32_t DecompressFileToFile(HANDLE out, HANDLE in, uint32_t compressedSize) {
    CInputBufFile reader;
    if (uint32_t code = reader.Attach(in)) return code;
    COutputBufFile writer;
    writer.Create(out, kWriteBuffer);
    uint32_t code = DecompressStream(&writer, &reader, compressedSize);
    return code ? code : writer.Flush();
}

uint32_t DecompressFileToMemory(void* dest, uint32_t destCapacity, HANDLE in,
                                uint32_t compressedSize) {
    CInputBufFile reader;
    if (uint32_t code = reader.Attach(in)) return code;
    COutputMemFile writer;
    writer.Attach(dest, destCapacity);
    return DecompressStream(&writer, &reader, compressedSize);
}

uint32_t DecompressFileToMemory(void* dest, HANDLE in, uint32_t compressedSize) {
    uint32_t capacity = HeapBlockSize(dest);
    return DecompressFileToMemory(dest, capacity ? capacity : kRunawayGuard, in, compressedSize);
}

uint32_t DecompressMemory(void* dest, const void* source, uint32_t destSize, uint32_t sourceSize) {
    return quarls::InflateMemory(dest, source, destSize, sourceSize);
}

uint32_t ReadCompressedBlock(void* dest, uint32_t destCapacity, HANDLE in) {
    WorkBuffers buffers(quarls::kInflateChunk, quarls::kInflateChunk);
    if (!buffers.ok()) return FILE_ERR_NOMEM;
    BlockFileSource source(in);
    COutputMemFile writer;
    writer.Attach(dest, destCapacity);
    StreamSink sink(&writer);
    return quarls::ReadCompressedBlock(source, sink, buffers.in, buffers.out);
}
