#include "bank/portable/four_bit_sources.h"

#include "core/portable/sizes.h"

namespace quarls {

namespace {

// Row of a packed source: 4 bits per pixel, padded to 2 bytes.
std::optional<uint32_t> PackedRowBytes(int32_t w) { return RowBytes(w, 4, 2); }
// One bit plane (or mark row) of a planar source: the width rounded up to 16 bits.
std::optional<uint32_t> PlaneBytes(int32_t w) { return RowBytes(w, 1, 2); }
// An 8-bit image row: the width rounded up to even.
std::optional<uint32_t> Indexed8RowBytes(int32_t w) { return RowBytes(w, 8, 2); }

std::optional<uint64_t> Widen(std::optional<uint32_t> bytes) {
    if (!bytes) return std::nullopt;
    return *bytes;
}

// The index of every 4-bit value. With marks, value 0 of an unmarked pixel
// must not read as transparent, so it takes the index after the palette's
// colours.
struct IndexTable {
    uint8_t index[16];
    IndexTable(bool marks, uint8_t colourCountLowByte) {
        for (int v = 0; v < 16; ++v) index[v] = uint8_t(v < 8 ? v : v + 240);
        if (marks) index[0] = colourCountLowByte;
    }
};

template <bool Marks>
inline uint8_t Pick(const IndexTable& table, unsigned value, unsigned markBit) {
    if (Marks && markBit) return 0;
    return table.index[value];
}

// Where a source's parts lie, once both blocks are known to hold the image.
struct SourceLayout {
    uint32_t sourceRow;    // packed: a row; planar: one plane (and one mark row)
    uint32_t destRow;      // 8-bit image row
    uint64_t marksOffset;  // where the marks start: after all pixel rows
};

// The layout when the sizes are valid and both blocks are long enough: the
// destination for the 8-bit rows, the source for the pixels (and the marks
// when asked).
std::optional<SourceLayout> CheckBlocks(std::optional<uint32_t> sourceRow,
                                        std::optional<uint64_t> pixelBytes,
                                        std::optional<uint64_t> sourceNeeded, size_t sourceBytes,
                                        size_t destBytes, int32_t w, int32_t h) {
    const auto destRow = Indexed8RowBytes(w);
    const auto destNeeded = Indexed8DestBytes(w, h);
    if (!sourceRow || !pixelBytes || !sourceNeeded || !destRow || !destNeeded) return std::nullopt;
    if (*sourceNeeded > sourceBytes || *destNeeded > destBytes) return std::nullopt;
    return SourceLayout{*sourceRow, *destRow, *pixelBytes};
}

template <bool Marks>
void PackedRows(uint8_t* dest, const uint8_t* source, const SourceLayout& c, int32_t w, int32_t h,
                const IndexTable& table) {
    const uint8_t* marks = source + c.marksOffset;
    for (int32_t y = 0; y < h; ++y, dest += c.destRow, source += c.sourceRow) {
        const uint8_t* rowMarks = Marks ? marks + size_t(y) * c.sourceRow : nullptr;
        int32_t x = 0;
        for (; x + 1 < w; x += 2) {
            const unsigned pair = source[x >> 1];
            const unsigned markPair = Marks ? rowMarks[x >> 1] : 0;
            dest[x] = Pick<Marks>(table, pair >> 4, markPair & 0x80);
            dest[x + 1] = Pick<Marks>(table, pair & 0x0F, markPair & 0x08);
        }
        if (x < w) {
            dest[x] = Pick<Marks>(table, source[x >> 1] >> 4, Marks ? rowMarks[x >> 1] & 0x80 : 0);
            dest[x + 1] = 0;  // row padding
        }
    }
}

template <bool Marks>
void PlanarRows(uint8_t* dest, const uint8_t* source, const SourceLayout& c, int32_t w, int32_t h,
                const IndexTable& table) {
    const uint32_t plane = c.sourceRow;
    const uint8_t* marks = source + c.marksOffset;
    for (int32_t y = 0; y < h; ++y, dest += c.destRow, source += 4 * size_t(plane)) {
        const uint8_t* rowMarks = Marks ? marks + size_t(y) * plane : nullptr;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t byte = uint32_t(x) >> 3;
            const unsigned shift = 7 - (x & 7);
            const unsigned value = ((source[byte] >> shift) & 1) |
                                   ((source[plane + byte] >> shift) & 1) << 1 |
                                   ((source[2 * plane + byte] >> shift) & 1) << 2 |
                                   ((source[3 * plane + byte] >> shift) & 1) << 3;
            dest[x] = Pick<Marks>(table, value, Marks ? (rowMarks[byte] >> shift) & 1 : 0);
        }
        if (w & 1) dest[w] = 0;  // row padding
    }
}

}  // namespace

std::optional<uint64_t> Packed4SourceBytes(int32_t w, int32_t h, bool marks) {
    const auto row = PackedRowBytes(w);
    if (!row) return std::nullopt;
    return Widen(BlockBytes(*row, int64_t(h) * (marks ? 2 : 1)));
}

std::optional<uint64_t> Planar4SourceBytes(int32_t w, int32_t h, bool marks) {
    const auto plane = PlaneBytes(w);
    if (!plane) return std::nullopt;
    return Widen(BlockBytes(*plane, int64_t(h) * (marks ? 5 : 4)));
}

std::optional<uint64_t> Indexed8DestBytes(int32_t w, int32_t h) {
    const auto row = Indexed8RowBytes(w);
    if (!row) return std::nullopt;
    return Widen(BlockBytes(*row, h));
}

bool ConvertPacked4To8(uint8_t* dest, size_t destBytes, const uint8_t* source, size_t sourceBytes,
                       int32_t w, int32_t h, bool marks, uint8_t colourCountLowByte) {
    const auto layout = CheckBlocks(PackedRowBytes(w), Packed4SourceBytes(w, h, false),
                                    Packed4SourceBytes(w, h, marks), sourceBytes, destBytes, w, h);
    if (!layout) return false;
    if (w == 0 || h == 0) return true;
    if (!dest || !source) return false;
    const IndexTable table(marks, colourCountLowByte);
    if (marks)
        PackedRows<true>(dest, source, *layout, w, h, table);
    else
        PackedRows<false>(dest, source, *layout, w, h, table);
    return true;
}

bool ConvertPlanar4To8(uint8_t* dest, size_t destBytes, const uint8_t* source, size_t sourceBytes,
                       int32_t w, int32_t h, bool marks, uint8_t colourCountLowByte) {
    const auto layout = CheckBlocks(PlaneBytes(w), Planar4SourceBytes(w, h, false),
                                    Planar4SourceBytes(w, h, marks), sourceBytes, destBytes, w, h);
    if (!layout) return false;
    if (w == 0 || h == 0) return true;
    if (!dest || !source) return false;
    const IndexTable table(marks, colourCountLowByte);
    if (marks)
        PlanarRows<true>(dest, source, *layout, w, h, table);
    else
        PlanarRows<false>(dest, source, *layout, w, h, table);
    return true;
}

}  // namespace quarls
