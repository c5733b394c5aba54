// Copies a rectangle of one device context onto another at a given size,
// through a device-independent copy of the source, so that palette and
// display formats may differ between the two.
#pragma once

#include <windows.h>

#include <cstdint>

// Source rectangle (srcX, srcY, srcWidth, srcHeight) to (destX, destY) at
// destWidth x destHeight, or, with keepAspect, at the largest size of the
// source's proportions inside it. pumpMessages first dispatches the calling
// thread's waiting messages. A negative target side mirrors. Returns the
// scan lines StretchDIBits copied; 0 when nothing could be copied (a missing
// context, an empty source, a target side whose magnitude has no 32-bit
// value, which GDI is never given).
int32_t CopyDCScaled(HDC source, HDC target, int32_t srcX, int32_t srcY, int32_t destX,
                     int32_t destY, int32_t srcWidth, int32_t srcHeight, int32_t destWidth,
                     int32_t destHeight, BOOL pumpMessages, BOOL keepAspect);
