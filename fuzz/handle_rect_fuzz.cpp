// The coordinate arithmetic of the handle and of the fills it hands
// rectangles to, for positions, sizes and origins anywhere in the 32-bit
// range: translated by the origin, given edges, turned back into a size and
// clipped, a rectangle must cover exactly the pixels a 64-bit model says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/portable/coordinates.h"

namespace {

int32_t Take(const uint8_t*& data, size_t& size) {
    uint32_t v = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return int32_t(v);
}

struct Box {
    int64_t left, top, right, bottom;  // empty when right <= left or bottom <= top
    bool Empty() const { return right <= left || bottom <= top; }
};

Box Intersect(Box a, const Box& clip) {
    a.left = a.left > clip.left ? a.left : clip.left;
    a.top = a.top > clip.top ? a.top : clip.top;
    a.right = a.right < clip.right ? a.right : clip.right;
    a.bottom = a.bottom < clip.bottom ? a.bottom : clip.bottom;
    return a;
}

void Check(bool clipped, int32_t x, int32_t y, int32_t w, int32_t h, const Box& expect) {
    if (clipped != !expect.Empty()) abort();
    if (clipped && (x != expect.left || y != expect.top || int64_t(x) + w != expect.right ||
                    int64_t(y) + h != expect.bottom))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarls;
    const int32_t x = Take(data, size), y = Take(data, size), w = Take(data, size),
                  h = Take(data, size), originX = Take(data, size), originY = Take(data, size);
    // A clip rectangle inside a surface of up to 2^31 - 1 pixels a side.
    const int64_t clipLeft = uint32_t(Take(data, size)) & 0x7FFFFFFF;
    const int64_t clipTop = uint32_t(Take(data, size)) & 0x7FFFFFFF;
    const int64_t clipRight = clipLeft + (int64_t(uint32_t(Take(data, size))) % (0x7FFFFFFF - clipLeft + 1));
    const int64_t clipBottom = clipTop + (int64_t(uint32_t(Take(data, size))) % (0x7FFFFFFF - clipTop + 1));
    const Box clip{clipLeft, clipTop, clipRight, clipBottom};

    // The model: the rectangle in implementation coordinates, in 64 bits.
    const int64_t left = int64_t(x) - originX, top = int64_t(y) - originY;
    const Box wanted = Intersect(Box{left, top, left + w, top + h}, clip);

    // Pixel operations: the origin taken off, then clipped.
    int32_t ix = Unshifted(x, originX), iy = Unshifted(y, originY), iw = w, ih = h;
    Check(ClipToEdges(ix, iy, iw, ih, clipLeft, clipTop, clipRight, clipBottom), ix, iy, iw, ih,
          wanted);

    // Fills: edges from position and size, a size again from the edges.
    // Wider than 2^31 - 1 is cut at the start, never at the visible end.
    if (w > 0 && h > 0) {
        const int32_t x1 = Unshifted(x, originX), y1 = Unshifted(y, originY);
        const Span xs = SpanBetween(x1, EdgeOf(x1, w)), ys = SpanBetween(y1, EdgeOf(y1, h));
        int32_t fx = xs.start, fy = ys.start, fw = xs.size, fh = ys.size;
        Check(ClipToEdges(fx, fy, fw, fh, clipLeft, clipTop, clipRight, clipBottom), fx, fy, fw, fh,
              wanted);
    }
    // Edges given directly, as a caller of a fill object gives them.
    const Span xs = SpanBetween(x, w), ys = SpanBetween(y, h);
    int32_t ex = xs.start, ey = ys.start, ew = xs.size, eh = ys.size;
    Box edges = Intersect(Box{x, y, w, h}, clip);
    Check(ClipToEdges(ex, ey, ew, eh, clipLeft, clipTop, clipRight, clipBottom), ex, ey, ew, eh,
          edges);
    return 0;
}
