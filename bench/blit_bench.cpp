// Block transfers of the library's kernels against pixman, SDL2 and memcpy on
// the same work: opaque copies, a keyed copy, a 50 % blend, a saturating add
// and six depth conversions, once as a whole 640 x 480 blit and once as 70
// blits of 64 x 64 tiles into a 640 x 480 destination. The kernels are
// called through the routine tables as a blit does after clipping.
//
// Before timing, every side runs the work once on a fresh destination and is
// compared with a scalar model of the library's arithmetic: exactly where the
// arithmetic is the same, within one step per channel where a peer rounds
// differently (the blend weights 128/255 in place of 1/2; conversions to 16
// and 15 bits, where the library never turns a non-black pixel into the word 0; the
// expansion from 16 bits, where the peers replicate the top bits into the low
// ones). A mismatch shows in the "mismatch" counter and the summary; it does
// not stop the run. A library routine that reports failure shows as n/a.
//
// pixman has no colour-keyed copy, so the keyed row has no pixman figure.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "render/portable/ink_effects.h"
#include "render/portable/pixel_format.h"
#include "render/portable/routine_table.h"

namespace {

using quarls::PixelBlock;

// Register turns every pairing of an entry in kOps, a size and a peer into a named benchmark,
// leaving out pixman for the keyed copy and memcpy for anything but a copy. RunBlit builds the
// source, destination and model images and the peer's Blitter, runs each placement once and checks
// the result against ModelBlit, then times the same placements. BlitSummary receives each finished
// run by its registered name and prints the comparison table, so Name must build exactly the names
// Register registers.
constexpr int kWidth = 640, kHeight = 480, kTile = 64;
// Indexed by depth index: 0 is 8-bit, 1 is 15-bit, 2 is 16-bit, 3 is 24-bit, 4 is 32-bit. No entry
// in kOps uses index 0.
constexpr int kBytesOf[5] = {1, 2, 2, 3, 4};
constexpr int kBitsOf[5] = {8, 15, 16, 24, 32};
// The fourth byte is 0 here, matching Content, which clears that byte in every 32-bit pixel, so
// keyed pixels compare equal as whole words.
constexpr uint32_t kKey32 = 0x00FF00FF;  // magenta, as stored at 32 bits

enum class Kind { kCopy, kKeyed, kBlend, kAdd, kConvert };
enum class Peer { kQuarls, kPixman, kSdl, kMemcpy };
const char* const kPeerNames[] = {"quarls", "pixman", "SDL2", "memcpy"};

struct Op {
    const char* name;
    Kind kind;
    int src, dst;  // depth indices
};
// src and dst are equal for copies, keyed copies, blends and adds. MemcpyBlitter and the copy in
// ModelBlit rely on that, since they move the source's bytes per pixel unchanged.
const Op kOps[] = {
    {"copy32", Kind::kCopy, 4, 4},       {"copy16", Kind::kCopy, 2, 2},
    {"copy24", Kind::kCopy, 3, 3},       {"keyed32", Kind::kKeyed, 4, 4},
    {"blend32", Kind::kBlend, 4, 4},     {"add32", Kind::kAdd, 4, 4},
    {"conv32to16", Kind::kConvert, 4, 2}, {"conv16to32", Kind::kConvert, 2, 4},
    {"conv24to32", Kind::kConvert, 3, 4}, {"conv32to15", Kind::kConvert, 4, 1},
    {"conv24to16", Kind::kConvert, 3, 2}, {"conv24to15", Kind::kConvert, 3, 1},
};
const char* const kSizeNames[] = {"640x480", "64x64 tiles"};

struct Rect {
    int x, y, w, h;
};

// Size 0 is one whole-image rectangle. Otherwise tiles are laid row by row while they fit whole:
// 640 / 64 gives 10 columns, and 480 / 64 gives 7 rows (448 rows used), so 70 tiles that do not
// overlap. The bottom 32 rows are never written.
std::vector<Rect> Placements(int size) {
    if (size == 0) return {{0, 0, kWidth, kHeight}};
    std::vector<Rect> tiles;
    for (int y = 0; y + kTile <= kHeight; y += kTile)
        for (int x = 0; x + kTile <= kWidth; x += kTile) tiles.push_back({x, y, kTile, kTile});
    return tiles;
}

// A top-down image with unpadded rows, as a pixel block.
struct Image {
    std::vector<uint8_t> bytes;
    PixelBlock block{};
    // The block points into its own copy of the content. pitch equals pitchAbs, so rows run
    // top-down with no padding, for example 640 x 3 = 1920 bytes at 24 bits.
    Image(int depth, const std::vector<uint8_t>& content) : bytes(content) {
        block.width = kWidth;
        block.height = kHeight;
        block.clipRight = kWidth;
        block.clipBottom = kHeight;
        block.bitsPerPixel = kBitsOf[depth];
        block.depthIndex = depth;
        block.bytesPerPixel = kBytesOf[depth];
        block.pitchAbs = block.pitch = kWidth * kBytesOf[depth];
        block.pixelMemory = block.firstRow = bytes.data();
        // The portable routines for the block's depth; QuarlsBlitter calls the source block's
        // table.
        block.pixelRoutines = quarls::PortablePixelRoutines(depth);
    }
    uint8_t* At(int x, int y) { return block.PixelAt(x, y); }
};

// Random colours; 32-bit pixels with fourth byte 0; a keyed source has about
// a quarter of its pixels at the key.
std::vector<uint8_t> Content(int depth, uint32_t seed, bool keyed) {
    // A fixed seed gives every peer and every run the same pixels.
    std::mt19937 random(seed);
    const int bytes = kBytesOf[depth];
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * bytes);
    for (size_t i = 0; i < out.size(); i += bytes) {
        // Each pixel takes the low bytes of one random word, stored lowest byte first. At 32 bits
        // a second draw picks the key with probability 1/4; an unkeyed word masked to 24 bits can
        // rarely equal the key too, hence "about".
        uint32_t v = random();
        if (depth == 4) v = keyed && random() % 4 == 0 ? kKey32 : v & 0xFFFFFF;
        for (int b = 0; b < bytes; ++b) out[i + b] = uint8_t(v >> (8 * b));
    }
    return out;
}

