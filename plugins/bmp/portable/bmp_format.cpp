/*
 * Parses and checks the headers of a bitmap file into a BitmapInfo, decodes its rows into picture
 * rows, and builds the headers the writer emits. ParseHeader first confirms the signature with
 * LooksLikeBitmap, then reads size, depth and compression, and chooses a RowKind (through
 * ChooseMaskedLayout for 16- and 32-bit files). It then reads the palette and checks that the
 * pixel block lies inside the file. A RowDecoder built from that BitmapInfo turns each padded file
 * row, sized by FileRowBytes, into a picture row of PictureRowBytes. WriteHeaders shares only
 * FileRowBytes and the byte helpers with the reading path.
 */
#include "plugins/bmp/portable/bmp_format.h"

#include <cstring>

namespace bmp {
namespace {

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitfields = 3;

// Fields are little-endian: bytes 0x36 0x00 give a Word of 54.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t DWord(const uint8_t* p) { return uint32_t(Word(p)) | uint32_t(Word(p + 2)) << 16; }
void PutWord(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutDWord(uint8_t* p, uint32_t v) {
    PutWord(p, v);
    PutWord(p + 2, v >> 16);
}

// Only these six info header sizes pass LooksLikeBitmap; any other makes the file NotBitmap.
bool KnownInfoSize(uint32_t size) {
    return size == kCoreHeaderSize || size == kInfoHeaderSize || size == 52 || size == 56 ||
           size == 108 || size == kLargestInfoHeader;
}

// A mask is usable when its bits are contiguous (or it is empty).
bool Contiguous(uint32_t mask) {
    // Trailing zeros are shifted out so the run starts at bit 0; it is contiguous exactly when
    // adding 1 carries through it. Example: 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0; 0x0505
    // stays as it is, and 0x505 & 0x506 is 0x504, so it fails.
    if (!mask) return true;
    while (!(mask & 1)) mask >>= 1;
    return (mask & (mask + 1)) == 0;
}

// The picture depth and row kind of 16- and 32-bit files from their masks.
bool ChooseMaskedLayout(BitmapInfo& info) {
    // Masks must be contiguous and share no bits; an empty mask passes both tests and later
    // decodes as 0.
    const uint32_t r = info.masks[0], g = info.masks[1], b = info.masks[2];
    if (!Contiguous(r) || !Contiguous(g) || !Contiguous(b)) return false;
    if ((r & g) || (r & b) || (g & b)) return false;
    if (info.fileBits == 16) {
        if ((r | g | b) > 0xFFFF) return false;
        // The 5-5-5 and 5-6-5 layouts already match the 15- and 16-bit picture formats, so their
        // rows pass through; any other 16-bit layout is expanded to 32 bits.
        if (r == 0x7C00 && g == 0x03E0 && b == 0x001F) {
            info.pictureDepth = 15;
            info.kind = RowKind::Copy;
        } else if (r == 0xF800 && g == 0x07E0 && b == 0x001F) {
            info.pictureDepth = 16;
            info.kind = RowKind::Copy;
        } else {
            info.pictureDepth = 32;
            info.kind = RowKind::Masked16;
        }
    } else {
        info.pictureDepth = 32;
        // The standard 32-bit masks need only the fourth byte cleared; other masks go through the
        // per-channel tables.
        info.kind =
            r == 0xFF0000 && g == 0xFF00 && b == 0xFF ? RowKind::ClearFourth : RowKind::Masked32;
    }
    return true;
}

}  // namespace

uint32_t FileRowBytes(int64_t width, int32_t bits) {
    if (width < 0 || bits <= 0) return 0;
    // Bits are rounded up to a multiple of 32 and given in bytes: width 3 at 24 bits gives (72 +
    // 31) / 32 * 4 = 12. Width 0 gives 0.
    const uint64_t bytes = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
    return bytes > 0xFFFFFFFFu ? 0 : uint32_t(bytes);
}

bool LooksLikeBitmap(const uint8_t* data, size_t size) {
    return size >= kFileHeaderSize + 4 && data[0] == 'B' && data[1] == 'M' &&
           KnownInfoSize(DWord(data + kFileHeaderSize));
}

HeaderError ParseHeader(const uint8_t* data, size_t size, uint64_t fileSize, BitmapInfo& info) {
    // info is zeroed first, so after any early return its fields read 0.
    std::memset(&info, 0, sizeof info);
    if (size > fileSize) size = size_t(fileSize);
    if (size < kFileHeaderSize + 4) return HeaderError::Truncated;
    if (!LooksLikeBitmap(data, size)) return HeaderError::NotBitmap;
    const uint32_t infoSize = DWord(data + kFileHeaderSize);
    // The whole info header must lie in the bytes read; for the 124-byte header that is 138 bytes.
    if (size < kFileHeaderSize + infoSize) return HeaderError::Truncated;
    const uint8_t* h = data + kFileHeaderSize;

    int64_t width, height;
    uint32_t planes, compression = kCompressionRgb, colorsUsed = 0;
    // The 12-byte header has unsigned 16-bit sizes, so its height is never negative, and it has no
    // compression or colour count (both stay 0).
    if (infoSize == kCoreHeaderSize) {
        width = Word(h + 4);
        height = Word(h + 6);
        planes = Word(h + 8);
        info.fileBits = Word(h + 10);
    } else {
        // Signed 32-bit sizes are widened to 64 bits, so negating a height of INT32_MIN cannot
        // overflow.
        width = int32_t(DWord(h + 4));
        height = int32_t(DWord(h + 8));
        planes = Word(h + 12);
        info.fileBits = Word(h + 14);
        compression = DWord(h + 16);
        colorsUsed = DWord(h + 32);
    }
    if (planes != 1) return HeaderError::BadLayout;
    // Negative heights are top-down pictures.
    info.topDown = height < 0;
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0) return HeaderError::BadLayout;
    // Checked before the sizes are narrowed to int32_t and before anything is derived from them.
    if (!plugin_limits::PictureFits(width, height)) return HeaderError::TooLarge;
    info.width = int32_t(width);
    info.height = int32_t(height);

