#include "render/portable/palette_match.h"

#include <cstring>

namespace quarls {

namespace {

struct Target {
    int r, g, b;
};

inline uint32_t Distance(const PaletteColor& e, const Target& t) {
    const int dr = e.red - t.r, dg = e.green - t.g, db = e.blue - t.b;
    return uint32_t(dr * dr + dg * dg + db * db);
}

// Later entries win ties; an entry is abandoned as soon as its partial sum
// passes the best distance so far.
int SearchSingle(const PaletteColor* e, int count, const Target& t) {
    uint32_t best = UINT32_MAX;
    int bestIndex = 0;
    for (int i = 0; i < count; ++i) {
        const int dr = e[i].red - t.r;
        uint32_t d = uint32_t(dr * dr);
        if (d > best) continue;
        const int dg = e[i].green - t.g;
        d += uint32_t(dg * dg);
        if (d > best) continue;
        const int db = e[i].blue - t.b;
        d += uint32_t(db * db);
        if (d == 0) return i;
        if (d <= best) {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

// Two entries at a time: the first of a pair wins inside it, the later pair
// wins between pairs. A trailing single entry counts as a pair of its own.
int SearchPairs(const PaletteColor* e, int count, const Target& t) {
    uint32_t best = UINT32_MAX;
    int bestIndex = 0;
    for (int i = 0; i < count; i += 2) {
        const uint32_t d0 = Distance(e[i], t);
        if (d0 == 0) return i;
        uint32_t pairBest = d0;
        int pairIndex = i;
        if (i + 1 < count) {
            const uint32_t d1 = Distance(e[i + 1], t);
            if (d1 == 0) return i + 1;
            if (d1 < d0) {
                pairBest = d1;
                pairIndex = i + 1;
            }
        }
        if (pairBest <= best) {
            best = pairBest;
            bestIndex = pairIndex;
        }
    }
    return bestIndex;
}

}  // namespace

int NearestPaletteIndex(const PaletteColor* entries, int count, uint32_t rgb,
                        uint32_t capabilities) {
    if (!entries || count <= 0) return 0;
    const Target t{int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)};
    int first = 0;
    if (count == 256) {
        if ((rgb & 0xFFFFFF) == 0) return 0;
        first = 1;  // index 0 is kept for black
    }
    const PaletteColor* searched = entries + first;
    const int n = count - first;
    const int found = (capabilities & kCapabilityMMX) ? SearchPairs(searched, n, t)
                                                      : SearchSingle(searched, n, t);
    return found + first;
}

void FillInverseTable(uint8_t* table, const PaletteColor* entries256) {
    std::memset(table, 0, kInverseTableSize);
    for (int i = 0; i < 256; ++i) table[ColorKey15(RgbOf(entries256[i]))] = uint8_t(i);
}

int CachedPaletteIndex(uint8_t* table, const PaletteColor* entries256, uint32_t rgb,
                       uint32_t capabilities) {
    uint8_t& slot = table[ColorKey15(rgb)];
    if (slot == 0) slot = uint8_t(NearestPaletteIndex(entries256, 256, rgb, capabilities));
    return slot;
}

}  // namespace quarls