// ---- the scalar model of the library's arithmetic ----

void ModelBlit(const Op& op, Image& d, Image& s, const Rect& r) {
    const int sb = kBytesOf[op.src], db = kBytesOf[op.dst];
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const uint8_t* p = s.At(x, y);
            uint8_t* q = d.At(x, y);
            // Each case mirrors the arithmetic checked against: a blend halves the sum with a
            // truncating shift (200 and 101 give 150), and an add clamps it (200 + 101 gives 255).
            // Both clear the fourth byte.
            switch (op.kind) {
                case Kind::kCopy: std::memcpy(q, p, sb); break;
                case Kind::kKeyed:
                    if (quarls::Load32(p) != kKey32) std::memcpy(q, p, 4);
                    break;
                case Kind::kBlend:
                case Kind::kAdd:
                    for (int c = 0; c < 3; ++c)
                        q[c] = uint8_t(op.kind == Kind::kBlend ? (p[c] + q[c]) >> 1
                                                               : std::min(p[c] + q[c], 255));
                    q[3] = 0;
                    break;
                case Kind::kConvert: {
                    uint32_t rgb = 0, native = 0;
                    // Load24 reads three bytes, so a 32-bit source is read as its colour bytes
                    // alone.
                    if (op.src == 2) rgb = quarls::Format16::ToRgb(quarls::Load16(p));
                    if (op.src >= 3) rgb = quarls::Format24::ToRgb(quarls::Load24(p));
                    if (op.dst <= 2) {
                        native = op.dst == 2 ? quarls::Format16::FromRgb(rgb)
                                             : quarls::Format15::FromRgb(rgb);
                        // Black is judged on the whole 32-bit word for 32-bit sources and on the
                        // RGB value for 24-bit ones. A non-black pixel that would pack to the word
                        // 0 is bumped to 1.
                        const bool black = op.src == 4 ? quarls::Load32(p) == 0 : rgb == 0;
                        if (native == 0 && !black) native = 1;
                    } else {
                        native = quarls::Format24::FromRgb(rgb);
                    }
                    // The native value is written lowest byte first, db bytes of it.
                    for (int b = 0; b < db; ++b) q[b] = uint8_t(native >> (8 * b));
                    break;
                }
            }
        }
}

