// Shared between the driver tests and the fake driver modules: the test
// owns one control block and publishes its address in the environment
// variable QUARLS_FAKE_DRIVER (hexadecimal); every module copy reads it on
// each call, follows its behaviour switches and counts its calls there, so
// the counts survive the modules' unloading.
#pragma once

#include <cstdint>

struct FakeDriverControl {
    // Behaviour.
    int32_t initResult = 1;      // what SEInitialize answers
    int32_t withoutScreen = 0;   // SEGetSIPrototype(4) answers null
    int32_t faultInFree = 0;     // SEFree writes to address 0
    int32_t newPrototypes = 0;   // every SEInitialize hands out fresh prototypes
    int32_t bitsPerPixel = 32;   // depth of the prototypes
    // Counts, by driver code 5, 6, 7 (index code - 5).
    int32_t initCalls[3] = {};
    int32_t freeCalls[3] = {};
    int32_t prototypeCalls[3][9] = {};  // by surface type
    int32_t liveSurfaces[3] = {};       // objects made by CreateCompatible, not yet deleted
    // Prototypes deleted by anybody but their module: must stay 0.
    int32_t prototypesDeletedByLibrary = 0;
    // SEFree calls of the module that lacks SEInitialize.
    int32_t incompleteFreeCalls = 0;
};

constexpr const char* kFakeDriverVariable = "QUARLS_FAKE_DRIVER";
