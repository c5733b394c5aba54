// The library's Stretch and RotateAngle on 640 x 480 32-bit memory surfaces
// against GDI's StretchBlt and PlgBlt on DIB sections of the same size and
// picture. Prints Mpix/s (destination pixels, best of three timed rounds)
// and the ratio library / GDI. Windows program: run it under wine64.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "surface/library_startup.h"
#include "surface/surface.h"
#include "bench/win/bench_clock.h"

namespace {

// The single angle feeds RotatedBounds, RotateAngle and the PlgBlt corner maths, so all three stay
// in step with it.
constexpr int kW = 640, kH = 480;
constexpr float kDegrees = 30;

// Best Mpix/s of three rounds of `count` calls writing `pixels` each.
template <class Call>
double BestRate(Call call, double pixels, int count) {
    // A failed call returns 0 at once, so a rate of 0 marks failure to the caller; e.g. 20 calls
    // writing 1280 x 960 = 1,228,800 pixels in 0.5 s give 1,228,800 * 20 / 0.5 / 1e6 = 49.2
    // Mpix/s.
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        const double start = Seconds();
        for (int i = 0; i < count; ++i)
            if (!call()) return 0;
        const double rate = pixels * count / (Seconds() - start) / 1e6;
        if (rate > best) best = rate;
    }
    return best;
}

// A memory DC with a 32-bit DIB section selected into it; bits points at the section's pixels so
// main can fill and count them directly, and the destructor selects the old object back before
// deleting the bitmap, since GDI will not delete a bitmap still selected into a DC.
struct GdiImage {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    GdiImage(int w, int h) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so row y starts at bits + y * w, the indexing
        // main uses; 32-bit rows need no padding.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        old = SelectObject(dc, bitmap);
        // COLORONCOLOR drops lines without blending, which makes StretchBlt the nearest-neighbour
        // counterpart of the library's plain Stretch.
        SetStretchBltMode(dc, COLORONCOLOR);
    }
    ~GdiImage() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Builds s as a memory surface of the given depth from the library's prototype; nullptr when no
// prototype is found, otherwise whatever Create returns.
cSurfaceImplementation* Make(cSurface& s, int w, int h, int bits = 32) {
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, bits, SURFACE_TYPE_MEMORY, 0);
    return proto ? s.Create(w, h, *proto) : nullptr;
}

}  // namespace

