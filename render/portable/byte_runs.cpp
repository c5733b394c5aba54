/*
 * Encodes and decodes byte run-length streams of 1-, 2- or 3-byte pixels. The mode word chooses
 * the pixel size through ByteRunPixelBytes, and each public call dispatches to a template fixed on
 * that size. Encoding and measuring share one walk that differs only in its sink, one counting
 * bytes and one writing them, so a measured size always matches what is written. Decoding is
 * bounded by both capacity and sourceSize and reports overrun and truncation separately.
 */
#include "render/portable/byte_runs.h"

#include <algorithm>
#include <cstring>

namespace quarls {
namespace {

// The largest count a repeat control byte below 128 can carry.
constexpr size_t kMaxTokenPixels = 127;
// A literal's control byte is this base plus its pixel count, so 1 to 127 pixels give 129 to 255.
constexpr uint8_t kLiteralBase = 128;

// Assembles a pixel little-endian for equality tests only: bytes 01 02 03 give 0x030201.
template <size_t N>
uint32_t PixelAt(const uint8_t* p) {
    uint32_t v = p[0];
    if constexpr (N > 1) v |= uint32_t(p[1]) << 8;
    if constexpr (N > 2) v |= uint32_t(p[2]) << 16;
    return v;
}

// Whether pixel i starts a run that ends a literal token: three equal bytes
// for one-byte pixels, two equal pixels otherwise. Pixels past the input
// never count as equal.
template <size_t N>
bool BeginsRun(const uint8_t* source, size_t pixels, size_t i) {
    // A two-byte repeat token costs as much as two literal bytes, so one-byte pixels need three
    // equal bytes to end a literal.
    if constexpr (N == 1) {
        return i + 2 < pixels && source[i] == source[i + 1] && source[i] == source[i + 2];
    } else {
        return i + 1 < pixels && PixelAt<N>(source + i * N) == PixelAt<N>(source + (i + 1) * N);
    }
}

struct CountingSink {
    size_t size = 0;
    void Byte(uint8_t) { ++size; }
    void Bytes(const uint8_t*, size_t n) { size += n; }
};

// Writes without bounds checks; out must hold the size the counting walk gives.
struct WritingSink {
    uint8_t* out;
    size_t size = 0;
    void Byte(uint8_t b) { out[size++] = b; }
    void Bytes(const uint8_t* p, size_t n) {
        std::memcpy(out + size, p, n);
        size += n;
    }
};

// The one walk that both measures and encodes, so the two always agree.
template <size_t N, class Sink>
size_t WalkByteRuns(const uint8_t* source, size_t count, Sink& sink) {
    // A trailing partial pixel is dropped: 7 bytes at N = 3 make 2 pixels.
    const size_t pixels = count / N;
    size_t i = 0;
    while (i < pixels) {
        const uint32_t first = PixelAt<N>(source + i * N);
        size_t run = 1;
        while (run < kMaxTokenPixels && i + run < pixels &&
               PixelAt<N>(source + (i + run) * N) == first)
            ++run;
        // Two or more equal pixels become one repeat token: five pixels of 0xAA at N = 1 encode as
        // 05 AA.
        if (run >= 2) {
            sink.Byte(uint8_t(run));
            sink.Bytes(source + i * N, N);
            i += run;
            continue;
        }
        size_t take = 1;
        while (take < kMaxTokenPixels && i + take < pixels &&
               !BeginsRun<N>(source, pixels, i + take))
            ++take;
        // Three literal pixels get control byte 131.
        sink.Byte(uint8_t(kLiteralBase + take));
        sink.Bytes(source + i * N, take * N);
        i += take;
    }
    // The end byte is always written, so an empty input encodes to the single byte 0.
    sink.Byte(0);
    return sink.size;
}

// Repeats one pixel over `bytes` bytes; the last pixel may be cut short.
template <size_t N>
void FillPixels(uint8_t* dest, const uint8_t* pixel, size_t bytes) {
    if (bytes == 0) return;  // dest may be null when the capacity is 0
    if constexpr (N == 1) {
        std::memset(dest, pixel[0], bytes);
    } else {
        size_t k = 0;
        // Whole pixels first, then the leading bytes of one more: 7 bytes at N = 3 are two full
        // copies plus the pixel's first byte.
        for (; k + N <= bytes; k += N) std::memcpy(dest + k, pixel, N);
        for (size_t j = 0; k < bytes; ++k, ++j) dest[k] = pixel[j];
    }
}

template <size_t N>
ByteRunsDecoded Decode(uint8_t* dest, size_t capacity, const uint8_t* source, size_t sourceSize) {
    size_t in = 0, out = 0;
    for (;;) {
        // Running out of source before an end byte reports truncation.
        if (in >= sourceSize) return {out, false, true};
        const uint8_t c = source[in++];
        if (c == 0) return {out, false, false};
        // Control 128 is a literal of zero pixels: it consumes nothing and decoding goes on.
        const bool repeat = c < kLiteralBase;
        const size_t bytes = (repeat ? c : c - kLiteralBase) * N;
        // out never exceeds capacity, so this subtraction cannot wrap.
        const size_t take = std::min(bytes, capacity - out);
        if (repeat) {
            // A repeat whose pixel is cut off by the source end writes nothing for that token.
            if (sourceSize - in < N) return {out, false, true};
            FillPixels<N>(dest + out, source + in, take);
            in += N;
        } else {
            const size_t present = std::min(bytes, sourceSize - in);
            // Skipped when nothing is copied, so a null dest with capacity 0 is never passed to
            // memcpy.
            if (const size_t copied = std::min(take, present))
                std::memcpy(dest + out, source + in, copied);
            // Truncation is checked before overrun, so a token short on both sides reports
            // truncated.
            if (present < take) return {out + present, false, true};
            in += present;
        }
        out += take;
        // Capacity 4 and a repeat of 3 two-byte pixels give bytes 6, take 4: 4 bytes written and
        // overrun set.
        if (take < bytes) return {out, true, false};
    }
}

}  // namespace

// Higher bits win: mode 6 gives 3 and mode 3 gives 2.
int ByteRunPixelBytes(uint32_t mode) {
    if (mode & 4) return 3;
    if (mode & 2) return 2;
    if (mode & 1) return 1;
    return 0;
}

ByteRunsDecoded DecodeByteRuns(uint8_t* dest, size_t capacity, const uint8_t* source,
                               size_t sourceSize, uint32_t mode) {
    switch (ByteRunPixelBytes(mode)) {
        case 1: return Decode<1>(dest, capacity, source, sourceSize);
        case 2: return Decode<2>(dest, capacity, source, sourceSize);
        case 3: return Decode<3>(dest, capacity, source, sourceSize);
        // A mode that codes nothing writes nothing and reports neither overrun nor truncation.
        default: return {0, false, false};
    }
}

size_t EncodeByteRuns(uint8_t* dest, const uint8_t* source, size_t count, uint32_t mode) {
    WritingSink sink{dest};
    switch (ByteRunPixelBytes(mode)) {
        case 1: return WalkByteRuns<1>(source, count, sink);
        case 2: return WalkByteRuns<2>(source, count, sink);
        case 3: return WalkByteRuns<3>(source, count, sink);
        default: return 0;
    }
}

size_t MeasureByteRuns(const uint8_t* source, size_t count, uint32_t mode) {
    CountingSink sink;
    switch (ByteRunPixelBytes(mode)) {
        case 1: return WalkByteRuns<1>(source, count, sink);
        case 2: return WalkByteRuns<2>(source, count, sink);
        case 3: return WalkByteRuns<3>(source, count, sink);
        default: return 0;
    }
}

}  // namespace quarls
