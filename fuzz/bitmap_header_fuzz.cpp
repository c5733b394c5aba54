// Bitmap files and packed bitmaps from untrusted bytes, as the loaders see
// them: the stream start, the info header parser, the block size a loader
// allocates, and the 1- and 4-bit expansion, whose 8-bit result the
// memory-surface view must take. The size helpers get the header's own
// numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/portable/byte_order.h"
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

    const int32_t width = int32_t(LoadLE32(data + 4)), height = int32_t(LoadLE32(data + 8));
    const int32_t bits = LoadLE16(data + 14);
    const int32_t block = DibBlockBytes(width, height, bits);
    if (block < 0 || DibRowBytes(width, bits) < 0 || DibHeaderBytes(bits) < 40) abort();

    BitmapLayout layout{};
    if (ParseBitmapInfo(data, size, &layout) != BitmapCheck::Ok) return 0;
    if (layout.width <= 0 || layout.height <= 0 || layout.imageBytes > kSizeLimit ||
        uint64_t(layout.imageBytes) != uint64_t(layout.rowBytes) * uint64_t(layout.height) ||
        uint64_t(layout.rowBytes) * 8 < uint64_t(layout.width) * layout.bitCount ||
        layout.tablePresent != (size >= layout.bitsOffset))
        abort();
    // The loaders refuse a bitmap that does not fit in one block, or a short one.
    if (layout.totalBytes == 0) return 0;
    if (layout.totalBytes > kSizeLimit ||
        layout.totalBytes != layout.bitsOffset + layout.imageBytes)
        abort();
    if (size < layout.totalBytes) return 0;

    if (layout.bitCount < 8) {
        if (MemoryViewDepth(layout) != 0) abort();  // the view takes only the expanded form
        const uint32_t expandedBytes = ExpandedDibBytes(layout);
        if (expandedBytes == 0 || expandedBytes > (64u << 20)) return 0;
        std::vector<uint8_t> expanded(expandedBytes);
        PaletteColor statics[10] = {};
        ExpandLowDepthDib(data, nullptr, layout, statics, expanded.data());
        BitmapLayout parsed{};
        if (ParseBitmapInfo(expanded.data(), expanded.size(), &parsed) != BitmapCheck::Ok ||
            MemoryViewDepth(parsed) != 8 || parsed.totalBytes != expanded.size())
            abort();
    }
    return 0;
}
