// The sample converters: one template instantiated for every combination of
// source and output channels and bits and the way the rate changes, kept in
// one table indexed by those five choices.
#include "sound/portable/pcm_convert.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/portable/sizes.h"

namespace quarls {
namespace {

enum class Rate { Same, Lower, Higher };

int32_t Load(const uint8_t* p, uint8_t) { return *p; }
int32_t Load(const uint8_t* p, int16_t) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// A sample in the source's representation as the output's: 16-bit keeps its
// high byte, moved to unsigned; 8-bit moves to signed in the high byte.
template <class In, class Out>
void Store(uint8_t* p, int32_t v) {
    if constexpr (std::is_same_v<In, Out>) {
        const Out out = Out(v);
        std::memcpy(p, &out, sizeof out);
    } else if constexpr (std::is_same_v<Out, uint8_t>) {
        *p = uint8_t((uint16_t(v) >> 8) + 128);
    } else {
        const int16_t out = int16_t((v - 128) * 256);
        std::memcpy(p, &out, 2);
    }
}

// One output frame from one source frame; stereo to mono averages the two
// channels in the source's representation.
template <class In, class Out, int InCh, int OutCh>
void ConvertFrame(uint8_t* dest, const uint8_t* source) {
    const int32_t left = Load(source, In());
    if constexpr (InCh == 2 && OutCh == 1) {
        Store<In, Out>(dest, (left + Load(source + sizeof(In), In())) / 2);
    } else if constexpr (InCh == 1 && OutCh == 2) {
        Store<In, Out>(dest, left);
        Store<In, Out>(dest + sizeof(Out), left);
    } else {
        Store<In, Out>(dest, left);
        if constexpr (InCh == 2)
            Store<In, Out>(dest + sizeof(Out), Load(source + sizeof(In), In()));
    }
}

template <class In, class Out, int InCh, int OutCh, Rate R>
uint32_t Convert(uint8_t* dest, const uint8_t* source, uint32_t frames, uint32_t down,
                 uint32_t up) {
    constexpr size_t inBytes = sizeof(In) * InCh, outBytes = sizeof(Out) * OutCh;
    const uint32_t step = R == Rate::Lower ? down : 1;
    const uint32_t kept = uint32_t((uint64_t(frames) + step - 1) / step);
    const size_t stride = size_t(step) * inBytes;
    for (uint32_t i = 0; i < kept; ++i) {
        ConvertFrame<In, Out, InCh, OutCh>(dest, source + i * stride);
        dest += outBytes;
        if constexpr (R == Rate::Higher) {
            for (uint32_t k = 1; k < up; ++k, dest += outBytes)
                std::memcpy(dest, dest - outBytes, outBytes);
        }
    }
    return R == Rate::Higher ? kept * up : kept;
}

// Table index: source channels, source 16-bit, output channels, output
// 16-bit, rate (the last varies fastest).
constexpr size_t kRates = 3;
constexpr size_t Index(int inCh, bool in16, int outCh, bool out16, Rate rate) {
    return ((((size_t(inCh - 1) * 2 + in16) * 2 + size_t(outCh - 1)) * 2 + out16) * kRates) +
           size_t(rate);
}

template <size_t I>
uint32_t ConvertAt(uint8_t* dest, const uint8_t* source, uint32_t frames, uint32_t down,
                   uint32_t up) {
    constexpr Rate rate = Rate(I % kRates);
    constexpr bool out16 = (I / kRates) % 2, in16 = (I / kRates / 4) % 2;
    constexpr int outCh = int(I / kRates / 2) % 2 + 1, inCh = int(I / kRates / 8) % 2 + 1;
    using In = std::conditional_t<in16, int16_t, uint8_t>;
    using Out = std::conditional_t<out16, int16_t, uint8_t>;
    return Convert<In, Out, inCh, outCh, rate>(dest, source, frames, down, up);
}

template <size_t... I>
constexpr std::array<PcmConvertRoutine, sizeof...(I)> MakeTable(std::index_sequence<I...>) {
    return {&ConvertAt<I>...};
}

constexpr auto kRoutines = MakeTable(std::make_index_sequence<16 * kRates>());
static_assert(Index(2, true, 2, true, Rate::Higher) == kRoutines.size() - 1, "table order");

// 1.2 seconds of a format in bytes, as the format's own arithmetic gives it.
uint64_t BytesFor1200Ms(const WaveFormat& format) {
    return uint64_t(PcmFrameBytes(format)) * format.samplesPerSec * 120 / 100;
}

}  // namespace

uint32_t PcmFrameBytes(const WaveFormat& format) {
    if (format.formatTag != kWaveFormatPcm || format.samplesPerSec == 0) return 0;
    if (format.channels != 1 && format.channels != 2) return 0;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return 0;
    return uint32_t(format.channels) * (format.bitsPerSample / 8);
}

bool SamePcmLayout(const WaveFormat& a, const WaveFormat& b) {
    return a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
           a.bitsPerSample == b.bitsPerSample;
}

bool PlanPcmConversion(const WaveFormat& source, const WaveFormat& output, PcmConversion* plan) {
    const uint32_t sourceFrame = PcmFrameBytes(source), outputFrame = PcmFrameBytes(output);
    if (sourceFrame == 0 || outputFrame == 0) return false;
    const uint64_t sourceBytes = BytesFor1200Ms(source);
    const auto bufferBytes = BlockBytes(int64_t(sourceBytes / sourceFrame), sourceFrame);
    if (!bufferBytes || *bufferBytes == 0) return false;

    Rate rate = Rate::Same;
    plan->down = plan->up = 1;
    if (output.samplesPerSec > source.samplesPerSec) {
        rate = Rate::Higher;
        plan->up = output.samplesPerSec / source.samplesPerSec;
    } else if (output.samplesPerSec < source.samplesPerSec) {
        rate = Rate::Lower;
        plan->down = source.samplesPerSec / output.samplesPerSec;
    }
    plan->routine = kRoutines[Index(source.channels, source.bitsPerSample == 16, output.channels,
                                    output.bitsPerSample == 16, rate)];
    plan->ratio = float(BytesFor1200Ms(output)) / float(sourceBytes);
    plan->bufferBytes = *bufferBytes;
    return true;
}

int32_t ReadConverted(const PcmReader& r, uint8_t* dest, uint32_t count, uint32_t* written,
                      PcmSourceRead read, void* context) {
    *written = 0;
    constexpr uint32_t kMaxFrameBytes = 8;
    if (!r.routine || !r.buffer || !read || r.down == 0 || r.up == 0 || r.sourceFrameBytes == 0 ||
        r.outputFrameBytes == 0 || r.outputFrameBytes > kMaxFrameBytes)
        return kPcmNotReady;
    // Pieces hold whole groups of `down` frames, so every piece keeps the
    // same frames of the stream as one long read would.
    const uint64_t bufferFrames = r.bufferBytes / r.sourceFrameBytes / r.down * uint64_t(r.down);
    if (bufferFrames == 0) return kPcmNotReady;

    uint32_t done = 0;
    for (;;) {
        const uint32_t room = (count - done) / r.outputFrameBytes;
        if (room == 0) return 0;
        const uint64_t fitting = uint64_t(room / r.up) * r.down;
        const bool partial = fitting == 0;  // one raised frame gives more than fits
        const uint32_t frames = partial ? 1 : uint32_t(std::min(fitting, bufferFrames));
        uint32_t got = 0;
        const int32_t result = read(context, r.buffer, frames * r.sourceFrameBytes, &got);
        if (result != 0) return result;
        const uint32_t gotFrames = std::min(got, frames * r.sourceFrameBytes) / r.sourceFrameBytes;
        if (partial) {
            if (gotFrames == 0) return 0;
            uint8_t one[kMaxFrameBytes];
            r.routine(one, r.buffer, 1, 1, 1);
            for (uint32_t k = 0; k < room; ++k, done += r.outputFrameBytes)
                std::memcpy(dest + done, one, r.outputFrameBytes);
            *written = done;
            return 0;
        }
        done += r.routine(dest + done, r.buffer, gotFrames, r.down, r.up) * r.outputFrameBytes;
        *written = done;
        if (gotFrames < frames) return 0;  // the data ended
    }
}

}  // namespace quarls
