// Transfers that read pixel memory directly take an indirect source through
// a plain work copy: the result equals that of a plain source, the copy is
// freed when the transfer returns, and a copy that cannot be made fails the
// transfer.
#include <functional>

#include "render/portable/ink_effects.h"
#include "tests/blit/blit_fixture.h"

namespace {

// Halves each of the low three bytes of the destination. The mask drops bits shifted in from the
// byte above, so 0x00FF80 becomes 0x007F40.
uint32_t Halve(uint32_t d, uint32_t, uintptr_t) { return (d >> 1) & 0x7F7F7F; }

// A named transfer from a source onto a destination, returning the transfer's own result.
struct Operation {
    const char* name;
    std::function<BOOL(cSurfaceImplementation* source, cSurfaceImplementation* dest)> run;
};

// Each operation is a transfer that reads the source's pixel memory directly. The destination is
// 9x7, large enough for every output.
const Operation kOperations[] = {
    {"nearest stretch",
     [](cSurfaceImplementation* s, cSurfaceImplementation* d) -> BOOL {
         return s->Stretch(d, 1, 0, 9, 7, 1, 1, 4, 3, 0, 0, 0, 0);
     }},
    {"smoothing stretch",
     [](cSurfaceImplementation* s, cSurfaceImplementation* d) -> BOOL {
         return s->Stretch(d, 0, 0, 9, 7, 0, 0, 6, 5, 0, 0, 0, STRETCH_RESAMPLE);
     }},
    {"stretch with an effect",
     [](cSurfaceImplementation* s, cSurfaceImplementation* d) -> BOOL {
         return s->Stretch(d, 0, 0, 8, 6, 1, 0, 5, 4, BLIT_TRANSPARENT, INK_BLEND, 40, 0);
     }},
    {"rotation by 30 degrees",
     [](cSurfaceImplementation* s, cSurfaceImplementation* d) -> BOOL {
         return s->RotateAngle(d, 30.0f, 1, Rgb(9, 8, 7), 0);
     }},
    {"quarter turn",
     [](cSurfaceImplementation* s, cSurfaceImplementation* d) -> BOOL {
         return s->Rotate90(d, 1);
     }},
    {"raster callback",
     [](cSurfaceImplementation* s, cSurfaceImplementation* d) -> BOOL {
         return s->BlitRaster(d, 1, 1, 0, 1, 4, 3, 0, Halve, 0);
     }},
    {"smoothed keyed blit",
     [](cSurfaceImplementation* s, cSurfaceImplementation* d) -> BOOL {
         return s->Blit(d, 1, 1, 1, 1, 4, 3, BLIT_TRANSPARENT, 0, 0, BLIT_SMOOTH_EDGES);
     }},
    {"keyed blend across depths",
     [](cSurfaceImplementation* s, cSurfaceImplementation* d) -> BOOL {
         // The blend runs into a 16-bit surface first, which is then copied into the 24-bit
         // destination so the bytes can be compared.
         PlainSurface d16(16, 9, 7);
         return s->Blit(&d16, 0, 0, 0, 0, 6, 5, BLIT_TRANSPARENT, INK_BLEND, 64, 0) &&
                d16.Blit(d, 0, 0, 0, 0, 9, 7, 0, 0, 0, 0);
     }},
};

TEST_F(Transfers, IndirectSourcesGoThroughAFreedPlainCopy) {
    for (const Operation& op : kOperations) {
        // Both sources hold the same random pixels, copied raw.
        PlainSurface plain(24, 6, 5), indirect(24, 6, 5);
        std::mt19937 random(7);
        FillRandom(&plain, random);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) SetRaw(&indirect, x, y, Raw(&plain, x, y));
        // A keyed pixel, so keyed paths have something to skip.
        for (PlainSurface* s : {&plain, &indirect}) {
            s->SetTransparentColor(Rgb(0, 0, 0));
            SetRaw(s, 2, 2, 0);
        }
        // From here on the source counts as indirect, so the transfers need a plain copy of it.
        indirect.indirect = true;
        PlainSurface expected(24, 9, 7), actual(24, 9, 7);
        // Counts plain surfaces alive before the transfers; any work copy must be gone again when
        // they return.
        const int liveBefore = PlainSurface::live;

        ASSERT_EQ(op.run(&plain, &expected), 1) << op.name;
        ASSERT_EQ(op.run(&indirect, &actual), 1) << op.name;
        EXPECT_EQ(Bytes(&actual), Bytes(&expected)) << op.name;
        EXPECT_GE(indirect.created, 1) << op.name << ": no plain copy was made";
        EXPECT_EQ(PlainSurface::live, liveBefore)
            << op.name << ": a work surface outlived the call";

        // The plain copy now cannot be created, so the transfer must fail, and it must leave no
        // surface behind.
        indirect.failCreate = true;
        EXPECT_EQ(op.run(&indirect, &actual), 0) << op.name << ": the copy could not be made";
        EXPECT_EQ(PlainSurface::live, liveBefore) << op.name;
    }
}

}  // namespace
