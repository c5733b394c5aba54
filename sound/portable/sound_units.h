// The sound output's arithmetic: volume and pan in the device's units, the
// frequency clamps, the streaming ring's size, millisecond conversions and
// distances around the ring. Plain integer arithmetic on wave format
// values, so the platform-free tests pin every rounding rule.
#pragma once

#include <cstdint>

namespace quarls {

struct WaveFormat;

// Volume 0 .. 1000 as attenuation in hundredths of a decibel:
// 2000 * log10(volume / 1000) truncated toward zero, exact where the
// logarithm is an integer (100 gives -2000, 10 gives -4000); -10000 at or
// below 0, 0 at or above 1000.
int32_t VolumeToAttenuation(int32_t volume);

// Pan -1000 (left) .. 1000 (right) as the device's -10000 .. 10000.
int32_t PanToDevice(int32_t pan);

// 0 stays 0 (the sound's own rate); anything else is held to 100 .. 100000 Hz.
uint32_t ClampFrequency(uint32_t hertz);

// The streaming ring: 1.2 seconds of the format (channels x bytes per sample
// x rate x 120 / 100), rounded down to a whole block so that positions in it
// always fall on sample frames. 0 for a format without channels, bits, rate
// or block alignment, or one whose ring would pass 256 MB.
uint32_t StreamRingBytes(const WaveFormat& format);

// Bytes of the format as milliseconds: bytes / (average bytes per second /
// 1000). 0 when the format plays fewer than 1000 bytes a second.
uint32_t BytesToMs(const WaveFormat& format, uint32_t bytes);

// Milliseconds as a byte offset: the other way round, held to `length` and
// rounded down to a whole block. 0 for fewer than 1000 bytes a second or a
// block alignment of 0.
uint32_t MsToBytes(const WaveFormat& format, uint32_t ms, uint32_t length);

// Bytes from `from` forward to `to` around a ring of `size` bytes (0 when
// they are equal or the ring is empty).
inline uint32_t RingDistance(uint32_t from, uint32_t to, uint32_t size) {
    if (size == 0) return 0;
    from %= size;
    to %= size;
    return to >= from ? to - from : size - from + to;
}

// The byte that means silence for samples of `bitsPerSample`.
inline uint8_t SilenceByte(uint32_t bitsPerSample) { return bitsPerSample == 8 ? 128 : 0; }

}  // namespace quarls