    // Where the header ends and the masks or palette begin.
    uint64_t tableStart = kFileHeaderSize + infoSize;
    const int32_t bits = info.fileBits;
    // Paletted and 24-bit files must be uncompressed; 16- and 32-bit files need a header of 40
    // bytes or more.
    if (bits == 1 || bits == 4 || bits == 8 || bits == 24) {
        if (compression != kCompressionRgb) return HeaderError::Unsupported;
        info.pictureDepth = bits;
        info.kind = bits < 8 ? RowKind::Packed : RowKind::Copy;
    } else if ((bits == 16 || bits == 32) && infoSize != kCoreHeaderSize) {
        if (compression == kCompressionRgb) {
            // Uncompressed 16- and 32-bit files imply the 5-5-5 and 8-8-8 masks, which
            // ChooseMaskedLayout maps to Copy and ClearFourth.
            info.masks[0] = bits == 16 ? 0x7C00 : 0xFF0000;
            info.masks[1] = bits == 16 ? 0x03E0 : 0xFF00;
            info.masks[2] = bits == 16 ? 0x001F : 0xFF;
        } else if (compression == kCompressionBitfields) {
            // The 40-byte header is followed by the masks; later headers
            // hold them at the same place inside.
            const uint64_t masksEnd = kFileHeaderSize + kInfoHeaderSize + 12;
            if (size < masksEnd) return HeaderError::Truncated;
            for (int i = 0; i < 3; ++i)
                info.masks[i] = DWord(data + kFileHeaderSize + kInfoHeaderSize + 4 * i);
            // Only after a 40-byte header do the masks move the palette start 12 bytes on; larger
            // headers already contain them.
            if (infoSize == kInfoHeaderSize) tableStart = masksEnd;
        } else {
            return HeaderError::Unsupported;
        }
        if (!ChooseMaskedLayout(info)) return HeaderError::Unsupported;
    } else {
        return HeaderError::Unsupported;
    }

    // The palette: pictures of up to 8 bits index one (by default of their
    // full size); deeper pictures may carry one, which is not needed.
    if (bits <= 8) {
        // A count of 0 means the full 1 << bits; more than that is BadLayout. Example: an 8-bit
        // file with count 0 and a 40-byte header has 256 four-byte entries from byte 54, ending at
        // 1078.
        const uint32_t limit = 1u << bits;
        const uint32_t count = colorsUsed ? colorsUsed : limit;
        if (count > limit) return HeaderError::BadLayout;
        // Core headers store 3-byte entries, the others 4; both hold blue, green, red, reversed
        // here into Rgb.
        const uint32_t entryBytes = infoSize == kCoreHeaderSize ? 3 : 4;
        const uint64_t paletteEnd = tableStart + uint64_t(count) * entryBytes;
        if (paletteEnd > size) return HeaderError::Truncated;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = data + tableStart + i * entryBytes;
            info.palette[i] = Rgb{e[2], e[1], e[0]};
        }
        info.paletteCount = int32_t(count);
        tableStart = paletteEnd;
    }

    // The pixels lie behind the headers and inside the file.
    info.pixelOffset = DWord(data + 10);
    info.fileRowBytes = FileRowBytes(info.width, bits);
    // Pixels may not start inside the headers or palette, and the last row may not pass fileSize;
    // the 64-bit product cannot overflow after the picture limits.
    if (info.pixelOffset < tableStart) return HeaderError::BadLayout;
    const uint64_t pixelsEnd =
        uint64_t(info.pixelOffset) + uint64_t(info.fileRowBytes) * info.height;
    if (pixelsEnd > fileSize) return HeaderError::Truncated;
    return HeaderError::None;
}

uint32_t PictureRowBytes(const BitmapInfo& info) {
    // Sizes follow the picture depth, not the file's: a 16-bit file with other masks has depth 32
    // and needs 4 bytes a pixel.
    switch (info.pictureDepth) {
        case 8: return uint32_t(info.width);
        case 15:
        case 16: return 2 * uint32_t(info.width);
        case 24: return 3 * uint32_t(info.width);
        case 32: return 4 * uint32_t(info.width);
        default: return 0;
    }
}

