/*
 * Keeps the application palette and answers colour questions against it. Installing turns a given
 * shared palette, a GDI palette's entries or the process-wide logical palette into the
 * application's shared palette. Realising then selects that palette's GDI palette into frame
 * window DCs and hands the palette to frame surfaces. Lookups pick a palette by depth code: the
 * application's at code 3, the default palette at other palette depths, and none at codes 4, 6, 7
 * and 8.
 */
#include "frame/app_palette.h"

#include <cstring>

#include "frame/application.h"
#include "frame/frames.h"
#include "io/handle_list.h"
#include "surface/default_palette.h"
#include "surface/portable/cpu_caps.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"

using quarls::LogPalette256;
using quarls::PaletteColor;

namespace {

constexpr int32_t kDepthCode8 = 3;
constexpr int kStaticLow = 10;    // entries 0..9 are static colours
constexpr int kStaticHigh = 246;  // and so are 246..255
constexpr size_t kWindowBlockOffset = 40;
// 236 entries, indexes 10 through 245, are the ones a window block may set.
constexpr int kWindowColorCount = kStaticHigh - kStaticLow;

bool IsDirectColorDepth(int32_t code) { return code == 4 || code == 6 || code == 7 || code == 8; }

// The process-wide logical palette that CreateWindowPalette fills: the
// default palette's colours until a caller gives its own, and always the
// display's static colours at both ends.
LogPalette256& WindowLogPalette() {
    static LogPalette256 palette = quarls::DefaultLogPalette();
    // The static ends are rewritten from the defaults on every call, so nothing stored there
    // earlier survives into a palette built from this one.
    const LogPalette256& defaults = quarls::DefaultLogPalette();
    for (int i = 0; i < 256; ++i)
        if (i < kStaticLow || i >= kStaticHigh) palette.palPalEntry[i] = defaults.palPalEntry[i];
    return palette;
}

// A palette as GetDepthPalette hands it out.
struct DepthPalette {
    uint16_t version = 0;
    uint16_t count = 0;
    const PALETTEENTRY* entries = nullptr;
};

// The application's palette at 8 bits, the default palette at the other
// palette depths, none at direct-colour depths.
DepthPalette PaletteOfDepth(AppRecord* app, int32_t depthCode) {
    if (IsDirectColorDepth(depthCode)) return {};
    // Only code 3 reads the application; at other palette depths a null application still gets the
    // default palette.
    if (depthCode == kDepthCode8) {
        if (!app || !app->palette) return {};
        const SharedPalette* p = app->palette;
        return {p->version, p->entryCount, p->entries};
    }
    const LogPalette256& p = quarls::DefaultLogPalette();
    return {p.palVersion, p.palNumEntries, p.palPalEntry};
}

// Searches only the static ends, low end first: a colour held at both 3 and 250 gives 3, and a
// colour held at neither gives -1.
int32_t ExactStaticIndex(const PALETTEENTRY* entries, uint32_t rgb) {
    const auto* colors = reinterpret_cast<const PaletteColor*>(entries);
    for (int i = 0; i < kStaticLow; ++i)
        if (quarls::RgbOf(colors[i]) == rgb) return i;
    for (int i = kStaticHigh; i < 256; ++i)
        if (quarls::RgbOf(colors[i]) == rgb) return i;
    return -1;
}

}  // namespace

namespace quarls {

void InstallAppPalette(AppRecord* app, HPALETTE gdiPalette, SharedPalette* palette) {
    if (!app) return;
    if (palette) {
        AddRefPalette(palette);
    } else {
        LogPalette256 entries{};
        if (gdiPalette) {
            entries.palVersion = 0x300;
            entries.palNumEntries = 256;
            GetPaletteEntries(gdiPalette, 0, 256, entries.palPalEntry);
        } else {
            entries = WindowLogPalette();
        }
        palette = GetSharedPalette(entries.get());
        if (!palette) return;
    }
    // Released after the new reference: the old one may be the same.
    SharedPalette* old = app->palette;
    app->palette = palette;
    app->paletteColorCount = palette->entryCount;
    // The palette's own GDI palette, made once: a caller's handle stays the
    // caller's to delete.
    GetGDIPalette(palette);
    ReleasePalette(old);
    // Only an 8-bit work surface takes a palette; a work surface of any other depth is left as it
    // is.
    if (app->workSurface && app->workSurface->bitsPerPixel == 8)
        app->workSurface->SetPalette(palette, FALSE);
}

void RealiseAppPalette(AppRecord* app, FrameRecord* frame) {
    if (!app || !frame || !app->palette) return;
    SharedPalette* palette = app->palette;
    // A full-screen frame owns the display's palette unless it lets windows
    // realise theirs (display option bit 1).
    const FrameRecord* fullScreen = FullScreenFrame();
    if (palette->gdiPalette && (!fullScreen || (fullScreen->displayOptions & 0x2))) {
        if (frame->windowDC) {
            HPALETTE before = SelectPalette(frame->windowDC, palette->gdiPalette, FALSE);
            // Only the first selection's result is kept, so after many realisations this still
            // holds the palette the DC had before any of them.
            if (!frame->previousWindowPalette) frame->previousWindowPalette = before;
            RealizePalette(frame->windowDC);
        }
        frame->windowPalette = palette->gdiPalette;
    }
    if (frame->frameSurface) frame->frameSurface->impl->SetPalette(palette, FALSE);
}

void RealiseAppPaletteInFrames(AppRecord* app, const HPALETTE* onlyOver) {
    if (!app || !app->frames) return;
    CHandleList* frames = app->frames;
    // GetNext returns the node's data and moves node on; null entries are skipped, and node 0 ends
    // the walk.
    for (uint32_t node = frames->head; node != 0;) {
        auto* frame = reinterpret_cast<FrameRecord*>(frames->GetNext(&node));
        if (frame && (!onlyOver || frame->windowPalette == *onlyOver))
            RealiseAppPalette(app, frame);
    }
}

}  // namespace quarls

