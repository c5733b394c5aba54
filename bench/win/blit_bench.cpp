// The library's Blit between 32-bit memory surfaces against GDI on DIB
// sections selected into memory DCs: opaque copy (BitBlt SRCCOPY), keyed
// copy (TransparentBlt) and a 50 % blend (AlphaBlend with constant alpha 128
// against the blend with coefficient 64), as one 640 x 480 blit and as 70
// blits of 64 x 64 tiles. Prints Mpix/s of both and the ratio (quarls /
// GDI). Windows program: build it against quarls.dll and run it under
// wine64.
//
// Both sides first run the work once on the same fresh destination and are
// compared with a scalar model: exactly for the copies, within one step per
// channel for the blend (GDI weighs by 128/255). A mismatch is printed in the
// table; a Blit that reports failure shows as n/a. Each figure is the best of
// three timed runs.
//
// A second table: keyed 16-bit -> 32-bit blits of 64 x 64 tiles onto a 32-bit
// memory surface and onto a 32-bit DIB section (the conversion goes through
// a temporary), both from the same start and checked to end with the same
// pixels.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/portable/ink_effects.h"
#include "surface/library_startup.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"
#include "bench/win/bench_clock.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kTile = 64;
constexpr uint32_t kKey = 0x00FF00FF;  // magenta: stored word and COLORREF alike

enum class Kind { kCopy, kKeyed, kBlend };
struct Op {
    const char* name;
    const char* gdiName;
    Kind kind;
};
const Op kOps[] = {{"copy32", "BitBlt", Kind::kCopy},
                   {"keyed32", "TransparentBlt", Kind::kKeyed},
                   {"blend32", "AlphaBlend", Kind::kBlend}};

struct Rect {
    int x, y, w, h;
};

std::vector<Rect> Placements(bool tiles) {
    if (!tiles) return {{0, 0, kWidth, kHeight}};
    std::vector<Rect> out;
    for (int y = 0; y + kTile <= kHeight; y += kTile)
        for (int x = 0; x + kTile <= kWidth; x += kTile) out.push_back({x, y, kTile, kTile});
    return out;
}

// Pixels with fourth byte 0; a keyed source has about a quarter at the key.
std::vector<uint32_t> Content(uint32_t seed, bool keyed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    for (uint32_t& v : out) v = keyed && random() % 4 == 0 ? kKey : random() & 0xFFFFFF;
    return out;
}

void Model(Kind kind, std::vector<uint32_t>& d, const std::vector<uint32_t>& s, const Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const size_t i = size_t(y) * kWidth + x;
            if (kind == Kind::kCopy || (kind == Kind::kKeyed && s[i] != kKey)) d[i] = s[i];
            if (kind == Kind::kBlend) {
                uint32_t v = 0;
                for (int c = 0; c < 24; c += 8) v |= ((((s[i] >> c) & 0xFF) + ((d[i] >> c) & 0xFF)) >> 1) << c;
                d[i] = v;
            }
        }
}

// Pixels whose colour channels differ by more than tolerance.
long Mismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
    long count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 24; c += 8)
            if (std::abs(int((a[i] >> c) & 0xFF) - int((b[i] >> c) & 0xFF)) > tolerance) {
                ++count;
                break;
            }
    return count;
}

// One side of the comparison: a destination it can read and reset, and one
// transfer of a rectangle.
struct Side {
    virtual ~Side() = default;
    virtual bool Ok() const = 0;
    virtual void Load(uint32_t* pixels, const std::vector<uint32_t>& content) {
        std::memcpy(pixels, content.data(), content.size() * 4);
    }
    virtual void SetDest(const std::vector<uint32_t>& content) = 0;
    virtual std::vector<uint32_t> Dest() = 0;
    virtual bool Blit(const Rect& r) = 0;
};

struct QuarlsSide : Side {
    cSurface src, dst;
    cSurfaceImplementation *s = nullptr, *d = nullptr;
    Kind kind;
    QuarlsSide(Kind k, const std::vector<uint32_t>& source) : kind(k) {
        cSurface* proto = nullptr;
        if (!cSurface::GetSurfacePrototype(&proto, 32, SURFACE_TYPE_MEMORY, 0)) return;
        s = src.Create(kWidth, kHeight, *proto);
        d = dst.Create(kWidth, kHeight, *proto);
        if (!Ok()) return;
        Write(s, source);
        s->SetTransparentColor(RGB(255, 0, 255));
    }
    bool Ok() const override { return s && d && s->firstRow && d->firstRow; }
    static void Write(cSurfaceImplementation* impl, const std::vector<uint32_t>& content) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(impl->firstRow + intptr_t(y) * impl->pitch, &content[size_t(y) * kWidth], kWidth * 4);
    }
    void SetDest(const std::vector<uint32_t>& content) override { Write(d, content); }
    std::vector<uint32_t> Dest() override {
        std::vector<uint32_t> out(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&out[size_t(y) * kWidth], d->firstRow + intptr_t(y) * d->pitch, kWidth * 4);
        return out;
    }
    bool Blit(const Rect& r) override {
        const int32_t mode = kind == Kind::kKeyed ? 1 : 0;
        const int32_t effect = kind == Kind::kBlend ? INK_BLEND : INK_NONE;
        return s->Blit(d, r.x, r.y, r.x, r.y, r.w, r.h, mode, effect, kind == Kind::kBlend ? 64 : 0, 0) != 0;
    }
};

