// The stream wrappers around the chunked zlib loops: each builds its streams
// on the stack, runs the loop and destroys them (a buffered writer's
// destructor writes what is still waiting). Where the wrapper made the
// streams itself, memory and buffered-file input is lent to the codec in
// place and a caller's fixed block takes inflate's output directly, sparing
// the copies through the work buffers.
#include "io/compressed_stream.h"

#include <algorithm>

#include "io/file_functions.h"
#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "io/portable/zlib_codec.h"

namespace {

// The file writer's buffer: large enough that the system writes, costly
// under emulation, stay few (one per 64 KiB of output).
constexpr uint32_t kWriteBuffer = 64u << 10;
constexpr uint32_t kRunawayGuard = 0x7FFFFFF;

struct StreamSource final : quarls::ChunkSource {
    CInputFile* in;
    explicit StreamSource(CInputFile* stream) : in(stream) {}
    uint32_t Read(void* out, uint32_t count) override { return in->Read(out, count); }
    uint32_t Length() override { return in->GetLength(); }
};

// A memory stream lends its bytes where they lie.
struct MemorySource final : quarls::ChunkSource {
    CInputMemFile* in;
    explicit MemorySource(CInputMemFile* stream) : in(stream) {}
    uint32_t Read(void* out, uint32_t count) override { return in->Read(out, count); }
    uint32_t Length() override { return in->GetLength(); }
    const uint8_t* ReadInPlace(uint32_t count) override { return in->ReadBlock(count); }
};

// Bytes a buffered reader already holds, lent from its buffer: the reader
// steps over them as its Read would, without the copy.
const uint8_t* TakeBuffered(CInputBufFile& reader, uint32_t count) {
    if (count == 0 || reader.left < count) return nullptr;
    const uint8_t* at = reader.cur;
    reader.cur += count;
    reader.pos += count;
    reader.left -= count;
    return at;
}

struct BufferedFileSource final : quarls::ChunkSource {
    CInputBufFile* in;
    explicit BufferedFileSource(CInputBufFile* stream) : in(stream) {}
    uint32_t Read(void* out, uint32_t count) override { return in->Read(out, count); }
    uint32_t Length() override { return in->GetLength(); }
    const uint8_t* ReadInPlace(uint32_t count) override { return TakeBuffered(*in, count); }
};

struct StreamSink final : quarls::ChunkSink {
    COutputFile* out;
    explicit StreamSink(COutputFile* stream) : out(stream) {}
    uint32_t Write(const void* data, uint32_t count) override { return out->Write(data, count); }
};

// A caller's fixed block: inflate writes into it directly. Its room ends at
// the block's capacity and at the size limit of every memory stream, as the
// stream's own Write would refuse past either.
struct FixedMemorySink final : quarls::ChunkSink {
    COutputMemFile* out;
    explicit FixedMemorySink(COutputMemFile* stream) : out(stream) {}
    uint32_t Write(const void* data, uint32_t count) override { return out->Write(data, count); }
    uint8_t* Window(uint32_t* room) override {
        const uint32_t end = std::min(out->capacity, quarls::kSizeLimit);
        const uint32_t at = out->Position();
        *room = out->growable || at >= end ? 0 : end - at;
        return out->cur;
    }
    void Commit(uint32_t count) override {
        out->cur += count;
        out->size = std::max(out->size, out->Position());
    }
};

// The input and output work buffers, in one block from the memory-block
// functions, freed on every path.
struct WorkBuffers {
    uint8_t* in = nullptr;
    uint8_t* out = nullptr;
    WorkBuffers(uint32_t inSize, uint32_t outSize) {
        if (MemAlloc(inSize + outSize, &in)) out = in + inSize;
    }
    ~WorkBuffers() { MemFree(&in); }
    bool ok() const { return in != nullptr; }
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
    const uint8_t* ReadInPlace(uint32_t count) override {
        return prefixRead ? TakeBuffered(reader, count) : nullptr;
    }
};

// The size of the heap block that dest starts, or 0 when it starts none.
uint32_t HeapBlockSize(void* dest) {
    HANDLE heap = GetProcessHeap();
    if (!dest || !HeapValidate(heap, 0, dest)) return 0;
    SIZE_T size = HeapSize(heap, 0, dest);
    if (size == SIZE_T(-1)) return 0;
    return size > kRunawayGuard ? kRunawayGuard : uint32_t(size);
}

uint32_t Deflate(quarls::ChunkSink& sink, quarls::ChunkSource& source, uint32_t size, int level) {
    WorkBuffers buffers(quarls::kDeflateInChunk, quarls::kDeflateOutChunk);
    if (!buffers.ok()) return FILE_ERR_NOMEM;
    return quarls::DeflateChunks(sink, source, size, level, buffers.in, buffers.out);
}

uint32_t Inflate(quarls::ChunkSink& sink, quarls::ChunkSource& source, uint32_t compressedSize) {
    WorkBuffers buffers(quarls::kInflateChunk, quarls::kInflateChunk);
    if (!buffers.ok()) return FILE_ERR_NOMEM;
    return quarls::InflateChunks(sink, source, compressedSize, buffers.in, buffers.out);
}

}  // namespace

