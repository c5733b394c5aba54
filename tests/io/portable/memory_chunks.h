// The chunk interfaces over plain memory, for the native tests and fuzzers
// of the zlib loops: a source over a block of bytes and a sink into a fixed
// block that refuses what does not fit.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/portable/file_errors.h"
#include "io/portable/zlib_codec.h"

namespace quarls {

// Reading past the end copies what is left and gives FILE_ERR_EOF. With
// inPlace the source also lends its bytes where they lie.
struct MemoryChunkSource final : ChunkSource {
    const uint8_t* at;
    uint32_t left;
    uint32_t total;
    bool inPlace;
    MemoryChunkSource(const void* data, uint32_t size, bool lends = false)
        : at(static_cast<const uint8_t*>(data)), left(size), total(size), inPlace(lends) {}
    const uint8_t* ReadInPlace(uint32_t count) override {
        if (!inPlace || count == 0 || count > left) return nullptr;
        const uint8_t* lent = at;
        at += count;
        left -= count;
        return lent;
    }
    uint32_t Read(void* out, uint32_t count) override {
        const uint32_t n = count > left ? left : count;
        if (n) std::memcpy(out, at, n);
        at += n;
        left -= n;
        return n == count ? FILE_OK : FILE_ERR_EOF;
    }
    uint32_t Length() override { return total; }
};

// A write that does not fit whole writes nothing and gives FILE_ERR_BUFFERFULL.
// With lendsWindow the codec may also fill the room in place.
struct FixedChunkSink final : ChunkSink {
    uint8_t* at;
    uint32_t room;
    uint32_t written = 0;
    bool lendsWindow;
    FixedChunkSink(void* dest, uint32_t capacity, bool lends = false)
        : at(static_cast<uint8_t*>(dest)), room(capacity), lendsWindow(lends) {}
    uint8_t* Window(uint32_t* space) override {
        *space = lendsWindow ? room : 0;
        return at;
    }
    void Commit(uint32_t count) override {
        at += count;
        room -= count;
        written += count;
    }
    uint32_t Write(const void* data, uint32_t count) override {
        if (count > room) return FILE_ERR_BUFFERFULL;
        if (count) std::memcpy(at, data, count);
        at += count;
        room -= count;
        written += count;
        return FILE_OK;
    }
};

}  // namespace quarls
