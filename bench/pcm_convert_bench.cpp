// The sound decoders' sample converters: one second of source samples
// converted by the routine each format pair is given, in source MB/s and
// output frames per second, for the conversions players ask for most (CD
// quality to the common output formats, and the reverse widening).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sound/portable/pcm_convert.h"

namespace {

using quarls::WaveFormat;

WaveFormat Pcm(uint16_t channels, uint16_t bits, uint32_t rate) {
    const uint16_t block = uint16_t(channels * bits / 8);
    return WaveFormat{quarls::kWaveFormatPcm, channels, rate, rate * block, block, bits, 0};
}

struct Pair {
    const char* name;
    WaveFormat source, output;
};

const Pair kPairs[] = {
    {"44k1 stereo 16 -> 22k05 mono 8", Pcm(2, 16, 44100), Pcm(1, 8, 22050)},
    {"44k1 stereo 16 -> 44k1 mono 16", Pcm(2, 16, 44100), Pcm(1, 16, 44100)},
    {"44k1 stereo 16 -> 44k1 stereo 8", Pcm(2, 16, 44100), Pcm(2, 8, 44100)},
    {"22k05 mono 8 -> 44k1 stereo 16", Pcm(1, 8, 22050), Pcm(2, 16, 44100)},
    {"11k025 mono 16 -> 44k1 stereo 16", Pcm(1, 16, 11025), Pcm(2, 16, 44100)},
};

void Convert(benchmark::State& state, const Pair& pair) {
    quarls::PcmConversion plan{};
    if (!quarls::PlanPcmConversion(pair.source, pair.output, &plan) || !plan.routine) {
        state.SkipWithError("no converter for the pair");
        return;
    }
    const uint32_t sourceFrame = quarls::PcmFrameBytes(pair.source);
    const uint32_t outputFrame = quarls::PcmFrameBytes(pair.output);
    const uint32_t frames = pair.source.samplesPerSec;  // one second
    std::vector<uint8_t> source(size_t(frames) * sourceFrame);
    uint32_t x = 12345;
    for (uint8_t& b : source) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
    std::vector<uint8_t> out(size_t(frames) * plan.up * outputFrame + outputFrame);
    uint64_t written = 0;
    for (auto _ : state) {
        written += plan.routine(out.data(), source.data(), frames, plan.down, plan.up);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
    state.counters["out frames/s"] =
        benchmark::Counter(double(written), benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
    for (const Pair& pair : kPairs)
        benchmark::RegisterBenchmark((std::string("PcmConvert/") + pair.name).c_str(), Convert,
                                     pair);
    return true;
}();

}  // namespace
