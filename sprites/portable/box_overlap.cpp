#include "sprites/portable/box_overlap.h"

#include <cmath>

#include "sprites/portable/sprite_geometry.h"

namespace quarls {
namespace {

// Keeps the part of `in` (n points) on the inner side of one edge of A's
// box: `axis` 0 for x, 1 for y; `limit` the edge; `below` keeps values
// under it, else values over it.
int ClipEdge(const BoxPoint* in, int n, BoxPoint* out, int axis, double limit, bool below) {
    auto coordinate = [axis](const BoxPoint& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const BoxPoint& p) {
        return below ? coordinate(p) <= limit : coordinate(p) >= limit;
    };
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const BoxPoint& p = in[i];
        const BoxPoint& q = in[(i + 1) % n];
        if (inside(p)) out[count++] = p;
        if (inside(p) != inside(q)) {
            const double t = (limit - coordinate(p)) / (coordinate(q) - coordinate(p));
            out[count++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
        }
    }
    return count;
}

}  // namespace

int32_t OverlapBoxes(const Box& a, const Box& b, bool turnA, BoxPoint* points) {
    if (!(a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0)) return 0;
    double sb, cb, sa = 0, ca = 1;
    ExactTurn(b.angle, &sb, &cb);
    if (turnA) ExactTurn(a.angle, &sa, &ca);
    BoxPoint polygon[kMaxOverlapPoints + 4];
    for (int corner = 0; corner < 4; ++corner) {
        // B's corner on the frame (B turned about its hot spot) ...
        const double cx = ((corner == 1 || corner == 2) ? b.width : 0) - b.hotX;
        const double cy = (corner >= 2 ? b.height : 0) - b.hotY;
        const double fx = b.x + cx * cb + cy * sb, fy = b.y + cy * cb - cx * sb;
        // ... and in A's coordinates (A's turn undone).
        const double dx = fx - a.x, dy = fy - a.y;
        polygon[corner] = {a.hotX + dx * ca - dy * sa, a.hotY + dy * ca + dx * sa};
    }
    BoxPoint scratch[kMaxOverlapPoints + 4];
    int n = 4;
    n = ClipEdge(polygon, n, scratch, 0, 0, false);
    n = ClipEdge(scratch, n, polygon, 0, a.width, true);
    n = ClipEdge(polygon, n, scratch, 1, 0, false);
    n = ClipEdge(scratch, n, polygon, 1, a.height, true);
    if (n < 3) return 0;
    // A polygon of no area (boxes that only touch) is no overlap.
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const BoxPoint& p = polygon[i];
        const BoxPoint& q = polygon[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    if (std::fabs(area) < 1e-9) return 0;
    n = n > kMaxOverlapPoints ? kMaxOverlapPoints : n;
    for (int i = 0; i < n; ++i) points[i] = polygon[i];
    return n;
}

}  // namespace quarls
