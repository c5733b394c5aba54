// The image filters' row conversion: every picture x output combination
// against a model written plainly from the conversion table, the 253 cache
// rule, the absolute-distance search, the output format's results and when
// the index map and the colour cache are kept or rebuilt.
#include "render/portable/filter_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/counting_heap.h"

namespace quarls {
namespace {

using test_support::CountingHeap;

// The counting heap, failing the allocation numbered `failAt` (1-based;
// 0: none) so that each allocation of a set-up can be made to fail in turn.
struct FailingHeap {
    static inline int calls = 0;
    static inline int failAt = 0;
    static void* Allocate(size_t bytes, bool zeroed) {
        if (++calls == failAt) return nullptr;
        return CountingHeap::Allocate(bytes, zeroed);
    }
};
const ConversionAllocator kHeap{FailingHeap::Allocate, CountingHeap::Release};

// A palette in a heap block of exactly its header and `blockEntries`
// entries, so that the sanitizer sees any read past them.
class PaletteBlock {
public:
    PaletteBlock(int count, int blockEntries) : bytes_(4 + 4 * size_t(blockEntries)) {
        get()->version = kLogicalPaletteVersion;
        get()->count = uint16_t(count);
    }
    LogicalPalette* get() { return reinterpret_cast<LogicalPalette*>(bytes_.data()); }
    PaletteColor& operator[](int i) { return get()->entries[i]; }
    int blockEntries() const { return int(bytes_.size() / 4 - 1); }
    std::vector<PaletteColor> Entries() {
        return std::vector<PaletteColor>(get()->entries, get()->entries + blockEntries());
    }

private:
    std::vector<uint8_t> bytes_;
};

PaletteBlock RandomPalette(int count, int blockEntries, uint32_t seed) {
    PaletteBlock p(count, blockEntries);
    std::mt19937 rng(seed);
    for (int i = 0; i < blockEntries; ++i)
        p[i] = PaletteColor{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    return p;
}

FilterConversion NewState(int32_t pictureDepth, const LogicalPalette* picture) {
    FilterConversion state;
    std::memset(&state, 0, sizeof state);
    state.pictureDepth = pictureDepth;
    state.picturePalette = picture;
    return state;
}

class FilterConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        FailingHeap::failAt = 0;
        liveAtStart_ = CountingHeap::live;
    }
    void TearDown() override {
        FailingHeap::failAt = 0;
        EXPECT_EQ(CountingHeap::live, liveAtStart_) << "tables left behind";
    }

private:
    int liveAtStart_ = 0;
};
#define FILTER_TEST(name) TEST_F(FilterConversionTest, name)

// ---- the model ----

struct Channels {
    int r, g, b;
};

// Earliest entry of the smallest |dR| + |dG| + |dB|; 0 for none.
int ModelNearest(const std::vector<PaletteColor>& palette, Channels c) {
    int best = -1, bestIndex = 0;
    for (int i = 0; i < int(palette.size()); ++i) {
        const int d = std::abs(palette[i].red - c.r) + std::abs(palette[i].green - c.g) +
                      std::abs(palette[i].blue - c.b);
        if (best < 0 || d < best) best = d, bestIndex = i;
    }
    return bestIndex;
}

uint32_t ReadLE(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | p[k];
    return v;
}

void WriteLE(uint8_t* p, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) p[k] = uint8_t(v >> (8 * k));
}

// What the conversion uses: the picture's 256 palette entries, the target's
// entries, the index map (empty: none) and the cache, which the model fills
// in as it goes.
struct Model {
    int in, out;
    std::vector<PaletteColor> picture;
    std::vector<PaletteColor> target;
    std::vector<uint8_t> map;
    std::vector<uint8_t> cache;

    // The cache as prepared for the target: 253 everywhere, then each
    // entry's index at its 5-6-5 key in order.
    void PrepareCache() {
        cache.assign(65536, 253);
        for (size_t i = 0; i < target.size(); ++i) {
            const PaletteColor& c = target[i];
            cache[(c.red >> 3) << 11 | (c.green >> 2) << 5 | c.blue >> 3] = uint8_t(i);
        }
    }
    void PrepareMap(int pictureCount) {
        map.assign(256, 0);
        for (int i = 0; i < pictureCount; ++i)
            map[i] =
                uint8_t(ModelNearest(target, {picture[i].red, picture[i].green, picture[i].blue}));
    }

