// Keyed copies of a 640 x 480 32-bit sprite sheet (round sprites on a
// transparent ground, about half of the pixels transparent, in spans as in
// a real sheet): from the run-length form through the run-length routines,
// from the plain rows through the ordinary keyed copy, and by SDL2's
// run-length colour-key blit on the same image; once as the whole sheet and
// once through a clipped rectangle. Before timing, every side draws onto a
// fresh destination and must give the plain copy's pixels exactly; a
// mismatch shows in the "mismatch" counter and the summary. Then the
// encoder on the same sheet, in MB/s of plain pixels, and the byte-run coder
// (the caller-facing packing) coding and decoding the sheet's bytes as
// 1-, 2- and 3-byte pixels.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "render/portable/byte_runs.h"
#include "render/portable/pixel_format.h"
#include "render/portable/routine_table.h"

namespace {

using quarls::PixelBlock;

// 20 x 15 cells of 32 pixels fill the 640 x 480 sheet.
constexpr int kWidth = 640, kHeight = 480, kCell = 32;
constexpr uint32_t kKey = 0x00FF00FF;  // magenta, as stored at 32 bits

enum class Side { kRunLength, kPlain, kSdl };
const char* const kSideNames[] = {"runlength", "plain", "SDL2-RLE"};

struct Rect {
    int x, y, w, h;
};
// The clipped rectangle spans x 17 to 616 and y 9 to 468, so it stays inside the sheet on every
// side.
const Rect kRects[] = {{0, 0, kWidth, kHeight}, {17, 9, 600, 460}};
const char* const kRectNames[] = {"whole", "clipped"};

// Rows of a cell: a disc of random colours, radius near 0.4 of the cell so
// that about half of the sheet is transparent.
std::vector<uint8_t> SpriteSheet() {
    // The seed is fixed, so every call rebuilds the same sheet; RunSheet, RunEncode and
    // RunByteRuns each make their own copy.
    std::mt19937 random(640);
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    for (int cy = 0; cy < kHeight; cy += kCell)
        for (int cx = 0; cx < kWidth; cx += kCell) {
            // The radius lies between 0.34 and 0.46 of the cell, about 10.9 to 14.7 pixels; at 0.4
            // the disc covers pi * 0.16, about 50 % of the cell.
            const double radius = kCell * (0.34 + 0.12 * (random() % 1000) / 1000.0);
            const uint32_t tint = random() & 0xFFFFFF;
            for (int y = 0; y < kCell; ++y)
                for (int x = 0; x < kCell; ++x) {
                    // Distance from the pixel's centre (offset 0.5) to the cell's centre at 16,
                    // 16.
                    const double ox = x + 0.5 - kCell / 2.0, oy = y + 0.5 - kCell / 2.0;
                    uint32_t v = kKey;
                    if (std::sqrt(ox * ox + oy * oy) < radius) {
                        v = (tint ^ (random() & 0x3F3F3F)) & 0xFFFFFF;
                        // An opaque pixel that happened to equal the key would read as
                        // transparent, so its low bit is flipped.
                        if (v == kKey) v ^= 1;
                    }
                    quarls::Store32(&bytes[(size_t(cy + y) * kWidth + cx + x) * 4], v);
                }
        }
    return bytes;
}

std::vector<uint8_t> Background() {
    std::mt19937 random(480);
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    // Random 24-bit colours form the destination that every side draws over.
    for (size_t i = 0; i < bytes.size(); i += 4) quarls::Store32(&bytes[i], random() & 0xFFFFFF);
    return bytes;
}

// The block points into bytes, so the vector must outlive it and must not be resized. The pitch is
// 640 * 4 = 2560 bytes, and the clip covers the whole image.
PixelBlock BlockOver(std::vector<uint8_t>& bytes) {
    PixelBlock b{};
    b.width = b.clipRight = kWidth;
    b.height = b.clipBottom = kHeight;
    b.bitsPerPixel = 32;
    b.depthIndex = 4;
    b.bytesPerPixel = 4;
    b.pitchAbs = b.pitch = kWidth * 4;
    b.pixelMemory = b.firstRow = bytes.data();
    b.transparentNative = kKey;
    b.transparentColor = quarls::Format32::ToRgb(kKey);
    b.pixelRoutines = quarls::PortablePixelRoutines(4);
    return b;
}

std::vector<uint8_t> EncodeRuns(const PixelBlock& image) {
    uint32_t sizes[3];
    const PixelRoutines& r = *image.pixelRoutines;
    // MeasureRuns fills three size words and returns the block's total size. A total of 0 or less
    // leaves an empty block, which RunSheet treats as a failure.
    const int32_t total = r.MeasureRuns(sizes, image.firstRow, kWidth, kHeight, image.pitch, kKey);
    std::vector<uint8_t> block(size_t(total > 0 ? total : 0));
    if (total > 0) {
        // The three sizes (12 bytes) go at the head of the block before EncodeRuns writes.
        std::memcpy(block.data(), sizes, 12);
        r.EncodeRuns(block.data(), image.firstRow, kWidth, kHeight, image.pitch, kKey);
    }
    return block;
}

struct Blitter {
    virtual ~Blitter() = default;
    virtual bool Blit(const Rect& r) = 0;
};

// The library's keyed copy from a source block (plain rows or the run-length
// block), as a blit calls it after clipping.
struct QuarlsBlitter : Blitter {
    PixelBlock* dest;
    PixelBlock source;
    QuarlsBlitter(PixelBlock* d, const PixelBlock& s) : dest(d), source(s) {}
    bool Blit(const Rect& r) override {
        // Source and destination use the same x and y, so the rectangle lands where it was taken
        // from; a nonzero CopyKeyed result counts as success.
        return source.pixelRoutines->CopyKeyed(dest, r.x, r.y, &source, r.x, r.y, r.w, r.h) != 0;
    }
};

struct SdlBlitter : Blitter {
    SDL_Surface *src, *dst;
    SdlBlitter(std::vector<uint8_t>& sheet, std::vector<uint8_t>& dest) {
        // Both surfaces wrap the vectors' pixels, so the SDL side reads the same sheet and writes
        // the same dest that RunSheet checks.
        src = SDL_CreateRGBSurfaceWithFormatFrom(sheet.data(), kWidth, kHeight, 32, kWidth * 4,
                                                 SDL_PIXELFORMAT_RGB888);
        dst = SDL_CreateRGBSurfaceWithFormatFrom(dest.data(), kWidth, kHeight, 32, kWidth * 4,
                                                 SDL_PIXELFORMAT_RGB888);
        // If either surface is missing, Blit returns false and RunSheet reports the side as
        // failed.
        if (!src || !dst) return;
        // With no blending, only the colour key decides which pixels are copied, as on the other
        // sides.
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_SetColorKey(src, SDL_TRUE, kKey);
        SDL_SetSurfaceRLE(src, 1);
    }
    ~SdlBlitter() override {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
    bool Blit(const Rect& r) override {
        // to is a separate copy because SDL_BlitSurface may write the final rectangle back into
        // it.
        SDL_Rect from{r.x, r.y, r.w, r.h}, to = from;
        return src && dst && SDL_BlitSurface(src, &from, dst, &to) == 0;
    }
};

void RunSheet(benchmark::State& state, Side side, const Rect& rect) {
    std::vector<uint8_t> sheet = SpriteSheet();
    const std::vector<uint8_t> background = Background();
    PixelBlock plain = BlockOver(sheet);
    std::vector<uint8_t> runs = EncodeRuns(plain);
    // The run-length block is a copy of plain with only its memory and routines swapped.
    PixelBlock runLength = plain;
    runLength.pixelMemory = runLength.firstRow = runs.data();
    runLength.pixelRoutines = quarls::RunLengthPixelRoutines(4);

    // The plain keyed copy is the model.
    std::vector<uint8_t> model = background, dest = background;
    PixelBlock modelBlock = BlockOver(model), destBlock = BlockOver(dest);
    // The plain keyed copy onto a fresh background is the reference that every side, the plain
    // side included, is checked against.
    plain.pixelRoutines->CopyKeyed(&modelBlock, rect.x, rect.y, &plain, rect.x, rect.y, rect.w,
                                   rect.h);

    std::unique_ptr<Blitter> blitter;
    switch (side) {
        case Side::kRunLength:
            blitter = std::make_unique<QuarlsBlitter>(&destBlock, runLength);
            break;
        case Side::kPlain: blitter = std::make_unique<QuarlsBlitter>(&destBlock, plain); break;
        case Side::kSdl: blitter = std::make_unique<SdlBlitter>(sheet, dest); break;
    }
    // One untimed draw onto dest, which also keeps any first-blit setup out of the timings; a
    // failure, or an empty run-length block, ends the run with an error.
    if (runs.empty() || !blitter->Blit(rect)) {
        state.SkipWithError("n/a: the transfer reported failure");
        return;
    }
    int64_t mismatches = 0;
    // All 307200 pixels are compared, so writes outside the rectangle are caught as well.
    for (size_t i = 0; i < dest.size(); i += 4)
        mismatches += quarls::Load32(&dest[i]) != quarls::Load32(&model[i]);
    state.counters["mismatch"] = double(mismatches);
    if (mismatches) state.SetLabel("MISMATCH against the plain copy");

    for (auto _ : state) {
        // Repeating the keyed copy over the same destination gives the same pixels every pass, so
        // each pass does equal work.
        blitter->Blit(rect);
        benchmark::ClobberMemory();
    }
    int64_t transparent = 0;
    for (size_t i = 0; i < sheet.size(); i += 4) transparent += quarls::Load32(&sheet[i]) == kKey;
    // Share of key pixels in the whole sheet, whichever rectangle was drawn.
    state.counters["transparent%"] = 100.0 * double(transparent) / (double(kWidth) * kHeight);
    // Per iteration this counts the rectangle's area: 307200 pixels for the whole sheet and 600 x
    // 460 = 276000 for the clipped one.
    state.counters["Mpix/s"] = benchmark::Counter(
        double(rect.w) * rect.h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void RunEncode(benchmark::State& state) {
    std::vector<uint8_t> sheet = SpriteSheet();
    const PixelBlock plain = BlockOver(sheet);
    std::vector<uint8_t> block = EncodeRuns(plain);
    // The first 12 bytes hold the measured sizes; they are restored before every pass, just as
    // EncodeRuns above sets them before encoding.
    const std::vector<uint8_t> header(block.begin(), block.begin() + 12);
    for (auto _ : state) {
        std::memcpy(block.data(), header.data(), 12);
        plain.pixelRoutines->EncodeRuns(block.data(), plain.firstRow, kWidth, kHeight, plain.pitch,
                                        kKey);
        benchmark::ClobberMemory();
    }
    state.counters["MB/s"] = benchmark::Counter(
        double(sheet.size()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["block KiB"] = double(block.size()) / 1024;
}

// The byte-run coder over the sheet's bytes: coding (decode = false) or
// decoding what it coded, checked to give the bytes back first.
void RunByteRuns(benchmark::State& state, uint32_t mode, bool decode) {
    const std::vector<uint8_t> sheet = SpriteSheet();
    std::vector<uint8_t> coded(quarls::MeasureByteRuns(sheet.data(), sheet.size(), mode));
    quarls::EncodeByteRuns(coded.data(), sheet.data(), sheet.size(), mode);
    std::vector<uint8_t> back(sheet.size());
    const quarls::ByteRunsDecoded check =
        quarls::DecodeByteRuns(back.data(), back.size(), coded.data(), coded.size(), mode);
    // whole drops trailing bytes that do not make a full pixel: for p bytes per pixel it is
    // 1228800 / p * p, which is all 1228800 bytes for p of 1, 2 or 3. The decoder must write
    // exactly that many bytes, and they must match the sheet.
    const size_t whole = sheet.size() / size_t(quarls::ByteRunPixelBytes(mode)) *
                         size_t(quarls::ByteRunPixelBytes(mode));
    if (check.written != whole || std::memcmp(back.data(), sheet.data(), whole) != 0) {
        state.SkipWithError("byte runs do not give the bytes back");
        return;
    }
    // Each timed pass overwrites coded, or back, with the same bytes.
    for (auto _ : state) {
        if (decode)
            benchmark::DoNotOptimize(
                quarls::DecodeByteRuns(back.data(), back.size(), coded.data(), coded.size(), mode));
        else
            benchmark::DoNotOptimize(
                quarls::EncodeByteRuns(coded.data(), sheet.data(), sheet.size(), mode));
        benchmark::ClobberMemory();
    }
    state.counters["MB/s"] = benchmark::Counter(
        double(sheet.size()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["coded KiB"] = double(coded.size()) / 1024;
}

// ---- the summary table ----

class RunLengthSummary : public quarls_bench::Summary {
public:
    static std::string SheetName(int rect, Side side) {
        return std::string("RunLength/keyed32/") + kRectNames[rect] + "/" + kSideNames[int(side)];
    }
    static constexpr const char* kEncodeName = "RunLength/encode32";
    static std::string ByteRunsName(uint32_t mode, bool decode) {
        return std::string("RunLength/byteruns/mode") + std::to_string(mode) +
               (decode ? "/decode" : "/code");
    }

    void Collect(const benchmark::BenchmarkReporter::Run& run) override {
        const std::string name = run.run_name.function_name;
        // A prefix test by rfind at 0. Runs that failed are still recorded, flagged as failed, so
        // the table can show them.
        if (name.rfind("RunLength/", 0) != 0) return;
        Result& r = results_[name];
        r.failed = run.error_occurred;
        // Sheet runs report Mpix/s, while the encoder and byte-run coder report MB/s; whichever
        // counter is present becomes the rate, and the later one in this list wins if both are.
        for (const char* counter : {"Mpix/s", "MB/s"}) {
            auto it = run.counters.find(counter);
            if (it != run.counters.end()) r.rate = double(it->second);
        }
        auto mismatch = run.counters.find("mismatch");
        r.mismatch = mismatch != run.counters.end() && double(mismatch->second) > 0;
    }

    void Print() override {
        if (results_.empty()) return;
        std::printf(
            "\nRun-length summary: keyed 32-bit sprite sheet, Mpix/s "
            "(ratios: run-length / plain, run-length / SDL2 RLE)\n");
        std::printf("%-10s %10s %10s %10s %10s %10s\n", "rectangle", "runlength", "plain",
                    "SDL2-RLE", "rl/plain", "rl/SDL2");
        for (int rect = 0; rect < 2; ++rect) {
            const Result* cell[3];
            for (int s = 0; s < 3; ++s) cell[s] = Find(SheetName(rect, Side(s)));
            // A rectangle with no side run gets no row.
            if (!cell[0] && !cell[1] && !cell[2]) continue;
            std::printf("%-10s", kRectNames[rect]);
            for (int s = 0; s < 3; ++s) std::printf(" %10s", Figure(cell[s]).c_str());
            // The ratios divide rates, run-length over the other side, so above 1 means the
            // run-length routines are faster; 600 against 300 Mpix/s gives 2.
            for (int s = 1; s < 3; ++s)
                std::printf(" %10s", Valid(cell[0]) && Valid(cell[s])
                                         ? Ratio(cell[0]->rate / cell[s]->rate).c_str()
                                         : "n/a");
            std::printf("\n");
            for (int s = 0; s < 3; ++s)
                if (cell[s] && cell[s]->mismatch)
                    std::printf("  mismatch: %s %s\n", kRectNames[rect], kSideNames[s]);
        }
        if (const Result* e = Find(kEncodeName))
            std::printf("EncodeRuns on the sheet: %s MB/s of plain pixels\n", Figure(e).c_str());
        // The same modes as Register, so every registered coder pair finds its line.
        for (uint32_t mode : {1u, 2u, 4u}) {
            const Result* coded = Find(ByteRunsName(mode, false));
            const Result* decoded = Find(ByteRunsName(mode, true));
            if (coded || decoded)
                std::printf("Byte runs, %u-byte pixels: code %s MB/s, decode %s MB/s\n",
                            unsigned(quarls::ByteRunPixelBytes(mode)), Figure(coded).c_str(),
                            Figure(decoded).c_str());
        }
    }

private:
    struct Result {
        bool failed = false, mismatch = false;
        double rate = 0;
    };
    std::map<std::string, Result> results_;

    const Result* Find(const std::string& name) const {
        auto it = results_.find(name);
        return it == results_.end() ? nullptr : &it->second;
    }
    // A cell counts toward the ratios only if its run exists, did not fail and measured a positive
    // rate.
    static bool Valid(const Result* r) { return r && !r->failed && r->rate > 0; }
    static std::string Figure(const Result* r) {
        // RateCell is told whether the run exists, whether it is valid, its rate and whether it
        // mismatched.
        return quarls_bench::RateCell(r != nullptr, Valid(r), r ? r->rate : 0, r && r->mismatch);
    }
    static std::string Ratio(double v) { return quarls_bench::RatioCell(v); }
};

RunLengthSummary summary;

// Names come from the same helpers the summary looks runs up with, so each benchmark stays matched
// to its table cell.
bool Register() {
    for (int rect = 0; rect < 2; ++rect)
        for (int s = 0; s < 3; ++s)
            benchmark::RegisterBenchmark(
                RunLengthSummary::SheetName(rect, Side(s)).c_str(),
                [rect, s](benchmark::State& state) { RunSheet(state, Side(s), kRects[rect]); })
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.2);
    benchmark::RegisterBenchmark(RunLengthSummary::kEncodeName, RunEncode)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.2);
    for (uint32_t mode : {1u, 2u, 4u})
        for (bool decode : {false, true})
            benchmark::RegisterBenchmark(
                RunLengthSummary::ByteRunsName(mode, decode).c_str(),
                [mode, decode](benchmark::State& state) { RunByteRuns(state, mode, decode); })
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.2);
    return quarls_bench::AddSummary(&summary);
}

// Runs during static initialization, so every benchmark and the summary exist before main starts.
const bool registered = Register();

}  // namespace