struct GdiSide : Side {
    HDC srcDC = nullptr, dstDC = nullptr;
    HBITMAP srcBitmap = nullptr, dstBitmap = nullptr;
    HGDIOBJ srcOld = nullptr, dstOld = nullptr;
    uint32_t *srcBits = nullptr, *dstBits = nullptr;
    Kind kind;
    GdiSide(Kind k, const std::vector<uint32_t>& source) : kind(k) {
        srcDC = CreateCompatibleDC(nullptr);
        dstDC = CreateCompatibleDC(nullptr);
        srcBitmap = Section(&srcBits);
        dstBitmap = Section(&dstBits);
        if (!Ok()) return;
        srcOld = SelectObject(srcDC, srcBitmap);
        dstOld = SelectObject(dstDC, dstBitmap);
        Load(srcBits, source);
    }
    ~GdiSide() override {
        if (srcOld) SelectObject(srcDC, srcOld);
        if (dstOld) SelectObject(dstDC, dstOld);
        if (srcBitmap) DeleteObject(srcBitmap);
        if (dstBitmap) DeleteObject(dstBitmap);
        if (srcDC) DeleteDC(srcDC);
        if (dstDC) DeleteDC(dstDC);
    }
    static HBITMAP Section(uint32_t** bits) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        HBITMAP h = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        *bits = static_cast<uint32_t*>(p);
        return h;
    }
    bool Ok() const override { return srcDC && dstDC && srcBits && dstBits; }
    void SetDest(const std::vector<uint32_t>& content) override {
        GdiFlush();
        Load(dstBits, content);
    }
    std::vector<uint32_t> Dest() override {
        GdiFlush();
        return std::vector<uint32_t>(dstBits, dstBits + size_t(kWidth) * kHeight);
    }
    bool Blit(const Rect& r) override {
        switch (kind) {
            case Kind::kCopy: return BitBlt(dstDC, r.x, r.y, r.w, r.h, srcDC, r.x, r.y, SRCCOPY) != 0;
            case Kind::kKeyed:
                return TransparentBlt(dstDC, r.x, r.y, r.w, r.h, srcDC, r.x, r.y, r.w, r.h, RGB(255, 0, 255)) != 0;
            case Kind::kBlend: {
                const BLENDFUNCTION half = {AC_SRC_OVER, 0, 128, 0};
                return AlphaBlend(dstDC, r.x, r.y, r.w, r.h, srcDC, r.x, r.y, r.w, r.h, half) != 0;
            }
        }
        return false;
    }
};

struct Figure {
    double mpix = 0;  // 0: n/a
    long mismatch = 0;
};

Figure Measure(Side& side, Kind kind, bool tiles, const std::vector<uint32_t>& source,
               const std::vector<uint32_t>& dest, int tolerance) {
    Figure f;
    if (!side.Ok()) return f;
    const std::vector<Rect> placements = Placements(tiles);
    std::vector<uint32_t> model = dest;
    side.SetDest(dest);
    for (const Rect& r : placements) {
        if (!side.Blit(r)) return f;
        Model(kind, model, source, r);
    }
    f.mismatch = Mismatches(side.Dest(), model, tolerance);
    double pixels = 0;
    for (const Rect& r : placements) pixels += double(r.w) * r.h;
    for (int run = 0; run < 3; ++run) {
        int rounds = 0;
        const double start = Seconds();
        double elapsed = 0;
        do {
            for (const Rect& r : placements) side.Blit(r);
            GdiFlush();
            ++rounds;
            elapsed = Seconds() - start;
        } while (elapsed < 0.2);
        f.mpix = std::max(f.mpix, pixels * rounds / elapsed / 1e6);
    }
    return f;
}

