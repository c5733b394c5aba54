// Images entering and leaving the application's image table: caller data in
// any source format, or a packed DIB, converted once to the display depth,
// stored plain, in the run-length form or compressed, shared when an
// identical image is already there, and deleted with everything derived
// from them (collision masks, display-driver copies). Exported; plain cdecl
// functions.
#pragma once

#include <windows.h>

#include <cstdint>

#include "bank/portable/image_source.h"
#include "frame/app_record.h"

struct ImageInfo;

// AddImage's flags, named as callers name them.
using quarls::ADD_IMAGE_AFTER_LAST;
using quarls::ADD_IMAGE_ALPHA;
using quarls::ADD_IMAGE_BGRA;
using quarls::ADD_IMAGE_BYTE_RUNS;
using quarls::ADD_IMAGE_COMPRESSED;
using quarls::ADD_IMAGE_KEEP_COMPRESSED;
using quarls::ADD_IMAGE_MARKS;
using quarls::ADD_IMAGE_PREMULTIPLY;
using quarls::ADD_IMAGE_RGBA;
using quarls::ADD_IMAGE_RUNLENGTH_SOURCE;
using quarls::ADD_IMAGE_SHARE;
using quarls::ADD_IMAGE_SOURCE_CODE;
using quarls::ADD_IMAGE_STORE_RUNLENGTH;

// Adds an image of width x height (16-bit, unsigned) from `data` in the
// format the flags (ADD_IMAGE_*) describe, or a zero-filled image without
// data. Hot spot and action point are 16-bit signed values. `palette` is,
// for an 8-bit source on a deeper display, a 256-entry logical palette
// (version 0x300) to read the source with; at display code 3 with an 8-bit
// source, a 256-byte table the entry's indices are remapped through; or
// null. Returns the image's id, or 0 when nothing was added.
int32_t AddImage(AppRecord* app, int32_t width, int32_t height, int32_t hotSpotX, int32_t hotSpotY,
                 int32_t actionPointX, int32_t actionPointY, uint32_t transparentRgb,
                 uint32_t flags, const void* data, const void* palette);
// Adds the image of a packed DIB, drawn at the display depth; the hot spot
// and action point come from `info` (may be null). Flags: ADD_IMAGE_SHARE,
// and ADD_IMAGE_ALPHA for an alpha plane right behind the DIB. 0 on failure.
int32_t AddImageFromDIB(AppRecord* app, const ImageInfo* info, const BITMAPINFO* dib,
                        uint32_t transparentRgb, uint32_t flags);
// AddImageFromDIB with no transparent colour, shared.
int32_t AddSharedImageFromDIB(AppRecord* app, const ImageInfo* info, const BITMAPINFO* dib);
// Drops one reference: the remaining count, or 0 when the image was freed
// with its masks and driver copy (or was not there); -1 for bad arguments.
int32_t DeleteImage(AppRecord* app, int32_t id);
// One more reference: the new count, 0 when there is no such image.
int32_t AddImageReference(AppRecord* app, int32_t id);
// Releases the platform collision mask and then the full one; the result
// of the second release.
int32_t ReleaseImageMasks(AppRecord* app, int32_t id);
// Releases the display-driver copy with its driver surface; 0 when there is
// none, else the result of releasing its item.
int32_t ReleaseImageDriverSurface(AppRecord* app, int32_t id);
