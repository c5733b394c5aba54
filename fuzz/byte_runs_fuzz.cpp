// Byte run-length streams from outside: the first byte picks the mode, the
// next two the destination's capacity, the rest is the stream. Decoding
// stays inside both blocks (each allocated at its exact size). The same
// bytes, taken as pixels, must then code and decode back to themselves,
// with the measured size equal to the written one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "render/portable/byte_runs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    const uint32_t mode = data[0] & 7;
    const size_t capacity = size_t(data[1] | data[2] << 8);
    const size_t streamSize = size - 3;
    auto stream = std::make_unique<uint8_t[]>(streamSize);
    std::memcpy(stream.get(), data + 3, streamSize);

    auto dest = std::make_unique<uint8_t[]>(capacity);
    const quarls::ByteRunsDecoded d =
        quarls::DecodeByteRuns(dest.get(), capacity, stream.get(), streamSize, mode);
    if (d.written > capacity || (d.overrun && d.written != capacity)) __builtin_trap();

    const int pixelBytes = quarls::ByteRunPixelBytes(mode);
    if (pixelBytes == 0) {
        if (d.written != 0 || quarls::MeasureByteRuns(stream.get(), streamSize, mode) != 0)
            __builtin_trap();
        return 0;
    }
    const size_t measured = quarls::MeasureByteRuns(stream.get(), streamSize, mode);
    auto coded = std::make_unique<uint8_t[]>(measured);
    if (quarls::EncodeByteRuns(coded.get(), stream.get(), streamSize, mode) != measured ||
        coded[measured - 1] != 0)
        __builtin_trap();
    const size_t whole = streamSize / pixelBytes * pixelBytes;
    auto back = std::make_unique<uint8_t[]>(whole);
    const quarls::ByteRunsDecoded r =
        quarls::DecodeByteRuns(back.get(), whole, coded.get(), measured, mode);
    if (r.written != whole || r.overrun || r.truncated ||
        (whole != 0 && std::memcmp(back.get(), stream.get(), whole) != 0))
        __builtin_trap();
    if (whole != 0) {
        const quarls::ByteRunsDecoded shortOf =
            quarls::DecodeByteRuns(back.get(), whole - 1, coded.get(), measured, mode);
        if (!shortOf.overrun || shortOf.written != whole - 1) __builtin_trap();
    }
    return 0;
}
