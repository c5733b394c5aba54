// PNG and JPEG files made here with stb decode through the plug-ins to the
// same pixels as through stb called directly; PNG's transparent colour and
// the picture limits come from the file's header.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_WRITE_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>

#include "tests/plugins/plugin_support.h"

namespace {

using namespace plugin_test;

// This is stb's write callback: each chunk the encoder emits is appended to the vector given as
// its context.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Channels of a width x height picture whose bytes vary smoothly.
std::vector<uint8_t> Channels(int width, int height, int channels) {
    // Values wrap modulo 256 where the sum passes 255. At 19x9 with 4 channels the largest sum,
    // 346, becomes 90.
    std::vector<uint8_t> bytes(size_t(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                bytes[(size_t(y) * width + x) * channels + c] =
                    uint8_t(20 + 5 * x + 7 * y + 60 * c);
    return bytes;
}

std::vector<uint8_t> MakePng(int width, int height, int channels) {
    std::vector<uint8_t> file;
    const std::vector<uint8_t> pixels = Channels(width, height, channels);
    // The row stride is width * channels, so stb gets unpadded rows.
    stbi_write_png_to_func(Append, &file, width, height, channels, pixels.data(), width * channels);
    return file;
}

std::vector<uint8_t> MakeJpeg(int width, int height, int channels) {
    std::vector<uint8_t> file;
    const std::vector<uint8_t> pixels = Channels(width, height, channels);
    stbi_write_jpg_to_func(Append, &file, width, height, channels, pixels.data(), 90);
    return file;
}

TEST(StbFiles, DecodeThroughThePluginsAsThroughStb) {
    const struct Case {
        const char* name;
        const wchar_t* plugin;
        std::vector<uint8_t> (*make)(int, int, int);
        int channels;
        int32_t depth;  // reported by the plug-in
    } cases[] = {
        {"PNG grey", L"png.ift", MakePng, 1, 8},
        {"PNG grey and alpha", L"png.ift", MakePng, 2, 8},
        {"PNG truecolour", L"png.ift", MakePng, 3, 24},
        {"PNG truecolour and alpha", L"png.ift", MakePng, 4, 32},
        {"JPEG colour", L"jpeg.ift", MakeJpeg, 3, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plugin plugin(c.plugin);
        ASSERT_NE(plugin.module(), nullptr);
        const int width = 19, height = 9;
        const std::vector<uint8_t> file = c.make(width, height, c.channels);

        int w = 0, h = 0, n = 0;
        stbi_uc* direct =
            stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, c.channels);
        ASSERT_NE(direct, nullptr);
        const std::vector<uint8_t> expected(direct, direct + size_t(w) * h * c.channels);
        stbi_image_free(direct);

        Opened opened;
        const Picture picture = Read(plugin, file, 0, nullptr, &opened);
        ASSERT_EQ(opened.code, IMG_OK);
        ASSERT_EQ(opened.width, w);
        ASSERT_EQ(opened.height, h);
        EXPECT_EQ(opened.depth, c.depth);
        const bool alpha = c.channels == 2 || c.channels == 4;
        EXPECT_EQ(opened.hasAlpha, alpha ? 1 : 0);
        EXPECT_FALSE(opened.hasTransparent);
        // Grey pictures index a grey ramp.
        if (c.depth == 8) {
            ASSERT_FALSE(opened.paletteBlock.empty());
            const auto* palette = reinterpret_cast<const LOGPALETTE*>(opened.paletteBlock.data());
            EXPECT_EQ(palette->palNumEntries, 256);
            EXPECT_EQ(palette->palPalEntry[200].peGreen, 200);
        }

        // Bytes per plug-in pixel: 1 at depth 8, 3 at 24 and 4 at 32.
        const int32_t bytes = (c.depth + 1) / 8;
        for (int i = 0; i < w * h; ++i) {
            const uint8_t* want = &expected[size_t(i) * c.channels];
            const uint8_t* got = &picture.pixels[size_t(i) * bytes];
            if (c.depth == 8) {
                ASSERT_EQ(got[0], want[0]) << "pixel " << i;
            } else {
                // Plug-in rows hold blue, green, red, while stb gives red, green, blue.
                ASSERT_EQ(got[0], want[2]) << "pixel " << i;  // blue, green, red
                ASSERT_EQ(got[1], want[1]) << "pixel " << i;
                ASSERT_EQ(got[2], want[0]) << "pixel " << i;
            }
            if (alpha) {
                // Alpha comes back as a separate plane of one byte per pixel, taken from stb's
                // last channel.
                ASSERT_EQ(picture.alpha[i], want[c.channels - 1]) << "pixel " << i;
            }
        }
    }
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // This is the reflected CRC-32 with polynomial 0xEDB88320 that PNG chunks use, started at
        // all ones and inverted at the end.
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

void PutBigEndian(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// A PNG with a chunk inserted before its pixel data.
std::vector<uint8_t> WithChunk(std::vector<uint8_t> png, const char* type,
                               const std::vector<uint8_t>& body) {
    // A chunk is a 4-byte big-endian body length, the 4-byte type, the body, then a CRC over type
    // and body: 12 bytes beyond the body.
    std::vector<uint8_t> chunk(12 + body.size());
    PutBigEndian(chunk.data(), uint32_t(body.size()));
    std::memcpy(&chunk[4], type, 4);
    std::copy(body.begin(), body.end(), chunk.begin() + 8);
    PutBigEndian(&chunk[8 + body.size()], Crc32(&chunk[4], 4 + body.size()));
    const char idat[] = "IDAT";
    // Stepping back 4 from the IDAT type reaches its length field, so the new chunk goes in front
    // of the whole IDAT chunk.
    const auto data = std::search(png.begin(), png.end(), idat, idat + 4) - 4;
    png.insert(data, chunk.begin(), chunk.end());
    return png;
}

TEST(StbFiles, PngTransparentColourComesFromItsChunk) {
    const Plugin png(L"png.ift");
    ASSERT_NE(png.module(), nullptr);
    const struct Case {
        const char* name;
        int channels;
        std::vector<uint8_t> chunk;  // tRNS body; empty: no chunk
        bool has;
        uint32_t colour;  // RGB value, red in the low byte
    } cases[] = {
        {"truecolour", 3, {0, 10, 0, 20, 0, 30}, true, 0x1E140A},
        {"grey", 1, {0, 77}, true, 0x4D4D4D},
        {"no chunk", 3, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> plain = MakePng(6, 4, c.channels);
        const std::vector<uint8_t> file =
            c.chunk.empty() ? plain : WithChunk(plain, "tRNS", c.chunk);
        Opened opened;
        const Picture picture = Read(png, file, 0, nullptr, &opened);
        ASSERT_EQ(opened.code, IMG_OK);
        EXPECT_EQ(opened.hasTransparent, c.has);
        if (c.has) {
            EXPECT_EQ(opened.transparent, c.colour);
        }
        // The colour does not become alpha: the pixels read as without it.
        EXPECT_EQ(opened.hasAlpha, 0);
        Opened plainOpened;
        // The same file without the chunk must give identical pixels, showing the colour is only
        // reported.
        EXPECT_EQ(picture.pixels, Read(png, plain, 0, nullptr, &plainOpened).pixels);
    }
}

// A palette PNG (written by the plug-in at 8 bits) reads back as indices
// into its palette; a tRNS chunk gives the alpha of its entries and the
// transparent colour of the first fully transparent one.
TEST(StbFiles, PalettePngKeepsIndicesAndTakesAlphaFromItsEntries) {
    const Plugin png(L"png.ift");
    ASSERT_NE(png.module(), nullptr);
    Picture picture;
    picture.width = 4;
    picture.height = 2;
    picture.depth = 8;
    picture.pitch = 4;
    picture.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    picture.paletteBlock = MakePalette({0x000000, 0x0000FF, 0x00FF00, 0xFF0000});
    int32_t code;
    // The tRNS chunk carries alpha for entries 0, 1 and 2 only; entry 3 has none and is opaque
    // under PNG's rules.
    const std::vector<uint8_t> file = WithChunk(Write(png, picture, &code), "tRNS", {255, 128, 0});
    ASSERT_EQ(code, IMG_OK);

    Opened opened;
    const Picture back = Read(png, file, 0, nullptr, &opened);
    ASSERT_EQ(opened.code, IMG_OK);
    EXPECT_EQ(opened.depth, 8);
    ASSERT_FALSE(opened.paletteBlock.empty());
    const auto* palette = reinterpret_cast<const LOGPALETTE*>(opened.paletteBlock.data());
    EXPECT_EQ(palette->palNumEntries, 4);
    EXPECT_EQ(0, std::memcmp(palette->palPalEntry, picture.palette()->palPalEntry, 4 * 4));
    EXPECT_EQ(back.pixels, picture.pixels);
    EXPECT_EQ(opened.hasAlpha, 1);
    // The alphas follow each pixel's index: 0 gives 255, 1 gives 128, 2 gives 0 and 3 gives 255.
    // Entry 2 (0x00FF00) is the first with alpha 0, hence the transparent colour.
    const std::vector<uint8_t> alpha = {255, 128, 0, 255, 255, 0, 128, 255};
    EXPECT_EQ(back.alpha, alpha);
    EXPECT_TRUE(opened.hasTransparent);
    EXPECT_EQ(opened.transparent, 0x00FF00u);
}

TEST(StbFiles, PicturesBeyondTheLimitsAreRefusedAtOpen) {
    // 10000 x 10000 pixels: each side within stb's limit, the whole beyond
    // the plug-ins'.
    std::vector<uint8_t> png = MakePng(4, 4, 3);
    // IHDR's width and height follow the 8-byte signature, the chunk length and the type, at bytes
    // 16 and 20.
    PutBigEndian(&png[16], 10000);  // IHDR width, height
    PutBigEndian(&png[20], 10000);
    std::vector<uint8_t> jpeg = MakeJpeg(4, 4, 3);
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        // After the FF C0 marker come a 2-byte length and a precision byte, then height at +5 and
        // width at +7, each big-endian. The bound keeps i + 8 inside the file.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame: height, width
            jpeg[i + 5] = jpeg[i + 7] = 10000 >> 8;
            jpeg[i + 6] = jpeg[i + 8] = 10000 & 0xFF;
            break;
        }
    }
    const struct {
        const wchar_t* plugin;
        const std::vector<uint8_t>& file;
    } cases[] = {{L"png.ift", png}, {L"jpeg.ift", jpeg}};
    for (const auto& c : cases) {
        const Plugin plugin(c.plugin);
        ASSERT_NE(plugin.module(), nullptr);
        Opened opened;
        Read(plugin, c.file, 0, nullptr, &opened);
        // 10000 x 10000 is 100 million pixels; the refusal must already come at open.
        EXPECT_EQ(opened.code, IMG_ERR_SIZE);
    }
}

}  // namespace
