/*
 * Lets stb_image decode pictures for a plug-in filter that reads through a CInputFile, and
 * prepares pictures for stb's writer. The three callbacks make stb read, skip and test for the end
 * on the stream passed as its user pointer. Open reads only the header, rewinds to start_ and sets
 * size, depth, alpha and a grey palette. ReadFrame rewinds again, decodes the whole picture at the
 * channel count Open chose, and converts it row by row for ConvertLine. PackRgb turns picture rows
 * into stb's red-green-blue order, and WriteToSink hands stb's output to a COutputFile, stopping
 * after the first failed write.
 */
#include "plugins/common/stb_filter.h"

#include "plugins/common/stb_config.h"

#include <stb_image.h>

#include <algorithm>
#include <memory>
#include <new>

#include "plugins/common/portable/picture_limits.h"

namespace {

// stb reads through these callbacks on the CInputFile given as user pointer.
CInputFile* Stream(void* user) { return static_cast<CInputFile*>(user); }

// Returns the bytes actually read, so a short stream gives a short count rather than an error
// code.
int ReadBytes(void* user, char* data, int size) {
    uint32_t got = 0;
    if (size > 0) Stream(user)->Read(data, uint32_t(size), &got);
    return int(got);
}
void SkipBytes(void* user, int count) { Stream(user)->Seek(count, FILE_SEEK_FROM_CURRENT); }
// Nonzero once the position reaches the length.
int AtEnd(void* user) { return Stream(user)->GetPosition() >= Stream(user)->GetLength(); }

const stbi_io_callbacks kCallbacks = {ReadBytes, SkipBytes, AtEnd};

// One decoded row of stb's channels into a picture row (8-bit grey
// indices, blue-green-red, or blue-green-red-zero) and an alpha row.
using RowFunction = void (*)(const uint8_t* in, uint8_t* out, uint8_t* alpha, int32_t count);

// One and two channels give a single grey index byte, three give blue-green-red and four
// blue-green-red-zero; with two or four channels the last one is alpha, and one or three never
// touch alpha.
template <int Channels>
void ToPictureRow(const uint8_t* in, uint8_t* out, uint8_t* alpha, int32_t count) {
    constexpr bool kGrey = Channels <= 2, kAlpha = Channels == 2 || Channels == 4;
    constexpr int kOutBytes = kGrey ? 1 : Channels == 3 ? 3 : 4;
    for (int32_t x = 0; x < count; ++x, in += Channels, out += kOutBytes) {
        if (kGrey) {
            out[0] = in[0];
        } else {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (kOutBytes == 4) out[3] = 0;
        }
        if (kAlpha) alpha[x] = in[Channels - 1];
    }
}

// Indexed by channel count minus 1.
constexpr RowFunction kRowFunctions[] = {ToPictureRow<1>, ToPictureRow<2>, ToPictureRow<3>,
                                         ToPictureRow<4>};

// A palette picture's colours back into their entries' indices (a colour
// no entry has becomes 0); neighbouring pixels often repeat a colour.
template <int Channels>
void ToIndexRow(const uint8_t* in, uint8_t* out, uint8_t* alpha, int32_t count,
                const std::vector<uint64_t>& keys) {
    // keys must be sorted ascending, each a colour shifted left 8 with its index in the low byte,
    // so lower_bound on colour << 8 lands on that colour's first key. Example: opaque red (255, 0,
    // 0) is 0xFF0000FF, and a key 0xFF0000FF05 yields index 5.
    bool known = false;
    uint32_t lastColour = 0;
    uint8_t lastIndex = 0;
    for (int32_t x = 0; x < count; ++x, in += Channels) {
        // Three-channel pixels count as fully opaque, so they match only keys whose opacity is
        // 255.
        const uint32_t opacity = Channels == 4 ? in[3] : 255;
        const uint32_t colour = in[0] | in[1] << 8 | in[2] << 16 | opacity << 24;
        // The search runs only when the colour changes, so a run of equal pixels costs one lookup.
        if (!known || colour != lastColour) {
            const auto k = std::lower_bound(keys.begin(), keys.end(), uint64_t(colour) << 8);
            lastIndex = k != keys.end() && (*k >> 8) == colour ? uint8_t(*k) : 0;
            lastColour = colour;
            known = true;
        }
        out[x] = lastIndex;
        if (Channels == 4) alpha[x] = in[3];
    }
}

// Picture pixels of SourceBytes (3 or 4, blue first) become red, green, blue and, with 4 channels,
// alpha; an alphaPitch of 0 reads the same alpha row for every row.
template <int SourceBytes, int Channels>
void PackRows(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
              const uint8_t* alpha, int32_t alphaPitch, uint8_t* out) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = pixels + intptr_t(y) * pitch;
        const uint8_t* a = alpha + intptr_t(y) * alphaPitch;
        for (int32_t x = 0; x < width; ++x, s += SourceBytes, out += Channels) {
            out[0] = s[2];
            out[1] = s[1];
            out[2] = s[0];
            if (Channels == 4) out[3] = a[x];
        }
    }
}

}  // namespace

void WriteToSink(void* context, void* data, int size) {
    OutputSink& sink = *static_cast<OutputSink*>(context);
    // Once a Write fails, later calls are skipped, so the caller checks failed once at the end.
    if (sink.failed || size <= 0) return;
    sink.failed = sink.output->Write(data, uint32_t(size)) != FILE_OK;
}

