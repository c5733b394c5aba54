// Stretch and rotation against SDL2 and pixman on the same 640 x 480 32-bit
// picture: nearest scaling by 2 and by 0.5, smoothing to 1.5 times (the
// library's resampler against bilinear peers), and a turn by 30 degrees,
// nearest and bilinear. Prints Mpix/s (destination pixels) per side, the
// ratio to the fastest peer, and how many destination pixels each peer
// writes exactly as the library does: the peers centre pixels differently,
// so a share below 100 % is expected and only shows how close the
// conventions are.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "render/portable/resample_weights.h"
#include "render/portable/rotate.h"
#include "render/portable/stretch_nearest.h"

namespace {

// Source size shared by every work: each destination size is derived from these, and each side
// reads a picture of exactly this size.
constexpr int kW = 640, kH = 480;
// Turn used by all three sides; SDL2 gets it negated and pixman gets its cosine with the sine
// negated, so all three turn the same picture by the same amount.
constexpr float kDegrees = 30;

// Owns a packed picture with no row padding, so the pitch is always w * bytes and pixel i starts
// at byte i * bytes; the vector starts zero-filled.
struct Image {
    int w = 0, h = 0, bytes = 4;
    std::vector<uint8_t> pixels;
    Image(int width, int height, int pixelBytes = 4)
        : w(width), h(height), bytes(pixelBytes), pixels(size_t(width) * height * pixelBytes) {}
    // Builds a view over the buffer with the clip covering the whole image; the view points into
    // `pixels`, so it only holds while the vector keeps its storage.
    quarls::PixelBlock Block() {
        quarls::PixelBlock b{};
        b.width = w;
        b.height = h;
        b.clipRight = w;
        b.clipBottom = h;
        b.bitsPerPixel = bytes * 8;
        b.depthIndex = bytes == 4 ? 4 : 3;
        b.bytesPerPixel = bytes;
        b.pitch = b.pitchAbs = w * bytes;
        b.pixelMemory = b.firstRow = pixels.data();
        return b;
    }
};

// One picture per byte count, built on first use and cached; std::map keeps references valid
// across later inserts, so callers may hold the returned reference. The fixed seed gives every
// side and every run the same pixels.
const Image& Picture(int bytes) {
    static std::map<int, Image> pictures;
    auto it = pictures.find(bytes);
    if (it != pictures.end()) return it->second;
    Image image(kW, kH, bytes);
    std::mt19937 random(5);
    // Smooth gradients with noise, so smoothing has something to do.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Values wrap through uint8_t: at x = 300 the first channel is 44 plus noise of 0 to
            // 15.
            uint8_t* p = &image.pixels[(size_t(y) * kW + x) * bytes];
            p[0] = uint8_t(x + (random() & 15));
            p[1] = uint8_t(y + (random() & 15));
            p[2] = uint8_t((x + y) / 2);
            // The fourth byte of 32-bit pixels is set to 0.
            if (bytes == 4) p[3] = 0;
        }
    // Moves the image into the cache and returns the stored copy, not the local.
    return pictures.emplace(bytes, std::move(image)).first->second;
}

// Overwrites w and h with the size TurnBox gives for the 640 x 480 source at kDegrees; the
// incoming values are ignored.
void RotatedSize(int* w, int* h) {
    int32_t bw = kW, bh = kH;
    quarls::TurnBox(&bw, &bh, nullptr, nullptr, kDegrees);
    *w = bw;
    *h = bh;
}

// ---- the work items and their sides ----

enum Side { kQuarls, kSDL, kPixman, kSideCount };
// Indexed by Side, so the order must match the enum; the names go into benchmark names and summary
// columns.
const char* const kSideNames[kSideCount] = {"quarls", "SDL2", "pixman"};

// One row of the comparison: dw x dh is the destination size, smooth picks the filtered form and
// rotate picks the turn instead of a scale.
struct Work {
    const char* name;
    int dw, dh;
    bool smooth;
    bool rotate;
    // The peers work like for like: a separable cubic filter on the same
    // 24-bit pixels (pixman only), instead of bilinear filters on 32 bits.
    bool cubic;
};
// Sizes truncate to int: scale 1.5 gives 960 x 720, scale 0.5 gives 320 x 240; a rotation replaces
// the size with the turned box.
Work MakeWork(const char* name, double scale, bool smooth, bool rotate, bool cubic = false) {
    int w = int(kW * scale), h = int(kH * scale);
    if (rotate) RotatedSize(&w, &h);
    return Work{name, w, h, smooth, rotate, cubic};
}
// Order of these entries is the summary's row order; each entry is registered once per side.
const Work kWorks[] = {
    MakeWork("nearest x2", 2, false, false),   MakeWork("nearest x0.5", 0.5, false, false),
    MakeWork("smooth x1.5", 1.5, true, false), MakeWork("smooth x1.5 cubic", 1.5, true, false, true),
    MakeWork("rotate 30 nearest", 1, false, true), MakeWork("rotate 30 bilinear", 1, true, true),
};

