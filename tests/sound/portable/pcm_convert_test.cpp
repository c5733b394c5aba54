// The sample converters against a scalar model written from the rules (high
// byte plus 128, channels averaged or doubled, frames dropped or repeated),
// and the piecewise reader that feeds them.
#include "sound/portable/pcm_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using quarls::PcmConversion;
using quarls::WaveFormat;

WaveFormat Pcm(int channels, int bits, uint32_t rate, uint16_t tag = quarls::kWaveFormatPcm) {
    const uint16_t block = uint16_t(channels * bits / 8);
    return WaveFormat{tag, uint16_t(channels), rate, rate * block, block, uint16_t(bits), 0};
}

// The model: every sample on its own, in the plainest terms.
int32_t Sample(const std::vector<uint8_t>& data, const WaveFormat& f, size_t frame, int ch) {
    const size_t at = frame * f.blockAlign + size_t(ch) * (f.bitsPerSample / 8);
    if (f.bitsPerSample == 8) return data[at];
    return int16_t(uint16_t(data[at] | data[at + 1] << 8));
}

void Put(std::vector<uint8_t>& out, const WaveFormat& in, const WaveFormat& f, int32_t v) {
    if (in.bitsPerSample == 16 && f.bitsPerSample == 8) {
        out.push_back(uint8_t(((uint16_t(v) >> 8) + 128) % 256));
    } else if (in.bitsPerSample == 8 && f.bitsPerSample == 16) {
        const int32_t s = (v - 128) * 256;
        out.push_back(uint8_t(s & 0xFF));
        out.push_back(uint8_t((s >> 8) & 0xFF));
    } else if (f.bitsPerSample == 8) {
        out.push_back(uint8_t(v));
    } else {
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t((v >> 8) & 0xFF));
    }
}

std::vector<uint8_t> Model(const std::vector<uint8_t>& data, const WaveFormat& in,
                           const WaveFormat& out) {
    const size_t frames = data.size() / in.blockAlign;
    size_t step = 1, repeat = 1;
    if (out.samplesPerSec > in.samplesPerSec) repeat = out.samplesPerSec / in.samplesPerSec;
    if (out.samplesPerSec < in.samplesPerSec) step = in.samplesPerSec / out.samplesPerSec;
    std::vector<uint8_t> result;
    for (size_t frame = 0; frame < frames; frame += step) {
        const int32_t left = Sample(data, in, frame, 0);
        const int32_t right = in.channels == 2 ? Sample(data, in, frame, 1) : left;
        for (size_t r = 0; r < repeat; ++r) {
            if (out.channels == 1) {
                Put(result, in, out, in.channels == 2 ? (left + right) / 2 : left);
            } else {
                Put(result, in, out, left);
                Put(result, in, out, right);
            }
        }
    }
    return result;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = uint8_t(random());
    return bytes;
}

// A decoder's reader over a block: delivers what is left, counts its calls,
// and can fail after a number of calls.
struct BlockSource {
    const std::vector<uint8_t>* data;
    size_t position = 0;
    int calls = 0;
    int failOnCall = 0;  // 0: never
    uint32_t largestRequest = 0;

    static int32_t Read(void* context, uint8_t* buffer, uint32_t count, uint32_t* delivered) {
        auto& s = *static_cast<BlockSource*>(context);
        if (++s.calls == s.failOnCall) return 7;
        s.largestRequest = std::max(s.largestRequest, count);
        const size_t n = std::min<size_t>(count, s.data->size() - s.position);
        std::memcpy(buffer, s.data->data() + s.position, n);
        s.position += n;
        *delivered = uint32_t(n);
        return 0;
    }
};

quarls::PcmReader ReaderFor(const WaveFormat& in, const WaveFormat& out, const PcmConversion& plan,
                            std::vector<uint8_t>& buffer) {
    buffer.resize(plan.bufferBytes);
    return {plan.routine,
            plan.down,
            plan.up,
            quarls::PcmFrameBytes(in),
            quarls::PcmFrameBytes(out),
            buffer.data(),
            plan.bufferBytes};
}

struct RatePair {
    uint32_t in, out;
};

