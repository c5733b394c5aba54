// Helpers of the sound tests: wave formats, memory streams, a decoder over a
// block of samples, and the counters of the test sound plug-ins.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/input_file.h"
#include "sdk/sound_filter.h"
#include "tests/sound/modules/sound_test_plugin.h"

namespace sound_test {

using Bytes = std::vector<uint8_t>;

inline WAVEFORMATEX Pcm(int channels, int bits, uint32_t rate) {
    const WORD block = WORD(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, WORD(channels), rate, rate * block, block, WORD(bits), 0};
}

inline Bytes Pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = uint8_t(x >> 16);
    }
    return b;
}

// A library memory stream over `bytes` (which must outlive it), at `start`.
inline CInputMemFile* Stream(const Bytes& bytes, uint32_t start = 0) {
    CInputMemFile* stream = NewInputMemFile();
    stream->Attach(bytes.data(), uint32_t(bytes.size()));
    stream->Seek(int32_t(start), FILE_SEEK_FROM_START);
    return stream;
}

// Decodes a block of samples of a given format; counts its reads and the
// largest request.
class BlockDecoder final : public CSoundFilter {
public:
    BlockDecoder(const WAVEFORMATEX& format, Bytes samples) : samples_(std::move(samples)) {
        sourceFormat = format;
    }
    CSoundFilter* ScalarDeletingDestructor(uint32_t deleteFlags) override {
        this->~BlockDecoder();
        if (deleteFlags & 1) ::operator delete(this);
        return this;
    }
    void Release() override { delete this; }
    int32_t Open(CInputFile*) override { return 0; }
    void Close() override {}
    uint32_t GetLength(uint32_t) override { return uint32_t(samples_.size()); }
    int32_t Reserved5() override { return 0; }
    int32_t Seek(uint32_t offset) override {
        position_ = offset < samples_.size() ? offset : samples_.size();
        return 0;
    }
    int32_t ReadData(void* buffer, uint32_t count, uint32_t* delivered) override {
        ++reads;
        if (count > largestRequest) largestRequest = count;
        const size_t n = count < samples_.size() - position_ ? count : samples_.size() - position_;
        std::memcpy(buffer, samples_.data() + position_, n);
        position_ += n;
        *delivered = uint32_t(n);
        return 0;
    }

    int reads = 0;
    uint32_t largestRequest = 0;

private:
    Bytes samples_;
    size_t position_ = 0;
};

// The counters of a loaded test sound plug-in (zeros when it is not loaded).
inline SoundPluginCounters Counters(const std::wstring& path) {
    HMODULE module = GetModuleHandleW(path.c_str());
    auto get = reinterpret_cast<SoundCountersFn>(
        reinterpret_cast<void*>(module ? GetProcAddress(module, "SoundTestCounters") : nullptr));
    return get ? *get() : SoundPluginCounters{};
}

// Everything a decoder delivers from its position, read in pieces of `piece`.
inline Bytes ReadAll(CSoundFilter& decoder, uint32_t piece) {
    Bytes all, chunk(piece);
    for (;;) {
        uint32_t got = 0;
        if (decoder.Read(chunk.data(), piece, &got) != 0) break;
        all.insert(all.end(), chunk.begin(), chunk.begin() + got);
        if (got < piece) break;
    }
    return all;
}

}  // namespace sound_test
