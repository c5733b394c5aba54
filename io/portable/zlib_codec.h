// Deflate and inflate in zlib format (15-bit window, memory level 8, default
// strategy) between chunked byte sources and sinks, in fixed 8 KiB input
// chunks (inflate takes larger spans from a source that lends them in place;
// the bytes it sees are the same). The stream, file and memory wrappers of
// the library and the native tests and fuzzers all run these same loops.
#pragma once

#include <cstdint>

namespace quarls {

constexpr uint32_t kDeflateInChunk = 8192;
constexpr uint32_t kDeflateOutChunk = 8192 + 8192 / 4 + 12;  // one chunk's output in one write
constexpr uint32_t kInflateChunk = 8192;
constexpr uint32_t kWholeLength = 0xFFFFFFFFu;  // size -1: the source's whole length

// Where compressed or uncompressed bytes come from: Read delivers exactly
// count bytes or returns its failure code. A source whose bytes already lie
// in memory may hand out the next count bytes where they are (consumed, and
// valid until the next call); null sends the loops to Read.
struct ChunkSource {
    virtual uint32_t Read(void* out, uint32_t count) = 0;
    virtual uint32_t Length() = 0;
    virtual const uint8_t* ReadInPlace(uint32_t /*count*/) { return nullptr; }
};

// Where they go: Write takes all count bytes or returns its failure code.
// A sink over memory may lend the room after its cursor, so that the codec
// writes there without a copy: Window gives where and how much, Commit then
// takes count bytes of it as written. No window (null or no room) sends the
// loops to Write.
struct ChunkSink {
    virtual uint32_t Write(const void* data, uint32_t count) = 0;
    virtual uint8_t* Window(uint32_t* room) {
        *room = 0;
        return nullptr;
    }
    virtual void Commit(uint32_t /*count*/) {}
};

// Deflates size bytes (kWholeLength: source.Length()) into one zlib stream
// at `level`: -1 (the codec's default) or 0..9, other values clamped to
// 0..9. The buffers hold kDeflateInChunk and kDeflateOutChunk bytes.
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

// The compressed block of the files: a 32-bit little-endian byte count,
// then that many bytes of zlib stream (a count of kWholeLength: the source's
// whole length). Reads both from `source` and inflates into `sink`; the code
// of the count's read is returned when it fails.
uint32_t ReadCompressedBlock(ChunkSource& source, ChunkSink& sink, uint8_t* inBuffer,
                             uint8_t* outBuffer);

}  // namespace quarls