// Every channel and depth combination at equal, lowered and raised rates,
// including factors that do not divide evenly and a frame count that does
// not divide by them.
TEST(PcmConvert, EveryRoutineMatchesTheModel) {
    const RatePair rates[] = {{22050, 22050}, {44100, 22050}, {22050, 44100},
                              {22050, 48000}, {48000, 11025}, {8000, 44100}};
    uint32_t seed = 1;
    for (int inCh : {1, 2})
        for (int inBits : {8, 16})
            for (int outCh : {1, 2})
                for (int outBits : {8, 16})
                    for (const RatePair& rate : rates) {
                        const WaveFormat in = Pcm(inCh, inBits, rate.in);
                        const WaveFormat out = Pcm(outCh, outBits, rate.out);
                        SCOPED_TRACE(testing::Message()
                                     << inCh << "ch " << inBits << "-bit " << rate.in << " Hz -> "
                                     << outCh << "ch " << outBits << "-bit " << rate.out << " Hz");
                        PcmConversion plan;
                        ASSERT_TRUE(quarls::PlanPcmConversion(in, out, &plan));
                        const std::vector<uint8_t> data = RandomBytes(1001 * in.blockAlign, seed++);
                        const std::vector<uint8_t> want = Model(data, in, out);
                        std::vector<uint8_t> got(want.size() + 16, 0xEE);
                        const uint32_t frames =
                            plan.routine(got.data(), data.data(), 1001, plan.down, plan.up);
                        ASSERT_EQ(frames * out.blockAlign, want.size());
                        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
                        EXPECT_EQ(got[want.size()], 0xEE) << "wrote past its frames";
                    }
}

TEST(PcmConvert, PlanFactorsRatioAndBuffer) {
    PcmConversion plan;
    ASSERT_TRUE(quarls::PlanPcmConversion(Pcm(2, 16, 44100), Pcm(1, 8, 22050), &plan));
    EXPECT_EQ(plan.down, 2u);
    EXPECT_EQ(plan.up, 1u);
    EXPECT_EQ(plan.ratio, 0.125f);
    EXPECT_EQ(plan.bufferBytes, 211680u);  // 1.2 s of the source

    // Factors are integer quotients of the rates.
    ASSERT_TRUE(quarls::PlanPcmConversion(Pcm(1, 16, 22050), Pcm(1, 16, 48000), &plan));
    EXPECT_EQ(plan.up, 2u);
    EXPECT_EQ(plan.down, 1u);
    ASSERT_TRUE(quarls::PlanPcmConversion(Pcm(1, 8, 44100), Pcm(1, 8, 30000), &plan));
    EXPECT_EQ(plan.up, 1u);
    EXPECT_EQ(plan.down, 1u);
    // The buffer holds whole frames even when 1.2 s is not a whole number.
    ASSERT_TRUE(quarls::PlanPcmConversion(Pcm(2, 16, 11), Pcm(1, 16, 11), &plan));
    EXPECT_EQ(plan.bufferBytes % 4, 0u);
    EXPECT_GT(plan.bufferBytes, 0u);
}

TEST(PcmConvert, FormatsWithoutConverterAreRefused) {
    const struct {
        const char* what;
        WaveFormat in, out;
    } cases[] = {
        {"24-bit source", Pcm(2, 24, 44100), Pcm(2, 16, 44100)},
        {"24-bit output", Pcm(2, 16, 44100), Pcm(2, 24, 44100)},
        {"six channels", Pcm(6, 16, 44100), Pcm(2, 16, 44100)},
        {"no channels", Pcm(0, 16, 44100), Pcm(2, 16, 44100)},
        {"not PCM", Pcm(2, 16, 44100, 3), Pcm(2, 16, 44100)},
        {"source rate 0", Pcm(2, 16, 0), Pcm(2, 16, 44100)},
        {"output rate 0", Pcm(2, 16, 44100), Pcm(2, 16, 0)},
        {"buffer past the size limit", Pcm(2, 16, 0xFFFFFFFFu), Pcm(1, 8, 22050)},
    };
    for (const auto& c : cases) {
        PcmConversion plan;
        EXPECT_FALSE(quarls::PlanPcmConversion(c.in, c.out, &plan)) << c.what;
    }
}

