// Per-pixel reference models of the one-bit masks, written for clarity: a
// grid of booleans and the collision questions and background operations
// asked one pixel at a time, straight from their definitions. The tests,
// the fuzz target and the benchmarks compare the word-at-a-time code with
// them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "render/portable/collision_mask.h"
#include "sprites/portable/background_mask.h"

namespace mask_models {

// A width x height grid of solid pixels.
struct Grid {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> solid;
    Grid() = default;
    Grid(int32_t w, int32_t h) : width(w), height(h), solid(size_t(w) * size_t(h)) {}
    bool At(int64_t x, int64_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height && solid[size_t(y) * width + x];
    }
    void Set(int32_t x, int32_t y, bool v) { solid[size_t(y) * width + x] = v; }
};

// Each pixel solid with probability `density` percent.
inline Grid RandomGrid(std::mt19937& random, int32_t w, int32_t h, int density) {
    Grid g(w, h);
    for (auto& s : g.solid) s = int(random() % 100) < density;
    return g;
}

// The packed rows of a grid, exactly height x row bytes long (so that the
// sanitizer sees any read past the last row).
inline std::vector<uint8_t> PackRows(const Grid& g) {
    const int32_t rowBytes = quarls::MaskRowBytes(g.width);
    std::vector<uint8_t> rows(size_t(rowBytes) * g.height);
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x)
            if (g.At(x, y)) quarls::SetMaskBit(&rows[size_t(y) * rowBytes], x);
    return rows;
}

// A whole CollisionMask record in a block of exactly its size.
inline std::vector<uint8_t> PackRecord(const Grid& g) {
    const std::vector<uint8_t> rows = PackRows(g);
    std::vector<uint8_t> record(quarls::kMaskBitsOffset + rows.size());
    const CollisionMask header{
        quarls::kMaskBitsOffset, g.width, g.height, quarls::MaskRowBytes(g.width), 0, 0,
        {0, 0, 0, 0, 0}};
    std::memcpy(record.data(), &header, sizeof(header));
    if (!rows.empty())
        std::memcpy(record.data() + quarls::kMaskBitsOffset, rows.data(), rows.size());
    return record;
}
inline const CollisionMask* AsMask(const std::vector<uint8_t>& record) {
    return reinterpret_cast<const CollisionMask*>(record.data());
}

// ---- the primitive questions ----

inline bool Overlap(const Grid& a, int64_t xA, int64_t yA, const Grid& b, int64_t xB, int64_t yB) {
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x)
            if (b.At(x, y) && a.At(xB + x - xA, yB + y - yA)) return true;
    return false;
}

inline bool AnyInRect(const Grid& g, int64_t x, int64_t y, int64_t w, int64_t h) {
    for (int64_t r = std::max<int64_t>(y, 0); r < std::min<int64_t>(y + h, g.height); ++r)
        for (int64_t c = std::max<int64_t>(x, 0); c < std::min<int64_t>(x + w, g.width); ++c)
            if (g.At(c, r)) return true;
    return false;
}

// ---- the background mask, pixel by pixel ----

// Planes in frame coordinates over the bounds of a real mask; a plane of
// -1 is absent, two equal offsets share one grid.
struct Background {
    quarls::BackgroundMask m{};  // bounds, origins, clip and plane offsets
    Grid planes[2];

    explicit Background(const quarls::BackgroundMask& real) : m(real) {
        const int32_t columns = real.rowBytes * 8, rows = real.bottom - real.top + 1;
        planes[0] = planes[1] = Grid(columns, rows);
        Load(real);
    }
    // Takes the real mask's bits, as a fresh start for one operation.
    void Load(const quarls::BackgroundMask& real) {
        for (int p = 0; p < 2; ++p) {
            const int32_t offset = p ? real.platformPlane : real.obstaclePlane;
            if (offset < 0) continue;
            for (int32_t r = 0; r < planes[p].height; ++r)
                for (int32_t c = 0; c < planes[p].width; ++c)
                    planes[p].Set(c, r,
                                  quarls::MaskBit(real.storage + offset + r * real.rowBytes, c));
        }
    }
    bool Shared() const { return m.obstaclePlane == m.platformPlane; }
    bool Present(int p) const { return (p ? m.platformPlane : m.obstaclePlane) >= 0; }
    // Frame coordinates (already moved by the origin) inside clip and bounds.
    bool Clipped(int64_t fx, int64_t fy, const quarls::MaskRect& clip) const {
        return fx >= std::max(clip.left, m.left) && fx <= std::min(clip.right, m.right) &&
               fy >= std::max(clip.top, m.top) && fy <= std::min(clip.bottom, m.bottom);
    }
    void Write(int p, int64_t fx, int64_t fy, bool v) {
        const int target = (p == 1 && Shared()) ? 0 : p;
        planes[target].Set(int32_t(fx - m.left), int32_t(fy - m.top), v);
        if (Shared()) planes[1 - target].Set(int32_t(fx - m.left), int32_t(fy - m.top), v);
    }
    bool Read(int p, int64_t fx, int64_t fy) const { return planes[p].At(fx - m.left, fy - m.top); }

