// Display driver modules: loading on demand from the library's folder, the
// kinds and depths of their prototypes, FreeDrivers, refused and incomplete
// modules, reloads, and unloads that survive a faulting module. Each test
// runs its own copy of the library in a temporary folder with fake driver
// modules beside it, and reaches it by ordinal.
#include <gtest/gtest.h>
#include <windows.h>

#include "surface/surface.h"
#include "tests/support/fake_driver_fixture.h"

namespace {

using Drivers = FakeDriverTest;

TEST_F(Drivers, LoadOnFirstRequestWithTheirKindsAndDepths) {
    AddDrivers({5, 6, 7});
    Load();
    for (int code : {5, 6, 7}) EXPECT_FALSE(Loaded(code)) << "nothing is loaded before a request";

    BOOL exact = 0;
    cSurface* screen = Proto(32, 4, 7, &exact);
    EXPECT_TRUE(exact);
    EXPECT_EQ(Kind(screen), 21);
    EXPECT_EQ(screen->impl->bitsPerPixel, 32);
    EXPECT_TRUE(Loaded(7));
    EXPECT_FALSE(Loaded(5));
    EXPECT_EQ(control.initCalls[2], 1);
    for (int type = 4; type <= 8; ++type) EXPECT_EQ(control.prototypeCalls[2][type], 1) << type;

    // Driver prototypes are returned whatever depth is asked for.
    EXPECT_EQ(Proto(16, 4, 7, &exact), screen);
    EXPECT_FALSE(exact);
    struct Case { int type, driver, kind; };
    const Case cases[] = {
        {5, 7, 22}, {6, 7, 23}, {7, 7, 24},
        {4, 5, 9}, {5, 5, 10}, {6, 5, 11}, {7, 5, 12},
        {4, 6, 13}, {5, 6, 14}, {6, 6, 15}, {7, 6, 16},
    };
    for (const Case& c : cases) EXPECT_EQ(Kind(Proto(32, c.type, c.driver)), c.kind) << c.type;
    // Type 8 is never handed out; type 1 gives the library's DIB section
    // even with a driver loaded.
    EXPECT_EQ(Proto(32, 8, 7), Proto(32, 1, 0));
    EXPECT_EQ(Proto(32, 1, 7), Proto(32, 1, 0));
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(control.initCalls[slot], 1) << "loaded once";

    // Surfaces made from a driver prototype come from the module.
    auto getType = lib.Proc<int32_t(ABI_THISCALL*)(cSurface*)>(573);
    auto getDriver = lib.Proc<int32_t(ABI_THISCALL*)(cSurface*)>(493);
    cSurface* s = CreateFrom(Proto(32, 6, 5), 40, 30);
    ASSERT_TRUE(s && Valid(s));
    EXPECT_EQ(getType(s), 6);
    EXPECT_EQ(getDriver(s), 5);
    EXPECT_EQ(s->impl->width, 40);
    EXPECT_EQ(control.liveSurfaces[0], 1);
    DeleteSurface(s);
    EXPECT_EQ(control.liveSurfaces[0], 0);
}

TEST_F(Drivers, FreeDriversDetachesAndUnloadsThenLoadsAgainOnDemand) {
    AddDrivers({5, 6, 7});
    Load();
    cSurface* screens[3] = {Proto(32, 4, 5), Proto(32, 4, 6), Proto(32, 4, 7)};
    for (cSurface* screen : screens) ASSERT_TRUE(Valid(screen));

    EXPECT_EQ(FreeDrivers(), 1);  // the last unload, driver 7's, freed its module
    for (int code : {5, 6, 7}) {
        EXPECT_FALSE(Valid(screens[code - 5]));
        EXPECT_FALSE(Loaded(code));
        EXPECT_EQ(control.freeCalls[code - 5], 1);
    }
    EXPECT_EQ(control.prototypesDeletedByLibrary, 0);
    EXPECT_EQ(FreeDrivers(), 0);  // nothing left to unload
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(control.freeCalls[slot], 1);

    EXPECT_EQ(Kind(Proto(32, 4, 6)), 13);
    EXPECT_EQ(control.initCalls[1], 2);
    EXPECT_TRUE(Loaded(6));
}

TEST_F(Drivers, RefusedInitialisationIsFreedOnceAndNotRetried) {
    AddDrivers({5});
    control.initResult = 0;
    Load();
    // Without its driver the screen type falls back to the DIB with DC.
    EXPECT_EQ(Proto(16, 4, 5), Proto(16, 2, 0));
    EXPECT_EQ(control.initCalls[0], 1);
    EXPECT_EQ(control.freeCalls[0], 1);
    EXPECT_FALSE(Loaded(5));

    control.initResult = 1;
    EXPECT_EQ(Proto(16, 4, 5), Proto(16, 2, 0));
    EXPECT_EQ(control.initCalls[0], 1) << "a failed driver is not retried";

    FreeDrivers();
    EXPECT_EQ(Kind(Proto(16, 4, 5)), 9);
    EXPECT_EQ(control.initCalls[0], 2);
}

TEST_F(Drivers, AnAbsentModuleIsTriedOnceUntilFreeDrivers) {
    Load();
    EXPECT_EQ(Proto(24, 5, 6), Proto(24, 1, 0));
    // The module appears: a failed load is not retried...
    AddDrivers({6});
    EXPECT_EQ(Proto(24, 5, 6), Proto(24, 1, 0));
    EXPECT_EQ(control.initCalls[1], 0);
    // ...until the drivers have been freed.
    FreeDrivers();
    EXPECT_EQ(Kind(Proto(24, 5, 6)), 14);
    EXPECT_EQ(control.initCalls[1], 1);
}

TEST_F(Drivers, AModuleWithoutSEInitializeIsUnloadedAtOnce) {
    ASSERT_TRUE(lib.AddModule(L"fake_driver_incomplete.dll", kModuleOf[0]));
    Load();
    EXPECT_EQ(Proto(32, 6, 5), Proto(32, 1, 0));
    EXPECT_EQ(control.incompleteFreeCalls, 1);
    EXPECT_FALSE(Loaded(5));
}

TEST_F(Drivers, AModuleWithoutScreenPrototypeIsUnavailableAndReinitialisedInPlace) {
    AddDrivers({7});
    control.withoutScreen = 1;
    control.newPrototypes = 1;
    Load();
    EXPECT_EQ(Proto(32, 5, 7), Proto(32, 1, 0));
    EXPECT_TRUE(Loaded(7)) << "initialised, only without a screen prototype";
    // Every request initialises it again and takes its new prototypes; the
    // old ones, still attached, belong to the module and are not deleted.
    EXPECT_EQ(Proto(32, 5, 7), Proto(32, 1, 0));
    EXPECT_EQ(control.initCalls[2], 2);
    EXPECT_EQ(control.prototypesDeletedByLibrary, 0);
    // One module reference only: one unload frees it.
    FreeDrivers();
    EXPECT_FALSE(Loaded(7));
    EXPECT_EQ(control.freeCalls[2], 1);
}

TEST_F(Drivers, AReloadAfterReleasedPrototypesKeepsOneModuleReference) {
    AddDrivers({7});
    control.newPrototypes = 1;
    Load();
    cSurface* screen = Proto(32, 4, 7);
    ASSERT_TRUE(Valid(screen));
    cSurfaceImplementation* first = screen->impl;

    // This thread is the library's only user (it loaded the copy): its last
    // FreeSurfaceLibrary releases the prototypes, detaching the driver's.
    FreeLibraryUse();
    EXPECT_FALSE(Valid(screen));
    EXPECT_TRUE(Loaded(7));
    InitLibrary();

    EXPECT_TRUE(Valid(Proto(32, 4, 7)));
    EXPECT_NE(screen->impl, first);
    EXPECT_EQ(control.initCalls[2], 2);
    EXPECT_EQ(control.prototypesDeletedByLibrary, 0);
    FreeDrivers();
    EXPECT_FALSE(Loaded(7)) << "the reload took no second module reference";
}

TEST_F(Drivers, UnloadSurvivesAModuleThatFaultsInSEFree) {
    AddDrivers({6, 7});
    control.faultInFree = 1;
    Load();
    cSurface* screen = Proto(32, 4, 6);
    ASSERT_TRUE(Valid(screen));
    EXPECT_EQ(FreeDrivers(), 0);
    EXPECT_EQ(control.freeCalls[1], 1);
    EXPECT_FALSE(Valid(screen));
    // After a fault in SEFree the module is left loaded, and the record
    // starts afresh: the next request loads and initialises it again.
    EXPECT_TRUE(Loaded(6));
    EXPECT_TRUE(Valid(Proto(32, 4, 6)));
    EXPECT_EQ(control.initCalls[1], 2);

    // Unloading the library itself survives the same fault.
    ASSERT_TRUE(Valid(Proto(32, 4, 7)));
    lib.Unload();
    EXPECT_EQ(control.freeCalls[1], 2);
    EXPECT_EQ(control.freeCalls[2], 1);
    EXPECT_EQ(control.prototypesDeletedByLibrary, 0);

    // Let the stranded copies go.
    control.faultInFree = 0;
    for (int code : {6, 7})
        while (HMODULE stranded = lib.Loaded(kModuleOf[code - 5])) FreeLibrary(stranded);
}

TEST_F(Drivers, UnloadingTheLibraryUnloadsItsDriversFirst) {
    AddDrivers({5, 7});
    Load();
    ASSERT_TRUE(Valid(Proto(32, 4, 5)));
    ASSERT_TRUE(Valid(Proto(32, 7, 7)));
    lib.Unload();
    EXPECT_EQ(control.freeCalls[0], 1);
    EXPECT_EQ(control.freeCalls[2], 1);
    EXPECT_FALSE(Loaded(5));
    EXPECT_FALSE(Loaded(7));
    EXPECT_EQ(control.prototypesDeletedByLibrary, 0);
}

}  // namespace
