// Where the information pane draws a picture's preview in its box: scaled
// down, never up, keeping the proportions, with truncating integer
// division, and centred.
#pragma once

#include <cstdint>

struct PreviewPlacement {
    int32_t x, y, width, height;
};

// A picture of pictureWidth x pictureHeight in a box of boxWidth x
// boxHeight (all positive).
constexpr PreviewPlacement FitPreview(int32_t pictureWidth, int32_t pictureHeight, int32_t boxWidth,
                                      int32_t boxHeight) {
    const int64_t iw = pictureWidth, ih = pictureHeight, w = boxWidth, h = boxHeight;
    int64_t dw = iw, dh = ih;
    const bool widthLimits = iw > w && (ih <= h || iw * 65536 / w > ih * 65536 / h);
    if (widthLimits) {
        dw = w;
        dh = ih * w / iw;
    } else if (ih > h) {
        dw = iw * h / ih;
        dh = h;
    }
    return {int32_t((w - dw) / 2), int32_t((h - dh) / 2), int32_t(dw), int32_t(dh)};
}