// Bytes per pixel of a side's output.
int OutputBytes(const Work& work, bool quarls) {
    // Only non-rotating smooth work is 24-bit, and only for quarls or the cubic pixman run:
    // "smooth x1.5" gives 3 bytes for quarls but 4 for SDL2 and pixman.
    return (quarls || work.cubic) && work.smooth && !work.rotate ? 3 : 4;
}

void QuarlsRun(const Work& work, Image& out) {
    // Picks the source depth to match OutputBytes for quarls, so the resampler reads and writes
    // 24-bit rows.
    Image& source = const_cast<Image&>(Picture(work.smooth && !work.rotate ? 3 : 4));
    quarls::PixelBlock s = source.Block(), d = out.Block();
    if (work.rotate) {
        const quarls::Turn turn = quarls::TurnOfAngle(kDegrees);
        if (work.smooth) quarls::RotateBilinear(&d, &s, turn, 0, 0, false);
        else quarls::RotateNearest(&d, &s, turn, 0);
    } else if (work.smooth) {
        // The two passes of the resampler, rows into a middle image, then columns.
        static Image mid(work.dw, kH, 3);
        // Weights are rebuilt on every call, so their cost is part of the timed work.
        quarls::ResampleWeights rows, columns;
        // Factor dw / kW, 960 / 640 = 1.5, for the horizontal pass.
        quarls::BuildResampleWeights(work.dw, kW, double(work.dw) / kW, &rows);
        quarls::BuildResampleWeights(work.dh, kH, double(work.dh) / kH, &columns);
        // First pass: each 640-pixel source row becomes a dw-pixel middle row; both are packed
        // 3-byte rows.
        for (int y = 0; y < kH; ++y)
            quarls::ResampleLine24({&source.pixels[size_t(y) * kW * 3], 3, nullptr, 0,
                                    &mid.pixels[size_t(y) * work.dw * 3], 3},
                                   rows, false, 0);
        // Second pass: columns of the 480-row middle image into the destination, both with pitch
        // dw * 3 and a row width of dw * 3 bytes.
        quarls::ResampleRows24(mid.pixels.data(), intptr_t(work.dw) * 3, out.pixels.data(),
                               intptr_t(work.dw) * 3, work.dw * 3, columns);
    } else {
        // Maps the whole source onto the whole destination, with the edge rectangle covering all
        // of it.
        quarls::StretchNearest(&d, 0, 0, work.dw, work.dh, &s, 0, 0, kW, kH, quarls::EdgeRect{0, 0, work.dw, work.dh});
    }
}

// Wraps the Image's buffer without copying, so the surface draws straight into the Image; the
// pixel format follows the byte count.
SDL_Surface* SdlView(Image& image) {
    return SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.w, image.h, image.bytes * 8,
                                              image.w * image.bytes,
                                              image.bytes == 4 ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_RGB24);
}

