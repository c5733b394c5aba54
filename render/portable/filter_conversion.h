// The row conversion of image filters: a filter decodes its picture into rows
// of the picture's own format (8, 15, 16, 24 or 32 bits) and converts each
// row into the output format its caller chose. Into 8 bits an 8-bit picture
// goes through an index map from its palette onto the target palette, a
// deeper one through a 65536-byte cache keyed by the 5-6-5 colour. A cached
// index is written as it is, so black or not, a pixel may become index 0 or
// the word 0 here. Plain C++; memory comes from the allocator the caller
// passes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/portable/palette_match.h"

namespace quarls {

// A logical palette: version word, entry count, then the entries (red,
// green, blue, flags). Counts above 256 count as 256.
struct LogicalPalette {
    uint16_t version;
    uint16_t count;
    PaletteColor entries[256];
};
static_assert(sizeof(LogicalPalette) == 1028, "the Windows logical palette layout");

constexpr uint16_t kLogicalPaletteVersion = 0x300;

// The entries of a palette that may be read: its count, at most 256; 0 for
// no palette.
inline int UsableEntries(const LogicalPalette* palette) {
    if (!palette) return 0;
    return palette->count > 256 ? 256 : palette->count;
}

// Where the conversion tables come from.
struct ConversionAllocator {
    void* (*allocate)(size_t bytes, bool zeroed);
    void (*release)(void* block);
};

// Result codes of SetOutputFormat.
constexpr int32_t kConversionOk = 0;
constexpr int32_t kConversionNoMemory = 1;
constexpr int32_t kConversionBadParameter = 14;

// A cache slot holding this value has not been searched yet. A target index
// of 253 is therefore never kept: it is searched again each time.
constexpr uint8_t kUncachedIndex = 253;
constexpr size_t kColourCacheSize = 65536;
constexpr size_t kIndexMapSize = 256;

struct FilterConversion {
    int32_t pictureDepth;  // bits per pixel of the decoded rows
    // The picture's palette as the filter reports it: a whole 1028-byte
    // block (indices read from rows may reach past its count), or null. The
    // filter owns it.
    const LogicalPalette* picturePalette;
    int32_t convert;         // 1 when rows must be converted for the output
    int32_t paletteChanged;  // the target copy changed since the tables were made
    int32_t outDepth;
    int32_t outBytes;  // output bytes per pixel
    // Owned tables, each null until needed: the private copy of the target
    // palette (8-bit output), the copy of the picture palette the index map
    // was built from, the index map, the colour cache.
    LogicalPalette* outPalette;
    LogicalPalette* lastPalette;
    uint8_t* remap;
    uint8_t* cache;
};

// Sets the output depth (8, 15, 16, 24 or 32) and, for 8 bits, the target
// palette (required, at most 256 entries), then prepares the tables.
// kConversionOk, kConversionNoMemory, or kConversionBadParameter with the
// state unchanged. An 8-bit picture asked for its own palette copies
// indices and drops every table.
int32_t SetOutputFormat(FilterConversion& state, const ConversionAllocator& memory, int32_t depth,
                        const LogicalPalette* palette);

// Brings the index map or the colour cache up to date with the current
// picture and target; false when memory runs out.
bool PrepareConversion(FilterConversion& state, const ConversionAllocator& memory);

// Maps every picture palette entry onto its nearest target entry; false
// when memory runs out.
bool BuildIndexMap(FilterConversion& state, const ConversionAllocator& memory);

// The entry nearest to (r, g, b) by |dR| + |dG| + |dB|: an exact match ends
// the search, ties go to the earliest entry. 0 for no or an empty palette.
int FindNearestEntry(const LogicalPalette* palette, uint8_t r, uint8_t g, uint8_t b);

// Converts `count` pixels of the picture's format at `src` into the output
// format at `dest`. Writes nothing for count <= 0, a depth it does not know,
// or a combination whose table is missing.
void ConvertLine(FilterConversion& state, uint8_t* dest, const uint8_t* src, int32_t count);

// Releases every table the state owns (not the picture palette) and clears
// their pointers.
void ReleaseConversion(FilterConversion& state, const ConversionAllocator& memory);

}  // namespace quarls
