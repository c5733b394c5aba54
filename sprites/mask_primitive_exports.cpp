// The primitive mask tests as exported: mask rows given as plain pointers.
#include "sprites/collision_masks.h"
#include "sprites/portable/mask_primitives.h"

namespace {
// A plain cast with no check; a null pointer passes through as null.
const uint8_t* Rows(const void* bits) { return static_cast<const uint8_t*>(bits); }
}  // namespace

// The quarls:: qualification is required: unqualified, each of these global wrappers would call
// itself.
int32_t TestMaskPoint(const void* bits, int32_t x, int32_t y, int32_t width, int32_t height) {
    return quarls::TestMaskPoint(Rows(bits), x, y, width, height);
}

int32_t TestMaskRect(const void* bits, int32_t width, int32_t height, int32_t x, int32_t y,
                     int32_t rectWidth, int32_t rectHeight) {
    return quarls::TestMaskRect(Rows(bits), width, height, x, y, rectWidth, rectHeight);
}

int32_t TestMaskOverlap(const void* bitsA, const void* bitsB, int32_t xA, int32_t yA,
                        int32_t widthA, int32_t heightA, int32_t xB, int32_t yB, int32_t widthB,
                        int32_t heightB) {
    // The arguments are forwarded unchanged and in the same order.
    return quarls::TestMaskOverlap(Rows(bitsA), Rows(bitsB), xA, yA, widthA, heightA, xB, yB,
                                   widthB, heightB);
}
