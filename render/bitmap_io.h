// The work behind the handle's bitmap members: packed bitmaps and bitmap
// files in and out of a surface, and icons made from one. Each function
// records its failure code in the handle's lastError.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "surface/surface.h"

namespace quarls {

// Loads a packed bitmap: its header and colour table at `dib`, the pixel
// rows at `bits` (null: after the table). `available` is how many bytes
// are readable from `dib` (SIZE_MAX when the caller vouches for them).
BOOL LoadPackedBitmap(cSurface& handle, const uint8_t* dib, const void* bits, size_t available,
                      uint32_t flags);
// A bitmap file, or a packed bitmap without file header, read from the
// file's current position.
BOOL LoadBitmapStream(cSurface& handle, HANDLE file, uint32_t flags);
BOOL LoadBitmapResource(cSurface& handle, HINSTANCE module, uint16_t id, uint32_t flags);

// The surface as a packed bitmap: header and table at `header`, rows at
// `bits` (null: after the table).
BOOL WriteDib(cSurface& handle, BITMAPINFO* header, void* bits, uint32_t flags);
BOOL SaveDibStream(cSurface& handle, HANDLE file, uint32_t flags);
BOOL SaveBitmapFile(cSurface& handle, const char* path, uint32_t flags);
BOOL SaveBitmapFile(cSurface& handle, const wchar_t* path, uint32_t flags);

HICON MakeIcon(cSurface& handle, int32_t width, int32_t height, uint32_t transparentColor,
               const POINT* hotSpot);

}  // namespace quarls
