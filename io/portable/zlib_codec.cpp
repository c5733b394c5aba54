#include "io/portable/zlib_codec.h"

#include <zlib.h>

#include <algorithm>

#include "core/portable/byte_order.h"
#include "core/portable/file_errors.h"

namespace quarls {

namespace {

uint32_t InitFailureCode(int result) { return result == Z_MEM_ERROR ? FILE_ERR_NOMEM : FILE_ERR_DATA; }

// Levels other than -1 (the codec's default) are clamped to 0..9.
int ClampDeflateLevel(int level) {
    if (level == Z_DEFAULT_COMPRESSION) return level;
    return std::clamp(level, 0, 9);
}

// Ends the codec stream on every path.
struct DeflateGuard {
    z_stream& s;
    ~DeflateGuard() { deflateEnd(&s); }
};
struct InflateGuard {
    z_stream& s;
    ~InflateGuard() { inflateEnd(&s); }
};

// Points the codec at the next n input bytes: where the source holds them,
// or copied into buffer.
uint32_t NextChunk(ChunkSource& source, uint32_t n, uint8_t* buffer, z_stream* s) {
    const uint8_t* at = source.ReadInPlace(n);
    if (!at) {
        if (uint32_t code = source.Read(buffer, n)) return code;
        at = buffer;
    }
    s->next_in = const_cast<Bytef*>(at);
    s->avail_in = n;
    return FILE_OK;
}

// Inflate runs its fast loop only away from the ends of its input, so a
// source that lends its bytes is taken in spans larger than a chunk. A span
// is lent only when the source holds all of it: those are the bytes chunked
// reads would deliver, and a source too short still fails chunk by chunk.
constexpr uint32_t kLentSpan = 256u << 10;

uint32_t NextInflateInput(ChunkSource& source, uint32_t* size, uint8_t* buffer, z_stream* s) {
    uint32_t n = std::min(*size, kLentSpan);
    const uint8_t* at = n > kInflateChunk ? source.ReadInPlace(n) : nullptr;
    if (at) {
        s->next_in = const_cast<Bytef*>(at);
        s->avail_in = n;
    } else {
        n = std::min(*size, kInflateChunk);
        if (uint32_t code = NextChunk(source, n, buffer, s)) return code;
    }
    *size -= n;
    return FILE_OK;
}

}  // namespace

uint32_t DeflateChunks(ChunkSink& sink, ChunkSource& source, uint32_t size, int level,
                       uint8_t* inBuffer, uint8_t* outBuffer) {
    z_stream s{};
    int init = deflateInit2(&s, ClampDeflateLevel(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (init != Z_OK) return InitFailureCode(init);
    DeflateGuard guard{s};
    if (size == kWholeLength) size = source.Length();

    auto drain = [&]() -> uint32_t {
        uint32_t produced = kDeflateOutChunk - s.avail_out;
        uint32_t code = produced ? sink.Write(outBuffer, produced) : FILE_OK;
        s.next_out = outBuffer;
        s.avail_out = kDeflateOutChunk;
        return code;
    };
    s.next_out = outBuffer;
    s.avail_out = kDeflateOutChunk;
    while (size > 0 || s.avail_in > 0) {
        if (s.avail_in == 0) {
            uint32_t n = std::min(size, kDeflateInChunk);
            if (uint32_t code = NextChunk(source, n, inBuffer, &s)) return code;
            size -= n;
        }
        int result = deflate(&s, Z_NO_FLUSH);
        if (uint32_t code = drain()) return code;
        if (result != Z_OK) return FILE_ERR_DATA;
    }
    for (;;) {
        int result = deflate(&s, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END) return FILE_ERR_DATA;
        if (s.avail_out == kDeflateOutChunk) break;  // nothing produced
        if (uint32_t code = drain()) return code;
        if (result == Z_STREAM_END) break;
    }
    return FILE_OK;
}

uint32_t InflateChunks(ChunkSink& sink, ChunkSource& source, uint32_t size, uint8_t* inBuffer,
                       uint8_t* outBuffer) {
    z_stream s{};
    int init = inflateInit(&s);
    if (init != Z_OK) return InitFailureCode(init);
    InflateGuard guard{s};
    if (size == kWholeLength) size = source.Length();

    // Inflates straight into the sink's window while it has room; past it,
    // into outBuffer, whose bytes the sink then accepts or refuses.
    auto runAndWrite = [&](int flush, int* result) -> uint32_t {
        uint32_t room;
        uint8_t* window = sink.Window(&room);
        if (!window) room = 0;
        s.next_out = room ? window : outBuffer;
        s.avail_out = room ? room : kInflateChunk;
        const uint32_t given = s.avail_out;
        *result = inflate(&s, flush);
        if (*result != Z_OK && *result != Z_STREAM_END) return FILE_ERR_DATA;  // Z_BUF_ERROR: no progress
        uint32_t produced = given - s.avail_out;
        if (room) {
            sink.Commit(produced);
            return FILE_OK;
        }
        return produced ? sink.Write(outBuffer, produced) : FILE_OK;
    };
    for (;;) {
        if (s.avail_in == 0) {
            if (size == 0) break;
            if (uint32_t code = NextInflateInput(source, &size, inBuffer, &s)) return code;
        }
        int result;
        if (uint32_t code = runAndWrite(Z_NO_FLUSH, &result)) return code;
        if (result == Z_STREAM_END) return FILE_OK;
    }
    // Input used up: write out what inflate still holds until the stream
    // ends; a call that cannot make progress means the stream was cut short.
    for (;;) {
        int result;
        if (uint32_t code = runAndWrite(Z_NO_FLUSH, &result)) return code;
        if (result == Z_STREAM_END) return FILE_OK;
    }
}

uint32_t InflateMemory(void* dest, const void* source, uint32_t destSize, uint32_t sourceSize) {
    z_stream s{};
    s.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    s.avail_in = sourceSize;
    s.next_out = static_cast<Bytef*>(dest);
    s.avail_out = destSize;
    int init = inflateInit(&s);
    if (init != Z_OK) return InitFailureCode(init);
    InflateGuard guard{s};
    while (s.avail_in > 0) {
        int result = inflate(&s, Z_NO_FLUSH);
        if (result == Z_STREAM_END) return FILE_OK;
        if (result != Z_OK) return FILE_ERR_DATA;  // a destination too small included
    }
    // All input given; only a stream that ends now is complete.
    return inflate(&s, Z_FINISH) == Z_STREAM_END ? FILE_OK : FILE_ERR_DATA;
}

uint32_t ReadCompressedBlock(ChunkSource& source, ChunkSink& sink, uint8_t* inBuffer,
                             uint8_t* outBuffer) {
    uint8_t prefix[4];
    if (uint32_t code = source.Read(prefix, sizeof prefix)) return code;
    return InflateChunks(sink, source, LoadLE32(prefix), inBuffer, outBuffer);
}

}  // namespace quarls
