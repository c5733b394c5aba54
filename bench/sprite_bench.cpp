// The sprite core against the number of sprites on a frame: creating a
// sprite (with its deletion, so the count stays) and moving one, each of
// which rebuilds the sprite's neighbour list and marks its neighbours.
// Sprites of 32 x 32 are spread over a 640 x 480 frame; past a few hundred
// they touch in chains, so a move marks most of the frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "sprites/portable/sprite_changes.h"
#include "sprites/portable/sprite_lifecycle.h"
#include "sprites/portable/sprite_pool.h"

namespace {

using namespace quarls;

void* Allocate(size_t bytes, bool zeroed) { return zeroed ? std::calloc(1, bytes) : std::malloc(bytes); }

bool FindImage(void*, uint32_t, ImageShape* shape) {
    *shape = {32, 32, 16, 16};
    return true;
}

// A pool with `count` visible sprites at seeded random places, and room
// for one more.
struct Frame {
    explicit Frame(int count) {
        host.pool = NewSpritePool(host.memory, count + 2);  // N records hold N - 1 sprites
        for (int i = 0; i < count; ++i) sprites.push_back(Create());
    }
    ~Frame() {
        DeleteAllSprites(host);
        std::free(host.pool);
    }
    SpriteRecord* Create() {
        return CreateImageSprite(host, {int32_t(random() % 640), int32_t(random() % 480), 1,
                                        int32_t(random() % 3), 0, 0, kSpriteVisible, 0});
    }

    SpriteHost host{nullptr, {Allocate, std::free}, true, FindImage, nullptr, nullptr};
    std::mt19937 random{3};
    std::vector<SpriteRecord*> sprites;
};

void BM_SpriteCreate(benchmark::State& state) {
    Frame frame(int(state.range(0)));
    for (auto _ : state) {
        SpriteRecord* s = frame.Create();
        benchmark::DoNotOptimize(s);
        DeleteSprite(frame.host, s);
    }
    state.SetLabel("create + delete");
}

void BM_SpriteMove(benchmark::State& state) {
    Frame frame(int(state.range(0)));
    size_t next = 0;
    for (auto _ : state) {
        SpriteRecord* s = frame.sprites[next++ % frame.sprites.size()];
        MoveSprite(frame.host, s, int32_t(frame.random() % 640), int32_t(frame.random() % 480), 1);
        // What the redraw does to the flags: the move is committed and the
        // marks cleared, so every move marks afresh.
        s->displayed = s->pending;
        for (SpriteRecord* t : frame.sprites) t->flags &= ~(kSpriteChanged | kSpriteNeighbourChanged);
    }
}

BENCHMARK(BM_SpriteCreate)->Arg(10)->Arg(100)->Arg(399)->Arg(2000);
BENCHMARK(BM_SpriteMove)->Arg(10)->Arg(100)->Arg(399)->Arg(2000);

}  // namespace

// Two placed 64 x 64 masks, A half set and B empty, so the whole overlap is
// scanned: plain (a word at a time), scaled and turned
// (pixel by pixel through the inverse mapping). Rate: frame pixels of the
// overlap scanned per second.
#include "sprites/portable/placed_mask.h"

namespace {

void BM_PlacedMaskOverlap(benchmark::State& state) {
    constexpr int32_t kSide = 64, kRow = kSide / 8;
    std::vector<uint8_t> a(kRow * kSide, 0x55), b(kRow * kSide, 0);
    const float scale = state.range(0) == 1 ? 1.5f : 1.0f;
    const float angle = state.range(0) == 2 ? 90.0f : 0.0f;
    const quarls::PlacedMask ma{a.data(), kSide, kSide, 0, 0, 0, 0, 1, 1, 0};
    const quarls::PlacedMask mb{b.data(), kSide, kSide, 0, angle ? kSide : 0, 0, 0, scale, scale,
                                angle};
    const quarls::SpriteRect all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    for (auto _ : state) benchmark::DoNotOptimize(quarls::PlacedMasksOverlap(ma, mb, all));
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.SetLabel(state.range(0) == 0 ? "plain" : state.range(0) == 1 ? "scaled 1.5" : "turned 90");
}
BENCHMARK(BM_PlacedMaskOverlap)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
