// The "PNG " plug-in on stb: reads every PNG that stb decodes (grey, grey
// with alpha, truecolour, with alpha, palette pictures as 8 bits with their
// palette), keeps alpha and the transparent colour of a tRNS chunk; writes
// 8 bits with the palette, 24 bits, and 32 bits with the alpha rows it is
// given.
#include "plugins/common/stb_config.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "plugins/common/stb_filter.h"

namespace {

constexpr uint32_t kPngID = FourCC("PNG ");
const char* const kExtensions[] = {"png", nullptr};
const wchar_t* const kExtensionsW[] = {L"png", nullptr};
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr uint32_t ChunkType(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t BigEndian16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }

// A tRNS sample of `bits` bits as the 8-bit value stb decodes it to.
uint32_t SampleTo8(uint32_t sample, uint32_t bits) {
    if (bits == 16) return sample >> 8;
    if (bits == 0 || bits > 8) return 0;
    const uint32_t top = (1u << bits) - 1;
    return (sample & top) * 255 / top;
}

bool ReadExactly(CInputFile* input, void* data, uint32_t count) {
    return input->Read(data, count) == FILE_OK;
}

// What the chunks before the pixel data say about colours.
struct ColourChunks {
    uint32_t bits = 8;        // bits per sample
    uint32_t colourType = 0;  // 0 grey, 2 truecolour, 3 palette, 4 and 6 with alpha
    uint32_t paletteCount = 0;
    uint8_t palette[256 * 3];  // red, green, blue
    uint32_t transparencyCount = 0;
    uint8_t transparency[256 * 3];  // the tRNS chunk's body
};

// Reads the chunks from the file's start up to the pixel data, skipping
// those that do not describe colours.
bool ScanChunks(CInputFile* input, ColourChunks& chunks) {
    uint8_t signature[8];
    if (!ReadExactly(input, signature, 8) || std::memcmp(signature, kSignature, 8) != 0)
        return false;
    for (;;) {
        uint8_t head[8];
        if (!ReadExactly(input, head, 8)) return false;
        const uint32_t length = BigEndian32(head), type = BigEndian32(head + 4);
        const uint32_t left = input->GetLength() - input->GetPosition();
        if (length > left || left - length < 4) return false;
        if (type == ChunkType("IDAT") || type == ChunkType("IEND")) return true;
        uint8_t* body = nullptr;
        uint32_t* count = nullptr;
        uint8_t header[13];
        uint32_t room = 0;
        if (type == ChunkType("IHDR")) {
            body = header;
            room = sizeof header;
        } else if (type == ChunkType("PLTE")) {
            body = chunks.palette;
            count = &chunks.paletteCount;
            room = sizeof chunks.palette;
        } else if (type == ChunkType("tRNS")) {
            body = chunks.transparency;
            count = &chunks.transparencyCount;
            room = sizeof chunks.transparency;
        }
        const uint32_t kept = length < room ? length : room;
        if (kept && !ReadExactly(input, body, kept)) return false;
        // The rest of the chunk and its checksum.
        input->Seek(int32_t(length - kept), FILE_SEEK_FROM_CURRENT);
        input->Seek(4, FILE_SEEK_FROM_CURRENT);
        if (type == ChunkType("IHDR") && kept == sizeof header) {
            chunks.bits = header[8];
            chunks.colourType = header[9];
        }
        if (count) *count = type == ChunkType("PLTE") ? kept / 3 : kept;
    }
}

// The transparent colour of a tRNS chunk: the colour it names in grey and
// truecolour pictures, the first fully transparent entry in palette ones.
bool TransparentColour(const ColourChunks& c, uint32_t* colour) {
    const uint8_t* t = c.transparency;
    if (c.colourType == 0 && c.transparencyCount >= 2) {
        const uint32_t grey = SampleTo8(BigEndian16(t), c.bits);
        *colour = Rgb(grey, grey, grey);
        return true;
    }
    if (c.colourType == 2 && c.transparencyCount >= 6) {
        *colour = Rgb(SampleTo8(BigEndian16(t), c.bits), SampleTo8(BigEndian16(t + 2), c.bits),
                      SampleTo8(BigEndian16(t + 4), c.bits));
        return true;
    }
    for (uint32_t i = 0; c.colourType == 3 && i < c.transparencyCount && i < c.paletteCount; ++i) {
        if (t[i] != 0) continue;
        *colour = Rgb(c.palette[3 * i], c.palette[3 * i + 1], c.palette[3 * i + 2]);
        return true;
    }
    return false;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// An 8-bit picture as a palette PNG: stb writes the indices as a grey
// picture (the same samples, one byte each), which then becomes a palette
// picture: colour type 3 in its header and a PLTE chunk behind it.
int32_t WritePalettePng(COutputFile* output, const uint8_t* pixels, int32_t width, int32_t height,
                        int32_t pitch, const LOGPALETTE& palette) {
    std::vector<uint8_t> indices, png;
    try {
        indices.resize(size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        return IMG_ERR_NOMEM;
    }
    uint32_t entries = palette.palNumEntries > 256 ? 256 : palette.palNumEntries;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + intptr_t(y) * pitch;
        std::memcpy(&indices[size_t(y) * width], row, size_t(width));
        // Every index used needs an entry; the palette block holds 256.
        for (int32_t x = 0; x < width; ++x)
            if (row[x] >= entries) entries = row[x] + 1u;
    }
    if (!stbi_write_png_to_func(AppendBytes, &png, width, height, 1, indices.data(), width))
        return kPluginErrWrite;
    // Signature (8), then IHDR: length, type, 13 bytes (colour type at 9), checksum.
    constexpr size_t kHeaderEnd = 8 + 8 + 13 + 4;
    if (png.size() < kHeaderEnd) return kPluginErrWrite;
    png[8 + 8 + 9] = 3;
    PutBigEndian32(&png[8 + 8 + 13], Crc32(&png[8 + 4], 4 + 13));

    uint8_t plte[8 + 256 * 3 + 4];
    PutBigEndian32(plte, entries * 3);
    std::memcpy(plte + 4, "PLTE", 4);
    for (uint32_t i = 0; i < entries; ++i) {
        plte[8 + 3 * i] = palette.palPalEntry[i].peRed;
        plte[8 + 3 * i + 1] = palette.palPalEntry[i].peGreen;
        plte[8 + 3 * i + 2] = palette.palPalEntry[i].peBlue;
    }
    PutBigEndian32(plte + 8 + entries * 3, Crc32(plte + 4, 4 + entries * 3));
    if (output->Write(png.data(), kHeaderEnd) != FILE_OK ||
        output->Write(plte, 12 + entries * 3) != FILE_OK ||
        output->Write(png.data() + kHeaderEnd, uint32_t(png.size() - kHeaderEnd)) != FILE_OK)
        return kPluginErrWrite;
    return IMG_OK;
}

class PngFilter final : public PluginFilter<PngFilter, StbFilter> {
public:
    uint32_t GetFilterID() override { return kPngID; }
    uint32_t GetWriteDepths() override { return WRITE_DEPTH_8 | WRITE_DEPTH_24 | WRITE_DEPTH_32; }

    int32_t Open(CInputFile* input) override {
        hasTransparent_ = false;
        const int32_t result = StbFilter::Open(input);
        if (result != IMG_OK) return result;
        ColourChunks chunks;
        const bool scanned = ScanChunks(input, chunks);
        input->Seek(int32_t(start_), FILE_SEEK_FROM_START);
        if (!scanned) return kPluginErrData;
        hasTransparent_ = TransparentColour(chunks, &transparent_);
        if (chunks.colourType == 3 && chunks.paletteCount > 0) return UsePalette(chunks);
        return IMG_OK;
    }

    int32_t GetTransparentColor(uint32_t* colour) override {
        if (!hasTransparent_) return 0;
        if (colour) *colour = transparent_;
        return 1;
    }

    // 8-bit pictures are written with their palette, 24-bit ones and
    // 32-bit ones without alpha rows (alphaPitch 0) as truecolour, 32-bit
    // ones with alpha rows with alpha.
    int32_t WriteImage(COutputFile* output, const uint8_t* pixels, int32_t imageWidth,
                       int32_t imageHeight, int32_t imageDepth, int32_t pixelPitch,
                       const LOGPALETTE* sourcePalette, const uint8_t* alpha,
                       int32_t alphaPitch) override {
        if (!output || !pixels) return IMG_ERR_PARAM;
        if (imageDepth != 8 && imageDepth != 24 && imageDepth != 32) return IMG_ERR_DEPTH;
        if (!plugin_limits::PictureFits(imageWidth, imageHeight)) return IMG_ERR_SIZE;
        if (imageDepth == 8) {
            if (!sourcePalette) return IMG_ERR_PARAM;
            return WritePalettePng(output, pixels, imageWidth, imageHeight, pixelPitch,
                                   *sourcePalette);
        }
        const bool withAlpha = imageDepth == 32 && alpha && alphaPitch != 0;
        const int channels = withAlpha ? 4 : 3;
        const std::vector<uint8_t> rgb =
            PackRgb(pixels, imageWidth, imageHeight, imageDepth, pixelPitch,
                    withAlpha ? alpha : nullptr, alphaPitch, channels);
        if (rgb.empty()) return IMG_ERR_NOMEM;
        OutputSink sink = {output, false};
        if (!stbi_write_png_to_func(WriteToSink, &sink, imageWidth, imageHeight, channels,
                                    rgb.data(), imageWidth * channels) ||
            sink.failed)
            return kPluginErrWrite;
        return IMG_OK;
    }

private:
    // A palette picture reads as 8 bits with its palette; alpha when an
    // entry is not opaque.
    int32_t UsePalette(const ColourChunks& chunks) {
        depth = 8;
        ComputeRowSize();
        pitch = rowBytes;
        const uint32_t count = chunks.paletteCount;
        if (!SetPaletteSize(int32_t(count))) return IMG_ERR_NOMEM;
        try {
            paletteKeys_.resize(count);
        } catch (const std::bad_alloc&) {
            return IMG_ERR_NOMEM;
        }
        hasAlpha = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = &chunks.palette[3 * i];
            palette->palPalEntry[i] = PALETTEENTRY{e[0], e[1], e[2], 0};
            const uint32_t opacity = i < chunks.transparencyCount ? chunks.transparency[i] : 255;
            if (opacity != 255) hasAlpha = 1;
            const uint32_t colour = e[0] | e[1] << 8 | e[2] << 16 | opacity << 24;
            paletteKeys_[i] = uint64_t(colour) << 8 | i;
        }
        std::sort(paletteKeys_.begin(), paletteKeys_.end());
        return IMG_OK;
    }

    bool hasTransparent_ = false;
    uint32_t transparent_ = 0;
};

}  // namespace

const PluginDescription kPluginDescription = {
    kPngID, 4096, "PNG", L"PNG", kExtensions, kExtensionsW,
};

CFilterImpl* NewPluginFilter() { return new (std::nothrow) PngFilter; }

int32_t PluginRecognises(CInputFile* input) {
    uint8_t signature[8];
    return ReadExactly(input, signature, 8) && std::memcmp(signature, kSignature, 8) == 0;
}
