// The binary interface of the surface classes as callers see it: the ordinal
// of each virtual slot's base body and the record layouts.
#pragma once

#include <cstddef>
#include <iterator>

#include "surface/surface.h"
#include "tests/support/abi_checks.h"

namespace surface_abi {

constexpr int kImplementationTable = 842;

// Ordinal of the base body in each slot of cSurfaceImplementation; 0 where
// the slot has no exported body (slot 0, the pure CreateCompatible).
constexpr int kImplementationSlots[] = {
    0,    864,  0,    862,  919,  871,  960,  936,  857,  971,   // 0
    904,  903,  935,  912,  925,  908,  881,  949,  889,  863,   // 10
    845,  869,  918,  879,  930,  877,  946,  854,  955,  956,   // 20
    898,  899,  847,  848,  850,  943,  874,  926,  963,  964,   // 30
    937,  938,  886,  973,  872,  873,  940,  939,  1095, 966,   // 40
    1090, 868,  920,  917,  934,  933,  932,  950,  951,  952,   // 50
    892,  891,  890,  887,  902,  888,  844,  915,  922,  941,   // 60
    962,  906,  907,  977,  861,  947,  846,  870,  969,  987,   // 70
    1002, 928,  1005, 1001, 1015, 1013, 1018, 853,  921,  992,   // 80
    852,  993,  965,  851,  1138, 961,  860,  931,  995,  978,   // 90
    983,  1004, 1107, 1109, 1137, 1100, 1103, 1102, 1112, 1111,  // 100
    1110, 1136,                                                  // 110
};
static_assert(std::size(kImplementationSlots) == 112, "one entry per slot");

// Layout of the handle and the implementation's fields: 32-bit values as
// callers read them; pointer fields widen on x86-64.
#define SURFACE_ABI_FIELD(Type, field, off32, off64) \
    abi_check::LayoutField { #Type "::" #field, offsetof(Type, field), off32, off64 }

inline const abi_check::LayoutField kLayout[] = {
    {"sizeof(cSurface)", sizeof(cSurface), 16, 24},
    SURFACE_ABI_FIELD(cSurface, impl, 0, 0),
    SURFACE_ABI_FIELD(cSurface, originX, 4, 8),
    SURFACE_ABI_FIELD(cSurface, originY, 8, 12),
    SURFACE_ABI_FIELD(cSurface, lastError, 12, 16),
    {"sizeof(cSurfaceImplementation)", sizeof(cSurfaceImplementation), 96, 128},
    SURFACE_ABI_FIELD(cSurfaceImplementation, width, 4, 8),
    SURFACE_ABI_FIELD(cSurfaceImplementation, height, 8, 12),
    SURFACE_ABI_FIELD(cSurfaceImplementation, clipLeft, 12, 16),
    SURFACE_ABI_FIELD(cSurfaceImplementation, clipBottom, 24, 28),
    SURFACE_ABI_FIELD(cSurfaceImplementation, bitsPerPixel, 28, 32),
    SURFACE_ABI_FIELD(cSurfaceImplementation, depthIndex, 32, 36),
    SURFACE_ABI_FIELD(cSurfaceImplementation, transparentColor, 36, 40),
    SURFACE_ABI_FIELD(cSurfaceImplementation, transparentNative, 40, 44),
    SURFACE_ABI_FIELD(cSurfaceImplementation, flags, 44, 48),
    SURFACE_ABI_FIELD(cSurfaceImplementation, palette, 48, 56),
    SURFACE_ABI_FIELD(cSurfaceImplementation, pixelMemory, 52, 64),
    SURFACE_ABI_FIELD(cSurfaceImplementation, firstRow, 56, 72),
    SURFACE_ABI_FIELD(cSurfaceImplementation, pitchAbs, 60, 80),
    SURFACE_ABI_FIELD(cSurfaceImplementation, pitch, 64, 84),
    SURFACE_ABI_FIELD(cSurfaceImplementation, bytesPerPixel, 68, 88),
    SURFACE_ABI_FIELD(cSurfaceImplementation, bottomUp, 72, 92),
    SURFACE_ABI_FIELD(cSurfaceImplementation, alphaMemory, 76, 96),
    SURFACE_ABI_FIELD(cSurfaceImplementation, alphaFirstRow, 80, 104),
    SURFACE_ABI_FIELD(cSurfaceImplementation, alphaPitchAbs, 84, 112),
    SURFACE_ABI_FIELD(cSurfaceImplementation, alphaPitch, 88, 116),
    SURFACE_ABI_FIELD(cSurfaceImplementation, pixelRoutines, 92, 120),
};
#undef SURFACE_ABI_FIELD

}  // namespace surface_abi