    int CachedIndex(uint32_t key, Channels search) {
        if (cache[key] != 253) return cache[key];
        return cache[key] = uint8_t(ModelNearest(target, search));
    }

    std::vector<uint8_t> Convert(const std::vector<uint8_t>& src, int n) {
        const int inBytes = (in + 1) / 8, outBytes = (out + 1) / 8;
        std::vector<uint8_t> dest(size_t(n) * outBytes);
        for (int i = 0; i < n; ++i)
            WriteLE(&dest[size_t(i) * outBytes], Pixel(&src[size_t(i) * inBytes]), outBytes);
        return dest;
    }

    uint32_t Pixel(const uint8_t* p) {
        // The source's fields: index, 5- or 6-bit channels, or bytes.
        const uint32_t w = ReadLE(p, (in + 1) / 8);
        const PaletteColor pc = in == 8 ? picture[w] : PaletteColor{};
        const int r5 = in == 15 ? (w >> 10) & 31 : (w >> 11) & 31;
        const int g5 = (w >> 5) & 31, g6 = (w >> 5) & 63, b5 = w & 31;
        const int R = in > 16 ? p[2] : 0, G = in > 16 ? p[1] : 0, B = in > 16 ? p[0] : 0;
        switch (out) {
            case 8:
                switch (in) {
                    case 8: return map.empty() ? w : map[w];
                    case 15:
                        return CachedIndex(r5 << 11 | (g5 << 1) << 5 | b5,
                                           {r5 << 3, g5 << 3, b5 << 3});
                    case 16: return CachedIndex(w, {r5 << 3, g6 << 2, b5 << 3});
                    default: return CachedIndex((R >> 3) << 11 | (G >> 2) << 5 | B >> 3, {R, G, B});
                }
            case 15:
                switch (in) {
                    case 8: return (pc.red >> 3) << 10 | (pc.green >> 3) << 5 | pc.blue >> 3;
                    case 15: return w;
                    case 16: return r5 << 10 | (g6 >> 1) << 5 | b5;
                    default: return (R >> 3) << 10 | (G >> 3) << 5 | B >> 3;
                }
            case 16:
                switch (in) {
                    case 8: return (pc.red >> 3) << 11 | (pc.green >> 2) << 5 | pc.blue >> 3;
                    case 15: return r5 << 11 | (g5 * 2) << 5 | b5;
                    case 16: return w;
                    default: return (R >> 3) << 11 | (G >> 2) << 5 | B >> 3;
                }
            default: {  // 24 and 32: blue, green, red, then 0 (32 into 32: copied)
                if (in == 32 && out == 32) return w;
                Channels c{R, G, B};
                if (in == 8) c = {pc.red, pc.green, pc.blue};
                if (in == 15) c = {r5 * 8, g5 * 8, b5 * 8};
                if (in == 16) c = {r5 * 8, g6 * 4, b5 * 8};
                return uint32_t(c.b | c.g << 8 | c.r << 16);
            }
        }
    }
};

constexpr int kDepths[] = {8, 15, 16, 24, 32};

// Random pixels, half of them near a few recurring colours (equal cache keys
// with different low bits), half anything; 15-bit words with bit 15 too,
// 32-bit ones with any fourth byte.
std::vector<uint8_t> RandomRow(std::mt19937& rng, int depth, int n) {
    const int bytes = (depth + 1) / 8;
    static const uint32_t kRecurring[] = {0x000000, 0xFFFFFF, 0x204080, 0x7F7F7F, 0x10E030};
    std::vector<uint8_t> row(size_t(n) * bytes);
    for (int i = 0; i < n; ++i) {
        uint32_t v = rng();
        if (depth > 16 && (v & 1)) v = kRecurring[(v >> 1) % 5] ^ (rng() & 0x03030303);
        WriteLE(&row[size_t(i) * bytes], v, bytes);
    }
    return row;
}

// ---- tests ----

