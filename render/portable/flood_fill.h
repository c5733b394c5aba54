// The scanline seed fill (Heckbert, Graphics Gems, 1990) over a fixed
// stack of runs: each run popped is extended left and right on the next
// row over matching pixels, the runs found are pushed with the same
// direction, and the parts that stick out beyond their parent run also
// with the opposite one. A full stack drops further runs, so a region
// larger than the stack allows may stay partly unfilled. Plain C++; the
// caller says which pixels match and fills them.
#pragma once

#include <cstdint>

namespace quarls {

// A run of row y from left to right (inclusive) whose next row is y + dir.
struct FloodRun {
    int32_t y, left, right, dir;
};

// The caller's memory for the runs: capacity entries.
struct FloodStack {
    FloodRun* runs;
    int32_t capacity;
    int32_t count = 0;

    // Pushes only runs whose next row lies in 0 .. height - 1, and only while
    // there is room.
    void Push(int32_t y, int32_t left, int32_t right, int32_t dir, int32_t height) {
        const int64_t next = int64_t(y) + dir;
        if (count < capacity && next >= 0 && next < height) runs[count++] = {y, left, right, dir};
    }
};

// Fills from the seed (x, y) of rows 0 .. height - 1. matches(x, y) says
// whether the pixel is to be filled: it must answer false for pixels
// outside the surface and for pixels already filled. fill(x, y) fills one.
template <class Matches, class Fill>
void ScanlineFill(int32_t x, int32_t y, int32_t height, FloodStack& stack, Matches&& matches,
                  Fill&& fill) {
    stack.count = 0;
    stack.Push(y, x, x, 1, height);
    stack.Push(y + 1, x, x, -1, height);
    while (stack.count > 0) {
        const FloodRun run = stack.runs[--stack.count];
        const int32_t row = run.y + run.dir;
        // Left from the run's left end; then right, run after run, as far as
        // the parent run reaches.
        int64_t at = run.left;
        for (; matches(int32_t(at), row); --at) fill(int32_t(at), row);
        int64_t start = at + 1;
        bool filling = at < run.left;
        if (filling) {
            if (start < run.left) stack.Push(row, int32_t(start), run.left - 1, -run.dir, height);
            at = int64_t(run.left) + 1;
        }
        for (;;) {
            if (filling) {
                for (; at <= INT32_MAX && matches(int32_t(at), row); ++at) fill(int32_t(at), row);
                stack.Push(row, int32_t(start), int32_t(at - 1), run.dir, height);
                if (at > int64_t(run.right) + 1)
                    stack.Push(row, run.right + 1, int32_t(at - 1), -run.dir, height);
            }
            for (++at; at <= run.right && !matches(int32_t(at), row); ++at) {
            }
            if (at > run.right) break;
            start = at;
            filling = true;
        }
    }
}

}  // namespace quarls
