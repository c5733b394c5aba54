// The scanline seed fill against a plain four-way fill over seeded random
// regions, at the surface's edges, and with a stack too small for the
// region (partly filled, never outside it).
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <vector>

#include "render/portable/flood_fill.h"

namespace quarls {
namespace {

// A surface of w by h cells stored row by row, where open marks the cells that may be filled and
// filled records what the fill under test wrote.
struct Grid {
    int w, h;
    std::vector<uint8_t> open;    // 1: may be filled
    std::vector<uint8_t> filled;
    // Coordinates outside the surface count as closed, so both fills can probe neighbours past any
    // edge without checks of their own.
    bool Open(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && open[y * w + x]; }
};

// Breadth-first four-way fill used as the expected answer; a cell is marked done when it is
// queued, so no cell is queued twice, and a closed seed yields all zeros.
std::vector<uint8_t> ReferenceFill(const Grid& g, int sx, int sy) {
    std::vector<uint8_t> done(g.open.size(), 0);
    std::queue<std::pair<int, int>> todo;
    if (g.Open(sx, sy)) todo.push({sx, sy}), done[sy * g.w + sx] = 1;
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop();
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next)
            if (g.Open(n[0], n[1]) && !done[n[1] * g.w + n[0]])
                done[n[1] * g.w + n[0]] = 1, todo.push({n[0], n[1]});
    }
    return done;
}

int Fill(Grid& g, int sx, int sy, int capacity) {
    g.filled.assign(g.open.size(), 0);
    // The vector holds at least one run so that data() points at storage even when capacity is 0,
    // while the stack itself still reports the requested capacity.
    std::vector<FloodRun> runs(size_t(capacity > 0 ? capacity : 1));
    FloodStack stack{runs.data(), capacity};
    int fills = 0;
    ScanlineFill(
        sx, sy, g.h, stack,
        [&](int32_t x, int32_t y) { return g.Open(x, y) && !g.filled[y * g.w + x]; },
        [&](int32_t x, int32_t y) {
            // Catches any write to a closed or out-of-range cell, including when the stack runs
            // out.
            EXPECT_TRUE(g.Open(x, y));
            g.filled[y * g.w + x] = 1;
            ++fills;
        });
    return fills;
}

Grid RandomGrid(std::mt19937& random, int w, int h, int openPercent) {
    Grid g{w, h, std::vector<uint8_t>(size_t(w) * h), {}};
    // Each cell is open with a chance of about openPercent in 100.
    for (uint8_t& cell : g.open) cell = int(random() % 100) < openPercent;
    return g;
}

TEST(ScanlineFill, FillsWhatAFourWayFillReaches) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        // Sizes run from 1 to 40 by 1 to 30 and openness from 45 to 94 percent.
        Grid g = RandomGrid(random, 1 + int(random() % 40), 1 + int(random() % 30),
                            45 + int(random() % 50));
        const int sx = int(random() % g.w), sy = int(random() % g.h);
        // Forcing the seed open keeps the region from being empty.
        g.open[sy * g.w + sx] = 1;
        // The largest grid has 1200 cells, well under the 10000 runs given.
        const int fills = Fill(g, sx, sy, 10000);
        ASSERT_EQ(g.filled, ReferenceFill(g, sx, sy)) << "round " << round;
        int reachable = 0;
        for (uint8_t cell : g.filled) reachable += cell;
        // filled is a set, so its count matches the number of fill calls only if no pixel was
        // reported twice.
        EXPECT_EQ(fills, reachable);  // every pixel filled once
    }
}

TEST(ScanlineFill, SeedsAtTheEdgesAndAClosedSeed) {
    for (const auto& [sx, sy] : std::vector<std::pair<int, int>>{{0, 0}, {9, 0}, {0, 6}, {9, 6}}) {
        Grid g{10, 7, std::vector<uint8_t>(70, 1), {}};
        EXPECT_EQ(Fill(g, sx, sy, 10000), 70);
    }
    // With every cell closed the seed itself is closed, so no fill call happens.
    Grid closed{3, 3, std::vector<uint8_t>(9, 0), {}};
    EXPECT_EQ(Fill(closed, 1, 1, 10000), 0);
}

TEST(ScanlineFill, SmallStackFillsPartOfTheRegionAndNothingElse) {
    std::mt19937 random(12);
    for (int capacity : {0, 1, 2, 5}) {
        Grid g = RandomGrid(random, 60, 60, 70);
        g.open[30 * 60 + 30] = 1;
        Fill(g, 30, 30, capacity);
        const auto reach = ReferenceFill(g, 30, 30);
        // A short stack may stop the fill early, so only a subset of the reachable region is
        // required, never a cell beyond it.
        for (size_t i = 0; i < reach.size(); ++i)
            ASSERT_LE(g.filled[i], reach[i]) << "capacity " << capacity;
    }
}

}  // namespace
}  // namespace quarls
