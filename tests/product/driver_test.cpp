// Display drivers on both architectures: a fake driver module loads on the
// first request for its surfaces, and unloading survives a module that
// faults in SEFree (the library's exception guard differs per architecture).
#include <gtest/gtest.h>

#include "tests/support/fake_driver_fixture.h"

namespace {

using ProductDrivers = FakeDriverTest;

TEST_F(ProductDrivers, LoadOnDemandAndSurviveAFaultingUnload) {
    AddDrivers({6});
    control.faultInFree = 1;
    Load();
    EXPECT_FALSE(Loaded(6));
    BOOL exact = 0;
    cSurface* screen = Proto(32, 4, 6, &exact);
    ASSERT_TRUE(Valid(screen));
    EXPECT_TRUE(exact);
    EXPECT_EQ(Kind(screen), 13);
    cSurface* s = CreateFrom(Proto(32, 5, 6), 20, 10);
    ASSERT_TRUE(s && Valid(s));
    EXPECT_EQ(s->impl->width, 20);
    DeleteSurface(s);

    EXPECT_EQ(FreeDrivers(), 0);  // SEFree faulted, and the library carried on
    EXPECT_EQ(control.freeCalls[1], 1);
    EXPECT_FALSE(Valid(screen));
    EXPECT_EQ(control.prototypesDeletedByLibrary, 0);

    control.faultInFree = 0;
    lib.Unload();
    while (HMODULE stranded = lib.Loaded(kModuleOf[1])) FreeLibrary(stranded);
}

}  // namespace
