// The "OGG " sound plug-in: Ogg Vorbis streams decoded by stb_vorbis as the
// sound plays. The compressed stream is held in memory; the decoded samples
// never are. Output is 16-bit PCM at the stream's rate, mono or stereo
// (streams of more channels are mixed down to two); seeks land on exact
// frames.
#include <cstring>
#include <new>

#include "plugins/common/plugin_entry.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace {

constexpr uint32_t kOggID = FourCC("OGG ");
constexpr int32_t kOggOk = 0;
constexpr int32_t kOggErrNoStream = 1;
constexpr int32_t kOggErrFormat = 2;  // not a Vorbis stream stb_vorbis reads
constexpr int32_t kOggErrRead = 3;    // the stream or the decoder failed
constexpr int32_t kOggErrMemory = 4;
// The compressed stream is read whole; beyond this it is refused.
constexpr uint32_t kMaxStreamBytes = 256u << 20;
constexpr int kBytesPerSample = 2;

// The first page of an Ogg Vorbis stream: "OggS", and at byte 28 the
// identification header's packet type 1 and "vorbis".
constexpr uint32_t kFirstPageBytes = 35;
bool LooksLikeVorbis(const uint8_t* bytes, uint32_t count) {
    return count >= kFirstPageBytes && std::memcmp(bytes, "OggS", 4) == 0 && bytes[28] == 1 &&
           std::memcmp(bytes + 29, "vorbis", 6) == 0;
}

const char* const kExtensions[] = {"ogg", nullptr};
const wchar_t* const kExtensionsW[] = {L"ogg", nullptr};

class OggFilter final : public PluginFilter<OggFilter, CSoundFilter> {
public:
    ~OggFilter() { Close(); }
    int32_t Open(CInputFile* input) override;
    void Close() override;
    uint32_t GetLength(uint32_t) override { return lengthBytes_; }
    int32_t Reserved5() override { return 0; }
    int32_t Seek(uint32_t offset) override;
    int32_t ReadData(void* buffer, uint32_t count, uint32_t* delivered) override;

private:
    uint32_t FrameBytes() const { return uint32_t(channels_) * kBytesPerSample; }
    // Whole frames decoded straight into `out`; the frames delivered.
    uint32_t DecodeFrames(uint8_t* out, uint32_t frames);

    uint8_t* compressed_ = nullptr;
    stb_vorbis* decoder_ = nullptr;
    int channels_ = 0;
    uint32_t lengthBytes_ = 0;
    // One frame decoded for a request that ended inside it, and how much of
    // it is still to deliver.
    uint8_t carry_[2 * kBytesPerSample] = {};
    uint32_t carryLeft_ = 0;
};

void OggFilter::Close() {
    if (decoder_) stb_vorbis_close(decoder_);
    decoder_ = nullptr;
    delete[] compressed_;
    compressed_ = nullptr;
    carryLeft_ = 0;
}

int32_t OggFilter::Open(CInputFile* input) {
    Close();
    if (!input) return kOggErrNoStream;
    const uint32_t start = input->GetPosition(), length = input->GetLength();
    if (length < start || length - start < kFirstPageBytes || length - start > kMaxStreamBytes)
        return kOggErrFormat;
    const uint32_t size = length - start;
    compressed_ = new (std::nothrow) uint8_t[size];
    if (!compressed_) return kOggErrMemory;
    uint32_t got = 0;
    input->Read(compressed_, size, &got);
    if (got != size || !LooksLikeVorbis(compressed_, size)) {
        Close();
        return got != size ? kOggErrRead : kOggErrFormat;
    }
    int error = 0;
    decoder_ = stb_vorbis_open_memory(compressed_, int(size), &error, nullptr);
    if (!decoder_) {
        Close();
        return kOggErrFormat;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder_);
    const uint64_t frames = stb_vorbis_stream_length_in_samples(decoder_);
    channels_ = info.channels >= 2 ? 2 : 1;
    // The decoded length in bytes must fit the 32-bit sizes of the interface.
    const uint64_t bytes = frames * FrameBytes();
    if (info.channels < 1 || info.sample_rate < 1 || bytes > 0x7FFFFFFF) {
        Close();
        return kOggErrFormat;
    }
    lengthBytes_ = uint32_t(bytes);
    const uint16_t blockAlign = uint16_t(FrameBytes());
    sourceFormat = WAVEFORMATEX{WAVE_FORMAT_PCM,
                                uint16_t(channels_),
                                uint32_t(info.sample_rate),
                                uint32_t(info.sample_rate) * blockAlign,
                                blockAlign,
                                8 * kBytesPerSample,
                                0};
    return kOggOk;
}

int32_t OggFilter::Seek(uint32_t offset) {
    if (!decoder_) return kOggErrNoStream;
    if (offset > lengthBytes_) offset = lengthBytes_;
    carryLeft_ = 0;
    return stb_vorbis_seek(decoder_, offset / FrameBytes()) ? kOggOk : kOggErrRead;
}

uint32_t OggFilter::DecodeFrames(uint8_t* out, uint32_t frames) {
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t want = frames - done;
        const int shorts = int(want > 0x10000 ? 0x10000 : want) * channels_;
        const int got = stb_vorbis_get_samples_short_interleaved(
            decoder_, channels_, reinterpret_cast<short*>(out + done * FrameBytes()), shorts);
        if (got <= 0) break;
        done += uint32_t(got);
    }
    return done;
}

int32_t OggFilter::ReadData(void* buffer, uint32_t count, uint32_t* delivered) {
    uint32_t ignored;
    if (!delivered) delivered = &ignored;
    *delivered = 0;
    if (!decoder_) return kOggErrNoStream;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t written = 0;
    // First what is left of a frame cut by the previous request.
    if (carryLeft_) {
        const uint32_t n = count < carryLeft_ ? count : carryLeft_;
        std::memcpy(out, carry_ + (FrameBytes() - carryLeft_), n);
        carryLeft_ -= n;
        written = n;
    }
    const uint32_t frames = (count - written) / FrameBytes();
    const uint32_t decoded = DecodeFrames(out + written, frames);
    written += decoded * FrameBytes();
    // A request that ends inside a frame gets that frame's first bytes.
    const uint32_t tail = count - written;
    if (decoded == frames && tail > 0 && tail < FrameBytes() && DecodeFrames(carry_, 1) == 1) {
        std::memcpy(out + written, carry_, tail);
        carryLeft_ = FrameBytes() - tail;
        written += tail;
    }
    *delivered = written;
    return kOggOk;
}

}  // namespace

const PluginDescription kPluginDescription = {
    kOggID, 4096, "Ogg Vorbis", L"Ogg Vorbis", kExtensions, kExtensionsW,
};

PluginFilterClass* NewPluginFilter() { return new (std::nothrow) OggFilter; }

int32_t PluginRecognises(CInputFile* input) {
    uint8_t header[kFirstPageBytes];
    uint32_t got = 0;
    input->Read(header, sizeof header, &got);
    return LooksLikeVorbis(header, got) ? 1 : 0;
}