    int32_t FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t values) {
        // Only the pixels inside the clip and bounds are visited, so that
        // hostile rectangles stay quick; each is still checked on its own.
        const int64_t fromX =
            std::max<int64_t>(int64_t(x1) + m.originX, std::max(m.clip.left, m.left));
        const int64_t toX =
            std::min<int64_t>(int64_t(x2) + m.originX, std::min(m.clip.right, m.right));
        const int64_t fromY =
            std::max<int64_t>(int64_t(y1) + m.originY, std::max(m.clip.top, m.top));
        const int64_t toY =
            std::min<int64_t>(int64_t(y2) + m.originY, std::min(m.clip.bottom, m.bottom));
        bool any = false;
        for (int64_t fy = fromY; fy <= toY; ++fy)
            for (int64_t fx = fromX; fx <= toX; ++fx) {
                if (!Clipped(fx, fy, m.clip)) continue;
                any = true;
                for (int p = 0; p < 2; ++p)
                    if (Present(p)) Write(p, fx, fy, (values >> p) & 1);
            }
        return any;
    }
    void Stamp(const Grid& g, int32_t x, int32_t y, uint32_t selected, uint32_t values) {
        for (int p = 0; p < 2; ++p) {
            if (!((selected >> p) & 1) || !Present(p)) continue;
            for (int32_t r = 0; r < g.height; ++r)
                for (int32_t c = 0; c < g.width; ++c) {
                    const int64_t fx = int64_t(x) + m.originX + c, fy = int64_t(y) + m.originY + r;
                    if (g.At(c, r) && Clipped(fx, fy, m.clip)) Write(p, fx, fy, (values >> p) & 1);
                }
        }
    }
    void StampEdges(const Grid& g, int32_t x, int32_t y) {
        if (!Present(1)) return;
        quarls::MaskRect clip = m.clip;
        if (int64_t(clip.right) - m.left <= 120)
            clip.right = int32_t(std::min<int64_t>(int64_t(clip.right) + 16, m.right));
        for (int32_t c = 0; c < g.width; ++c) {
            const int64_t fx = int64_t(x) + m.originX + c;
            if (fx < std::max(clip.left, m.left) || fx > std::min(clip.right, m.right)) continue;
            int32_t first = 0;
            while (first < g.height && !g.At(c, first)) ++first;
            for (int32_t r = first; r < std::min(g.height, first + 6); ++r) {
                const int64_t fy = int64_t(y) + m.originY + r;
                if (fy < std::max(clip.top, m.top)) continue;
                if (fy > std::min(clip.bottom, m.bottom)) break;
                Write(1, fx, fy, g.At(c, r));
            }
        }
    }
    // Moves whole bytes: every pixel of the moved block from its old place,
    // read from a copy of the planes taken before the move.
    void Scroll(int64_t q, int32_t dy) {
        const int64_t rowBytes = m.rowBytes, rows = planes[0].height;
        if ((q < 0 ? -q : q) >= rowBytes || (dy < 0 ? -int64_t(dy) : dy) >= rows) return;
        const Grid old[2] = {planes[0], planes[1]};
        for (int p = 0; p < 2; ++p) {
            if (!Present(p) || (p == 1 && Shared())) continue;
            for (int64_t r = 0; r < rows; ++r)
                for (int64_t c = 0; c < rowBytes * 8; ++c) {
                    const int64_t tr = r + dy, tc = c - 8 * q;
                    if (tr < 0 || tr >= rows || tc < 0 || tc >= rowBytes * 8) continue;
                    planes[p].Set(int32_t(tc), int32_t(tr), old[p].At(c, r));
                }
            if (Shared()) planes[1] = planes[0];
        }
    }
    int32_t Point(int32_t x, int32_t y, int32_t plane) const {
        const int p = plane == 1 ? 1 : 0;
        const int64_t fx = int64_t(x) + m.originX, fy = int64_t(y) + m.originY;
        return Present(p) && Clipped(fx, fy, m.clip) && Read(p, fx, fy);
    }
    int32_t Rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t plane) const {
        const int p = plane == 1 ? 1 : 0;
        if (!Present(p)) return 0;
        return AnyInRect(planes[p], int64_t(x) + m.originX - m.left, int64_t(y) + m.originY - m.top,
                         w, h);
    }
    // Whether the real planes hold exactly the model's pixels.
    bool Matches(const quarls::BackgroundMask& real) const {
        for (int p = 0; p < 2; ++p) {
            const int32_t offset = p ? real.platformPlane : real.obstaclePlane;
            if (offset < 0) continue;
            for (int32_t r = 0; r < planes[p].height; ++r)
                for (int32_t c = 0; c < planes[p].width; ++c)
                    if (quarls::MaskBit(real.storage + offset + r * real.rowBytes, c) !=
                        planes[p].At(c, r))
                        return false;
        }
        return true;
    }
};

}  // namespace mask_models
