// The "WAV " sound plug-in: RIFF wave files of 8- or 16-bit PCM, mono or
// stereo, at any rate. The samples are read from the stream as the sound
// plays; seeking moves in whole frames.
#include <new>

#include "plugins/wav/portable/wav_format.h"
#include "plugins/common/plugin_entry.h"

namespace {

constexpr uint32_t kWavID = FourCC("WAV ");
constexpr int32_t kWavOk = 0;
constexpr int32_t kWavErrNoStream = 1;
constexpr int32_t kWavErrFormat = 2;  // not a wave file this plug-in reads
constexpr int32_t kWavErrRead = 3;    // the stream refused a seek or a read

const char* const kExtensions[] = {"wav", nullptr};
const wchar_t* const kExtensionsW[] = {L"wav", nullptr};

// Bytes at an offset from `start` of the stream; what the parser reads
// through.
struct StreamWindow {
    CInputFile* input;
    uint32_t start;
};

size_t ReadWindow(void* context, uint64_t offset, uint8_t* buffer, size_t count) {
    const auto& w = *static_cast<StreamWindow*>(context);
    const uint64_t at = w.start + offset;
    if (at > INT32_MAX || w.input->Seek(int32_t(at), FILE_SEEK_FROM_START) != at) return 0;
    uint32_t got = 0;
    w.input->Read(buffer, uint32_t(count), &got);
    return got;
}

class WavFilter final : public PluginFilter<WavFilter, CSoundFilter> {
public:
    int32_t Open(CInputFile* input) override;
    void Close() override { input_ = nullptr; }
    uint32_t GetLength(uint32_t) override { return layout_.dataBytes; }
    int32_t Reserved5() override { return 0; }
    int32_t Seek(uint32_t offset) override;
    int32_t ReadData(void* buffer, uint32_t count, uint32_t* delivered) override;

private:
    // The stream position of a byte of the data.
    uint32_t DataPosition(uint32_t offset) const { return dataStart_ + offset; }

    CInputFile* input_ = nullptr;
    wav::PcmLayout layout_{};
    uint32_t dataStart_ = 0;  // stream position of the first sample
    uint32_t position_ = 0;   // next byte of the data to deliver
};

int32_t WavFilter::Open(CInputFile* input) {
    input_ = nullptr;
    if (!input) return kWavErrNoStream;
    const uint32_t start = input->GetPosition(), length = input->GetLength();
    StreamWindow window = {input, start};
    wav::PcmLayout layout;
    if (length < start ||
        wav::ParseWave(ReadWindow, &window, length - start, &layout) != wav::WaveError::None)
        return kWavErrFormat;
    // Positions are 32-bit and seeks take a signed offset.
    if (start + layout.dataOffset + layout.dataBytes > INT32_MAX) return kWavErrFormat;
    layout_ = layout;
    dataStart_ = uint32_t(start + layout.dataOffset);
    position_ = 0;
    sourceFormat = WAVEFORMATEX{WAVE_FORMAT_PCM,
                                layout.channels,
                                layout.samplesPerSec,
                                layout.avgBytesPerSec,
                                layout.blockAlign,
                                layout.bitsPerSample,
                                0};
    if (input->Seek(int32_t(dataStart_), FILE_SEEK_FROM_START) != dataStart_) return kWavErrRead;
    input_ = input;
    return kWavOk;
}

int32_t WavFilter::Seek(uint32_t offset) {
    if (!input_) return kWavErrNoStream;
    if (offset > layout_.dataBytes) offset = layout_.dataBytes;
    position_ = offset - offset % layout_.blockAlign;
    const uint32_t at = DataPosition(position_);
    return input_->Seek(int32_t(at), FILE_SEEK_FROM_START) == at ? kWavOk : kWavErrRead;
}

int32_t WavFilter::ReadData(void* buffer, uint32_t count, uint32_t* delivered) {
    uint32_t ignored;
    if (!delivered) delivered = &ignored;
    *delivered = 0;
    if (!input_) return kWavErrNoStream;
    const uint32_t left = layout_.dataBytes - position_;
    if (count > left) count = left;
    if (count == 0) return kWavOk;
    const uint32_t at = DataPosition(position_);
    if (input_->GetPosition() != at && input_->Seek(int32_t(at), FILE_SEEK_FROM_START) != at)
        return kWavErrRead;
    uint32_t got = 0;
    input_->Read(buffer, count, &got);
    if (got > count) got = count;
    position_ += got;
    *delivered = got;
    return kWavOk;
}

}  // namespace

const PluginDescription kPluginDescription = {
    kWavID, 4096, "WAV", L"WAV", kExtensions, kExtensionsW,
};

PluginFilterClass* NewPluginFilter() { return new (std::nothrow) WavFilter; }

int32_t PluginRecognises(CInputFile* input) {
    uint8_t header[wav::kRiffHeaderSize];
    uint32_t got = 0;
    input->Read(header, sizeof header, &got);
    return wav::LooksLikeWave(header, got);
}