// 44100 Hz stereo 16-bit read as 22050 Hz mono 8-bit: every other frame,
// its high byte moved to unsigned.
TEST(PcmConvert, ReadsTheHalvedRateAsUnsignedBytes) {
    const WaveFormat in = Pcm(2, 16, 44100), out = Pcm(1, 8, 22050);
    const int16_t values[] = {0, 0x1234, 0x7FFF, 5, -32768, 7, -1, 9};
    std::vector<uint8_t> data;
    for (int16_t v : values)
        for (int ch = 0; ch < 2; ++ch) {
            data.push_back(uint8_t(v & 0xFF));
            data.push_back(uint8_t(uint16_t(v) >> 8));
        }
    PcmConversion plan;
    ASSERT_TRUE(quarls::PlanPcmConversion(in, out, &plan));
    std::vector<uint8_t> buffer;
    BlockSource source{&data};
    uint8_t got[4];
    uint32_t written = 99;
    EXPECT_EQ(quarls::ReadConverted(ReaderFor(in, out, plan, buffer), got, 4, &written,
                                    BlockSource::Read, &source),
              0);
    EXPECT_EQ(written, 4u);
    const uint8_t want[] = {0x80, 0xFF, 0x00, 0x7F};
    EXPECT_EQ(0, std::memcmp(got, want, 4));
}

// Reads larger than the conversion buffer go in pieces that each fit it,
// give the same bytes as one conversion of the whole, report the bytes
// written and never write past the count.
TEST(PcmConvert, ReadsInPiecesThatFitTheBuffer) {
    const struct {
        const char* what;
        WaveFormat in, out;
        uint32_t sourceFrames;
        uint32_t count;  // bytes asked
    } cases[] = {
        {"lowered by 3", Pcm(2, 16, 33000), Pcm(1, 8, 11000), 100000, 40000},
        {"raised by 2, odd room", Pcm(1, 8, 8000), Pcm(2, 16, 16000), 30000, 4 * 20001},
        {"same rate", Pcm(2, 8, 8000), Pcm(1, 16, 8000), 50000, 2 * 50000},
        {"data ends first", Pcm(2, 16, 8000), Pcm(2, 8, 8000), 15000, 2 * 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PcmConversion plan;
        ASSERT_TRUE(quarls::PlanPcmConversion(c.in, c.out, &plan));
        const std::vector<uint8_t> data = RandomBytes(size_t(c.sourceFrames) * c.in.blockAlign, 5);
        const std::vector<uint8_t> whole = Model(data, c.in, c.out);
        std::vector<uint8_t> buffer;
        BlockSource source{&data};
        std::vector<uint8_t> got(c.count + 8, 0xEE);
        uint32_t written = 0;
        ASSERT_EQ(quarls::ReadConverted(ReaderFor(c.in, c.out, plan, buffer), got.data(), c.count,
                                        &written, BlockSource::Read, &source),
                  0);
        EXPECT_GT(source.calls, 1);
        EXPECT_LE(source.largestRequest, plan.bufferBytes);
        const uint32_t expected = std::min<uint32_t>(c.count, uint32_t(whole.size()));
        EXPECT_EQ(written, expected - expected % c.out.blockAlign);
        EXPECT_EQ(got[c.count], 0xEE) << "wrote past the count";
        // A raised frame that no longer fits whole is written as often as it
        // fits, which is where one long conversion has it too.
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + written, whole.begin()));
    }
}

TEST(PcmConvert, ReaderErrorsAndUnusableReaders) {
    const WaveFormat in = Pcm(1, 16, 8000), out = Pcm(1, 8, 8000);
    PcmConversion plan;
    ASSERT_TRUE(quarls::PlanPcmConversion(in, out, &plan));
    const std::vector<uint8_t> data = RandomBytes(2 * 30000, 9);
    std::vector<uint8_t> buffer, got(30000);
    const quarls::PcmReader reader = ReaderFor(in, out, plan, buffer);

    // A failing decoder: its result comes back with the bytes of the
    // pieces before it.
    BlockSource failing{&data};
    failing.failOnCall = 2;
    uint32_t written = 0;
    EXPECT_EQ(
        quarls::ReadConverted(reader, got.data(), 30000, &written, BlockSource::Read, &failing), 7);
    EXPECT_EQ(written, plan.bufferBytes / 2);

    quarls::PcmReader unusable[4] = {reader, reader, reader, reader};
    unusable[0].routine = nullptr;
    unusable[1].buffer = nullptr;
    unusable[2].down = 0;
    unusable[3].bufferBytes = 1;  // less than one frame
    for (const auto& r : unusable) {
        BlockSource source{&data};
        written = 5;
        EXPECT_EQ(quarls::ReadConverted(r, got.data(), 100, &written, BlockSource::Read, &source),
                  quarls::kPcmNotReady);
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(source.calls, 0);
    }
}

}  // namespace