// Pixels whose colour channels differ by more than tolerance steps, channels
// compared at the precision given (the top bits of each channel).
int64_t Mismatches(const Op& op, Image& got, Image& want, int tolerance) {
    // shift and bits locate a channel in the packed pixel. keep is how many of its top bits are
    // compared, and drop = bits - keep are shifted away first.
    struct Channel {
        int shift, bits, keep;
    };
    std::vector<Channel> channels;
    if (op.dst == 2) {
        channels = {{0, 5, 5}, {5, 6, 6}, {11, 5, 5}};
    } else if (op.dst == 1) {
        channels = {{0, 5, 5}, {5, 5, 5}, {10, 5, 5}};
    } else {
        // After expansion from 16 bits, only the top 5, 6 and 5 bits carry source data; the low
        // bits, which peers fill by replication, are ignored. For example, 0xF8 and 0xFF both give
        // 31.
        const bool from16 = op.kind == Kind::kConvert && op.src == 2;
        channels = {{0, 8, from16 ? 5 : 8}, {8, 8, from16 ? 6 : 8}, {16, 8, from16 ? 5 : 8}};
    }
    int64_t count = 0;
    const int bytes = kBytesOf[op.dst];
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t a = 0, b = 0;
            // At most three bytes are read per pixel, so the fourth byte of a 32-bit pixel never
            // counts.
            std::memcpy(&a, got.At(x, y), std::min(bytes, 3));
            std::memcpy(&b, want.At(x, y), std::min(bytes, 3));
            // A pixel counts once, at its first channel off by more than the tolerance, even if
            // other channels differ too. With tolerance 1, 0x7F against 0x80 passes.
            for (const Channel& c : channels) {
                const int drop = c.bits - c.keep;
                const int ca = int((a >> c.shift) & ((1u << c.bits) - 1)) >> drop;
                const int cb = int((b >> c.shift) & ((1u << c.bits) - 1)) >> drop;
                if (std::abs(ca - cb) > tolerance) {
                    ++count;
                    break;
                }
            }
        }
    return count;
}

// The library and memcpy must match the model exactly. Peers get one step only where they round
// differently: the blend, and conversions to 15 and 16 bits.
int ToleranceFor(const Op& op, Peer peer) {
    if (peer == Peer::kQuarls || peer == Peer::kMemcpy) return 0;
    if (op.kind == Kind::kBlend) return 1;
    if (op.kind == Kind::kConvert && op.dst <= 2) return 1;
    return 0;
}

// ---- the four sides ----

struct Blitter {
    virtual ~Blitter() = default;
    virtual bool Blit(const Rect& r) = 0;
};

struct QuarlsBlitter : Blitter {
    const Op& op;
    PixelBlock* d;
    const PixelBlock* s;
    const PixelRoutines* routines;
    QuarlsBlitter(const Op& o, Image& dest, Image& src)
        : op(o), d(&dest.block), s(&src.block), routines(src.block.pixelRoutines) {}
    bool Blit(const Rect& r) override {
        switch (op.kind) {
            // Source and destination share the same coordinates, as after clipping. A zero return
            // from a routine counts as failure.
            case Kind::kCopy: return routines->CopyOpaque(d, r.x, r.y, s, r.x, r.y, r.w, r.h) != 0;
            case Kind::kKeyed: return routines->CopyKeyed(d, r.x, r.y, s, r.x, r.y, r.w, r.h) != 0;
            case Kind::kBlend:
                return routines->CopyOpaqueInk(d, r.x, r.y, s, r.x, r.y, r.w, r.h, INK_BLEND, 64) != 0;
            case Kind::kAdd:
                return routines->CopyOpaqueInk(d, r.x, r.y, s, r.x, r.y, r.w, r.h, INK_ADD, 0) != 0;
            case Kind::kConvert:
                // Conversion is given the destination pitch, in bytes, as its own argument.
                return routines->ConvertRows(d, r.x, r.y, d->pitch, s, r.x, r.y, r.w, r.h) != 0;
        }
        return false;
    }
};

