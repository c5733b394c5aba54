// What most Windows-side tests share: the library started around each test
// and memory surfaces made through the library's own prototypes.
#pragma once

#include <gtest/gtest.h>

#include "surface/library_startup.h"
#include "surface/surface.h"

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { InitSurfaceLibrary(); }
    void TearDown() override { FreeSurfaceLibrary(); }
};

// A memory surface of the given depth attached to the handle; null when the
// depth has no prototype or the surface cannot be made.
inline cSurfaceImplementation* CreateMemorySurface(cSurface& handle, int bits, int w, int h) {
    cSurface* proto = nullptr;
    cSurface::GetSurfacePrototype(&proto, bits, SURFACE_TYPE_MEMORY, 0);
    return proto ? handle.Create(w, h, *proto) : nullptr;
}