// False when SDL2 has no software form of the work.
bool SdlRun(const Work& work, Image& out) {
    // Only pixman has a cubic run, so RunWork skips this side for that work.
    if (work.cubic) return false;
    Image& source = const_cast<Image&>(Picture(4));
    SDL_Surface* s = SdlView(source);
    SDL_Surface* d = SdlView(out);
    // Stays false unless the chosen SDL call reports success (returns 0).
    bool done = false;
    if (work.rotate) {
        // The software renderer on a surface turns textures without a window;
        // it is made once per destination image.
        static void* boundTo = nullptr;
        // These live across calls; the texture is made from the source once, so its upload is not
        // in the timed loop.
        static SDL_Surface* target = nullptr;
        static SDL_Renderer* renderer = nullptr;
        static SDL_Texture* texture = nullptr;
        // A new destination buffer means a new benchmark; the old texture, renderer and surface
        // are freed before making new ones.
        if (boundTo != out.pixels.data()) {
            if (texture) SDL_DestroyTexture(texture);
            if (renderer) SDL_DestroyRenderer(renderer);
            if (target) SDL_FreeSurface(target);
            target = SdlView(out);
            // Each step is tried only if the one before succeeded; a null leaves done false.
            renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
            texture = renderer ? SDL_CreateTextureFromSurface(renderer, s) : nullptr;
            boundTo = out.pixels.data();
        }
        if (renderer && texture) {
            SDL_SetTextureScaleMode(texture, work.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            // Places the unturned 640 x 480 texture centred in the larger turned destination: the
            // offsets are half the size differences.
            const SDL_Rect place{(out.w - kW) / 2, (out.h - kH) / 2, kW, kH};
            // With a null centre SDL turns about the middle of `place`, so all sides turn about
            // the picture's centre.
            done = SDL_RenderCopyEx(renderer, texture, nullptr, &place, -kDegrees, nullptr, SDL_FLIP_NONE) == 0;
        }
    } else if (work.smooth) {
        done = SDL_SoftStretchLinear(s, nullptr, d, nullptr) == 0;
    } else {
        done = SDL_SoftStretch(s, nullptr, d, nullptr) == 0;
    }
    SDL_FreeSurface(s);
    if (d) SDL_FreeSurface(d);
    return done;
}

// pixman's separable convolution with a cubic reconstruction, sampled at
// the destination's pixel centres (as a 2D library scales pictures up).
bool PixmanCubicRun(const Work& work, Image& out) {
    // Same 24-bit picture the library resamples, so both read identical pixels.
    Image& source = const_cast<Image&>(Picture(3));
    // 24-bit rows are not 4-byte multiples for every width: both images
    // here are (640 and 960 pixels of 3 bytes).
    pixman_image_t* s = pixman_image_create_bits(
        PIXMAN_r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(source.pixels.data()), kW * 3);
    pixman_image_t* d = pixman_image_create_bits(
        PIXMAN_r8g8b8, out.w, out.h, reinterpret_cast<uint32_t*>(out.pixels.data()), out.w * 3);
    // Destination-to-source factors: 640 / 960 gives about 0.667 per axis.
    const double sx = double(kW) / work.dw, sy = double(kH) / work.dh;
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(s, &t);
    // Filter parameters are made once from the first call's factors and reused; only the one cubic
    // work reaches here, so they always match.
    static pixman_fixed_t* params = nullptr;
    static int count = 0;
    // Cubic reconstruction with impulse sampling on both axes and 4 subsample bits each.
    if (!params)
        params = pixman_filter_create_separable_convolution(
            &count, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_CUBIC,
            PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, 4, 4);
    pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
    // Padding repeats the edge pixels, so filter taps past the border read the nearest edge
    // instead of nothing.
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, out.w, out.h);
    // Releases only pixman's wrappers; the pixel buffers belong to the Images.
    pixman_image_unref(s);
    pixman_image_unref(d);
    return true;
}

bool PixmanRun(const Work& work, Image& out) {
    // The cubic work has its own 24-bit path; everything else here runs on 32-bit pixels.
    if (work.cubic) return PixmanCubicRun(work, out);
    Image& source = const_cast<Image&>(Picture(4));
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH,
                                                 reinterpret_cast<uint32_t*>(source.pixels.data()), kW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, out.w, out.h,
                                                 reinterpret_cast<uint32_t*>(out.pixels.data()), out.w * 4);
    pixman_transform_t t;
    if (work.rotate) {
        // Destination to source: about the centres, as the library maps.
        pixman_f_transform_t f;
        // The transform maps destination to source: destination centre to the origin, then the
        // turn, then onto the source centre.
        pixman_f_transform_init_translate(&f, -out.w / 2.0, -out.h / 2.0);
        pixman_f_transform_rotate(&f, nullptr, std::cos(kDegrees * M_PI / 180), -std::sin(kDegrees * M_PI / 180));
        pixman_f_transform_translate(&f, nullptr, kW / 2.0, kH / 2.0);
        pixman_transform_from_pixman_f_transform(&t, &f);
    } else {
        // Destination-to-source factors: for "nearest x2" 640 / 1280 = 0.5.
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kW) / work.dw),
                                    pixman_double_to_fixed(double(kH) / work.dh));
    }
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, work.smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, out.w, out.h);
    pixman_image_unref(s);
    pixman_image_unref(d);
    return true;
}

// quarls always succeeds; the peers may refuse a work they have no form for.
bool RunSide(Side side, const Work& work, Image& out) {
    if (side == kQuarls) {
        QuarlsRun(work, out);
        return true;
    }
    return side == kSDL ? SdlRun(work, out) : PixmanRun(work, out);
}

// Share of destination pixels whose colour bytes equal the library's.
double SameShare(const Work& work, const Image& peer) {
    // Runs the library into a fresh image of its own depth and compares it with the peer's output
    // pixel by pixel; only the first three bytes of each pixel count, so the padding byte is
    // ignored and 3- and 4-byte images can be compared.
    Image mine(work.dw, work.dh, OutputBytes(work, true));
    QuarlsRun(work, mine);
    size_t same = 0, n = size_t(work.dw) * work.dh;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* a = &mine.pixels[i * mine.bytes];
        const uint8_t* b = &peer.pixels[i * peer.bytes];
        same += a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
    // Percentage of pixels, for example half of 1280 x 960 matching gives 50.
    return 100.0 * double(same) / double(n);
}

