// The BMP plug-in's header and row parsing on arbitrary bytes: a header that
// parses must describe rows that lie inside the data, and decoding every
// row must stay inside the file row and the picture row.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/bmp/portable/bmp_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bmp::BitmapInfo info;
    if (bmp::ParseHeader(data, size, size, info) != bmp::HeaderError::None) return 0;
    if (info.kind == bmp::RowKind::Packed) return 0;
    // Each row in a buffer of its exact size, so that a read past it is seen.
    const bmp::RowDecoder decoder(info);
    std::vector<uint8_t> picture(bmp::PictureRowBytes(info));
    for (int32_t r = 0; r < info.height; ++r) {
        const uint8_t* row = data + info.pixelOffset + size_t(r) * info.fileRowBytes;
        const std::vector<uint8_t> fileRow(row, row + info.fileRowBytes);
        decoder.Decode(fileRow.data(), picture.data());
    }
    return 0;
}
