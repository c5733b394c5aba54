// The sound output's unit conversions: volume to attenuation, pan, the
// frequency clamps, the streaming ring and millisecond conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/portable/pcm_convert.h"
#include "sound/portable/sound_units.h"

namespace {

using quarls::WaveFormat;

WaveFormat Pcm(uint16_t channels, uint16_t bits, uint32_t rate) {
    const uint16_t block = uint16_t(channels * bits / 8);
    return WaveFormat{1, channels, rate, rate * block, block, bits, 0};
}

TEST(SoundUnits, VolumeToAttenuation) {
    const struct {
        int32_t volume, attenuation;
    } cases[] = {{1000, 0},   {100, -2000},        {10, -4000},   {1, -6000},
                 {500, -602}, {0, -10000},         {-5, -10000},  {1500, 0},
                 {999, 0},    {900, -91},          {250, -1204},  {50, -2602},
                 {2, -5397},  {INT32_MIN, -10000}, {INT32_MAX, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(quarls::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

// Every volume against a long double reference truncated toward zero:
// only the powers of ten sit on integers, and the rest are far enough from
// one that the nudge never changes them.
TEST(SoundUnits, VolumeMatchesTheLogarithmOverTheWholeRange) {
    int32_t previous = -10000;
    for (int32_t v = 1; v < 1000; ++v) {
        const long double exact = 2000.0L * std::log10((long double)v / 1000.0L);
        const long double nearest = std::round(exact);
        const bool integral = v == 1 || v == 10 || v == 100;
        if (!integral) EXPECT_GT(std::fabs(exact - nearest), 1e-4L) << v;
        const int32_t want = integral ? int32_t(nearest) : int32_t(exact);
        ASSERT_EQ(quarls::VolumeToAttenuation(v), want) << v;
        ASSERT_GE(want, previous) << v;
        previous = want;
    }
}

TEST(SoundUnits, PanAndFrequency) {
    const struct {
        int32_t pan, device;
    } pans[] = {{0, 0},          {1000, 10000}, {-50, -500},
                {-2000, -10000}, {5000, 10000}, {-1000, -10000}};
    for (const auto& c : pans) EXPECT_EQ(quarls::PanToDevice(c.pan), c.device) << c.pan;

    const struct {
        uint32_t in, out;
    } rates[] = {{0, 0},           {50, 100},        {99, 100},
                 {100, 100},       {44100, 44100},   {100000, 100000},
                 {100001, 100000}, {200000, 100000}, {UINT32_MAX, 100000}};
    for (const auto& c : rates) EXPECT_EQ(quarls::ClampFrequency(c.in), c.out) << c.in;
}

// 1.2 seconds, rounded down to a whole block; formats that make no ring.
TEST(SoundUnits, StreamRingIsWholeBlocks) {
    EXPECT_EQ(quarls::StreamRingBytes(Pcm(2, 16, 44100)), 211680u);
    EXPECT_EQ(quarls::StreamRingBytes(Pcm(1, 8, 22050)), 26460u);
    // Stereo 16-bit at 11 Hz: 52.8 -> 52 (whole blocks of 4); at 13 Hz:
    // 62.4 -> 62 -> 60.
    EXPECT_EQ(quarls::StreamRingBytes(Pcm(2, 16, 11)), 52u);
    EXPECT_EQ(quarls::StreamRingBytes(Pcm(2, 16, 13)), 60u);
    EXPECT_EQ(quarls::StreamRingBytes(Pcm(1, 16, 7)), 16u);  // 16.8 -> 16
    EXPECT_EQ(quarls::StreamRingBytes(Pcm(1, 8, 0)), 0u);
    EXPECT_EQ(quarls::StreamRingBytes(Pcm(0, 8, 44100)), 0u);
    WaveFormat noBlock = Pcm(2, 16, 44100);
    noBlock.blockAlign = 0;
    EXPECT_EQ(quarls::StreamRingBytes(noBlock), 0u);
    // 65535 channels at 4 GHz would need far more than any buffer holds.
    EXPECT_EQ(quarls::StreamRingBytes(Pcm(65535, 16, 0xFFFFFFFFu)), 0u);
}

TEST(SoundUnits, MillisecondConversions) {
    // 176400 bytes a second count as 176 whole bytes a millisecond.
    const WaveFormat cd = Pcm(2, 16, 44100);
    EXPECT_EQ(quarls::BytesToMs(cd, 176400), 1002u);
    EXPECT_EQ(quarls::BytesToMs(cd, 176), 1u);
    EXPECT_EQ(quarls::BytesToMs(cd, 175), 0u);
    EXPECT_EQ(quarls::MsToBytes(cd, 500, 176400), 88000u);
    EXPECT_EQ(quarls::MsToBytes(cd, 5000, 176400), 176400u);  // held to the length
    EXPECT_EQ(quarls::MsToBytes(cd, 5000, 1001), 1000u);      // then whole blocks
    EXPECT_EQ(quarls::MsToBytes(cd, 0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFCu);

    // Fewer than 1000 bytes a second, or no block alignment: 0, never a
    // division by zero.
    WaveFormat slow = Pcm(1, 8, 999);
    EXPECT_EQ(quarls::BytesToMs(slow, 5000), 0u);
    EXPECT_EQ(quarls::MsToBytes(slow, 5000, 100000), 0u);
    WaveFormat noBlock = cd;
    noBlock.blockAlign = 0;
    EXPECT_EQ(quarls::MsToBytes(noBlock, 10, 100000), 0u);
}

TEST(SoundUnits, RingDistance) {
    const struct {
        uint32_t from, to, size, distance;
    } cases[] = {{0, 0, 100, 0},   {10, 30, 100, 20}, {90, 10, 100, 20}, {99, 0, 100, 1},
                 {0, 99, 100, 99}, {5, 5, 0, 0},      {150, 20, 100, 70}};
    for (const auto& c : cases)
        EXPECT_EQ(quarls::RingDistance(c.from, c.to, c.size), c.distance)
            << c.from << " " << c.to << " " << c.size;
    EXPECT_EQ(quarls::SilenceByte(8), 128);
    EXPECT_EQ(quarls::SilenceByte(16), 0);
}

}  // namespace