// For each channel, shift counts the mask's trailing zeros and bits its run length; the inner loop
// stops before bit 32 so no shift reaches 32.
RowDecoder::RowDecoder(const BitmapInfo& info) : kind_(info.kind), width_(info.width) {
    for (int c = 0; c < 3; ++c) {
        Channel& ch = channels_[c];
        ch.mask = info.masks[c];
        ch.shift = 0;
        int bits = 0;
        if (ch.mask) {
            while (!((ch.mask >> ch.shift) & 1)) ++ch.shift;
            while (bits < 32 - ch.shift && ((ch.mask >> (ch.shift + bits)) & 1)) ++bits;
        }
        // Wider channels drop low bits, narrower ones are stretched by the table. Example: a 5-bit
        // channel has top 31, so 31 maps to 255 and 16 to 16 * 255 / 31 = 131; a 10-bit channel
        // drops 2 bits and maps 0..255 to itself. An empty mask gives top 0 and a table of zeros.
        ch.dropBits = bits > 8 ? bits - 8 : 0;
        const int kept = bits > 8 ? 8 : bits;
        const uint32_t top = (1u << kept) - 1;
        for (uint32_t v = 0; v < 256; ++v)
            ch.scale[v] = top ? uint8_t((v > top ? top : v) * 255 / top) : 0;
    }
}

template <int Bytes>
void RowDecoder::DecodeMasked(const uint8_t* in, uint8_t* out) const {
    for (int32_t x = 0; x < width_; ++x, in += Bytes, out += 4) {
        const uint32_t pixel = Bytes == 2 ? Word(in) : DWord(in);
        for (int c = 0; c < 3; ++c) {
            const Channel& ch = channels_[c];
            // Blue, green, red in memory order.
            out[2 - c] = ch.scale[((pixel & ch.mask) >> ch.shift) >> ch.dropBits];
        }
        out[3] = 0;
    }
}

const uint8_t* RowDecoder::Decode(const uint8_t* fileRow, uint8_t* scratch) const {
    switch (kind_) {
        case RowKind::Packed:
        // These rows already have the picture's layout, so no copy is made and scratch is left
        // untouched.
        case RowKind::Copy: return fileRow;
        case RowKind::ClearFourth:
            for (int32_t x = 0; x < width_; ++x) {
                // Each pixel keeps its first three bytes (blue, green, red) and gets 0 as the
                // fourth.
                std::memcpy(scratch + 4 * x, fileRow + 4 * x, 3);
                scratch[4 * x + 3] = 0;
            }
            return scratch;
        case RowKind::Masked16: DecodeMasked<2>(fileRow, scratch); return scratch;
        case RowKind::Masked32: DecodeMasked<4>(fileRow, scratch); return scratch;
    }
    return fileRow;
}

bool WriteHeaders(uint8_t* out, int32_t width, int32_t height, int32_t depth,
                  int32_t paletteCount) {
    // Refused arguments leave out untouched.
    if (width <= 0 || height <= 0 || (depth != 8 && depth != 24 && depth != 32)) return false;
    if (depth != 8) paletteCount = 0;
    // A count of 0 in an 8-bit file would mean a full palette.
    if (depth == 8 && (paletteCount < 1 || paletteCount > 256)) return false;
    const uint32_t rowBytes = FileRowBytes(width, depth);
    // Example: 256 colours put the pixels at 54 + 1024 = 1078; a 24-bit 3 by 2 picture has 12-byte
    // rows, 24 pixel bytes at offset 54 and a file size of 78.
    const uint64_t offset = kWrittenHeaderSize + uint64_t(paletteCount) * 4;
    const uint64_t imageBytes = uint64_t(rowBytes) * uint64_t(height);
    // Zero row bytes and files past 0x7FFFFFFF bytes are refused, so the 32-bit casts below cannot
    // truncate.
    if (!rowBytes || offset + imageBytes > 0x7FFFFFFF) return false;

    // Zeroing first leaves every field not set below, such as the important-colour count at h + 36
    // and the reserved bytes, at 0.
    std::memset(out, 0, kWrittenHeaderSize);
    out[0] = 'B';
    out[1] = 'M';
    PutDWord(out + 2, uint32_t(offset + imageBytes));
    PutDWord(out + 10, uint32_t(offset));
    uint8_t* h = out + kFileHeaderSize;
    PutDWord(h, kInfoHeaderSize);
    PutDWord(h + 4, uint32_t(width));
    PutDWord(h + 8, uint32_t(height));  // bottom-up
    PutWord(h + 12, 1);
    PutWord(h + 14, uint32_t(depth));
    PutDWord(h + 16, kCompressionRgb);
    PutDWord(h + 20, uint32_t(imageBytes));
    PutDWord(h + 24, 2835);  // 72 dots per inch
    PutDWord(h + 28, 2835);
    PutDWord(h + 32, uint32_t(paletteCount));
    return true;
}

}  // namespace bmp
