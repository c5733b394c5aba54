// The "JPEG" plug-in on stb: reads baseline and progressive JPEG files
// (grey pictures as 8 bits with a grey palette, colour ones as 24 bits) and
// writes 24- and 32-bit pictures (the fourth byte is not stored).
#include "plugins/common/stb_config.h"

#include <stb_image_write.h>

#include <new>

#include "plugins/common/stb_filter.h"

namespace {

constexpr uint32_t kJpegID = FourCC("JPEG");
constexpr int kQuality = 90;
const char* const kExtensions[] = {"jpg", "jpeg", "jpe", nullptr};
const wchar_t* const kExtensionsW[] = {L"jpg", L"jpeg", L"jpe", nullptr};

class JpegFilter final : public PluginFilter<JpegFilter, StbFilter> {
public:
    uint32_t GetFilterID() override { return kJpegID; }
    uint32_t GetWriteDepths() override { return WRITE_DEPTH_24 | WRITE_DEPTH_32; }

    int32_t WriteImage(COutputFile* output, const uint8_t* pixels, int32_t imageWidth,
                       int32_t imageHeight, int32_t imageDepth, int32_t pixelPitch,
                       const LOGPALETTE*, const uint8_t*, int32_t) override {
        if (!output || !pixels) return IMG_ERR_PARAM;
        if (imageDepth != 24 && imageDepth != 32) return IMG_ERR_DEPTH;
        if (!plugin_limits::PictureFits(imageWidth, imageHeight)) return IMG_ERR_SIZE;
        const std::vector<uint8_t> rgb =
            PackRgb(pixels, imageWidth, imageHeight, imageDepth, pixelPitch, nullptr, 0, 3);
        if (rgb.empty()) return IMG_ERR_NOMEM;
        OutputSink sink = {output, false};
        if (!stbi_write_jpg_to_func(WriteToSink, &sink, imageWidth, imageHeight, 3, rgb.data(),
                                    kQuality) ||
            sink.failed)
            return kPluginErrWrite;
        return IMG_OK;
    }
};

}  // namespace

const PluginDescription kPluginDescription = {
    kJpegID, 4096, "JPEG", L"JPEG", kExtensions, kExtensionsW,
};

CFilterImpl* NewPluginFilter() { return new (std::nothrow) JpegFilter; }

// The start-of-image marker followed by another marker.
int32_t PluginRecognises(CInputFile* input) {
    uint8_t start[3];
    return input->Read(start, 3) == FILE_OK && start[0] == 0xFF && start[1] == 0xD8 &&
           start[2] == 0xFF;
}