int main() {
    InitSurfaceLibrary();
    cSurface source;
    cSurfaceImplementation* s = Make(source, kW, kH);
    GdiImage gdiSource(kW, kH);
    if (!s || !gdiSource.bits) {
        std::fprintf(stderr, "cannot make the source images\n");
        return 1;
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The same gradient goes into both images so both sides scale one picture; the mask
            // keeps the top byte zero, e.g. x = 10, y = 5 gives 85.
            const uint32_t v = uint32_t(x * 7 + y * 3) & 0xFFFFFF;
            // The library surface is addressed by firstRow and its pitch in bytes, 4 bytes a
            // pixel; the DIB is indexed by pixels, kW to a row.
            std::memcpy(s->firstRow + y * s->pitch + x * 4, &v, 4);
            gdiSource.bits[y * kW + x] = v;
        }

    std::printf("%-22s %12s %12s %8s\n", "work", "quarls Mpix/s", "GDI Mpix/s", "ratio");
    int status = 0;
    // x2 makes a 1280 x 960 destination, x0.5 a 320 x 240 one; rates count those destination
    // pixels.
    struct Scale { const char* name; double factor; } scales[] = {{"nearest x2", 2}, {"nearest x0.5", 0.5}};
    for (const Scale& scale : scales) {
        const int dw = int(kW * scale.factor), dh = int(kH * scale.factor);
        cSurface dest;
        cSurfaceImplementation* d = Make(dest, dw, dh);
        GdiImage gdiDest(dw, dh);
        // When the destination cannot be made, mine stays 0, which sets status below while the row
        // is still printed.
        const double mine = d ? BestRate([&] { return s->Stretch(d, 0, 0, dw, dh, 0, 0, kW, kH, 0, 0, 0, 0) != 0; },
                                         double(dw) * dh, 20)
                              : 0;
        const double gdi = BestRate(
            [&] { return StretchBlt(gdiDest.dc, 0, 0, dw, dh, gdiSource.dc, 0, 0, kW, kH, SRCCOPY) != 0; },
            double(dw) * dh, 20);
        if (mine <= 0 || gdi <= 0) status = 1;
        std::printf("%-22s %12.1f %12.1f %8.2f\n", scale.name, mine, gdi, gdi > 0 ? mine / gdi : 0.0);
    }

    // The smoothing resampler through surfaces of 16 and 32 bits (converted
    // to 24 bits and back in bands of lines), against GDI's HALFTONE mode.
    for (int bits : {16, 32}) {
        const int dw = 800, dh = 600;
        cSurface source16, dest;
        // At 32 bits the existing source is reused; at 16 a new surface is made and filled by
        // blitting the 32-bit source into it, so both depths start from the same picture.
        cSurfaceImplementation* from = bits == 32 ? s : Make(source16, kW, kH, bits);
        cSurfaceImplementation* d = Make(dest, dw, dh, bits);
        if (from != s && from) s->Blit(from, 0, 0, 0, 0, kW, kH, 0, 0, 0, 0);
        GdiImage gdiDest(dw, dh);
        // Only this destination switches to HALFTONE; gdiSource keeps COLORONCOLOR.
        SetStretchBltMode(gdiDest.dc, HALFTONE);
        const double mine =
            from && d ? BestRate([&] {
                            return from->Stretch(d, 0, 0, dw, dh, 0, 0, kW, kH, 0, 0, 0,
                                                 STRETCH_RESAMPLE) != 0;
                        },
                                 double(dw) * dh, 5)
                      : 0;
        const double gdi = BestRate(
            [&] { return StretchBlt(gdiDest.dc, 0, 0, dw, dh, gdiSource.dc, 0, 0, kW, kH, SRCCOPY) != 0; },
            double(dw) * dh, 5);
        if (mine <= 0 || gdi <= 0) status = 1;
        std::printf("%-22s %12.1f %12.1f %8.2f\n", bits == 16 ? "smooth x1.25, 16 bits" : "smooth x1.25, 32 bits",
                    mine, gdi, gdi > 0 ? mine / gdi : 0.0);
    }

    // RotatedBounds widens the box to hold the picture turned by kDegrees, and its size gives both
    // turned destinations, so both sides write the same pixel count.
    RotationBox box{0, 0, kW, kH};
    cSurfaceImplementation::RotatedBounds(&box, nullptr, nullptr, kDegrees);
    cSurface turned;
    cSurfaceImplementation* t = Make(turned, box.width, box.height);
    GdiImage gdiTurned(box.width, box.height);
    // PlgBlt takes the turned places of the source's top-left, top-right and
    // bottom-left corners, turned about the centres as the library turns.
    const double c = std::cos(kDegrees * 3.141592653589 / 180), sn = std::sin(kDegrees * 3.141592653589 / 180);
    // Maps a source point by moving it to the source centre, turning it by c and sn, and moving it
    // to the box centre; e.g. (320, 240) lands on the box centre.
    auto place = [&](double x, double y) {
        const double rx = x - kW / 2.0, ry = y - kH / 2.0;
        return POINT{LONG(std::lround(box.width / 2.0 + rx * c + ry * sn)),
                     LONG(std::lround(box.height / 2.0 - rx * sn + ry * c))};
    };
    // PlgBlt takes exactly three points, the images of the top-left, top-right and bottom-left
    // corners, and infers the fourth.
    const POINT corners[3] = {place(0, 0), place(kW, 0), place(0, kH)};
    // PlgBlt has no quality setting, so both rows time the same GDI call against RotateAngle at
    // quality 0 and 1.
    for (int quality : {0, 1}) {
        const double pixels = double(box.width) * box.height;
        const double mine =
            t ? BestRate([&] { return s->RotateAngle(t, kDegrees, quality, 0, 0) != 0; }, pixels, 10) : 0;
        const double gdi = BestRate(
            [&] { return PlgBlt(gdiTurned.dc, corners, gdiSource.dc, 0, 0, kW, kH, nullptr, 0, 0) != 0; }, pixels,
            10);
        if (mine <= 0 || gdi <= 0) status = 1;
        std::printf("%-22s %12.1f %12.1f %8.2f\n", quality ? "rotate 30 bilinear" : "rotate 30 nearest", mine, gdi,
                    gdi > 0 ? mine / gdi : 0.0);
    }
    // How much of the turned picture PlgBlt actually drew (its figures are
    // only comparable when it drew about as much as the library).
    size_t drawnGdi = 0, drawnMine = 0;
    // Both turned images are scanned top-down, one by pixel index and one by pitch, counting
    // pixels that are not zero.
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            drawnGdi += gdiTurned.bits[size_t(y) * box.width + x] != 0;
            uint32_t v = 0;
            // Without a turned surface v stays 0, so drawnMine counts nothing.
            if (t) std::memcpy(&v, t->firstRow + y * t->pitch + x * 4, 4);
            drawnMine += v != 0;
        }
    std::printf("(GDI: StretchBlt in COLORONCOLOR mode, HALFTONE for smoothing; PlgBlt, nearest, for both rotations;"
                " non-black turned pixels: quarls %zu, PlgBlt %zu)\n", drawnMine, drawnGdi);
    FreeSurfaceLibrary();
    return status;
}