pixman_format_code_t PixmanFormat(int depth) {
    return depth == 1   ? PIXMAN_x1r5g5b5
           : depth == 2 ? PIXMAN_r5g6b5
           : depth == 3 ? PIXMAN_r8g8b8
                        : PIXMAN_x8r8g8b8;
}

struct PixmanBlitter : Blitter {
    pixman_image_t *src, *dst, *mask = nullptr;
    pixman_op_t op = PIXMAN_OP_SRC;
    PixmanBlitter(const Op& o, Image& d, Image& s) {
        // The images wrap the Image vectors' bytes, so composites land in dst.bytes, which
        // Mismatches reads.
        src = pixman_image_create_bits(PixmanFormat(o.src), kWidth, kHeight,
                                       reinterpret_cast<uint32_t*>(s.bytes.data()), s.block.pitch);
        dst = pixman_image_create_bits(PixmanFormat(o.dst), kWidth, kHeight,
                                       reinterpret_cast<uint32_t*>(d.bytes.data()), d.block.pitch);
        // With a solid mask of alpha 0x8080 (128/255) and OVER, the result weighs source and
        // destination by about one half each. This is the rounding difference the blend tolerance
        // allows for.
        if (o.kind == Kind::kBlend) {
            const pixman_color_t half = {0, 0, 0, 0x8080};
            mask = pixman_image_create_solid_fill(&half);
            op = PIXMAN_OP_OVER;
        }
        if (o.kind == Kind::kAdd) op = PIXMAN_OP_ADD;
    }
    ~PixmanBlitter() override {
        if (mask) pixman_image_unref(mask);
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    bool Blit(const Rect& r) override {
        // pixman reports no failure here, so this side never shows n/a.
        pixman_image_composite32(op, src, mask, dst, r.x, r.y, 0, 0, r.x, r.y, r.w, r.h);
        return true;
    }
};

uint32_t SdlFormat(int depth) {
    return depth == 1   ? SDL_PIXELFORMAT_RGB555
           : depth == 2 ? SDL_PIXELFORMAT_RGB565
           : depth == 3 ? SDL_PIXELFORMAT_BGR24
                        : SDL_PIXELFORMAT_RGB888;
}

struct SdlBlitter : Blitter {
    SDL_Surface *src, *dst;
    SdlBlitter(const Op& o, Image& d, Image& s) {
        // The surfaces are built over the Image vectors' bytes. If either could not be created,
        // Blit returns false and the run is skipped as n/a.
        src = SDL_CreateRGBSurfaceWithFormatFrom(s.bytes.data(), kWidth, kHeight, kBitsOf[o.src],
                                                 s.block.pitch, SdlFormat(o.src));
        dst = SDL_CreateRGBSurfaceWithFormatFrom(d.bytes.data(), kWidth, kHeight, kBitsOf[o.dst],
                                                 d.block.pitch, SdlFormat(o.dst));
        // No blending by default, so copies and conversions move pixels unchanged; the keyed,
        // blend and add settings replace it.
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        if (o.kind == Kind::kKeyed) SDL_SetColorKey(src, SDL_TRUE, kKey32);
        if (o.kind == Kind::kBlend) {
            SDL_SetSurfaceAlphaMod(src, 128);
            SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        }
        if (o.kind == Kind::kAdd) SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_ADD);
    }
    ~SdlBlitter() override {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
    bool Blit(const Rect& r) override {
        // SDL_BlitSurface may clip the destination rectangle it is given, so it gets its own copy.
        SDL_Rect from{r.x, r.y, r.w, r.h}, to = from;
        return src && dst && SDL_BlitSurface(src, &from, dst, &to) == 0;
    }
};

struct MemcpyBlitter : Blitter {
    Image &d, &s;
    MemcpyBlitter(Image& dest, Image& src) : d(dest), s(src) {}
    bool Blit(const Rect& r) override {
        // Copies w pixels per row at the source's bytes per pixel, which is right only because
        // memcpy runs just for same-depth copies.
        const size_t n = size_t(r.w) * s.block.bytesPerPixel;
        for (int y = r.y; y < r.y + r.h; ++y) std::memcpy(d.At(r.x, y), s.At(r.x, y), n);
        return true;
    }
};

std::unique_ptr<Blitter> MakeBlitter(Peer peer, const Op& op, Image& d, Image& s) {
    switch (peer) {
        case Peer::kQuarls: return std::make_unique<QuarlsBlitter>(op, d, s);
        case Peer::kPixman: return std::make_unique<PixmanBlitter>(op, d, s);
        case Peer::kSdl: return std::make_unique<SdlBlitter>(op, d, s);
        case Peer::kMemcpy: return std::make_unique<MemcpyBlitter>(d, s);
    }
    return nullptr;
}

void RunBlit(benchmark::State& state, const Op& op, int size, Peer peer) {
    // The two seeds keep the source and destination contents different. The model starts from the
    // same destination content as dst.
    const std::vector<uint8_t> srcContent = Content(op.src, 1, op.kind == Kind::kKeyed);
    const std::vector<uint8_t> dstContent = Content(op.dst, 2, false);
    Image src(op.src, srcContent), dst(op.dst, dstContent), model(op.dst, dstContent);
    // The keyed copy takes its key from the source block, in both native and RGB form.
    src.block.transparentNative = kKey32;
    src.block.transparentColor = quarls::Format32::ToRgb(kKey32);
    const std::vector<Rect> placements = Placements(size);
    std::unique_ptr<Blitter> blitter = MakeBlitter(peer, op, dst, src);

    // The check blits each placement once. The tiles do not overlap, so the order of blits and
    // model steps does not change the blend or add result.
    for (const Rect& r : placements) {
        if (!blitter->Blit(r)) {
            state.SkipWithError("n/a: the transfer reported failure");
            return;
        }
        ModelBlit(op, model, src, r);
    }
    const int64_t mismatches = Mismatches(op, dst, model, ToleranceFor(op, peer));
    state.counters["mismatch"] = double(mismatches);
    // A mismatch only labels the run, so timing still takes place.
    if (mismatches) state.SetLabel("MISMATCH against the model");

    // Timed passes reuse the already-written destination and ignore return values; a failing
    // routine was already caught by the check above.
    for (auto _ : state) {
        for (const Rect& r : placements) blitter->Blit(r);
        benchmark::ClobberMemory();
    }
    int64_t pixels = 0;
    // 307200 pixels per pass for the whole image, 70 x 4096 = 286720 for the tiles. kIsRate
    // divides the total by the measured time.
    for (const Rect& r : placements) pixels += int64_t(r.w) * r.h;
    state.counters["Mpix/s"] =
        benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// ---- the summary table ----

class BlitSummary : public quarls_bench::Summary {
public:
    // The size part is "640x480" or "tiles64", while the table prints kSizeNames. Collect and Find
    // depend on this exact text.
    static std::string Name(const Op& op, int size, Peer peer) {
        return std::string("Blit/") + op.name + "/" + (size == 0 ? "640x480" : "tiles64") + "/" +
               kPeerNames[int(peer)];
    }

    void Collect(const benchmark::BenchmarkReporter::Run& run) override {
        const std::string name = run.run_name.function_name;
        // Runs of other benchmark files are ignored. A later run with the same name replaces the
        // earlier result.
        if (name.rfind("Blit/", 0) != 0) return;
        Result& r = results_[name];
        r.failed = run.error_occurred;
        auto rate = run.counters.find("Mpix/s");
        r.mpix = rate == run.counters.end() ? 0 : double(rate->second);
        auto mismatch = run.counters.find("mismatch");
        r.mismatch = mismatch != run.counters.end() && double(mismatch->second) > 0;
    }

    void Print() override {
        if (results_.empty()) return;
        std::printf("\nBlit summary, Mpix/s (ratio: quarls / fastest peer; copy: quarls / memcpy)\n");
        std::printf("%-12s %-12s %9s %9s %9s %9s %10s %10s\n", "operation", "size", "quarls", "pixman",
                    "SDL2", "memcpy", "q/peer", "q/memcpy");
        std::string notes;
        for (const Op& op : kOps)
            for (int size = 0; size < 2; ++size) {
                const Result* cell[4];
                bool any = false;
                for (int p = 0; p < 4; ++p) {
                    cell[p] = Find(op, size, Peer(p));
                    any |= cell[p] != nullptr;
                }
                // Rows where no peer has any result, such as benchmarks filtered out, are left
                // out.
                if (!any) continue;
                double best = 0;
                // The fastest peer is chosen among pixman and SDL2 only; memcpy has its own ratio
                // column.
                for (int p = 1; p < 3; ++p)
                    if (Valid(cell[p])) best = std::max(best, cell[p]->mpix);
                std::printf("%-12s %-12s", op.name, kSizeNames[size]);
                for (int p = 0; p < 4; ++p) std::printf(" %9s", Figure(cell[p]).c_str());
                const bool q = Valid(cell[0]);
                // n/a when quarls has no valid figure or no peer does. The memcpy column stays
                // blank instead.
                std::printf(" %10s", q && best > 0 ? Ratio(cell[0]->mpix / best).c_str() : "n/a");
                std::printf(" %10s\n", q && Valid(cell[3]) ? Ratio(cell[0]->mpix / cell[3]->mpix).c_str() : "");
                for (int p = 0; p < 4; ++p)
                    if (cell[p] && cell[p]->mismatch)
                        notes += std::string("  mismatch: ") + op.name + " " + kSizeNames[size] + " " +
                                 kPeerNames[p] + "\n";
            }
        std::printf("(pixman has no colour-keyed copy; n/a: the transfer reported failure)\n%s", notes.c_str());
    }

private:
    struct Result {
        bool failed = false, mismatch = false;
        double mpix = 0;
    };
    std::map<std::string, Result> results_;

    const Result* Find(const Op& op, int size, Peer peer) const {
        auto it = results_.find(Name(op, size, peer));
        return it == results_.end() ? nullptr : &it->second;
    }
    // A rate of 0 counts as no figure, which keeps zero out of every ratio's denominator.
    static bool Valid(const Result* r) { return r && !r->failed && r->mpix > 0; }
    static std::string Figure(const Result* r) {
        return quarls_bench::RateCell(r != nullptr, Valid(r), r ? r->mpix : 0, r && r->mismatch);
    }
    static std::string Ratio(double v) { return quarls_bench::RatioCell(v); }
};

// Defined before registered, so it is constructed before Register hands its address to AddSummary
// during static initialisation.
BlitSummary summary;

bool Register() {
    for (const Op& op : kOps)
        for (int size = 0; size < 2; ++size)
            for (int p = 0; p < 4; ++p) {
                const Peer peer = Peer(p);
                if (peer == Peer::kPixman && op.kind == Kind::kKeyed) continue;
                if (peer == Peer::kMemcpy && op.kind != Kind::kCopy) continue;
                benchmark::RegisterBenchmark(BlitSummary::Name(op, size, peer).c_str(),
                                             [&op, size, peer](benchmark::State& state) {
                                                 RunBlit(state, op, size, peer);
                                             })
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(0.2);
            }
    return quarls_bench::AddSummary(&summary);
}

// Registration runs during static initialisation, before the benchmark main parses and runs
// anything.
const bool registered = Register();

}  // namespace
