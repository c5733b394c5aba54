/*
 * Builds byte tables that map each entry of a source palette to the nearest entry of a target
 * palette, handing every lookup to NearestPaletteIndex with the caller's capabilities. It also
 * searches a palette on its own for the entry nearest an RGB colour by summed absolute channel
 * differences.
 */
#include "render/portable/remap_table.h"

#include <cstdlib>

namespace quarls {

bool BuildRemapTable(uint8_t* table, const PaletteColor* target, int targetCount,
                     const PaletteColor* source, int sourceCount, bool keepZero,
                     uint32_t capabilities) {
    // Counts above 256 are cut to 256, since every index has to fit in one byte.
    if (targetCount > 256) targetCount = 256;
    if (sourceCount > 256) sourceCount = 256;
    if (targetCount == 256 && sourceCount == 256) {
        int i = 0;
        while (i < 256 && RgbOf(target[i]) == RgbOf(source[i])) ++i;
        if (i == 256) return false;
    }
    // An empty or negative source count returns true with nothing written.
    if (sourceCount <= 0) return true;
    if (!keepZero || targetCount <= 1) {
        for (int i = 0; i < sourceCount; ++i)
            table[i] = uint8_t(NearestPaletteIndex(target, targetCount, RgbOf(source[i]), capabilities));
        return true;
    }
    table[0] = uint8_t(NearestPaletteIndex(target, targetCount, RgbOf(source[0]), capabilities));
    for (int i = 1; i < sourceCount; ++i)
        table[i] = uint8_t(1 + NearestPaletteIndex(target + 1, targetCount - 1, RgbOf(source[i]),
                                                   capabilities));
    return true;
}

int NearestEntryByAbsDistance(const PaletteColor* entries, int count, uint8_t r, uint8_t g, uint8_t b) {
    if (!entries || count <= 0) return 0;
    auto distance = [&](const PaletteColor& e) {
        return std::abs(e.red - r) + std::abs(e.green - g) + std::abs(e.blue - b);
    };
    int best = distance(entries[0]);
    if (best == 0) return 0;
    int bestIndex = 0;
    for (int i = 1; i < count; ++i) {
        const int d = distance(entries[i]);
        if (d == 0) return i;
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

}  // namespace quarls
