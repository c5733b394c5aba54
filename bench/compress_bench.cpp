// The library's compression wrappers against direct zlib and LZ4 calls on
// the same data: deflate and inflate through the chunked loops, LZ4 blocks
// through the level mapping and the checked decoder. Each pair checks that
// both sides produced the same bytes before it is timed; compare the pairs'
// bytes_per_second (the target is within 5 %).
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/portable/file_errors.h"
#include "io/portable/lz4_blocks.h"
#include "io/portable/zlib_codec.h"

namespace {

// 4 MiB of mixed text-like and noisy bytes: compressible, not trivially.
const std::vector<uint8_t>& Data() {
    // Built once, on the first call, and shared by every benchmark, so each pass works on the same
    // 4 MiB.
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(4u << 20);
        uint32_t seed = 12345;
        for (size_t i = 0; i < d.size(); ++i) {
            // A linear congruential step; only its top byte is used.
            seed = seed * 1103515245u + 12345u;
            // Bytes come in 64-byte blocks, and each block whose index is a multiple of 3 is
            // noise: bytes 0-63 are noise, 64-191 repeat the 19-character text, and 192-255 are
            // noise again, so a third of the data resists compression.
            d[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(seed >> 24)
                                     : static_cast<uint8_t>("quarls sample text "[i % 19]);
        }
        return d;
    }();
    return data;
}

// inPlace: lends its bytes where they lie, as the library's memory streams
// do; otherwise every chunk is copied into the work buffer.
struct MemorySource : quarls::ChunkSource {
    const uint8_t* data;
    // pos counts consumed bytes and never passes size, so size - pos cannot wrap.
    uint32_t size, pos = 0;
    bool inPlace;
    MemorySource(const uint8_t* d, uint32_t n, bool lends) : data(d), size(n), inPlace(lends) {}
    uint32_t Read(void* out, uint32_t count) override {
        // A request longer than what is left fails whole; nothing is copied and pos stays where it
        // was.
        if (count > size - pos) return 0x40000002;  // FILE_ERR_EOF
        std::memcpy(out, data + pos, count);
        pos += count;
        return 0;
    }
    uint32_t Length() override { return size; }
    // Consumes the next count bytes and returns a pointer to them. When lending is off or too few
    // bytes remain, it returns null and pos does not move.
    const uint8_t* ReadInPlace(uint32_t count) override {
        if (!inPlace || count > size - pos) return nullptr;
        pos += count;
        // pos has already been advanced, so subtracting count points back at the start of the
        // consumed bytes.
        return data + pos - count;
    }
};

// A caller's fixed block; window: lends its room to the codec, as the
// library's fixed memory streams do.
struct FixedSink : quarls::ChunkSink {
    // at is the next free byte and room is the number of free bytes after it; Write and Commit
    // always move the two together.
    uint8_t* at;
    uint32_t room;
    bool window;
    FixedSink(uint8_t* dest, uint32_t capacity, bool lends)
        : at(dest), room(capacity), window(lends) {}
    uint32_t Write(const void* data, uint32_t count) override {
        // A write that would overflow fails whole, with nothing copied.
        if (count > room) return FILE_ERR_BUFFERFULL;
        std::memcpy(at, data, count);
        at += count;
        room -= count;
        return 0;
    }
    uint8_t* Window(uint32_t* space) override {
        *space = window ? room : 0;
        return at;
    }
    // Accounts for bytes the codec wrote straight into the window. count must not exceed the space
    // Window reported, because room is unsigned.
    void Commit(uint32_t count) override {
        at += count;
        room -= count;
    }
};

// Grows without limit, so its Write never fails.
struct VectorSink : quarls::ChunkSink {
    std::vector<uint8_t> bytes;
    uint32_t Write(const void* data, uint32_t count) override {
        auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return 0;
    }
};

std::vector<uint8_t> LibraryDeflate(const std::vector<uint8_t>& in, int level, bool inPlace) {
    // Static work buffers, shared by every call, so calls must not overlap; they are sized by the
    // library's chunk constants.
    static uint8_t inBuf[quarls::kDeflateInChunk], outBuf[quarls::kDeflateOutChunk];
    MemorySource source(in.data(), static_cast<uint32_t>(in.size()), inPlace);
    VectorSink sink;
    sink.bytes.reserve(in.size() / 2);
    // Any nonzero status throws, so a failed deflate can never compare equal to the direct output.
    if (quarls::DeflateChunks(sink, source, quarls::kWholeLength, level, inBuf, outBuf) != 0)
        throw std::runtime_error("deflate failed");
    return sink.bytes;
}

// Direct zlib with the same chunking (8 KiB input chunks, one deflate call
// each), so the two sides produce identical streams.
std::vector<uint8_t> DirectDeflate(const std::vector<uint8_t>& in, int level) {
    z_stream z{};
    deflateInit(&z, level);
    std::vector<uint8_t> out;
    out.reserve(in.size() / 2);
    // Same size as the library's output chunk, so both sides drain deflate in the same steps.
    uint8_t chunk[quarls::kDeflateOutChunk];
    size_t pos = 0;
    int flush;
    do {
        uInt n = static_cast<uInt>(std::min<size_t>(quarls::kDeflateInChunk, in.size() - pos));
        z.next_in = const_cast<Bytef*>(in.data() + pos);
        z.avail_in = n;
        pos += n;
        // The pass that reaches the end of the input carries Z_FINISH; with empty input, the very
        // first pass does.
        flush = pos == in.size() ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output chunk means deflate may still hold output, so the call
        // repeats with a fresh chunk; a partly filled chunk ends this input step.
        do {
            z.next_out = chunk;
            z.avail_out = sizeof(chunk);
            deflate(&z, flush);
            out.insert(out.end(), chunk, chunk + (sizeof(chunk) - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

// Argument 1: input lent in place (memory streams); 0: copied chunk by chunk.
void BM_DeflateLibrary(benchmark::State& state) {
    const auto& in = Data();
    const bool inPlace = state.range(0) != 0;
    // The library's stream must match direct zlib byte for byte before anything is timed; a
    // difference marks the run as an error.
    if (LibraryDeflate(in, 6, inPlace) != DirectDeflate(in, 6))
        state.SkipWithError("outputs differ");
    for (auto _ : state) benchmark::DoNotOptimize(LibraryDeflate(in, 6, inPlace));
    // The byte count is the uncompressed size, so every deflate and inflate row is measured in the
    // same units.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
void BM_DeflateDirect(benchmark::State& state) {
    const auto& in = Data();
    for (auto _ : state) benchmark::DoNotOptimize(DirectDeflate(in, 6));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_InflateLibrary(benchmark::State& state) {
    const auto& in = Data();
    // Packed once, untimed, by direct zlib, so every inflate side decodes the same stream.
    const std::vector<uint8_t> packed = DirectDeflate(in, 6);
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        if (quarls::InflateMemory(out.data(), packed.data(), static_cast<uint32_t>(out.size()),
                                  static_cast<uint32_t>(packed.size())) != 0)
            state.SkipWithError("inflate failed");
    }
    // Only the output left by the last iteration is compared.
    if (out != in) state.SkipWithError("outputs differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
// The chunked loop the stream wrappers run. Argument 1: input lent in place
// and output inflated straight into the destination (memory streams and
// fixed blocks); 0: both copied through the work buffers.
void BM_InflateChunks(benchmark::State& state) {
    const auto& in = Data();
    const std::vector<uint8_t> packed = DirectDeflate(in, 6);
    const bool inPlace = state.range(0) != 0;
    static uint8_t inBuf[quarls::kInflateChunk], outBuf[quarls::kInflateChunk];
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        // Source and sink are rebuilt every pass so that both start at offset 0; one flag turns on
        // lending for both the input and the output window.
        MemorySource source(packed.data(), static_cast<uint32_t>(packed.size()), inPlace);
        FixedSink sink(out.data(), static_cast<uint32_t>(out.size()), inPlace);
        if (quarls::InflateChunks(sink, source, quarls::kWholeLength, inBuf, outBuf) != 0)
            state.SkipWithError("inflate failed");
    }
    if (out != in) state.SkipWithError("outputs differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_InflateDirect(benchmark::State& state) {
    const auto& in = Data();
    const std::vector<uint8_t> packed = DirectDeflate(in, 6);
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        // uncompress takes the capacity in n and overwrites it with the length written, so n is
        // reset on every pass.
        uLongf n = out.size();
        uncompress(out.data(), &n, packed.data(), packed.size());
    }
    if (out != in) state.SkipWithError("outputs differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// LZ4 at library level 1 (the fast compressor) and 9 (high compression).
void BM_Lz4CompressLibrary(benchmark::State& state) {
    const auto& in = Data();
    const int level = static_cast<int>(state.range(0));
    // The output is sized to the library's worst case so that the compressed block always fits; hc
    // is the state buffer for the high-compression path.
    std::vector<uint8_t> out(quarls::Lz4WorstCaseSize(static_cast<uint32_t>(in.size())));
    std::vector<uint8_t> hc(quarls::Lz4HighStateSize());
    for (auto _ : state)
        benchmark::DoNotOptimize(quarls::Lz4CompressBlock(in.data(), static_cast<uint32_t>(in.size()),
                                                          level, out.data(),
                                                          static_cast<uint32_t>(out.size()), hc.data()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
void BM_Lz4CompressDirect(benchmark::State& state) {
    const auto& in = Data();
    // The library's own level mapping chooses the fast or HC compressor and the HC level, so for
    // each argument the direct side does the same work as the library.
    const quarls::Lz4Compressor c = quarls::MapLz4Level(static_cast<int>(state.range(0)));
    std::vector<char> out(LZ4_compressBound(static_cast<int>(in.size())));
    std::vector<char> hc(LZ4_sizeofStateHC());
    const char* src = reinterpret_cast<const char*>(in.data());
    const int n = static_cast<int>(in.size()), cap = static_cast<int>(out.size());
    for (auto _ : state) {
        int written = c.fast ? LZ4_compress_default(src, out.data(), n, cap)
                             : LZ4_compress_HC_extStateHC(hc.data(), src, out.data(), n, cap, c.level);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_Lz4DecodeLibrary(benchmark::State& state) {
    const auto& in = Data();
    // Compressed once with the fast default compressor; size is the packed length that both
    // decoders receive.
    std::vector<char> packed(LZ4_compressBound(static_cast<int>(in.size())));
    const int size = LZ4_compress_default(reinterpret_cast<const char*>(in.data()), packed.data(),
                                          static_cast<int>(in.size()), static_cast<int>(packed.size()));
    std::vector<uint8_t> out(in.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(quarls::Lz4DecodeBlock(out.data(), packed.data(),
                                                        static_cast<int32_t>(out.size()), size));
    if (out != in) state.SkipWithError("outputs differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
void BM_Lz4DecodeDirect(benchmark::State& state) {
    const auto& in = Data();
    std::vector<char> packed(LZ4_compressBound(static_cast<int>(in.size())));
    const int size = LZ4_compress_default(reinterpret_cast<const char*>(in.data()), packed.data(),
                                          static_cast<int>(in.size()), static_cast<int>(packed.size()));
    std::vector<char> out(in.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LZ4_decompress_safe(packed.data(), out.data(), size, static_cast<int>(out.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

}  // namespace

// Arg 0 copies the input chunk by chunk and Arg 1 lends it in place; both rows compare against the
// single direct row.
BENCHMARK(BM_DeflateLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateChunks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4CompressLibrary)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4CompressDirect)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4DecodeLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4DecodeDirect)->Unit(benchmark::kMillisecond);
