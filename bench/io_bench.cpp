// The platform-free stream pieces against memcpy, the bandwidth limit: the
// memory reader in chunks of 1 B to 64 KiB, the memory writer, and swapping
// big-endian word arrays in place.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/portable/byte_order.h"
#include "io/portable/memory_reader.h"
#include "io/portable/memory_writer.h"

namespace {

// One MiB, the amount every benchmark here moves per iteration.
constexpr uint32_t kBlock = 1 << 20;

std::vector<uint8_t>& Source() {
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> v(kBlock);
        // 7 * i + 3, cut to a byte, so the data is not constant.
        for (uint32_t i = 0; i < kBlock; ++i) v[i] = uint8_t(7 * i + 3);
        return v;
    }();
    return bytes;
}

void MemoryReaderChunks(benchmark::State& state) {
    const uint32_t chunk = uint32_t(state.range(0));
    std::vector<uint8_t> out(chunk);
    quarls::MemoryReader r;
    for (auto _ : state) {
        // Reset rewinds to the start each pass, and the loop reads until ReadInto returns nonzero;
        // with 4096-byte chunks that is 256 reads.
        r.Reset(Source().data(), kBlock);
        while (r.ReadInto(out.data(), chunk) == 0) benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
}

void MemcpyChunks(benchmark::State& state) {
    const uint32_t chunk = uint32_t(state.range(0));
    std::vector<uint8_t> out(chunk);
    for (auto _ : state) {
        const uint8_t* src = Source().data();
        // Stops when the next chunk would pass the end, so it makes the same number of copies as
        // the reader.
        for (uint32_t at = 0; at + chunk <= kBlock; at += chunk) {
            std::memcpy(out.data(), src + at, chunk);
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
}

// Returns 1 with *block moved to the resized block, or 0 with *block left as it was, since realloc
// keeps the old block when it fails.
int Resize(uint32_t size, void** block) {
    void* p = std::realloc(*block, size);
    if (!p) return 0;
    *block = p;
    return 1;
}

// Growing a block from nothing in 4 KiB writes (grow step 512, as the
// library's default).
void MemoryWriterGrowing(benchmark::State& state) {
    const uint32_t chunk = 4096;
    for (auto _ : state) {
        quarls::MemoryWriter w;
        w.Init();
        // 256 writes of 4 KiB build up the 1 MiB block.
        for (uint32_t at = 0; at < kBlock; at += chunk) w.WriteFrom(Source().data() + at, chunk, Resize);
        benchmark::DoNotOptimize(w.base);
        std::free(w.base);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
}

void SwapEach16(benchmark::State& state) {
    // Works on a private copy so that Source is never altered; each pass swaps the bytes back, so
    // passes alternate between the two byte orders.
    std::vector<uint8_t> data = Source();
    for (auto _ : state) {
        // kBlock / 2 16-bit words cover the whole MiB.
        quarls::SwapEach16(data.data(), kBlock / 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
}

void SwapEach32(benchmark::State& state) {
    std::vector<uint8_t> data = Source();
    for (auto _ : state) {
        quarls::SwapEach32(data.data(), kBlock / 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
}

void MemcpyWhole(benchmark::State& state) {
    std::vector<uint8_t> data(kBlock);
    for (auto _ : state) {
        std::memcpy(data.data(), Source().data(), kBlock);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
}

BENCHMARK(MemoryReaderChunks)->Arg(1)->Arg(4)->Arg(4096)->Arg(65536);
BENCHMARK(MemcpyChunks)->Arg(1)->Arg(4)->Arg(4096)->Arg(65536);
BENCHMARK(MemoryWriterGrowing);
BENCHMARK(SwapEach16);
BENCHMARK(SwapEach32);
BENCHMARK(MemcpyWhole);

}  // namespace
