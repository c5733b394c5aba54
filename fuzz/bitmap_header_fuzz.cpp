// Bitmap files and packed bitmaps from untrusted bytes, as the loaders see
// them: the stream start, the info header checks, the block size a loader
// allocates, and the 1- and 4-bit expansion, whose 8-bit result must pass
// the packed-bitmap parser. The size helpers get the header's own numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/portable/bitmap_format.h"
#include "render/portable/dib_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarls;
    if (size < kBitmapFileHeaderSize) return 0;
    const BitmapStart start = ClassifyBitmapStart(data);
    if (start == BitmapStart::Unknown) return 0;
    if (start == BitmapStart::FileHeader) {
        data += kBitmapFileHeaderSize;
        size -= kBitmapFileHeaderSize;
    }
    if (size < kBitmapInfoHeaderSize) return 0;

    const int32_t width = int32_t(ReadLe32(data + 4)), height = int32_t(ReadLe32(data + 8));
    const int32_t bits = ReadLe16(data + 14);
    const int32_t block = DibBlockBytes(width, height, bits);
    if (block < 0 || DibRowBytes(width, bits) < 0 || DibHeaderBytes(bits) < 40) abort();

    BitmapLayout layout{};
    if (CheckBitmapInfo(data, &layout) != BitmapCheck::Ok) return 0;
    if (layout.width <= 0 || layout.height <= 0 || layout.totalBytes > 0x7FFFFFFF ||
        layout.totalBytes != layout.bitsOffset + layout.imageBytes ||
        uint64_t(layout.rowBytes) * 8 < uint64_t(layout.width) * layout.bitCount)
        abort();
    if (size < layout.totalBytes) return 0;  // a loader refuses a short block

    if (layout.bitCount < 8) {
        const uint32_t expandedBytes = ExpandedDibBytes(layout);
        if (expandedBytes == 0 || expandedBytes > (64u << 20)) return 0;
        std::vector<uint8_t> expanded(expandedBytes);
        PaletteColor statics[10] = {};
        ExpandLowDepthDib(data, nullptr, layout, statics, expanded.data());
        DibLayout parsed{};
        if (!ParseDibHeader(expanded.data(), expanded.size(), &parsed)) abort();
        if (parsed.bitsOffset + uint64_t(parsed.imageBytes) > expanded.size()) abort();
    } else {
        DibLayout parsed{};
        if (ParseDibHeader(data, size, &parsed) &&
            parsed.bitsOffset + uint64_t(parsed.imageBytes) > layout.totalBytes)
            abort();
    }
    return 0;
}
