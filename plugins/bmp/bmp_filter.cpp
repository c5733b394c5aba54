// The "BMP " plug-in: reads uncompressed bitmap files of 1 to 32 bits per
// pixel (bottom-up or top-down, with bit fields), writes 8, 24 and 32 bits.
#include <cstring>
#include <new>
#include <vector>

#include "plugins/bmp/portable/bmp_format.h"
#include "plugins/common/plugin_entry.h"

namespace {

// The same four-character ID answers GetFilterID and fills kPluginDescription, so the library sees
// one identity for the filter.
constexpr uint32_t kBmpID = FourCC("BMP ");
// Both extension lists end in a null entry, as PluginDescription expects.
const char* const kExtensions[] = {"bmp", "dib", nullptr};
const wchar_t* const kExtensionsW[] = {L"bmp", L"dib", nullptr};

// Reads up to the header prefix from the stream's position; the number of
// bytes and the bytes left in the stream from that position.
size_t ReadPrefix(CInputFile* input, uint8_t* prefix, size_t want, uint64_t* available) {
    // Position and length are 32-bit. available is what lies from the position to the end, or 0
    // past it, and the request is cut to that: a 10-byte file asked for 1174 bytes reads at most
    // 10. The count returned is what Read reports in got, which may be fewer still.
    const uint32_t position = input->GetPosition(), length = input->GetLength();
    *available = length > position ? length - position : 0;
    if (want > *available) want = size_t(*available);
    uint32_t got = 0;
    input->Read(prefix, uint32_t(want), &got);
    return got;
}

// Open parses the headers once into info_ and start_; ReadFrame and the base class fields depend
// on both, so it must follow a successful Open on the same stream.
class BmpFilter final : public PluginFilter<BmpFilter> {
public:
    uint32_t GetFilterID() override { return kBmpID; }
    int32_t Reserved4() override { return 0; }
    uint32_t GetWriteDepths() override { return WRITE_DEPTH_8 | WRITE_DEPTH_24 | WRITE_DEPTH_32; }
    int32_t CanReadImages() override { return 1; }
    int32_t CanWriteImages() override { return 1; }
    int32_t CanRead(CInputFile* input) override { return PluginRecognises(input); }
    int32_t Open(CInputFile* input) override;
    int32_t ReadFrame(CInputFile* input, uint8_t* rows, int32_t rowPitch, uint8_t* alpha,
                      int32_t alphaPitch) override;
    int32_t WriteImage(COutputFile* output, const uint8_t* pixels, int32_t imageWidth,
                       int32_t imageHeight, int32_t imageDepth, int32_t pixelPitch,
                       const LOGPALETTE* sourcePalette, const uint8_t* alpha,
                       int32_t alphaPitch) override;

private:
    bmp::BitmapInfo info_{};
    uint32_t start_ = 0;  // stream position of the file's first byte
};

int32_t BmpFilter::Open(CInputFile* input) {
    if (!input) return IMG_ERR_NO_STREAM;
    // Header offsets count from the file's first byte, which need not be the stream's start;
    // ReadFrame seeks relative to this.
    start_ = input->GetPosition();
    uint8_t prefix[bmp::kHeaderPrefixSize];
    uint64_t available;
    // available, not the stream length, is passed as the file size, so ParseHeader's pixel range
    // check measures from start_.
    const size_t got = ReadPrefix(input, prefix, sizeof prefix, &available);
    // Each parser error maps to an image code; Truncated and BadLayout fall through to
    // kPluginErrData.
    switch (bmp::ParseHeader(prefix, got, available, info_)) {
        case bmp::HeaderError::None: break;
        case bmp::HeaderError::NotBitmap: return IMG_ERR_UNKNOWN_FORMAT;
        case bmp::HeaderError::Unsupported: return IMG_ERR_NOT_SUPPORTED;
        case bmp::HeaderError::TooLarge: return IMG_ERR_SIZE;
        default: return kPluginErrData;
    }
    width = info_.width;
    height = info_.height;
    depth = info_.pictureDepth;
    // rowBytes is read only after ComputeRowSize runs on the width, height and depth just set.
    ComputeRowSize();
    pitch = rowBytes;
    if (info_.paletteCount > 0) {
        if (!SetPaletteSize(info_.paletteCount)) return IMG_ERR_NOMEM;
        // The file's red, green and blue fill the entry's first three fields; the flags byte is 0.
        for (int32_t i = 0; i < info_.paletteCount; ++i)
            palette->palPalEntry[i] = PALETTEENTRY{info_.palette[i].red, info_.palette[i].green,
                                                   info_.palette[i].blue, 0};
    } else if (palette) {
        SetPaletteSize(0);  // a palette left from an earlier picture
    }
    return IMG_OK;
}

int32_t BmpFilter::ReadFrame(CInputFile* input, uint8_t* rows, int32_t rowPitch, uint8_t*,
                             int32_t) {
    if (!input || !rows) return IMG_ERR_PARAM;
    // Pictures below 8 bits are refused here, before any seek or allocation.
    if (depth < 8) return IMG_ERR_SOURCE_DEPTH;
    // The seek must land exactly on the pixel offset, else the pixels count as unreachable data.
    if (input->Seek(int32_t(start_ + info_.pixelOffset), FILE_SEEK_FROM_START) !=
        start_ + info_.pixelOffset)
        return kPluginErrData;
    std::vector<uint8_t> fileRow, pictureRow;
    try {
        fileRow.resize(info_.fileRowBytes);
        // fileRow holds one padded file row; pictureRow gets PictureRowBytes, the scratch that
        // Decode fills for 32-bit and masked layouts.
        pictureRow.resize(bmp::PictureRowBytes(info_));
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NOMEM;
    }
    const bmp::RowDecoder decoder(info_);
    for (int32_t r = 0; r < height; ++r) {
        if (input->Read(fileRow.data(), info_.fileRowBytes) != FILE_OK) return kPluginErrData;
        // Rows arrive in file order; in a bottom-up file of height 3 the first row read (r = 0)
        // lands at picture row 2.
        const int32_t y = info_.topDown ? r : height - 1 - r;
        ConvertLine(rows + intptr_t(y) * rowPitch,
                    decoder.Decode(fileRow.data(), pictureRow.data()), width);
    }
    return IMG_OK;
}

// Writes the 54-byte headers, the palette of 8-bit pictures, then the rows; depths other than 8,
// 24 and 32 are refused before anything is written.
int32_t BmpFilter::WriteImage(COutputFile* output, const uint8_t* pixels, int32_t imageWidth,
                              int32_t imageHeight, int32_t imageDepth, int32_t pixelPitch,
                              const LOGPALETTE* sourcePalette, const uint8_t*, int32_t) {
    if (!output || !pixels || imageWidth <= 0 || imageHeight <= 0) return IMG_ERR_PARAM;
    if (imageDepth != 8 && imageDepth != 24 && imageDepth != 32) return IMG_ERR_DEPTH;
    if (imageDepth == 8 && !sourcePalette) return IMG_ERR_PARAM;
    // An 8-bit file lists at least one colour (a count of 0 would mean 256).
    int32_t colours = 0;
    if (imageDepth == 8) {
        const int32_t count = sourcePalette->palNumEntries;
        // Example: palNumEntries 0 gives 1 entry and 300 gives 256, inside the 1..256 range
        // WriteHeaders accepts.
        colours = count < 1 ? 1 : count > 256 ? 256 : count;
    }
    // Room for the headers and the largest palette, so a single Write sends both.
    uint8_t header[bmp::kWrittenHeaderSize + 256 * 4];
    if (!bmp::WriteHeaders(header, imageWidth, imageHeight, imageDepth, colours))
        return IMG_ERR_SIZE;
    // Entries go out as blue, green, red, then a zero byte.
    for (int32_t i = 0; i < colours; ++i) {
        const PALETTEENTRY& e = sourcePalette->palPalEntry[i];
        uint8_t* out = header + bmp::kWrittenHeaderSize + 4 * i;
        out[0] = e.peBlue;
        out[1] = e.peGreen;
        out[2] = e.peRed;
        out[3] = 0;
    }
    if (output->Write(header, uint32_t(bmp::kWrittenHeaderSize + 4 * colours)) != FILE_OK)
        return kPluginErrWrite;

    // Bottom-up: the picture's last row first, each padded to 32 bits.
    const uint32_t pixelRowBytes = uint32_t(imageWidth) * uint32_t(imageDepth / 8);
    // For width 3 at 24 bits the picture row is 9 bytes and the file row 12; the buffer is zeroed
    // once and memcpy only covers 9, so the 3 padding bytes stay 0 in every row.
    const uint32_t fileRowBytes = bmp::FileRowBytes(imageWidth, imageDepth);
    std::vector<uint8_t> row;
    try {
        row.assign(fileRowBytes, 0);
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NOMEM;
    }
    // The last picture row goes first because WriteHeaders stores a positive height, which marks
    // the file bottom-up.
    for (int32_t y = imageHeight - 1; y >= 0; --y) {
        std::memcpy(row.data(), pixels + intptr_t(y) * pixelPitch, pixelRowBytes);
        if (output->Write(row.data(), fileRowBytes) != FILE_OK) return kPluginErrWrite;
    }
    return IMG_OK;
}

}  // namespace

const PluginDescription kPluginDescription = {
    kBmpID, 4096, "BMP", L"BMP", kExtensions, kExtensionsW,
};

// nothrow new yields null when allocation fails, which NewPluginFilter's contract allows.
CFilterImpl* NewPluginFilter() { return new (std::nothrow) BmpFilter; }

// Reads 18 bytes: the file header and the info header's size field; the stream position is left
// after what was read.
int32_t PluginRecognises(CInputFile* input) {
    uint8_t start[bmp::kFileHeaderSize + 4];
    uint64_t available;
    return bmp::LooksLikeBitmap(start, ReadPrefix(input, start, sizeof start, &available));
}
