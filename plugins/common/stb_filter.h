// The part of the PNG and JPEG plug-ins that stb does: reading a picture
// through callbacks on the library's input stream, and writing one through
// a callback into its output stream. Each plug-in compiles stb's
// implementation for its own format only; this code uses its declarations.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/common/plugin_entry.h"

// Collects what stb writes and passes it to an output stream.
struct OutputSink {
    COutputFile* output;
    bool failed;
};
void WriteToSink(void* sink, void* data, int size);

// The caller's rows as top-down red, green, blue (and, with 4 channels,
// alpha) bytes: from 24- or 32-bit blue-green-red pixels (pitch may be
// negative), alpha from the alpha rows when given, else opaque. Empty when
// memory is short.
std::vector<uint8_t> PackRgb(const uint8_t* pixels, int32_t width, int32_t height, int32_t depth,
                             int32_t pitch, const uint8_t* alpha, int32_t alphaPitch, int channels);

// An image filter reading through stb: Open checks the header (and the
// picture limits) before anything is allocated, ReadFrame decodes the whole
// picture and converts it row by row.
class StbFilter : public CFilterImpl {
public:
    int32_t Reserved4() override { return 0; }
    int32_t CanReadImages() override { return 1; }
    int32_t CanWriteImages() override { return 1; }
    int32_t CanRead(CInputFile* input) override { return PluginRecognises(input); }
    int32_t Open(CInputFile* input) override;
    int32_t ReadFrame(CInputFile* input, uint8_t* rows, int32_t rowPitch, uint8_t* alpha,
                      int32_t alphaPitch) override;

protected:
    uint32_t start_ = 0;  // stream position of the file's first byte
    int channels_ = 0;    // stb's channels: grey, grey + alpha, RGB, RGBA
    // Palette pictures, which stb expands into colours (RGB or RGBA), are
    // turned back into indices: for each entry its colour (red in the low
    // byte, alpha in the high one) << 8 | its index, sorted. Empty for other
    // pictures.
    std::vector<uint64_t> paletteKeys_;
};
