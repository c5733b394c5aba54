// The handle's bitmap members: import and export of packed bitmaps and
// bitmap files, their size helpers, and icons. The work is in render/.
#include <cstdint>

#include "io/file_functions.h"
#include "render/bitmap_io.h"
#include "render/portable/bitmap_format.h"

using namespace quarls;

// The packed header and the pixel bits are passed as two separate pointers, with SIZE_MAX given as
// the available length of the header block.
BOOL cSurface::LoadDIB(const BITMAPINFO* header, const void* bits, uint32_t loadFlags) {
    return LoadPackedBitmap(*this, reinterpret_cast<const uint8_t*>(header), bits, SIZE_MAX, loadFlags);
}

// The second argument, the file length, is dropped here; the stream reader gets only the open
// handle and the load flags.
BOOL cSurface::LoadBMPFromFile(HANDLE file, uint32_t, uint32_t loadFlags) {
    return LoadBitmapStream(*this, file, loadFlags);
}

BOOL cSurface::LoadBMPResource(HINSTANCE module, uint16_t resourceId, uint32_t loadFlags) {
    return LoadBitmapResource(*this, module, resourceId, loadFlags);
}

namespace {

// Both the narrow and the wide LoadBMPFile share this body; only the path character type differs.
template <class Char>
BOOL LoadFile(cSurface& handle, const Char* path, uint32_t loadFlags) {
    // lastError is cleared first, so a value left by an earlier call never survives a successful
    // load.
    handle.lastError = 0;
    HANDLE file = OpenExistingFile(path, OPEN_MODE_READ);
    // Both INVALID_HANDLE_VALUE and a null handle count as a failed open; either sets
    // FILE_ERR_OPEN and returns 0 before anything is read.
    if (file == INVALID_HANDLE_VALUE || !file) {
        handle.lastError = FILE_ERR_OPEN;
        return 0;
    }
    const BOOL result = handle.LoadBMPFromFile(file, GetFileLength(file), loadFlags);
    // The file is closed on success and on failure alike, and the loader's result is returned
    // unchanged.
    CloseFile(file);
    return result;
}

}  // namespace

BOOL cSurface::LoadBMPFile(const char* path, uint32_t loadFlags) { return LoadFile(*this, path, loadFlags); }
BOOL cSurface::LoadBMPFile(const wchar_t* path, uint32_t loadFlags) { return LoadFile(*this, path, loadFlags); }

BOOL cSurface::ToDIB(BITMAPINFO* header, void* bits, uint32_t saveFlags) {
    return WriteDib(*this, header, bits, saveFlags);
}

BOOL cSurface::SaveDIB(HANDLE file, uint32_t saveFlags) { return SaveDibStream(*this, file, saveFlags); }

BOOL cSurface::SaveBMPFile(const char* path, uint32_t saveFlags) {
    return SaveBitmapFile(*this, path, saveFlags);
}

BOOL cSurface::SaveBMPFile(const wchar_t* path, uint32_t saveFlags) {
    return SaveBitmapFile(*this, path, saveFlags);
}

int32_t cSurface::GetDIBHeaderSize(int32_t bitsPerPixel) { return DibHeaderBytes(bitsPerPixel); }

int32_t cSurface::GetDIBPitch(int32_t width, int32_t bitsPerPixel) {
    return DibRowBytes(width, bitsPerPixel);
}

int32_t cSurface::GetDIBSize(int32_t width, int32_t height, int32_t bitsPerPixel) {
    return DibBlockBytes(width, height, bitsPerPixel);
}

// This overload sizes the surface's own bitmap from the implementation's current width, height and
// bitsPerPixel.
int32_t cSurface::GetDIBSize() { return DibBlockBytes(impl->width, impl->height, impl->bitsPerPixel); }

// The pixel bits are found by stepping over the header and whatever follows it; a null header
// gives null.
uint8_t* cSurface::GetDIBBits(const BITMAPINFO* header) {
    if (!header) return nullptr;
    const BITMAPINFOHEADER& h = header->bmiHeader;
    uintptr_t offset = kBitmapInfoHeaderSize;
    // Above 8 bits, the only extra is 12 bytes of three colour masks when BI_BITFIELDS is set. At
    // 8 bits or fewer, a 4-byte colour table follows, with biClrUsed entries or 2^bitcount when
    // that is 0. For example, 8 bits with biClrUsed 0 gives 1024 bytes after the header; 24-bit
    // BI_RGB gives none.
    if (h.biBitCount > 8)
        offset += h.biCompression == BI_BITFIELDS ? 12 : 0;
    else
        offset += 4 * uintptr_t(h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount);
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(header) + offset);
}

HICON cSurface::CreateIcon(int32_t width, int32_t height, uint32_t transparentColor,
                           const POINT* hotSpot) {
    return MakeIcon(*this, width, height, transparentColor, hotSpot);
}
