// The test sound plug-ins, one source built into several modules (see
// sound_test_plugin.variants): what "CanReadFile" and Open do is chosen by
// the compile definitions. Decoders read the raw PCM test format; every
// module counts its calls in the block "SoundTestCounters" hands out.
#include <cstring>

#include "sdk/plugin.h"
#include "sdk/sound_filter.h"
#include "tests/sound/modules/sound_test_plugin.h"

namespace {

// Counters for this module, zeroed as a namespace-scope object; every decoder and export bumps the
// same block, and SoundTestCounters returns its address so tests read the live values.
SoundPluginCounters g_counters;

class RawPcmDecoder final : public PluginFilter<RawPcmDecoder, CSoundFilter> {
public:
    // Each destroyed decoder adds to "released", so a test can tell a closed decoder from one also
    // freed.
    ~RawPcmDecoder() { ++g_counters.released; }

    int32_t Open(CInputFile* input) override {
        ++g_counters.opens;
        // Taken before any read, so a test sees where the stream stood when Open was called, for
        // instance after CanReadFile has already moved it.
        g_counters.openPosition = int32_t(input->GetPosition());
#if defined(OPEN_FAILS)
        // This variant consumes 50 bytes and then fails, leaving the stream moved for whoever
        // tries it next.
        uint8_t bytes[50];
        input->Read(bytes, sizeof bytes);
        return 1;
#else
        uint8_t header[kRawPcmHeaderSize];
        // A short read or a wrong magic fails with 1; the format and stream fields are left
        // untouched.
        if (input->Read(header, sizeof header) != FILE_OK || std::memcmp(header, "RPCM", 4) != 0)
            return 1;
        // Zeroing first leaves every byte past the 16 copied from the header at zero, cbSize
        // included.
        sourceFormat = WAVEFORMATEX{};
        std::memcpy(&sourceFormat, header + 4, 16);
        input_ = input;
        start_ = input->GetPosition();
        // Everything after the header is sample data: a 520-byte stream opened at position 0 gives
        // start_ 20 and length_ 500.
        length_ = input->GetLength() - start_;
        return 0;
#endif
    }
    void Close() override {
        ++g_counters.closes;
        input_ = nullptr;
    }
    uint32_t GetLength(uint32_t) override { return length_; }
    int32_t Reserved5() override { return 0; }
    int32_t Seek(uint32_t offset) override {
        // An offset equal to length_ is allowed and lands at the end; anything past it fails
        // without moving the stream.
        if (!input_ || offset > length_) return 1;
        input_->Seek(int32_t(start_ + offset), FILE_SEEK_FROM_START);
        return 0;
    }
    // The count is cleared before the null check, so a failed call reports nothing delivered; a
    // short read still returns 0 and only delivered shows how much came.
    int32_t ReadData(void* buffer, uint32_t count, uint32_t* delivered) override {
        *delivered = 0;
        if (!input_) return 1;
        input_->Read(buffer, count, delivered);
        return 0;
    }

private:
    CInputFile* input_ = nullptr;
    uint32_t start_ = 0;
    uint32_t length_ = 0;
};

}  // namespace

QUARLS_PLUGIN_EXPORT SoundPluginCounters* __cdecl SoundTestCounters() { return &g_counters; }

QUARLS_PLUGIN_EXPORT CSoundFilter* __cdecl CreateFilter(PluginUserValue) {
    ++g_counters.createFilter;
    // The argument is ignored; every call makes a fresh decoder, which the caller releases.
    return new RawPcmDecoder;
}
QUARLS_PLUGIN_EXPORT uint32_t __cdecl GetFilterID() { return FILTER_ID; }
QUARLS_PLUGIN_EXPORT const wchar_t* __cdecl GetFilterNameW() { return L"Test sound"; }
QUARLS_PLUGIN_EXPORT uint32_t __cdecl GetPriority() { return PRIORITY; }

#if defined(RECOGNISE_RPCM)
QUARLS_PLUGIN_EXPORT int32_t __cdecl CanReadFile(CInputFile* input) {
    ++g_counters.canReadFile;
    // Zero-filled, so a stream shorter than four bytes compares as not matching.
    char magic[4] = {};
    input->Read(magic, sizeof magic);
    return std::memcmp(magic, "RPCM", 4) == 0;
}
#elif defined(CLAIM_ALL)
// This variant accepts any stream after reading up to 100 bytes of it, moving its position.
QUARLS_PLUGIN_EXPORT int32_t __cdecl CanReadFile(CInputFile* input) {
    ++g_counters.canReadFile;
    char bytes[100];
    input->Read(bytes, sizeof bytes);
    return 1;
}
#endif
