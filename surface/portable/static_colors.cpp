#include "surface/portable/static_colors.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "surface/portable/palette_form.h"

namespace quarls {

namespace {

int AbsDistance(const PaletteColor& a, const PaletteColor& b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

struct Best {
    int index = -1;
    int distance = 1 << 30;
    bool exact() const { return distance == 0; }
};

// Scans positions first..last in order; the first exact match ends the scan
// and equal distances keep the earlier position.
void Scan(const PaletteColor* out, int first, int last, const PaletteColor& target, Best& best) {
    for (int j = first; j <= last && !best.exact(); ++j) {
        const int d = AbsDistance(out[j], target);
        if (d < best.distance) {
            best.distance = d;
            best.index = j;
        }
    }
}

// Which source index sits at each position, so that the map can follow
// colours through several swaps.
struct Arrangement {
    PaletteColor* out;
    uint8_t* map;  // source index -> position
    uint8_t at[256];  // position -> source index

    // Moves the colour found at j to position i, unless the colour now at i
    // is also held elsewhere: then the source of position i is pointed there
    // and nothing moves.
    void Place(int i, int j) {
        if (j == i || j < 0) return;
        for (int k = 0; k < 256; ++k) {
            if (k != i && SameColor(out[k], out[i])) {
                map[at[i]] = uint8_t(k);
                return;
            }
        }
        std::swap(out[i].red, out[j].red);
        std::swap(out[i].green, out[j].green);
        std::swap(out[i].blue, out[j].blue);
        std::swap(at[i], at[j]);
        map[at[i]] = uint8_t(i);
        map[at[j]] = uint8_t(j);
    }
};

}  // namespace

void ArrangeStaticColors(PaletteColor* out, const PaletteColor* source, uint8_t* map,
                         const PaletteColor* reference) {
    if (out != source) std::memmove(out, source, 256 * sizeof(PaletteColor));
    uint8_t localMap[256];
    Arrangement a{out, map ? map : localMap, {}};
    for (int i = 0; i < 256; ++i) a.map[i] = a.at[i] = uint8_t(i);

    for (int i = 0; i < 10; ++i) {
        Best best;
        Scan(out, i, 255, reference[i], best);
        a.Place(i, best.index);
    }
    // The upper static colours may also come from the free middle range.
    for (int i = 246; i < 256; ++i) {
        Best best;
        Scan(out, i, 255, reference[i], best);
        Scan(out, 10, 245, reference[i], best);
        a.Place(i, best.index);
    }
}

}  // namespace quarls