std::vector<uint8_t> PackRgb(const uint8_t* pixels, int32_t width, int32_t height, int32_t depth,
                             int32_t pitch, const uint8_t* alpha, int32_t alphaPitch,
                             int channels) {
    std::vector<uint8_t> out, opaque;
    try {
        // width * height * channels bytes, computed in size_t; a failed allocation returns an
        // empty vector.
        out.resize(size_t(width) * size_t(height) * size_t(channels));
        // Without alpha rows every pixel is opaque: one row of 255 read again.
        if (channels == 4 && !alpha) opaque.assign(size_t(width), 255);
    } catch (const std::bad_alloc&) {
        return {};
    }
    // PackRows with 3 channels never reads alpha, so for 3 channels the opaque row is left empty.
    if (!alpha) {
        alpha = opaque.data();
        alphaPitch = 0;
    }
    // 32-bit pictures have 4 bytes a pixel; other depths are read as 3.
    const bool fourBytes = depth == 32;
    if (channels == 4)
        (fourBytes ? PackRows<4, 4> : PackRows<3, 4>)(pixels, width, height, pitch, alpha,
                                                      alphaPitch, out.data());
    else
        (fourBytes ? PackRows<4, 3> : PackRows<3, 3>)(pixels, width, height, pitch, alpha,
                                                      alphaPitch, out.data());
    return out;
}

int32_t StbFilter::Open(CInputFile* input) {
    if (!input) return IMG_ERR_NO_STREAM;
    start_ = input->GetPosition();
    paletteKeys_.clear();
    int w = 0, h = 0, channels = 0;
    // stbi_info reads only the header but moves the stream, hence the seek back to start_ before
    // anything else.
    const int known = stbi_info_from_callbacks(&kCallbacks, input, &w, &h, &channels);
    input->Seek(int32_t(start_), FILE_SEEK_FROM_START);
    // Channel counts outside 1..4 are refused before channels_ is set, so the value stored here
    // indexes kRowFunctions.
    if (!known || channels < 1 || channels > 4) return kPluginErrData;
    if (!plugin_limits::PictureFits(w, h)) return IMG_ERR_SIZE;
    channels_ = channels;
    width = w;
    height = h;
    // One or two channels become 8-bit grey indices, three 24-bit and four 32-bit; alpha comes
    // with two and four.
    depth = channels <= 2 ? 8 : channels == 3 ? 24 : 32;
    hasAlpha = channels == 2 || channels == 4;
    ComputeRowSize();
    pitch = rowBytes;
    if (depth == 8) {
        // Grey pictures index a grey ramp.
        if (!SetPaletteSize(256)) return IMG_ERR_NOMEM;
        for (int i = 0; i < 256; ++i)
            palette->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
    } else if (palette) {
        SetPaletteSize(0);  // a palette left from an earlier picture
    }
    return IMG_OK;
}

int32_t StbFilter::ReadFrame(CInputFile* input, uint8_t* rows, int32_t rowPitch, uint8_t* alpha,
                             int32_t alphaPitch) {
    if (!input || !rows) return IMG_ERR_PARAM;
    // Open stores 1 to 4 here; a smaller value stops before any decoding.
    if (channels_ < 1) return IMG_ERR_NOT_READY;
    input->Seek(int32_t(start_), FILE_SEEK_FROM_START);
    int w = 0, h = 0, fileChannels = 0;
    // stb is asked for channels_ per pixel whatever fileChannels is, and the unique_ptr frees the
    // pixels on every return path.
    const std::unique_ptr<stbi_uc, void (*)(void*)> data(
        stbi_load_from_callbacks(&kCallbacks, input, &w, &h, &fileChannels, channels_),
        stbi_image_free);
    if (!data) return kPluginErrData;
    // The decoded size must match what Open reported, since the caller's rows were laid out for
    // it.
    if (w != width || h != height) return kPluginErrData;

    std::vector<uint8_t> pictureRow, alphaScratch;
    try {
        // Four bytes a pixel covers the widest output of either row converter.
        pictureRow.resize(size_t(width) * 4);
        if (!hasAlpha || !alpha) alphaScratch.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NOMEM;
    }
    // Alpha goes to the caller's rows when it gives them, else nowhere.
    if (!hasAlpha || !alpha) {
        // With pitch 0 this one scratch row absorbs every row's alpha writes when there is nowhere
        // to put them.
        alpha = alphaScratch.data();
        alphaPitch = 0;
    }
    const RowFunction toPicture = kRowFunctions[channels_ - 1];
    // Indexed output is used only when paletteKeys_ holds entries, which Open empties.
    const bool indexed = !paletteKeys_.empty();
    const bool fourChannels = channels_ == 4;
    const size_t inRowBytes = size_t(width) * size_t(channels_);
    for (int32_t y = 0; y < height; ++y) {
        // stb rows are packed without padding, width * channels_ bytes apart.
        const uint8_t* in = data.get() + y * inRowBytes;
        uint8_t* alphaRow = alpha + intptr_t(y) * alphaPitch;
        if (!indexed)
            toPicture(in, pictureRow.data(), alphaRow, width);
        else if (fourChannels)
            ToIndexRow<4>(in, pictureRow.data(), alphaRow, width, paletteKeys_);
        else
            ToIndexRow<3>(in, pictureRow.data(), alphaRow, width, paletteKeys_);
        ConvertLine(rows + intptr_t(y) * rowPitch, pictureRow.data(), width);
    }
    return IMG_OK;
}