FILTER_TEST(ConvertLineMatchesTheModelForEveryCombination) {
    PaletteBlock picture = RandomPalette(200, 256, 11);  // indices past the count occur
    PaletteBlock target = RandomPalette(100, 100, 12);
    for (int in : kDepths) {
        for (int out : kDepths) {
            SCOPED_TRACE(testing::Message() << in << " -> " << out);
            FilterConversion state = NewState(in, picture.get());
            ASSERT_EQ(SetOutputFormat(state, kHeap, out, out == 8 ? target.get() : nullptr), 0);
            EXPECT_EQ(state.convert, int(in != out || in == 8)) << "8 into 8 goes through a map";
            EXPECT_EQ(state.outBytes, (out + 1) / 8);
            Model model{in, out, picture.Entries(), target.Entries(), {}, {}};
            if (out == 8 && in == 8) model.PrepareMap(200);
            if (out == 8 && in != 8) model.PrepareCache();

            std::mt19937 rng(uint32_t(in * 100 + out));
            for (int n = 0; n <= 67; ++n) {
                const std::vector<uint8_t> src = RandomRow(rng, in, n);
                std::vector<uint8_t> dest(size_t(n) * state.outBytes);
                ConvertLine(state, dest.data(), src.data(), n);
                ASSERT_EQ(dest, model.Convert(src, n)) << "width " << n;
            }
            if (!model.cache.empty()) {
                ASSERT_NE(state.cache, nullptr);
                EXPECT_EQ(std::memcmp(state.cache, model.cache.data(), 65536), 0);
            }
            ReleaseConversion(state, kHeap);
        }
    }
}

// Combinations without their table, and counts of no pixels, write nothing.
FILTER_TEST(ConvertLineWithoutItsTableWritesNothing) {
    struct Case {
        int in, out;
        bool picturePalette;
        int count;
    } cases[] = {{8, 16, false, 4}, {8, 32, false, 4}, {24, 8, true, 4}, {16, 8, true, 4},
                 {8, 24, true, 0},  {8, 24, true, -3}, {4, 24, true, 4}, {24, 12, true, 4}};
    PaletteBlock palette = RandomPalette(256, 256, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << " x" << c.count);
        FilterConversion state = NewState(c.in, c.picturePalette ? palette.get() : nullptr);
        state.outDepth = c.out;  // set directly: no cache was prepared
        std::vector<uint8_t> src(16, 0x5A), dest(16, 0xEE);
        ConvertLine(state, dest.data(), src.data(), c.count);
        EXPECT_EQ(dest, std::vector<uint8_t>(16, 0xEE));
    }
}

