// Bitmap files made by the tests: headers, masks, palette and rows exactly
// as a case describes them, hostile values included.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace bmp_test {

inline void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    Put16(v, at, x);
    Put16(v, at + 2, x >> 16);
}

// A bitmap file: headers, optional masks, palette, then the rows as given.
struct FileLayout {
    uint32_t infoSize = 40;
    int32_t width = 3;
    int32_t height = 2;
    uint32_t bits = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;  // written behind a 40-byte header, inside larger ones
    uint32_t colorsUsed = 0;
    uint32_t paletteEntries = 0;   // entries written (colour i = (i, 2i, 3i))
    std::vector<uint8_t> pixels;   // the rows, already padded
    int64_t pixelOffsetDelta = 0;  // added to the true offset
    uint32_t planes = 1;
};

inline std::vector<uint8_t> MakeFile(const FileLayout& s) {
    const bool core = s.infoSize == 12;
    const size_t masksBehind = s.infoSize == 40 ? s.masks.size() * 4 : 0;
    const size_t entryBytes = core ? 3 : 4;
    const size_t offset = 14 + s.infoSize + masksBehind + s.paletteEntries * entryBytes;
    std::vector<uint8_t> f(offset + s.pixels.size());
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, uint32_t(f.size()));
    Put32(f, 10, uint32_t(int64_t(offset) + s.pixelOffsetDelta));
    Put32(f, 14, s.infoSize);
    if (core) {
        Put16(f, 18, uint32_t(s.width));
        Put16(f, 20, uint32_t(s.height));
        Put16(f, 22, s.planes);
        Put16(f, 24, s.bits);
    } else {
        Put32(f, 18, uint32_t(s.width));
        Put32(f, 22, uint32_t(s.height));
        Put16(f, 26, s.planes);
        Put16(f, 28, s.bits);
        Put32(f, 30, s.compression);
        Put32(f, 46, s.colorsUsed);
        for (size_t i = 0; i < s.masks.size(); ++i) Put32(f, 54 + 4 * i, s.masks[i]);
    }
    for (uint32_t i = 0; i < s.paletteEntries; ++i) {
        uint8_t* e = &f[14 + s.infoSize + masksBehind + i * entryBytes];
        e[0] = uint8_t(3 * i);  // blue, green, red
        e[1] = uint8_t(2 * i);
        e[2] = uint8_t(i);
    }
    std::memcpy(f.data() + offset, s.pixels.data(), s.pixels.size());
    return f;
}

}  // namespace bmp_test
