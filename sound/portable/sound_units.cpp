// The sound output's unit conversions.
#include "sound/portable/sound_units.h"

#include <cmath>

#include "sound/portable/pcm_convert.h"

namespace quarls {

namespace {

constexpr uint64_t kLargestRing = uint64_t(256) << 20;

}  // namespace

int32_t VolumeToAttenuation(int32_t volume) {
    if (volume <= 0) return -10000;
    if (volume >= 1000) return 0;
    // 2000 * (log10(v) - 3): the logarithm of 10 or 100 may come out a hair
    // short of its integer, which truncation would turn into -1999; a value
    // that close to an integer is that integer (no other volume comes
    // within 1e-4 of one).
    const double exact = 2000.0 * (std::log10(double(volume)) - 3.0);
    const double nearest = std::round(exact);
    if (std::fabs(exact - nearest) < 1e-6) return int32_t(nearest);
    return int32_t(exact);  // toward zero
}

int32_t PanToDevice(int32_t pan) {
    if (pan < -1000) pan = -1000;
    if (pan > 1000) pan = 1000;
    return pan * 10;
}

uint32_t ClampFrequency(uint32_t hertz) {
    if (hertz == 0) return 0;
    if (hertz < 100) return 100;
    if (hertz > 100000) return 100000;
    return hertz;
}

uint32_t StreamRingBytes(const WaveFormat& format) {
    const uint64_t bytesPerSample = format.bitsPerSample / 8;
    const uint64_t bytes =
        uint64_t(format.channels) * bytesPerSample * format.samplesPerSec * 120 / 100;
    if (format.blockAlign == 0 || bytes == 0 || bytes > kLargestRing) return 0;
    return uint32_t(bytes - bytes % format.blockAlign);
}

uint32_t BytesToMs(const WaveFormat& format, uint32_t bytes) {
    const uint32_t perMs = format.avgBytesPerSec / 1000;
    return perMs == 0 ? 0 : bytes / perMs;
}

uint32_t MsToBytes(const WaveFormat& format, uint32_t ms, uint32_t length) {
    const uint64_t perMs = format.avgBytesPerSec / 1000;
    if (perMs == 0 || format.blockAlign == 0) return 0;
    uint64_t bytes = uint64_t(ms) * perMs;
    if (bytes > length) bytes = length;
    return uint32_t(bytes - bytes % format.blockAlign);
}

}  // namespace quarls
