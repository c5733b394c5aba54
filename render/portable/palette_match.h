// Nearest-colour search over a palette, and the lazily filled inverse table
// that caches its answers. Plain C++, shared with the native build.
#pragma once
#include <cstdint>

namespace quarls {

// One palette entry as GDI stores it: red, green, blue, flags.
struct PaletteColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;
};
static_assert(sizeof(PaletteColor) == 4, "four bytes per entry, as in a logical palette");

// Entries of the inverse table: one per 15-bit colour key.
constexpr int kInverseTableSize = 32768;

// The colour key of an RGB value (red in the low byte): 5 bits per channel,
// red highest.
inline uint32_t ColorKey15(uint32_t rgb) {
    return ((rgb & 0xF8) << 7) | ((rgb >> 6) & 0x3E0) | ((rgb >> 19) & 0x1F);
}

inline uint32_t RgbOf(const PaletteColor& c) {
    return c.red | (uint32_t(c.green) << 8) | (uint32_t(c.blue) << 16);
}

// Capability bit that selects the paired (MMX) form of the search.
constexpr uint32_t kCapabilityMMX = 1;

// Index of the entry nearest to rgb by squared distance. Over exactly 256
// entries, black gives 0 at once and every other colour is searched in
// entries 1..255 only, so that a non-black colour never becomes index 0.
// An exact match ends the search. Ties: without kCapabilityMMX in
// capabilities the later entry wins; with it, entries are taken in pairs
// from the first searched one, the first of a pair wins a tie inside the
// pair and the later pair wins a tie between pairs. 0 when count <= 0.
int NearestPaletteIndex(const PaletteColor* entries, int count, uint32_t rgb,
                        uint32_t capabilities);

// Fills a fresh inverse table (kInverseTableSize bytes): zero everywhere,
// then index i at the key of entry i for i = 0..255 in turn.
void FillInverseTable(uint8_t* table, const PaletteColor* entries256);

// The cached index of rgb; a slot holding 0 is searched over the 256 entries
// and filled in.
int CachedPaletteIndex(uint8_t* table, const PaletteColor* entries256, uint32_t rgb,
                       uint32_t capabilities);

}  // namespace quarls
