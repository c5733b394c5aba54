// The nearest-colour rules written out plainly, as an oracle for the tests:
// over exactly 256 entries black gives 0 and entry 0 is left out; the first
// exact match wins; otherwise the smallest squared distance, ties going to
// the last entry, or, with the paired (MMX) form, to the first entry of the
// last pair (pairs taken from the first searched entry) holding one.
#pragma once

#include <cstdint>
#include <vector>

struct ReferenceColor {
    int red, green, blue;
};

inline int ReferenceNearestIndex(const std::vector<ReferenceColor>& e, uint32_t rgb, bool paired) {
    const int count = static_cast<int>(e.size());
    int first = 0;
    if (count == 256) {
        if ((rgb & 0xFFFFFF) == 0) return 0;
        first = 1;
    }
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    std::vector<long> d(count, 0);
    long best = -1;
    for (int i = first; i < count; ++i) {
        d[i] = long(e[i].red - r) * (e[i].red - r) + long(e[i].green - g) * (e[i].green - g) +
               long(e[i].blue - b) * (e[i].blue - b);
        if (d[i] == 0) return i;
        if (best < 0 || d[i] < best) best = d[i];
    }
    int chosen = first, lastPair = -1;
    for (int i = first; i < count; ++i) {
        if (d[i] != best) continue;
        const int pair = (i - first) / 2;
        if (!paired || pair > lastPair) chosen = i;
        lastPair = pair;
    }
    return chosen;
}