void RunWork(benchmark::State& state, const Work& work, Side side) {
    Image out(work.dw, work.dh, OutputBytes(work, side == kQuarls));
    // The first run, outside the timing, both checks that the side supports the work and leaves
    // output for the comparison.
    if (!RunSide(side, work, out)) {
        state.SkipWithError("no software form");
        return;
    }
    // Worked out before the timed loop, so the library's extra run is not timed.
    const double share = side == kQuarls ? 100.0 : SameShare(work, out);
    for (auto _ : state) {
        RunSide(side, work, out);
        benchmark::DoNotOptimize(out.pixels.data());
    }
    // As a rate counter it is divided by elapsed time: millions of destination pixels per second.
    state.counters["Mpix/s"] =
        benchmark::Counter(double(work.dw) * work.dh * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["same%"] = share;
}

class StretchSummary : public quarls_bench::Summary {
public:
    // Shared by registration and Print's lookups, so the two must build the same string.
    static std::string Name(const Work& work, Side side) {
        return std::string("Stretch/") + work.name + "/" + kSideNames[side];
    }
    void Collect(const benchmark::BenchmarkReporter::Run& run) override {
        const std::string name = run.run_name.function_name;
        // The rfind with start 0 is a prefix test; other benchmarks and failed or skipped runs are
        // left out.
        if (name.rfind("Stretch/", 0) != 0 || run.error_occurred) return;
        auto rate = run.counters.find("Mpix/s"), same = run.counters.find("same%");
        // A missing counter is recorded as 0; a later run of the same name replaces the earlier
        // one.
        results_[name] = {rate == run.counters.end() ? 0 : double(rate->second),
                          same == run.counters.end() ? 0 : double(same->second)};
    }
    void Print() override {
        if (results_.empty()) return;
        std::printf("\nStretch and rotation summary, Mpix/s of destination (ratio: quarls / fastest peer;"
                    " same: share of pixels equal to quarls')\n");
        std::printf("%-20s %9s %9s %9s %8s %8s %8s\n", "work", "quarls", "SDL2", "pixman", "q/peer", "SDL2 same",
                    "pixman same");
        for (const Work& work : kWorks) {
            const Result* r[kSideCount];
            // Fastest peer rate; it stays 0 when no peer ran, and the ratio column then shows n/a.
            double best = 0;
            for (int s = 0; s < kSideCount; ++s) {
                auto it = results_.find(Name(work, Side(s)));
                r[s] = it == results_.end() ? nullptr : &it->second;
                if (s != kQuarls && r[s]) best = std::max(best, r[s]->mpix);
            }
            std::printf("%-20s", work.name);
            for (const Result* x : r) std::printf(x ? " %9.0f" : " %9s", x ? x->mpix : 0.0, "n/a");
            if (r[kQuarls] && best > 0) std::printf(" %8.2f", r[kQuarls]->mpix / best);
            else std::printf(" %8s", "n/a");
            // One share column for each peer, from SDL2 on; the library's own share is always 100
            // and not printed.
            for (int s = kSDL; s < kSideCount; ++s)
                r[s] ? std::printf(" %7.1f%%", r[s]->same) : std::printf(" %8s", "n/a");
            std::printf("\n");
        }
        std::printf("(smooth: quarls' cubic resampler on 24 bits against bilinear peers on 32 bits;"
                    " smooth cubic: against pixman's separable cubic filter on the same 24-bit"
                    " pixels; SDL2 turns through its software renderer)\n");
    }

private:
    struct Result {
        double mpix, same;
    };
    std::map<std::string, Result> results_;
};

// Filled by Collect while benchmarks run and read by Print afterwards.
StretchSummary summary;

// Registers 6 works times 3 sides, 18 benchmarks; the lambdas hold references into kWorks, which
// lives as long as the program.
bool Register() {
    for (const Work& work : kWorks)
        for (int s = 0; s < kSideCount; ++s)
            benchmark::RegisterBenchmark(StretchSummary::Name(work, Side(s)).c_str(),
                                         [&work, s](benchmark::State& state) { RunWork(state, work, Side(s)); })
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.2);
    // Hands the summary to the shared bench code; its result becomes `registered`.
    return quarls_bench::AddSummary(&summary);
}

// Runs Register during static initialisation, before the benchmark main starts.
const bool registered = Register();

}  // namespace
