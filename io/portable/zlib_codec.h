// Deflate and inflate in zlib format (15-bit window, memory level 8, default
// strategy) between chunked byte sources and sinks, in fixed 8 KiB input
// chunks. The stream, file and memory wrappers of the library and the native
// tests and fuzzers all run these same loops.
#pragma once

#include <cstdint>

namespace quarls {

constexpr uint32_t kDeflateInChunk = 8192;
constexpr uint32_t kDeflateOutChunk = 8192 + 8192 / 4 + 12;  // one chunk's output in one write
constexpr uint32_t kInflateChunk = 8192;
constexpr uint32_t kWholeLength = 0xFFFFFFFFu;  // size -1: the source's whole length

// Where compressed or uncompressed bytes come from: Read delivers exactly
// count bytes or returns its failure code.
struct ChunkSource {
    virtual uint32_t Read(void* out, uint32_t count) = 0;
    virtual uint32_t Length() = 0;
};

// Where they go: Write takes all count bytes or returns its failure code.
struct ChunkSink {
    virtual uint32_t Write(const void* data, uint32_t count) = 0;
};

// Levels other than -1 (the codec's default) are clamped to 0..9.
int ClampDeflateLevel(int level);

// Deflates size bytes (kWholeLength: source.Length()) into one zlib stream.
// The buffers hold kDeflateInChunk and kDeflateOutChunk bytes.
uint32_t DeflateChunks(ChunkSink& sink, ChunkSource& source, uint32_t size, int level,
                       uint8_t* inBuffer, uint8_t* outBuffer);

// Inflates one zlib stream of compressedSize bytes (kWholeLength:
// source.Length()); bytes after the end of the stream are not read. The
// buffers hold kInflateChunk bytes each. A stream cut short is FILE_ERR_DATA.
uint32_t InflateChunks(ChunkSink& sink, ChunkSource& source, uint32_t compressedSize,
                       uint8_t* inBuffer, uint8_t* outBuffer);

// Inflates one zlib stream from memory into at most destSize bytes; a
// destination too small, corrupt or cut data give FILE_ERR_DATA.
uint32_t InflateMemory(void* dest, const void* source, uint32_t destSize, uint32_t sourceSize);

// A source over a block of memory and a sink into a fixed block, for the
// memory wrappers (a full sink gives FILE_ERR_BUFFERFULL).
struct MemoryChunkSource final : ChunkSource {
    const uint8_t* at;
    uint32_t left;
    uint32_t total;
    MemoryChunkSource(const void* data, uint32_t size)
        : at(static_cast<const uint8_t*>(data)), left(size), total(size) {}
    uint32_t Read(void* out, uint32_t count) override;
    uint32_t Length() override { return total; }
};

struct FixedChunkSink final : ChunkSink {
    uint8_t* at;
    uint32_t room;
    uint32_t written = 0;
    FixedChunkSink(void* dest, uint32_t capacity) : at(static_cast<uint8_t*>(dest)), room(capacity) {}
    uint32_t Write(const void* data, uint32_t count) override;
};

// The length-prefixed block: a 32-bit little-endian byte count followed by
// that many bytes of zlib stream, inflated into at most destCapacity bytes.
uint32_t DecodeBlockLength(const uint8_t prefix[4]);
uint32_t InflateLengthPrefixedBlock(ChunkSource& source, void* dest, uint32_t destCapacity,
                                    uint8_t* inBuffer, uint8_t* outBuffer);

}  // namespace quarls
