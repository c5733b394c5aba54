// Shared between the driver-image tests and the fake display driver of this
// folder (fake_image_driver.cpp). The test owns one control block and
// publishes its address in the environment variable QUARLS_FAKE_IMAGE_DRIVER
// (hexadecimal); every copy of the module (one per driver name) reads it on
// each call, follows its switches and counts its calls there. The test reads
// what a driver surface was given through FakeImageSurface, the layout of
// every surface the module makes.
#pragma once

#include <cstdint>

#include "surface/surface_impl.h"

struct AppRecord;

// The callback a driver copy receives through NotifyHandle.
using DriverImageExpiry = void (*)(int32_t code, AppRecord* app);

constexpr int32_t kFakeAtlasImageKind = 26;
constexpr int kFakeKinds = 32;

// What CreateCompatible refuses (bits of ImageDriverControl::refuse).
enum : uint32_t {
    FAKE_REFUSE_COPIES = 1,   // from a type-7 prototype
    FAKE_REFUSE_ATLASES = 2,  // from the type-8 prototype
    FAKE_REFUSE_VIEWS = 4,    // from a surface made before (a copy or an atlas image)
};

struct ImageDriverControl {
    // Behaviour.
    int32_t atlasPlaces = 1 << 30;  // places each atlas hands out before it is full
    uint32_t refuse = 0;            // FAKE_REFUSE_*
    int32_t copyFromResult = 1;     // what CopyFrom answers once it took the image
    int32_t rawResult = 1;          // what DriverOp94 answers once it took the data
    int32_t bitsPerPixel = 32;      // depth of the prototypes and of what they make
    // Counts, by kind (atlas images: 26).
    int32_t made[kFakeKinds] = {};  // by CreateCompatible, DriverOp104 and DriverOp105
    int32_t live[kFakeKinds] = {};  // made and not yet deleted
    int32_t copyFromCalls = 0;
    int32_t op94Calls = 0;
    int32_t op104Calls = 0;
    int32_t op105Calls = 0;
    int32_t op106Calls = 0;
    int32_t notifyCalls = 0;
    // Order faults: must stay 0.
    int32_t prototypesDeletedByLibrary = 0;
    int32_t atlasesDeletedBeforeTheirImages = 0;
};

constexpr const char* kFakeImageDriverVariable = "QUARLS_FAKE_IMAGE_DRIVER";

// Every surface of the module: the library's base object, built through the
// exported constructor of the library copy that loaded the module, then what
// the fake keeps. Copies and atlas images own 32-bit pixel rows (in the base
// fields) that CopyFrom and DriverOp105 blit the image into.
struct FakeImageSurface {
    alignas(cSurfaceImplementation) unsigned char base[sizeof(cSurfaceImplementation)];
    int32_t kind;
    int32_t type;  // surface type of the prototype it came from (4..8); 0 for atlas images
    bool prototype;
    bool ownerFreeing;
    bool orphaned;  // an atlas deleted while images still sat in it
    // NotifyHandle.
    int32_t notifyCalls;
    intptr_t callback;
    cSurface* notifiedHandle;
    void* notifiedRecord;
    // CopyFrom and DriverOp105: the image surface it was given.
    int32_t copyFromCalls;
    bool sourceIndirect;
    // DriverOp94 and DriverOp104: the stored data, copied.
    const void* rawAddress;
    int32_t rawBytes;
    uint8_t* rawCopy;
    int32_t rawWidth;
    int32_t rawHeight;
    // Atlases: places in use; atlas images: their atlas and its slot count.
    int32_t placesUsed;
    int32_t liveImages;
    FakeImageSurface* atlas;

    cSurfaceImplementation* impl() { return reinterpret_cast<cSurfaceImplementation*>(base); }
    static FakeImageSurface* Of(cSurfaceImplementation* s) {
        return reinterpret_cast<FakeImageSurface*>(s);
    }
};
