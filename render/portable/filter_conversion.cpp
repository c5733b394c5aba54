#include "render/portable/filter_conversion.h"

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/portable/sizes.h"
#include "render/portable/pixel_format.h"
#include "render/portable/remap_table.h"

namespace quarls {

namespace {

// Bytes of a palette's header and usable entries.
size_t PaletteBytes(const LogicalPalette* palette) {
    return *BlockBytes(UsableEntries(palette), sizeof(PaletteColor), 4);
}

// Same number of usable entries with the same red, green and blue.
bool SameColours(const LogicalPalette* a, const LogicalPalette* b) {
    const int count = UsableEntries(a);
    if (count != UsableEntries(b)) return false;
    for (int i = 0; i < count; ++i)
        if (RgbOf(a->entries[i]) != RgbOf(b->entries[i])) return false;
    return true;
}

template <class T>
void Release(const ConversionAllocator& memory, T*& block) {
    if (block) memory.release(block);
    block = nullptr;
}

void ReleaseIndexMap(FilterConversion& state, const ConversionAllocator& memory) {
    Release(memory, state.lastPalette);
    Release(memory, state.remap);
}

// The cache key of a colour: its 5-6-5 word.
inline uint32_t CacheKey(uint32_t rgb) { return Format16::FromRgb(rgb); }

// Whether the depth is one of the four that go through the colour cache.
bool IsTrueColourDepth(int32_t depth) {
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

int DepthIndex(int32_t depth) {
    switch (depth) {
        case 8: return 0;
        case 15: return 1;
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
    }
    return -1;
}

// ---- the row kernels, one per picture x output format ----

using LineKernel = void (*)(FilterConversion& state, uint8_t* dest, const uint8_t* src,
                            int32_t count);

template <class S, class D>
void ConvertPixels(FilterConversion& state, uint8_t* dest, const uint8_t* src, int32_t count) {
    if constexpr (std::is_same_v<S, D>) {
        // Same format: the map applied at 8 bits when there is one, else a copy.
        if constexpr (S::kPalette) {
            if (const uint8_t* map = state.remap) {
                for (int32_t i = 0; i < count; ++i) dest[i] = map[src[i]];
                return;
            }
        }
        std::memcpy(dest, src, size_t(count) * S::kBytes);
    } else if constexpr (D::kPalette) {
        // Into 8 bits through the cache; a slot still uncached is searched
        // and filled in (an answer of kUncachedIndex leaves it uncached).
        // 15 and 16 bits search the expanded colour of the key, 24 and 32
        // bits the pixel's own bytes.
        uint8_t* cache = state.cache;
        if (!cache) return;
        const LogicalPalette* target = state.outPalette;
        for (int32_t i = 0; i < count; ++i, src += S::kBytes) {
            const uint32_t rgb = S::ToRgb(S::Load(src));
            const uint32_t key = CacheKey(rgb);
            uint8_t index = cache[key];
            if (index == kUncachedIndex) {
                index = uint8_t(FindNearestEntry(target, uint8_t(RedOf(rgb)), uint8_t(GreenOf(rgb)),
                                                 uint8_t(BlueOf(rgb))));
                cache[key] = index;
            }
            dest[i] = index;
        }
    } else if constexpr (S::kPalette) {
        // Out of 8 bits through the picture's palette.
        const LogicalPalette* palette = state.picturePalette;
        if (!palette) return;
        for (int32_t i = 0; i < count; ++i, dest += D::kBytes)
            D::Store(dest, D::FromRgb(RgbOf(palette->entries[src[i]])));
    } else {
        for (int32_t i = 0; i < count; ++i, src += S::kBytes, dest += D::kBytes)
            D::Store(dest, D::FromRgb(S::ToRgb(S::Load(src))));
    }
}

template <int S, int... D>
constexpr auto KernelRow(std::integer_sequence<int, D...>) {
    return std::array<LineKernel, 5>{&ConvertPixels<FormatAt<S>, FormatAt<D>>...};
}

template <int... S>
constexpr auto KernelTable(std::integer_sequence<int, S...>) {
    return std::array<std::array<LineKernel, 5>, 5>{
        KernelRow<S>(std::make_integer_sequence<int, 5>())...};
}

// [picture depth index][output depth index].
constexpr auto kKernels = KernelTable(std::make_integer_sequence<int, 5>());

}  // namespace

int FindNearestEntry(const LogicalPalette* palette, uint8_t r, uint8_t g, uint8_t b) {
    const int count = UsableEntries(palette);
    return count ? NearestEntryByAbsDistance(palette->entries, count, r, g, b) : 0;
}

int32_t SetOutputFormat(FilterConversion& state, const ConversionAllocator& memory, int32_t depth,
                        const LogicalPalette* palette) {
    if (depth == 8) {
        if (!palette || palette->count > 256) return kConversionBadParameter;
        if (state.pictureDepth == 8 && palette == state.picturePalette) {
            // The picture's own palette: indices are copied as they are.
            ReleaseConversion(state, memory);
            state.outDepth = 8;
            state.outBytes = 1;
            state.convert = 0;
            return kConversionOk;
        }
        if (!state.outPalette) {
            void* block = memory.allocate(sizeof(LogicalPalette), true);
            if (!block) return kConversionNoMemory;
            state.outPalette = static_cast<LogicalPalette*>(block);
            // Whatever the tables hold was made for an earlier target.
            state.paletteChanged = 1;
        }
        const size_t bytes = PaletteBytes(palette);
        if (std::memcmp(state.outPalette, palette, bytes) != 0) {
            std::memcpy(state.outPalette, palette, bytes);
            state.paletteChanged = 1;
        }
    } else if (IsTrueColourDepth(depth)) {
        Release(memory, state.outPalette);
    } else {
        return kConversionBadParameter;
    }
    state.outDepth = depth;
    state.outBytes = (depth + 1) / 8;
    return PrepareConversion(state, memory) ? kConversionOk : kConversionNoMemory;
}

bool PrepareConversion(FilterConversion& state, const ConversionAllocator& memory) {
    state.convert = state.outDepth != state.pictureDepth;
    if (state.outDepth != 8 || !state.outPalette) return true;

    if (state.pictureDepth == 8) {
        const LogicalPalette* picture = state.picturePalette;
        if (!picture) return true;
        if (state.lastPalette && state.remap && !state.paletteChanged &&
            SameColours(state.lastPalette, picture)) {
            state.convert = 1;
            return true;
        }
        if (state.paletteChanged) {
            // The flag is consumed here; the cache was made for an older target.
            Release(memory, state.cache);
            state.paletteChanged = 0;
        }
        if (SameColours(state.outPalette, picture)) {
            ReleaseIndexMap(state, memory);  // indices are copied unchanged
            return true;
        }
        return BuildIndexMap(state, memory);
    }

    if (!IsTrueColourDepth(state.pictureDepth)) return true;
    if (!state.cache) {
        state.cache = static_cast<uint8_t*>(memory.allocate(kColourCacheSize, false));
        if (!state.cache) return false;
        state.paletteChanged = 1;
    }
    if (state.paletteChanged) {
        // The flag is consumed here; an index map was made for an older target.
        ReleaseIndexMap(state, memory);
        state.paletteChanged = 0;
        std::memset(state.cache, kUncachedIndex, kColourCacheSize);
        const LogicalPalette* target = state.outPalette;
        const int count = UsableEntries(target);
        for (int i = 0; i < count; ++i)
            state.cache[CacheKey(RgbOf(target->entries[i]))] = uint8_t(i);
    }
    return true;
}

bool BuildIndexMap(FilterConversion& state, const ConversionAllocator& memory) {
    state.convert = 1;
    // A failure leaves no map, or no palette copy, so that the map is never
    // taken as up to date.
    if (!state.remap) {
        state.remap = static_cast<uint8_t*>(memory.allocate(kIndexMapSize, true));
        if (!state.remap) return false;
    }
    if (!state.lastPalette) {
        state.lastPalette =
            static_cast<LogicalPalette*>(memory.allocate(sizeof(LogicalPalette), true));
        if (!state.lastPalette) return false;
    }
    const LogicalPalette* picture = state.picturePalette;
    const int count = UsableEntries(picture);
    if (picture) std::memcpy(state.lastPalette, picture, PaletteBytes(picture));
    state.lastPalette->count = uint16_t(count);
    for (int i = 0; i < count; ++i) {
        const PaletteColor& c = picture->entries[i];
        state.remap[i] = uint8_t(FindNearestEntry(state.outPalette, c.red, c.green, c.blue));
    }
    return true;
}

void ConvertLine(FilterConversion& state, uint8_t* dest, const uint8_t* src, int32_t count) {
    const int from = DepthIndex(state.pictureDepth), to = DepthIndex(state.outDepth);
    if (count <= 0 || from < 0 || to < 0) return;
    // Both rows are count pixels of at most 4 bytes; a row past the size
    // limit is not a row.
    if (!BlockBytes(count, 4)) return;
    kKernels[from][to](state, dest, src, count);
}

void ReleaseConversion(FilterConversion& state, const ConversionAllocator& memory) {
    Release(memory, state.outPalette);
    ReleaseIndexMap(state, memory);
    Release(memory, state.cache);
}

}  // namespace quarls
