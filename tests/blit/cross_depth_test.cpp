// Blits between surfaces of different depths against the plain model: each
// source pixel converted into the destination's depth, then the mode and
// effect applied there. A few rows of the native cross-depth table, through
// the library's own Blit from memory surfaces onto memory surfaces and onto
// DIB sections (bottom-up rows in GDI's memory).
#include "render/portable/ink_effects.h"
#include "render/portable/palette_match.cpp"
#include "tests/blit/blit_fixture.h"
#include "tests/render/portable/blit_reference.h"

namespace {

using quarls::test::RefCall;
using quarls::test::RefConvert;
using quarls::test::RefEffect;

TEST_F(Transfers, CrossDepthBlitsFollowTheModel) {
    std::vector<std::unique_ptr<cSurface>> sections;
    // Each row gives a source depth, a destination depth, a blit mode, an ink effect and its
    // parameter.
    struct Row {
        int fromBits, toBits, mode, effect;
        uint32_t parameter;
    } rows[] = {
        {24, 16, BLIT_TRANSPARENT, INK_BLEND, 64}, {32, 15, BLIT_OPAQUE, INK_ADD, 0},
        {16, 32, BLIT_TRANSPARENT, INK_XOR, 0},    {15, 24, BLIT_OPAQUE, INK_NONE, 0},
        {32, 16, BLIT_TRANSPARENT, INK_NONE, 0},   {24, 32, BLIT_OPAQUE, INK_BLEND, 100},
        {16, 15, BLIT_TRANSPARENT, INK_ADD, 0},
    };
    auto depthIndex = [](int bits) {
        // Maps bits per pixel to the reference model's depth index 0..4. Any depth not listed
        // falls to 4, the 32-bit index.
        return bits == 8 ? 0 : bits == 15 ? 1 : bits == 16 ? 2 : bits == 24 ? 3 : 4;
    };
    // The created surface is kept in `sections`, so its implementation stays valid until the test
    // ends. A missing prototype or a failed Create returns null, and the assertion below catches
    // it.
    auto makeDibSection = [&](int bits, int w, int h) -> cSurfaceImplementation* {
        cSurface* proto = nullptr;
        cSurface::GetSurfacePrototype(&proto, bits, SURFACE_TYPE_DIB_SECTION, 0);
        sections.push_back(std::make_unique<cSurface>());
        return proto && sections.back()->Create(w, h, *proto) ? sections.back()->impl : nullptr;
    };
    // A fixed seed keeps the random content the same on every run.
    std::mt19937 random(71);
    // Every row runs twice: once onto a memory surface and once onto a DIB section.
    for (int destType : {SURFACE_TYPE_MEMORY, SURFACE_TYPE_DIB_SECTION}) {
        for (const Row& row : rows) {
            const int w = 13, h = 3;
            cSurfaceImplementation* s = Make(row.fromBits, w, h);
            cSurfaceImplementation* d = destType == SURFACE_TYPE_MEMORY
                                            ? Make(row.toBits, w, h)
                                            : makeDibSection(row.toBits, w, h);
            ASSERT_TRUE(s && d);
            FillRandom(s, random);
            FillRandom(d, random);
            if (row.toBits == 32)  // conversions write the fourth byte as 0
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) SetRaw(d, x, y, Raw(d, x, y) & 0xFFFFFF);
            const uint32_t magenta = Rgb(255, 0, 255);
            s->SetTransparentColor(magenta);
            // Eight random pixels, some possibly the same one, take the key so that keyed rows
            // have pixels to skip.
            for (int i = 0; i < 8; ++i) s->SetPixelRGB(random() % w, random() % h, magenta);
            const int from = depthIndex(row.fromBits), to = depthIndex(row.toBits);

            RefCall call;
            call.depth = to;
            call.keyed = row.mode == BLIT_TRANSPARENT;
            // The reference conversion takes this flag from bit 0 of the destination's flags.
            call.mmx = (d->flags & 1) != 0;
            call.code = row.effect;
            call.parameter = row.parameter;
            // The source's key, carried into the destination's depth.
            call.sourceKey = RefConvert(from, to, s->transparentNative, nullptr, nullptr, call.mmx);
            std::vector<uint32_t> expect;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint32_t sv =
                        RefConvert(from, to, Raw(s, x, y), nullptr, nullptr, call.mmx);
                    const uint32_t dv = Raw(d, x, y);
                    // The comparison is made after conversion. Any source pixel whose converted
                    // value equals the converted key keeps the destination's old value; every
                    // other pixel gets the effect of the converted source on that old value.
                    expect.push_back(call.keyed && sv == call.sourceKey ? dv
                                                                        : RefEffect(call, sv, dv));
                }

            // The argument order is destination x,y, then source x,y, then width and height,
            // followed by mode, effect, parameter and flags.
            ASSERT_EQ(s->Blit(d, 0, 0, 0, 0, w, h, row.mode, row.effect, row.parameter, 0), 1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(Raw(d, x, y) & quarls::test::RefWordMask(to),
                              expect[y * w + x] & quarls::test::RefWordMask(to))
                        << row.fromBits << " -> " << row.toBits << " type " << destType << " mode "
                        << row.mode << " effect " << row.effect << " at " << x << "," << y;
        }
    }
}

}  // namespace