// Encodes an 8-bit colour at a picture depth (exact at 15 and 16 bits for
// the colours used below).
std::vector<uint8_t> Encode(int depth, Channels c, int n) {
    uint32_t v = uint32_t(c.b | c.g << 8 | c.r << 16) | 0xAA000000u;
    if (depth == 15) v = (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3;
    if (depth == 16) v = (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3;
    const int bytes = (depth + 1) / 8;
    std::vector<uint8_t> row(size_t(n) * bytes);
    for (int i = 0; i < n; ++i) WriteLE(&row[size_t(i) * bytes], v, bytes);
    return row;
}

// A pixel whose nearest entry is 253 finds it every time, by a new search:
// after the target copy is changed under the cache, the next pixel sees the
// change. Any other answer is kept, so the same change goes unseen.
FILTER_TEST(Index253IsSearchedEveryTime) {
    PaletteBlock target(256, 256);
    for (int i = 0; i < 256; ++i) target[i] = PaletteColor{0, 0, 0, 0};
    target[253] = PaletteColor{200, 40, 88, 0};
    const Channels kAt253{200, 40, 88}, kNearBlack{8, 8, 8};
    for (int depth : {15, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        FilterConversion state = NewState(depth, nullptr);
        ASSERT_EQ(SetOutputFormat(state, kHeap, 8, target.get()), 0);
        ASSERT_NE(state.cache, nullptr);
        const uint32_t key253 = (200 >> 3) << 11 | (40 >> 2) << 5 | 88 >> 3;
        const uint32_t keyNear = (8 >> 3) << 11 | (8 >> 2) << 5 | 8 >> 3;

        std::vector<uint8_t> out(3);
        ConvertLine(state, out.data(), Encode(depth, kAt253, 3).data(), 3);
        EXPECT_EQ(out, std::vector<uint8_t>(3, 253));
        EXPECT_EQ(state.cache[key253], 253) << "253 is never kept";
        // Not black, yet index 0: no surface rule here.
        ConvertLine(state, out.data(), Encode(depth, kNearBlack, 1).data(), 1);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(state.cache[keyNear], 0);

        state.outPalette->entries[7] = PaletteColor{200, 40, 88, 0};
        state.outPalette->entries[9] = PaletteColor{8, 8, 8, 0};
        ConvertLine(state, out.data(), Encode(depth, kAt253, 1).data(), 1);
        EXPECT_EQ(out[0], 7) << "searched again";
        ConvertLine(state, out.data(), Encode(depth, kNearBlack, 1).data(), 1);
        EXPECT_EQ(out[0], 0) << "kept";
        ReleaseConversion(state, kHeap);
    }
}

FILTER_TEST(FindNearestEntryTakesTheEarliestOfEqualDistances) {
    struct Case {
        std::vector<PaletteColor> entries;
        Channels colour;
        int expected;
    } cases[] = {
        {{{10, 10, 10, 0}, {20, 20, 20, 0}}, {15, 15, 15}, 0},          // entry 0 wins the tie
        {{{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}}, {5, 5, 0}, 0},   // all three tie
        {{{50, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}}, {5, 5, 0}, 1},  // 1 and 2 tie
        {{{9, 9, 9, 0}, {1, 2, 3, 0}, {1, 2, 3, 0}}, {1, 2, 3}, 1},     // first exact match
        {{{1, 2, 3, 0}, {1, 2, 3, 0}}, {1, 2, 3}, 0},
        {{{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}}, {200, 0, 90}, 1},
        {{}, {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        PaletteBlock p(int(c.entries.size()), int(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i) p[int(i)] = c.entries[i];
        EXPECT_EQ(FindNearestEntry(p.get(), uint8_t(c.colour.r), uint8_t(c.colour.g),
                                   uint8_t(c.colour.b)),
                  c.expected)
            << c.entries.size() << " entries";
    }
    EXPECT_EQ(FindNearestEntry(nullptr, 1, 2, 3), 0);
}

// A count above 256 reads 256 entries: of the picture palette when the map
// is built, of any palette searched; a target that large is refused.
FILTER_TEST(PaletteCountsAbove256CountAs256) {
    PaletteBlock big = RandomPalette(300, 256, 21);
    big[255] = PaletteColor{1, 2, 3, 0};
    EXPECT_EQ(FindNearestEntry(big.get(), 1, 2, 3), 255);

    PaletteBlock target = RandomPalette(256, 256, 22);
    FilterConversion state = NewState(8, big.get());
    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, target.get()), 0);
    ASSERT_NE(state.remap, nullptr);
    EXPECT_EQ(state.lastPalette->count, 256);
    Model model{8, 8, big.Entries(), target.Entries(), {}, {}};
    model.PrepareMap(256);
    EXPECT_EQ(std::vector<uint8_t>(state.remap, state.remap + 256), model.map);

    EXPECT_EQ(SetOutputFormat(state, kHeap, 8, big.get()), kConversionBadParameter);
    ReleaseConversion(state, kHeap);
}

FILTER_TEST(SetOutputFormatResults) {
    PaletteBlock picture = RandomPalette(256, 256, 31), target = RandomPalette(16, 16, 32);
    PaletteBlock tooBig = RandomPalette(257, 256, 33);
    struct Case {
        int pictureDepth, depth;
        LogicalPalette* palette;
        int32_t result, outBytes;
        bool ownsTarget;
    } cases[] = {
        {24, 8, target.get(), 0, 1, true},  {8, 8, target.get(), 0, 1, true},
        {24, 8, picture.get(), 0, 1, true}, {8, 8, picture.get(), 0, 1, false},  // own palette
        {24, 15, nullptr, 0, 2, false},     {24, 16, target.get(), 0, 2, false},
        {8, 24, nullptr, 0, 3, false},      {8, 32, nullptr, 0, 4, false},
        {24, 8, nullptr, 14, 0, false},     {8, 8, tooBig.get(), 14, 0, false},
        {24, 0, nullptr, 14, 0, false},     {24, 1, nullptr, 14, 0, false},
        {24, 4, nullptr, 14, 0, false},     {24, 12, nullptr, 14, 0, false},
        {24, 33, nullptr, 14, 0, false},    {24, -8, target.get(), 14, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureDepth << " -> " << c.depth);
        FilterConversion state = NewState(c.pictureDepth, picture.get());
        FilterConversion before;
        std::memcpy(&before, &state, sizeof state);
        EXPECT_EQ(SetOutputFormat(state, kHeap, c.depth, c.palette), c.result);
        if (c.result == kConversionBadParameter) {
            EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0) << "state unchanged";
            continue;
        }
        EXPECT_EQ(state.outDepth, c.depth);
        EXPECT_EQ(state.outBytes, c.outBytes);
        EXPECT_EQ(state.outPalette != nullptr, c.ownsTarget);
        if (c.ownsTarget)
            EXPECT_EQ(std::memcmp(state.outPalette, c.palette, 4 + 4 * c.palette->count), 0);
        ReleaseConversion(state, kHeap);
    }
}

// Asked for its own palette, an 8-bit picture drops the map it had and
// copies indices; a deeper output drops the target copy.
FILTER_TEST(OwnPaletteCopiesIndicesAndDropsTheTables) {
    PaletteBlock picture = RandomPalette(256, 256, 41), target = RandomPalette(64, 64, 42);
    FilterConversion state = NewState(8, picture.get());
    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, target.get()), 0);
    ASSERT_NE(state.remap, nullptr);
    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, picture.get()), 0);
    EXPECT_EQ(state.convert, 0);
    EXPECT_EQ(state.outPalette, nullptr);
    EXPECT_EQ(state.lastPalette, nullptr);
    EXPECT_EQ(state.remap, nullptr);
    std::vector<uint8_t> src(256), dest(256);
    for (int i = 0; i < 256; ++i) src[i] = uint8_t(i);
    ConvertLine(state, dest.data(), src.data(), 256);
    EXPECT_EQ(dest, src);

    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, target.get()), 0);
    ASSERT_NE(state.outPalette, nullptr);
    ASSERT_EQ(SetOutputFormat(state, kHeap, 32, nullptr), 0);
    EXPECT_EQ(state.outPalette, nullptr);
    ReleaseConversion(state, kHeap);
}

