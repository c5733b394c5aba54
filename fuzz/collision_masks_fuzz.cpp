// The mask primitives and the background mask's operations over hostile
// values: positions, rectangles, clips, origins and scroll amounts anywhere
// in the 32-bit range, masks of any small size with any bits (also beyond
// their width), bounds and margins that must be refused. Every answer and
// every plane is compared with the per-pixel model; a difference aborts.
// The input: a few bytes of sizes, then a script of operations, each an
// opcode followed by 32-bit values, with mask pixels taken from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/portable/collision_mask.h"
#include "sprites/portable/background_mask.h"
#include "sprites/portable/mask_primitives.h"
#include "tests/sprites/portable/mask_models.h"

namespace {

using mask_models::Grid;

// A cursor over the fuzzer's bytes. Once they run out, every read yields zero, so any input length
// forms a valid script.
struct Input {
    const uint8_t* data;
    size_t size;
    uint32_t Word() {
        uint32_t v = 0;
        // With fewer than four bytes left, only those bytes are copied and the rest of the value
        // stays zero.
        const size_t n = size < 4 ? size : 4;
        std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
    int32_t Int() { return int32_t(Word()); }
    uint8_t Byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    // Small values mostly, anything sometimes.
    int32_t Coordinate(int32_t near) {
        const uint8_t kind = Byte();
        // About 200 of 256 kinds give a value near `near`, offset by a signed byte. The sum is
        // computed unsigned so that it wraps instead of overflowing: near 10 with byte 0xFE gives
        // 8.
        if (kind < 200) return int32_t(uint32_t(near) + uint32_t(int32_t(int8_t(Byte()))));
        return Int();
    }
};

void* Allocate(size_t bytes, bool zeroed) {
    // Requests over 4 MiB fail, which exercises the mask operations' allocation-failure paths.
    if (bytes > (1u << 22)) return nullptr;  // keep the fuzzer's masks small
    return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
}
const quarls::MaskAllocator kHeap{Allocate, std::free};

Grid TakeGrid(Input& in, int32_t w, int32_t h) {
    Grid g(w, h);
    // One byte supplies eight pixels in row-major order, bit j for pixel i+j. A 3×3 grid takes two
    // bytes, and only bit 0 of the second is used.
    for (int32_t i = 0; i < w * h; i += 8) {
        const uint8_t bits = in.Byte();
        for (int32_t j = 0; j < 8 && i + j < w * h; ++j) g.solid[size_t(i + j)] = (bits >> j) & 1;
    }
    return g;
}

void Check(bool ok) {
    if (!ok) abort();
}

void Primitives(Input& in) {
    // The widths span 1..80 so that masks cross several bytes; the heights span 1..8.
    const int32_t wA = 1 + in.Byte() % 80, hA = 1 + in.Byte() % 8;
    const int32_t wB = 1 + in.Byte() % 80, hB = 1 + in.Byte() % 8;
    const Grid a = TakeGrid(in, wA, hA), b = TakeGrid(in, wB, hB);
    const std::vector<uint8_t> bitsA = mask_models::PackRows(a), bitsB = mask_models::PackRows(b);
    const int32_t xA = in.Coordinate(0), yA = in.Coordinate(0);
    const int32_t xB = in.Coordinate(xA), yB = in.Coordinate(yA);
    const bool overlap = mask_models::Overlap(a, xA, yA, b, xB, yB);
    // Overlap is checked in both argument orders, so the primitive must be symmetric.
    Check(quarls::TestMaskOverlap(bitsA.data(), bitsB.data(), xA, yA, wA, hA, xB, yB, wB, hB) ==
          overlap);
    Check(quarls::TestMaskOverlap(bitsB.data(), bitsA.data(), xB, yB, wB, hB, xA, yA, wA, hA) ==
          overlap);
    const int32_t x = in.Coordinate(0), y = in.Coordinate(0);
    const int32_t w = in.Coordinate(8), h = in.Coordinate(2);
    Check(quarls::TestMaskRect(bitsA.data(), wA, hA, x, y, w, h) ==
          mask_models::AnyInRect(a, x, y, w, h));
    // TestMaskPoint takes the position before the size, unlike TestMaskRect.
    Check(quarls::TestMaskPoint(bitsA.data(), x, y, wA, hA) == a.At(x, y));
}

void Background(Input& in) {
    quarls::BackgroundMask m{};
    // The planes are marked absent before creation, so a mask refused early still has defined
    // plane values when it is freed.
    m.obstaclePlane = m.platformPlane = quarls::kPlaneAbsent;
    const int32_t w = in.Byte() % 100, h = in.Byte() % 40;
    const uint32_t planes = in.Byte() % 4;
    // The low bit of one byte picks between the size-and-origin constructor and the rectangle
    // constructor.
    const int32_t made =
        in.Byte() & 1
            ? quarls::CreateBackgroundMask(m, kHeap, w, h, in.Coordinate(0), in.Coordinate(0),
                                           planes)
            : quarls::CreateBackgroundMaskRect(m, kHeap, w, h, in.Coordinate(0), in.Coordinate(0),
                                               in.Coordinate(0), in.Coordinate(0), planes);
    if (!made || !m.storage) {
        quarls::FreeBackgroundMask(m, kHeap);
        return;
    }
    // Refused sizes never reach here; made ones are whole words.
    Check(m.rowBytes % 2 == 0 && m.left % 16 == 0 && (int64_t(m.right) + 1) % 16 == 0);
    // The limit counts every bit in all rows: rowBytes × 8 × height.
    if (int64_t(m.rowBytes) * 8 * (int64_t(m.bottom) - m.top + 1) > 200000) {
        quarls::FreeBackgroundMask(m, kHeap);  // large masks make the model slow, not wrong
        return;
    }
    mask_models::Background model(m);
    for (int step = 0; step < 24 && in.size > 0; ++step) {
        // The model is reloaded from the real mask at each step, so every comparison checks one
        // operation alone.
        model.m = m;
        model.Load(m);
        const int32_t x = in.Coordinate(m.left), y = in.Coordinate(m.top);
        const int op = in.Byte() % 8;
        switch (op) {
            case 0: {
                const int32_t x2 = in.Coordinate(x), y2 = in.Coordinate(y);
                const uint32_t values = in.Byte();
                Check(quarls::FillBackgroundMaskRect(m, x, y, x2, y2, values) ==
                      model.FillRect(x, y, x2, y2, values));
                break;
            }
            case 1:
            case 2: {
                const bool edges = op == 2;
                const Grid g = TakeGrid(in, 1 + in.Byte() % 40, 1 + in.Byte() % 12);
                std::vector<uint8_t> record = mask_models::PackRecord(g);
                // Bits beyond the width, which a stamp must not place.
                const int32_t rowBytes = quarls::MaskRowBytes(g.width);
                for (int32_t r = 0; r < g.height; ++r)
                    for (int32_t c = g.width; c < rowBytes * 8; ++c)
                        quarls::SetMaskBit(&record[quarls::kMaskBitsOffset + r * rowBytes], c);
                if (edges) {
                    quarls::StampMaskEdges(m, mask_models::AsMask(record), x, y);
                    model.StampEdges(g, x, y);
                } else {
                    const uint32_t selected = in.Byte(), values = in.Byte();
                    quarls::StampMask(m, mask_models::AsMask(record), x, y, selected, values);
                    model.Stamp(g, x, y, selected, values);
                }
                break;
            }
            case 3: {
                const quarls::MaskRect clip{x, y, in.Coordinate(m.right), in.Coordinate(m.bottom)};
                quarls::SetBackgroundMaskClip(m, in.Byte() & 1 ? &clip : nullptr);
                Check(m.clip.left >= m.left && m.clip.top >= m.top && m.clip.right <= m.right &&
                      m.clip.bottom <= m.bottom);
                // Clip, origin and the query cases continue, which skips the plane comparison at
                // the end of the loop.
                continue;
            }
            case 4:
                quarls::SetBackgroundMaskOrigin(m, in.Coordinate(0), in.Coordinate(0));
                continue;
            case 5: {
                const int32_t dx = in.Coordinate(0), dy = in.Coordinate(0);
                // The expected byte shift is floor((originX − dx) / 8). With originX 3 and dx 20,
                // t = −17 and q = −((7+17)/8) = −3.
                const int64_t t = int64_t(m.originX) - dx;
                const int64_t q = t >= 0 ? t / 8 : -((7 - t) / 8);
                quarls::MaskRect columns, rows;
                const int32_t moved = quarls::ScrollBackgroundMask(m, dx, dy, &columns, &rows);
                // A scroll reports movement exactly when it shifts by at least one byte or by any
                // rows. The origin must stay within 0..7.
                Check(moved == (q != 0 || dy != 0));
                Check(m.originX >= 0 && m.originX < 8);
                if (moved) {
                    model.Scroll(q, dy);
                    // The column and row rectangles that the scroll returns must lie inside the
                    // mask's bounds.
                    for (const quarls::MaskRect& r : {columns, rows})
                        Check(r.left >= m.left && r.right <= m.right && r.top >= m.top &&
                              r.bottom <= m.bottom);
                }
                break;
            }
            default: {
                const int32_t plane = in.Byte() % 3;
                // Planes 0, 1 and 2 are queried, both at one point and over a rectangle.
                Check(quarls::TestBackgroundPoint(m, x, y, plane) == model.Point(x, y, plane));
                const int32_t rw = in.Coordinate(8), rh = in.Coordinate(2);
                Check(quarls::TestBackgroundRect(m, x, y, rw, rh, plane) ==
                      model.Rect(x, y, rw, rh, plane));
                continue;
            }
        }
        Check(model.Matches(m));
    }
    quarls::FreeBackgroundMask(m, kHeap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    // The low bit of the first byte chooses between the primitive checks and the background-mask
    // script.
    if (in.Byte() & 1)
        Primitives(in);
    else
        Background(in);
    return 0;
}
