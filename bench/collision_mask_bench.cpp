// The collision masks' word-at-a-time code against the per-pixel reference
// model on the same work: mask overlap (aligned and shifted), and filling,
// stamping and scrolling a 640 x 480 two-plane background mask. Overlaps
// are timed where they cost most: two 512 x 128 masks that share no pixel
// (A solid on even rows, B on odd rows), so every overlapping pixel is
// looked at. Before timing, both sides do the work once from the same start
// and must agree (answer, or every plane bit); a difference shows in the
// "mismatch" counter. The summary prints ns per pixel and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "sprites/portable/background_mask.h"
#include "sprites/portable/mask_primitives.h"
#include "tests/sprites/portable/mask_models.h"

namespace {

using mask_models::Grid;

// Side indexes both kSideNames and the summary's ns array, so the name entries must follow the
// enum order and kSideCount must stay last.
enum Side { kWord, kModel, kSideCount };
const char* const kSideNames[] = {"word", "model"};
// Print walks this list in order, and Register takes entries 0 and 1 for the overlaps and entries
// 2 to 4 for fill, stamp and scroll in that order.
const char* const kWorks[] = {"overlap-aligned", "overlap-shifted", "fill", "stamp", "scroll"};

// Zeroed requests go to calloc and the others to malloc; kHeap pairs both with std::free.
void* Allocate(size_t bytes, bool zeroed) {
    return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
}
const quarls::MaskAllocator kHeap{Allocate, std::free};

// Builds names like "CollisionMask/fill/word"; Register and MaskSummary::Print both go through it,
// so the summary finds a run only while both build the name the same way.
std::string Name(const char* work, Side side) {
    return std::string("CollisionMask/") + work + "/" + kSideNames[side];
}

// The counter holds total megapixels, and kIsRate makes the library divide that by elapsed time;
// 57344 pixels over 10000 iterations in 0.5 s gives 573.44 / 0.5 = 1146.88 Mpix/s.
void Report(benchmark::State& state, double pixelsPerIteration, bool mismatch) {
    state.counters["Mpix/s"] = benchmark::Counter(
        pixelsPerIteration * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["mismatch"] = mismatch;
    if (mismatch) state.SetLabel("MISMATCH against the model");
}

// ---- overlap ----

Grid Striped(int32_t w, int32_t h, int parity) {
    // Solid rows start at parity and repeat every second row: parity 0 gives rows 0, 2, ..., 126
    // and parity 1 gives rows 1, 3, ..., 127.
    Grid g(w, h);
    for (int32_t y = parity; y < h; y += 2)
        for (int32_t x = 0; x < w; ++x) g.Set(x, y, true);
    return g;
}

void RunOverlap(benchmark::State& state, int32_t xB, Side side) {
    // B stays at y 0, so A's even rows and B's odd rows never share a pixel at any horizontal
    // offset; the right answer is always no overlap, and no side can stop early.
    const Grid a = Striped(512, 128, 0), b = Striped(512, 128, 1);
    const std::vector<uint8_t> bitsA = mask_models::PackRows(a), bitsB = mask_models::PackRows(b);
    auto word = [&] {
        return quarls::TestMaskOverlap(bitsA.data(), bitsB.data(), 0, 0, 512, 128, xB, 0, 512,
                                       128) != 0;
    };
    auto model = [&] { return mask_models::Overlap(a, 0, 0, b, xB, 0); };
    // mismatch is set when the sides disagree, and also when the word side reports an overlap,
    // which the striped masks rule out.
    const bool mismatch = word() != model() || word();
    for (auto _ : state) benchmark::DoNotOptimize(side == kWord ? word() : model());
    // Only A's columns xB to 511 meet B; for xB 64 that is 448 x 128 = 57344 pixels per test.
    Report(state, double(512 - xB) * 128, mismatch);
}

// ---- the background mask ----

struct Background {
    quarls::BackgroundMask m{};
    Background() {
        m.obstaclePlane = m.platformPlane = quarls::kPlaneAbsent;
        quarls::CreateBackgroundMask(m, kHeap, 640, 480, 0, 0, 3);
        std::mt19937 random(480);
        // The fixed seed gives every Background the same pseudo-random bytes over both planes
        // (planeSize * 2 bytes), which RunBackground relies on for its comparison.
        for (int32_t i = 0; i < m.planeSize * 2; ++i) m.storage[i] = uint8_t(random());
    }
    ~Background() { quarls::FreeBackgroundMask(m, kHeap); }
    // rowBytes * 8 bits per row, times the inclusive row span from top to bottom; this covers one
    // plane.
    double Pixels() const { return double(m.rowBytes) * 8 * (m.bottom - m.top + 1); }
};

// One step of a background work on either side; `i` alternates values and
// directions so that repeated steps keep doing the same amount of work.
struct BackgroundWork {
    virtual ~BackgroundWork() = default;
    virtual void Word(quarls::BackgroundMask& m, int i) = 0;
    virtual void Model(mask_models::Background& model, int i) = 0;
    virtual double Pixels(const Background& b) const = 0;
};

struct FillWork : BackgroundWork {
    void Word(quarls::BackgroundMask& m, int i) override {
        quarls::FillBackgroundMaskRect(m, 3, 5, 600, 470, i & 1 ? 3 : 1);
    }
    void Model(mask_models::Background& model, int i) override {
        model.FillRect(3, 5, 600, 470, i & 1 ? 3 : 1);
    }
    // 598 columns (3 through 600) by 466 rows (5 through 470), on two planes.
    double Pixels(const Background&) const override { return 598.0 * 466 * 2; }
};

struct StampWork : BackgroundWork {
    Grid image;
    std::vector<uint8_t> record;
    StampWork() {
        std::mt19937 random(789);
        // Both sides get the same seeded image: the word side stamps its packed record and the
        // model stamps the grid.
        image = mask_models::RandomGrid(random, 64, 64, 50);
        record = mask_models::PackRecord(image);
    }
    void Word(quarls::BackgroundMask& m, int i) override {
        quarls::StampMask(m, mask_models::AsMask(record), 37, 100, 3, i & 1 ? 3 : 0);
    }
    void Model(mask_models::Background& model, int i) override {
        model.Stamp(image, 37, 100, 3, i & 1 ? 3 : 0);
    }
    double Pixels(const Background&) const override { return 64.0 * 64 * 2; }
};

// Eight columns right and a row down, then back.
struct ScrollWork : BackgroundWork {
    void Word(quarls::BackgroundMask& m, int i) override {
        quarls::MaskRect columns, rows;
        // originX goes back to 0 before every scroll, so each step starts from the same horizontal
        // origin, whatever the earlier steps left.
        m.originX = 0;
        quarls::ScrollBackgroundMask(m, i & 1 ? -8 : 8, i & 1 ? -1 : 1, &columns, &rows);
    }
    void Model(mask_models::Background& model, int i) override {
        model.Scroll(i & 1 ? 1 : -1, i & 1 ? -1 : 1);
    }
    // The scroll moves the whole mask, so the count is every pixel of both planes.
    double Pixels(const Background& b) const override { return b.Pixels() * 2; }
};

void RunBackground(benchmark::State& state, BackgroundWork& work, Side side) {
    // Both masks start from identical bytes, and the model is built from reference, so the word
    // side's steps touch only word's storage.
    Background word, reference;
    mask_models::Background model(reference.m);
    // One untimed step on each side from the same start, then a full comparison. The timed loop
    // starts at i 1, so its first step is the opposite of this one.
    work.Word(word.m, 0);
    work.Model(model, 0);
    const bool mismatch = !model.Matches(word.m);
    int i = 1;
    for (auto _ : state) {
        if (side == kWord)
            work.Word(word.m, i++);
        else
            work.Model(model, i++);
        // ClobberMemory makes the mask writes count as observed, so the step cannot be dropped as
        // dead code.
        benchmark::ClobberMemory();
    }
    Report(state, work.Pixels(word), mismatch);
}

class MaskSummary : public quarls_bench::Summary {
public:
    void Collect(const benchmark::BenchmarkReporter::Run& run) override {
        const std::string name = run.run_name.function_name;
        // rfind at position 0 tests only for the "CollisionMask/" prefix; runs from other files,
        // and runs that ended in error, are ignored.
        if (name.rfind("CollisionMask/", 0) != 0 || run.error_occurred) return;
        auto rate = run.counters.find("Mpix/s"), mismatch = run.counters.find("mismatch");
        // A later run with the same name replaces the earlier one. A missing rate is stored as 0,
        // which Print shows as n/a.
        results_[name] = {rate == run.counters.end() ? 0 : double(rate->second),
                          mismatch != run.counters.end() && mismatch->second > 0};
    }
    void Print() override {
        if (results_.empty()) return;
        std::printf(
            "\nCollision masks: ns per pixel, the word-at-a-time code against the per-pixel"
            " model (ratio: model / word)\n");
        std::printf("%-18s %10s %10s %8s\n", "work", "word", "model", "ratio");
        for (const char* work : kWorks) {
            double ns[kSideCount] = {0, 0};
            bool mismatch = false;
            for (int s = 0; s < kSideCount; ++s) {
                auto it = results_.find(Name(work, Side(s)));
                if (it == results_.end() || it->second.mpix <= 0) continue;
                // Mpix/s becomes ns per pixel as 1000 / rate; 250 Mpix/s gives 4 ns.
                ns[s] = 1000.0 / it->second.mpix;
                mismatch |= it->second.mismatch;
            }
            std::printf("%-18s", work);
            for (double v : ns) v > 0 ? std::printf(" %10.4f", v) : std::printf(" %10s", "n/a");
            // The ratio divides the model's ns by the word side's ns, so 4.0 means the word code
            // takes a quarter of the model's time per pixel.
            ns[kWord] > 0 && ns[kModel] > 0 ? std::printf(" %8.1f", ns[kModel] / ns[kWord])
                                            : std::printf(" %8s", "n/a");
            std::printf("%s\n", mismatch ? "  MISMATCH" : "");
        }
    }

private:
    struct Result {
        double mpix;
        bool mismatch;
    };
    std::map<std::string, Result> results_;
};

MaskSummary summary;
FillWork fillWork;
StampWork stampWork;
ScrollWork scrollWork;

// Called once through the static `registered` initializer, before main runs the benchmarks; the
// summary is added here so that it receives their runs.
bool Register() {
    for (int s = 0; s < kSideCount; ++s) {
        const Side side = Side(s);
        benchmark::RegisterBenchmark(Name(kWorks[0], side).c_str(),
                                     [side](benchmark::State& st) { RunOverlap(st, 64, side); });
        benchmark::RegisterBenchmark(Name(kWorks[1], side).c_str(),
                                     [side](benchmark::State& st) { RunOverlap(st, 67, side); });
        // The same work objects serve both sides; FillWork and ScrollWork hold no state, and
        // StampWork's image and record are only read.
        BackgroundWork* works[] = {&fillWork, &stampWork, &scrollWork};
        for (int w = 0; w < 3; ++w) {
            BackgroundWork* work = works[w];
            benchmark::RegisterBenchmark(
                Name(kWorks[2 + w], side).c_str(),
                [work, side](benchmark::State& st) { RunBackground(st, *work, side); });
        }
    }
    return quarls_bench::AddSummary(&summary);
}

const bool registered = Register();

}  // namespace