// The index map is kept while neither the picture palette nor the target
// changed, rebuilt otherwise, and dropped when both have the same colours.
// A byte written into the map shows whether it was kept.
FILTER_TEST(PrepareConversionKeepsOrRebuildsTheIndexMap) {
    PaletteBlock picture = RandomPalette(16, 256, 51);
    PaletteBlock target = RandomPalette(16, 16, 52), other = RandomPalette(16, 16, 53);
    FilterConversion state = NewState(8, picture.get());
    auto expectMapFor = [&](PaletteBlock& t) {
        Model model{8, 8, picture.Entries(), t.Entries(), {}, {}};
        model.PrepareMap(16);
        ASSERT_NE(state.remap, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(state.remap, state.remap + 16),
                  std::vector<uint8_t>(model.map.begin(), model.map.begin() + 16));
        EXPECT_EQ(state.convert, 1);
    };
    const uint8_t kMark = 0xEE;

    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, target.get()), 0);
    expectMapFor(target);
    state.remap[0] = kMark;
    ASSERT_TRUE(PrepareConversion(state, kHeap));
    EXPECT_EQ(state.remap[0], kMark) << "nothing changed: kept";
    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, target.get()), 0);
    EXPECT_EQ(state.remap[0], kMark) << "the same target again: kept";
    picture[15].flags ^= 0xFF;
    ASSERT_TRUE(PrepareConversion(state, kHeap));
    EXPECT_EQ(state.remap[0], kMark) << "flags do not count";

    picture[0] = PaletteColor{target[5].red, target[5].green, target[5].blue, 0};
    ASSERT_TRUE(PrepareConversion(state, kHeap));
    expectMapFor(target);  // the picture palette changed: rebuilt
    state.remap[0] = kMark;
    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, other.get()), 0);
    expectMapFor(other);  // the target changed: rebuilt

    // A target of the picture's colours (other flags): indices copied.
    PaletteBlock same(16, 16);
    for (int i = 0; i < 16; ++i)
        same[i] = PaletteColor{picture[i].red, picture[i].green, picture[i].blue, 5};
    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, same.get()), 0);
    EXPECT_EQ(state.convert, 0);
    EXPECT_EQ(state.remap, nullptr);
    EXPECT_EQ(state.lastPalette, nullptr);

    // The same colours and one entry more: mapped.
    PaletteBlock longer(17, 17);
    for (int i = 0; i < 16; ++i) longer[i] = same[i];
    longer[16] = PaletteColor{1, 2, 3, 0};
    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, longer.get()), 0);
    expectMapFor(longer);
    ReleaseConversion(state, kHeap);
}

