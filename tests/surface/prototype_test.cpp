// Surface creation from prototypes and the prototype selection rules.
#include <gtest/gtest.h>

#include "core/portable/file_errors.h"
#include "surface/surface.h"
#include "tests/support/test_surface.h"

namespace {

cSurface* Proto(int bits, int type, int driver, BOOL* result = nullptr) {
    cSurface* out = reinterpret_cast<cSurface*>(1);
    BOOL r = cSurface::GetSurfacePrototype(&out, bits, type, driver);
    if (result) *result = r;
    return out;
}

TEST(Prototypes, SelectionRules) {
    // Reference handles of each set and depth.
    cSurface* memory15 = Proto(15, 0, 0);
    cSurface* memory16 = Proto(16, 0, 0);
    cSurface* dib32 = Proto(32, 1, 0);
    cSurface* dib8 = Proto(8, 1, 0);
    cSurface* dibdc8 = Proto(8, 2, 0);
    cSurface* dibdc16 = Proto(16, 2, 0);
    cSurface* dib16 = Proto(16, 1, 0);
    EXPECT_NE(memory15, memory16);
    EXPECT_NE(dib8, dibdc8);
    EXPECT_NE(dib16, memory16);

    struct Case { int bits, type, driver; cSurface* want; BOOL result; };
    const Case cases[] = {
        {12, 0, 0, memory15, 0},   // not an exact depth
        {16, 0, 0, memory16, 1},
        {33, 1, 0, dib32, 0},
        {8, 3, 0, dib8, 1},        // DIB section, never a driver
        {8, 3, 7, dib8, 1},
        {8, 9, 7, dib8, 1},        // types above 7 give the DIB section
        {8, 8, 7, dib8, 1},
        {8, -1, 0, dib8, 1},
        {16, 2, 5, dibdc16, 1},    // driver 5 does not load: DIB with DC
        {16, 4, 6, dibdc16, 1},    // screen type without its driver: DIB with DC
        {16, 5, 7, dib16, 1},
        {16, 6, 5, dib16, 1},
        {16, 7, 6, dib16, 1},
        {16, 1, 5, dib16, 1},
        {16, 2, 0, dibdc16, 1},    // no driver code
        {16, 4, 0, dib16, 1},
        {16, 4, 3, dib16, 1},      // unknown driver code
        {8, 0, 7, Proto(8, 0, 0), 1},
    };
    for (const Case& c : cases) {
        BOOL result = 2;
        EXPECT_EQ(Proto(c.bits, c.type, c.driver, &result), c.want)
            << c.bits << " " << c.type << " " << c.driver;
        EXPECT_EQ(result, c.result) << c.bits << " " << c.type << " " << c.driver;
    }
}

TEST(Prototypes, CreateClampsSizeAndUsesTheTemplate) {
    TestSurfaceLog log;
    cSurface proto, s;
    cSurface::SetImplementation(proto, new TestSurface(&log, 1, 24, 4));
    s.originX = 3;
    cSurfaceImplementation* made = s.Create(0, -5, proto);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(s.impl, made);
    EXPECT_EQ(s.GetWidth(), 1);
    EXPECT_EQ(s.GetHeight(), 1);
    EXPECT_EQ(s.GetErrorCode(), 0u);
    EXPECT_EQ(s.originX, 3);  // the origin stays
    EXPECT_EQ(log.calls.back(), "create 4 1x1");
}

TEST(Prototypes, CreateFromAnUnattachedPrototypeFails) {
    TestSurfaceLog log;
    cSurface proto, s;
    cSurface::SetImplementation(s, new TestSurface(&log, 1, 8, 1));
    EXPECT_EQ(s.Create(10, 10, proto), nullptr);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetErrorCode(), FILE_ERR_NOMEM);
    EXPECT_EQ(log.live, 0);  // the old implementation was released
}

