// Bitmap files: the headers and rows of the BMP plug-in, in plain C++ so
// that they build and are tested natively too. Reading checks every size
// and offset of a header against the file before anything is allocated;
// rows are decoded into the picture formats of the filter base class
// (8-bit indices, 5-5-5 or 5-6-5 words, blue-green-red bytes, blue-green-
// red-zero words).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/common/portable/picture_limits.h"

namespace bmp {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;  // the oldest info header: 16-bit sizes
constexpr size_t kInfoHeaderSize = 40;  // the common one, which the writer writes
constexpr size_t kLargestInfoHeader = 124;
// Everything a header can occupy before the pixels: file header, largest
// info header, three masks and 256 palette entries.
constexpr size_t kHeaderPrefixSize = kFileHeaderSize + kLargestInfoHeader + 12 + 256 * 4;

enum class HeaderError {
    None,
    NotBitmap,    // no "BM" or an unknown info header
    Truncated,    // the header, palette or pixels reach past the file
    Unsupported,  // compression, depth or masks this reader does not decode
    TooLarge,     // beyond the plug-ins' picture limits
    BadLayout,    // sizes or offsets that contradict each other
};

// How a file row becomes a picture row; chosen once per picture.
enum class RowKind : uint8_t {
    Packed,       // 1 and 4 bits: the file row as it is
    Copy,         // 8, 24 bits and the standard 16-bit layouts
    ClearFourth,  // 32 bits blue, green, red, unused: the fourth byte cleared
    Masked16,     // 16 bits with other masks: to blue, green, red, zero
    Masked32,     // 32 bits with other masks: likewise
};

struct Rgb {
    uint8_t red, green, blue;
};

struct BitmapInfo {
    int32_t width;
    int32_t height;        // always positive; see topDown
    bool topDown;          // the first row in the file is the picture's top
    int32_t fileBits;      // bits per pixel in the file
    int32_t pictureDepth;  // 1, 4, 8, 15, 16 or 32 (24 for 24-bit files)
    RowKind kind;
    uint32_t pixelOffset;   // from the start of the file
    uint32_t fileRowBytes;  // rows are padded to 32 bits
    int32_t paletteCount;   // entries read from the file (at most 256)
    Rgb palette[256];
    uint32_t masks[3];  // red, green, blue of 16- and 32-bit files
};

// Whether the first bytes look like a bitmap file (signature and a known
// info header size); `size` may be short.
bool LooksLikeBitmap(const uint8_t* data, size_t size);

// Parses the headers and palette from the first `size` bytes of a file of
// `fileSize` bytes (`size` may be the whole file or kHeaderPrefixSize).
HeaderError ParseHeader(const uint8_t* data, size_t size, uint64_t fileSize, BitmapInfo& info);

// Bytes per picture row that RowDecoder writes (0 for packed rows, which
// are not decoded).
uint32_t PictureRowBytes(const BitmapInfo& info);

// Decodes the rows of one picture; the tables for masked layouts are made
// once here.
class RowDecoder {
public:
    explicit RowDecoder(const BitmapInfo& info);
    // The picture row for fileRow: fileRow itself when the layouts agree,
    // else `scratch` (PictureRowBytes bytes) filled in.
    const uint8_t* Decode(const uint8_t* fileRow, uint8_t* scratch) const;

private:
    struct Channel {
        uint32_t mask;
        int shift;           // moves the channel's lowest bit to bit 0
        int dropBits;        // channels wider than 8 bits keep their top 8
        uint8_t scale[256];  // narrower channels stretched to 0..255
    };
    template <int Bytes>
    void DecodeMasked(const uint8_t* fileRow, uint8_t* out) const;

    RowKind kind_;
    int32_t width_;
    Channel channels_[3];
};

// Bytes of a file row of `width` pixels at `bits` per pixel; 0 when it
// does not fit 32 bits.
uint32_t FileRowBytes(int64_t width, int32_t bits);

// The file and 40-byte info headers of a bottom-up, uncompressed bitmap of
// depth 8 (with `paletteCount` entries following, 1 to 256), 24 or 32: 54 bytes into
// `out`. False when the file would pass 2 GiB or the arguments are out of
// range.
constexpr size_t kWrittenHeaderSize = kFileHeaderSize + kInfoHeaderSize;
bool WriteHeaders(uint8_t* out, int32_t width, int32_t height, int32_t depth, int32_t paletteCount);

}  // namespace bmp