using namespace quarls;

uint32_t GetPaletteColor(AppRecord* app, int32_t depthCode, int32_t index) {
    const DepthPalette p = PaletteOfDepth(app, depthCode);
    if (!p.entries || index < 0 || index >= p.count) return 0;
    return RgbOf(reinterpret_cast<const PaletteColor*>(p.entries)[index]);
}

HPALETTE CreateWindowPalette(const uint8_t* block) {
    LogPalette256& palette = WindowLogPalette();
    if (block) {
        // Entries are read 4 bytes apart from byte 40 of the block, and block entry i lands at
        // index 10 + i (0 at 10, 235 at 245); PC_NOCOLLAPSE asks GDI to give each one its own
        // system palette entry.
        for (int i = 0; i < kWindowColorCount; ++i) {
            PALETTEENTRY& entry = palette.palPalEntry[kStaticLow + i];
            std::memcpy(&entry, block + kWindowBlockOffset + 4 * size_t(i), sizeof entry);
            entry.peFlags = PC_NOCOLLAPSE;
        }
    }
    // Without a block, the window colours from the previous call stay, so each call builds on the
    // last one.
    return CreatePalette(palette.get());
}

int32_t GetDepthPalette(LOGPALETTE* out, int32_t depthCode, AppRecord* app) {
    const DepthPalette p = PaletteOfDepth(app, depthCode);
    if (!p.entries) return 0;
    // A null out still returns the count, so a caller can size its buffer first; a non-null out
    // must hold count entries.
    if (out) {
        out->palVersion = p.version;
        out->palNumEntries = p.count;
        for (int i = 0; i < p.count; ++i) {
            out->palPalEntry[i] = p.entries[i];
            out->palPalEntry[i].peFlags = 0;
        }
    }
    return p.count;
}

uint32_t SetAppPaletteFromHandle(AppRecord* app, HPALETTE palette) {
    if (!app) return 0;
    // Reinstalls only when the handle is not already the current palette's own GDI palette; only
    // the handle's entries are read, so the handle stays the caller's.
    if (!app->palette || app->palette->gdiPalette != palette)
        InstallAppPalette(app, palette, nullptr);
    if ((app->displayMode & APP_MODE_DEPTH_MASK) == kDepthCode8)
        RealiseAppPaletteInFrames(app, nullptr);
    return app->displayMode;
}

int32_t GetAppColorCount(AppRecord* app) { return app ? app->paletteColorCount : 4; }

SharedPalette* AcquireSharedPalette(const LOGPALETTE* logical) { return GetSharedPalette(logical); }

int32_t ReleaseSharedPalette(SharedPalette* palette) {
    if (!palette) return 0;
    // Taken before the release, which may free the palette: a count of 3 gives 2, and a count of 1
    // or less gives 0.
    const int32_t left = palette->refCount > 0 ? palette->refCount - 1 : 0;
    ReleasePalette(palette);
    return left;
}

void SetAppPalette(AppRecord* app, HPALETTE gdiPalette, SharedPalette* palette) {
    if (!app) return;
    // Read before the install replaces app->palette; realisation then reaches only the frames
    // still showing this handle, which are the frames with no window palette when the application
    // had none.
    const HPALETTE old = app->palette ? app->palette->gdiPalette : nullptr;
    const bool differs =
        palette ? palette != app->palette : !app->palette || gdiPalette != app->palette->gdiPalette;
    if (differs) InstallAppPalette(app, gdiPalette, palette);
    if ((app->displayMode & APP_MODE_DEPTH_MASK) == kDepthCode8)
        RealiseAppPaletteInFrames(app, &old);
}

int32_t GetColorIndexForDepth(AppRecord* app, int32_t depthCode, uint32_t rgb) {
    if (IsDirectColorDepth(depthCode)) return -1;
    // A value of the form 0x0100nnnn is already an index, as PALETTEINDEX builds it: 0x01000005
    // gives 5 without reading any palette.
    if ((rgb & 0xFFFF0000u) == 0x01000000u) return int32_t(rgb & 0xFFFF);
    const DepthPalette p = PaletteOfDepth(app, depthCode);
    if (!p.entries) return -1;
    // Exact matches among the static ends win only for a full 256-entry palette at code 3;
    // otherwise, or when there is no exact match, the nearest entry is searched with the top byte
    // of rgb cleared.
    if (depthCode == kDepthCode8 && p.count == 256) {
        const int32_t exact = ExactStaticIndex(p.entries, rgb);
        if (exact >= 0) return exact;
    }
    return NearestPaletteIndex(reinterpret_cast<const PaletteColor*>(p.entries), p.count,
                               rgb & 0xFFFFFF, CpuCapabilityWord());
}
