// What callers learn about bank images and how they get them back: the
// information record, the pixel data (plain or coded in byte runs), and the
// pixels scaled into a buffer of their own. Exported; plain cdecl functions.
// Every operation by id returns 0 (or does nothing) without an application
// or when the image does not exist.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "frame/app_record.h"

// The record GetImageInfo and GetTransformedImageInfo fill in; AddImageFromDIB
// takes the hot spot and action point from one. 32 bytes on every
// architecture.
struct ImageInfo {
    uint32_t checksum;  // the entry's checksum, low 16 bits
    int32_t referenceCount;
    int32_t dataSize;
    uint16_t width;
    uint16_t height;
    uint8_t depthCode;
    uint8_t imageFlags;  // low byte of the entry's IMAGE_* flags
    uint8_t unused[2];   // never written
    int16_t hotSpotX;
    int16_t hotSpotY;
    int16_t actionPointX;
    int16_t actionPointY;
    uint32_t transparentColor;  // RGB value, red in the low byte
};
static_assert(sizeof(ImageInfo) == 32, "the record callers allocate");
static_assert(offsetof(ImageInfo, width) == 12 && offsetof(ImageInfo, depthCode) == 16 &&
                  offsetof(ImageInfo, hotSpotX) == 20 &&
                  offsetof(ImageInfo, transparentColor) == 28,
              "layout");

// Flag of GetImageDataSize: the size includes an alpha plane.
constexpr uint32_t IMAGE_DATA_WITH_ALPHA = 0x1000;

// Fills *out from the entry of image `id`; bytes 18 and 19 are left as they
// are. 1, or 0 with *out untouched when there is no such image.
BOOL GetImageInfo(AppRecord* app, int32_t id, ImageInfo* out);
// The record of the image as it would be drawn turned by `degrees` and
// scaled by scaleX, scaleY: size, hot spot and action point scaled
// (truncated) and then turned; checksum and data size 0.
BOOL GetTransformedImageInfo(AppRecord* app, int32_t id, float degrees, float scaleX, float scaleY,
                             ImageInfo* out);
// Bytes of the plain data form of a w x h image (16-bit sizes) at the depth
// code in the low four bits of flags, plus the alpha plane with
// IMAGE_DATA_WITH_ALPHA; 0 when that does not fit a signed 32-bit size.
int32_t GetImageDataSize(int32_t w, int32_t h, uint32_t flags);
// The image's pixels (and alpha plane) in the plain data form with mode 0
// or for an image with an alpha plane, else coded in byte runs of mode & 7.
// Returns the bytes written, or with out null the bytes needed.
int32_t ExportImageData(AppRecord* app, int32_t id, int32_t mode, void* out);
// 1 when every pixel of the image is transparent, else 0.
BOOL IsImageEmpty(AppRecord* app, int32_t id);
// Scales the whole image into a w x h buffer (16-bit sizes) of the display
// format, rows of the image row size; at display code 7 the buffer is taken
// as 5-5-5 pixels. The buffer holds the row size x h bytes.
void StretchImageToBuffer(AppRecord* app, int32_t id, int32_t w, int32_t h, void* buffer);