// The colour cache holds each target entry's index at its key (a later
// entry over an earlier one); it is refilled only when the target copy is
// new or changed.
FILTER_TEST(PrepareConversionFillsTheCacheOnlyForANewTarget) {
    PaletteBlock target = RandomPalette(12, 12, 61), other = RandomPalette(12, 12, 62);
    target[3] = PaletteColor{80, 40, 16, 0};
    target[9] = PaletteColor{81, 41, 17, 0};  // the same key
    const uint32_t key = (80 >> 3) << 11 | (40 >> 2) << 5 | 16 >> 3;
    Model model{24, 8, {}, target.Entries(), {}, {}};
    model.PrepareCache();
    EXPECT_EQ(model.cache[key], 9);

    FilterConversion state = NewState(24, nullptr);
    ASSERT_EQ(SetOutputFormat(state, kHeap, 8, target.get()), 0);
    ASSERT_NE(state.cache, nullptr);
    EXPECT_EQ(std::memcmp(state.cache, model.cache.data(), 65536), 0);

    // An empty palette with version 0 reads like a fresh zero-filled copy:
    // the copy being new still counts as a change.
    PaletteBlock empty(0, 0);
    empty.get()->version = 0;
    struct Step {
        int depth;
        PaletteBlock* palette;
        bool refilled;
    } steps[] = {{8, &target, false},  {8, &other, true}, {8, &other, false},
                 {16, nullptr, false}, {8, &other, true},  // a new copy after 16 bits
                 {16, nullptr, false}, {8, &empty, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.depth);
        state.cache[0x1234] = 0x42;
        ASSERT_EQ(SetOutputFormat(state, kHeap, s.depth, s.palette ? s.palette->get() : nullptr),
                  0);
        EXPECT_EQ(state.cache[0x1234] != 0x42, s.refilled);
    }
    ReleaseConversion(state, kHeap);
}

// Each allocation of a set-up failing in turn gives 1; preparing again once
// memory is back gives the tables of an untroubled set-up.
FILTER_TEST(AllocationFailuresReportNoMemory) {
    PaletteBlock picture = RandomPalette(32, 256, 71), target = RandomPalette(40, 40, 72);
    for (int pictureDepth : {8, 24}) {
        Model model{pictureDepth, 8, picture.Entries(), target.Entries(), {}, {}};
        if (pictureDepth == 8)
            model.PrepareMap(32);
        else
            model.PrepareCache();
        for (int failAt = 1; failAt <= 3; ++failAt) {
            SCOPED_TRACE(testing::Message() << pictureDepth << " failing " << failAt);
            FilterConversion state = NewState(pictureDepth, picture.get());
            FailingHeap::calls = 0;
            FailingHeap::failAt = failAt;
            const int32_t result = SetOutputFormat(state, kHeap, 8, target.get());
            const int allocations = FailingHeap::calls;
            FailingHeap::failAt = 0;
            if (failAt > allocations) {
                EXPECT_EQ(result, 0);
            } else {
                EXPECT_EQ(result, kConversionNoMemory);
                if (failAt > 1)
                    EXPECT_TRUE(PrepareConversion(state, kHeap));
                else
                    EXPECT_EQ(SetOutputFormat(state, kHeap, 8, target.get()), 0);
            }
            if (pictureDepth == 8) {
                ASSERT_NE(state.remap, nullptr);
                EXPECT_EQ(std::vector<uint8_t>(state.remap, state.remap + 256), model.map);
            } else {
                ASSERT_NE(state.cache, nullptr);
                EXPECT_EQ(std::memcmp(state.cache, model.cache.data(), 65536), 0);
            }
            ReleaseConversion(state, kHeap);
        }
    }
}

}  // namespace
}  // namespace quarls
