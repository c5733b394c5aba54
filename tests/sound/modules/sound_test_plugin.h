// What the test sound plug-ins count, read by the tests through each
// module's extra export "SoundTestCounters".
#pragma once

#include <cstdint>

struct SoundPluginCounters {
    int32_t canReadFile;   // "CanReadFile" calls
    int32_t createFilter;  // "CreateFilter" calls
    int32_t opens;         // decoders' Open calls
    int32_t openPosition;  // the stream position the last Open saw
    int32_t closes;        // decoders closed
    int32_t released;      // decoders released
};

using SoundCountersFn = SoundPluginCounters*(__cdecl*)();

// The raw PCM test format: "RPCM", the 16 bytes of the PCM wave format
// (tag, channels, rate, average bytes per second, block alignment, bits),
// then the samples up to the end of the stream.
constexpr uint32_t kRawPcmHeaderSize = 20;
