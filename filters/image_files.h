// Loading pictures into surfaces and saving surfaces as pictures through an
// image filter manager's plug-ins, and the animation functions built on an
// image I/O object. The boolean functions return 1 on success and 0 on any
// failure; they leave the image I/O object closed, except the animation
// functions, which leave it open on success.
#pragma once

#include <windows.h>

#include <cstdint>

class CImageFilterMgr;
class CImageIO;
class CInputFile;
class cSurface;

// Load flags.
enum ImageLoadFlags : uint32_t {
    LOAD_KEEP_DEPTH = 0x01,         // convert the picture to the surface's depth
    LOAD_KEEP_PALETTE = 0x02,       // leave the surface's palette; it is the 8-bit target
    LOAD_TOP_LEFT_KEY = 0x04,       // no filter key: the top-left pixel's colour
    LOAD_OPAQUE = 0x08,             // no transparent colour after loading
    LOAD_NO_PREMULTIPLY = 0x10,     // leave alpha as the picture gives it
};

BOOL CanReadImageFile(CImageFilterMgr* manager, const wchar_t* name);
BOOL CanReadImageFile(CImageFilterMgr* manager, const char* name);
// still: 1 when the picture is not an animation.
BOOL GetImageFileKind(CImageFilterMgr* manager, const wchar_t* name, int32_t* still);
BOOL GetImageFileKind(CImageFilterMgr* manager, const char* name, int32_t* still);
// Copies the palette of a picture of at most 8 bits (header and at most 256
// entries) into a caller's 1028-byte block.
BOOL GetImageFilePalette(CImageFilterMgr* manager, const wchar_t* name, LOGPALETTE* palette);
BOOL GetImageFilePalette(CImageFilterMgr* manager, const char* name, LOGPALETTE* palette);
BOOL LoadImageStream(CImageFilterMgr* manager, CInputFile* stream, cSurface* surface,
                     uint32_t* filterID, uint32_t flags);
BOOL LoadImageFile(CImageFilterMgr* manager, const wchar_t* name, cSurface* surface,
                   uint32_t* filterID, uint32_t flags);
BOOL LoadImageFile(CImageFilterMgr* manager, const char* name, cSurface* surface,
                   uint32_t* filterID, uint32_t flags);
// filterID 0 saves with "BMP ".
BOOL SaveImageFile(CImageFilterMgr* manager, const wchar_t* name, cSurface* surface,
                   uint32_t filterID);
BOOL SaveImageFile(CImageFilterMgr* manager, const char* name, cSurface* surface,
                   uint32_t filterID);

BOOL OpenAnimation(intptr_t unused, const wchar_t* name, cSurface* surface, CImageIO* io,
                   uint32_t flags);
BOOL OpenAnimation(intptr_t unused, const char* name, cSurface* surface, CImageIO* io,
                   uint32_t flags);
BOOL ReadAnimationFrame(cSurface* surface, CImageIO* io);
BOOL CreateAnimation(intptr_t unused, const wchar_t* name, cSurface* surface, CImageIO* io,
                     intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4);
BOOL CreateAnimation(intptr_t unused, const char* name, cSurface* surface, CImageIO* io,
                     intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4);
BOOL WriteAnimationFrame(intptr_t unused, cSurface* surface, CImageIO* io, intptr_t value);
void CloseAnimation(intptr_t unused, CImageIO* io);
// The same as CloseAnimation: the library's second entry point for it.
void EndAnimation(intptr_t unused, CImageIO* io);