std::string Text(const Figure& f) {
    if (f.mpix <= 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f%s", f.mpix, f.mismatch ? "!" : "");
    return text;
}

// The cross-depth keyed blit onto one kind of 32-bit destination.
struct CrossDepthSide {
    cSurface src, dst;
    cSurfaceImplementation *s = nullptr, *d = nullptr;
    CrossDepthSide(int destType, const std::vector<uint32_t>& dest) {
        cSurface *proto16 = nullptr, *proto32 = nullptr;
        if (!cSurface::GetSurfacePrototype(&proto16, 16, SURFACE_TYPE_MEMORY, 0) ||
            !cSurface::GetSurfacePrototype(&proto32, 32, destType, 0))
            return;
        s = src.Create(kWidth, kHeight, *proto16);
        d = dst.Create(kWidth, kHeight, *proto32);
        if (!s || !d || !s->firstRow || !d->firstRow) {
            s = d = nullptr;
            return;
        }
        s->SetTransparentColor(RGB(255, 0, 255));
        std::mt19937 random(3);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(s->firstRow + intptr_t(y) * s->pitch);
            for (int x = 0; x < kWidth; ++x)
                row[x] = random() % 4 == 0 ? uint16_t(s->transparentNative) : uint16_t(random());
        }
        QuarlsSide::Write(d, dest);
    }
    std::vector<uint32_t> Dest() {
        std::vector<uint32_t> out(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&out[size_t(y) * kWidth], d->firstRow + intptr_t(y) * d->pitch, kWidth * 4);
        return out;
    }
    // Mpix/s of the tiles (best of three), 0 when a blit fails.
    double Measure() {
        if (!s) return 0;
        const std::vector<Rect> tiles = Placements(true);
        double best = 0;
        for (int run = 0; run < 3; ++run) {
            int rounds = 0;
            const double start = Seconds();
            double elapsed = 0;
            do {
                for (const Rect& r : tiles)
                    if (!s->Blit(d, r.x, r.y, r.x, r.y, r.w, r.h, 1, INK_NONE, 0, 0)) return 0;
                ++rounds;
                elapsed = Seconds() - start;
            } while (elapsed < 0.2);
            best = std::max(best, double(tiles.size()) * kTile * kTile * rounds / elapsed / 1e6);
        }
        return best;
    }
};

void CrossDepthTable() {
    const std::vector<uint32_t> dest = Content(2, false);
    CrossDepthSide memory(SURFACE_TYPE_MEMORY, dest), section(SURFACE_TYPE_DIB_SECTION, dest);
    const double m = memory.Measure(), d = section.Measure();
    // Every tile is keyed over the same start: the results must agree.
    const bool same = memory.s && section.s && memory.Dest() == section.Dest();
    std::printf("\n%-22s %-12s %14s %14s %8s\n", "operation", "size", "onto memory",
                "onto DIB sect", "ratio");
    char ratio[32] = "n/a";
    if (m > 0 && d > 0) std::snprintf(ratio, sizeof(ratio), "%.2f", d / m);
    std::printf("%-22s %-12s %14.0f %14.0f %8s%s\n", "keyed 16->32", "64x64 tiles", m, d, ratio,
                same ? "" : "  (pixels differ!)");
}

}  // namespace

int main() {
    InitSurfaceLibrary();
    std::printf("%-10s %-12s %-15s %10s %10s %8s\n", "operation", "size", "GDI call", "quarls", "GDI",
                "ratio");
    std::string notes;
    for (const Op& op : kOps) {
        const std::vector<uint32_t> source = Content(1, op.kind == Kind::kKeyed);
        const std::vector<uint32_t> dest = Content(2, false);
        QuarlsSide quarls(op.kind, source);
        GdiSide gdi(op.kind, source);
        for (bool tiles : {false, true}) {
            const Figure q = Measure(quarls, op.kind, tiles, source, dest, 0);
            const Figure g = Measure(gdi, op.kind, tiles, source, dest, op.kind == Kind::kBlend ? 1 : 0);
            const char* size = tiles ? "64x64 tiles" : "640x480";
            char ratio[32] = "n/a";
            if (q.mpix > 0 && g.mpix > 0) std::snprintf(ratio, sizeof(ratio), "%.2f", q.mpix / g.mpix);
            std::printf("%-10s %-12s %-15s %10s %10s %8s\n", op.name, size, op.gdiName, Text(q).c_str(),
                        Text(g).c_str(), ratio);
            for (const auto& [who, f] : {std::pair<const char*, Figure>{"quarls", q}, {op.gdiName, g}})
                if (f.mismatch)
                    notes += std::string("  mismatch: ") + op.name + " " + size + " " + who + ": " +
                             std::to_string(f.mismatch) + " pixels differ from the model\n";
        }
    }
    std::printf("(Mpix/s, best of three; n/a: the transfer reported failure; !: mismatch)\n%s", notes.c_str());
    CrossDepthTable();
    FreeSurfaceLibrary();
    return 0;
}