uint32_t CompressStream(COutputFile* out, CInputFile* in, uint32_t size, int level) {
    StreamSink sink(out);
    StreamSource source(in);
    return Deflate(sink, source, size, level);
}

uint32_t DecompressStream(COutputFile* out, CInputFile* in, uint32_t compressedSize) {
    StreamSink sink(out);
    StreamSource source(in);
    return Inflate(sink, source, compressedSize);
}

uint32_t CompressMemoryToFile(HANDLE out, const void* source, uint32_t size, int level) {
    CInputMemFile reader;
    reader.Attach(source, size);
    COutputBufFile writer;
    writer.Create(out, kWriteBuffer);
    StreamSink sink(&writer);
    MemorySource memory(&reader);
    uint32_t code = Deflate(sink, memory, size, level);
    return code ? code : writer.Flush();
}

uint32_t CompressFileToFile(HANDLE out, HANDLE in, uint32_t size, int level) {
    CInputBufFile reader;
    if (uint32_t code = reader.Attach(in)) return code;
    COutputBufFile writer;
    writer.Create(out, kWriteBuffer);
    StreamSink sink(&writer);
    BufferedFileSource file(&reader);
    uint32_t code = Deflate(sink, file, size, level);
    return code ? code : writer.Flush();
}

uint32_t DecompressMemoryToFile(HANDLE out, const void* source, uint32_t compressedSize) {
    CInputMemFile reader;
    reader.Attach(source, compressedSize);
    COutputBufFile writer;
    writer.Create(out, kWriteBuffer);
    StreamSink sink(&writer);
    MemorySource memory(&reader);
    uint32_t code = Inflate(sink, memory, compressedSize);
    return code ? code : writer.Flush();
}

uint32_t DecompressFileToFile(HANDLE out, HANDLE in, uint32_t compressedSize) {
    CInputBufFile reader;
    if (uint32_t code = reader.Attach(in)) return code;
    COutputBufFile writer;
    writer.Create(out, kWriteBuffer);
    StreamSink sink(&writer);
    BufferedFileSource file(&reader);
    uint32_t code = Inflate(sink, file, compressedSize);
    return code ? code : writer.Flush();
}

uint32_t DecompressFileToMemory(void* dest, uint32_t destCapacity, HANDLE in,
                                uint32_t compressedSize) {
    CInputBufFile reader;
    if (uint32_t code = reader.Attach(in)) return code;
    COutputMemFile writer;
    writer.Attach(dest, destCapacity);
    FixedMemorySink sink(&writer);
    BufferedFileSource file(&reader);
    return Inflate(sink, file, compressedSize);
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
    FixedMemorySink sink(&writer);
    return quarls::ReadCompressedBlock(source, sink, buffers.in, buffers.out);
}