TEST(Prototypes, CreateWithItselfAsPrototype) {
    TestSurfaceLog log;
    cSurface s;
    cSurface::SetImplementation(s, new TestSurface(&log, 1, 16, 2));
    ASSERT_NE(s.Create(20, 10, s), nullptr);
    EXPECT_EQ(s.GetWidth(), 20);
    EXPECT_EQ(log.calls[0], "create 2 20x10");
    EXPECT_EQ(log.calls[1], "destroy 2");
    EXPECT_EQ(log.live, 1);
}

TEST(Prototypes, SmallDriverSurfacesBecomeDibSections) {
    TestSurfaceLog log;
    // Stand in for the 16-bit DIB-section prototype while the test runs.
    // The library's own prototype (filled once a thread has started the
    // library) is set aside and put back afterwards.
    cSurface* dib16 = Proto(16, 1, 0);
    cSurfaceImplementation* own = dib16->impl;
    dib16->impl = new TestSurface(&log, 3, 16, 6);

    struct Case { int kind, w, h; const char* create; };
    const Case cases[] = {
        {9, 8, 8, "create 6 8x8"},    // driver screen surfaces, all three drivers
        {13, 1, 1, "create 6 1x1"},
        {21, 8, 3, "create 6 8x3"},
        {9, 9, 8, "create 7 9x8"},    // larger: the driver makes it
        {21, 8, 9, "create 7 8x9"},
        {10, 4, 4, "create 6 4x4"},   // type 5 other than the registered one
        {22, 4, 4, "create 6 4x4"},
        {11, 4, 4, "create 7 4x4"},   // other driver types stay
        {12, 2, 2, "create 7 2x2"},
        {1, 2, 2, "create 7 2x2"},
    };
    for (const Case& c : cases) {
        cSurface proto, s;
        cSurface::SetImplementation(proto, new TestSurface(&log, c.kind, 16, 7));
        ASSERT_NE(s.Create(c.w, c.h, proto), nullptr) << c.kind;
        EXPECT_EQ(log.calls.back(), c.create) << c.kind;
    }
    cSurface::SetImplementation(*dib16, nullptr);
    dib16->impl = own;
    EXPECT_EQ(log.live, 0);
}

TEST(Prototypes, TypeAndDriverFromKind) {
    struct Case { int kind, type, driver; };
    const Case cases[] = {
        {1, 0, 0},  {2, 0, 0},  {3, 1, 0},  {4, 2, 0},  {5, 1, 0},  {6, 0, 0},  {8, 0, 0},
        {9, 4, 5},  {10, 5, 5}, {11, 6, 5}, {12, 7, 5}, {13, 4, 6}, {14, 5, 6}, {15, 6, 6},
        {16, 7, 6}, {17, 0, 0}, {20, 0, 0}, {21, 4, 7}, {22, 5, 7}, {23, 6, 7}, {24, 7, 7},
        {25, 8, 7}, {26, 0, 0}, {0, 0, 0},  {-1, 0, 0},
    };
    for (const Case& c : cases) {
        TestSurfaceLog log;
        cSurface s;
        cSurface::SetImplementation(s, new TestSurface(&log, c.kind, 16));
        EXPECT_EQ(s.GetType(), c.type) << c.kind;
        EXPECT_EQ(s.GetDriver(), c.driver) << c.kind;
    }
}

TEST(Prototypes, DeviceContextCreation) {
    cSurface s;
    ASSERT_NE(s.CreateOnDC(nullptr), nullptr);  // the screen
    EXPECT_EQ(s.GetErrorCode(), 0u);
    EXPECT_EQ(s.impl->GetKind(), 2);
    // A window that does not exist has no context.
    EXPECT_EQ(s.CreateOnWindow(reinterpret_cast<HWND>(uintptr_t(0x7FFF1234)), 1), nullptr);
    EXPECT_EQ(s.GetErrorCode(), FILE_ERR_NOMEM);
    EXPECT_FALSE(s.IsValid());
}

}  // namespace
