// Applications: creation with a display mode and a palette, the calling
// thread's list of them, the application palette and its realisation in
// frames, and destruction in a fixed order. Exported; plain cdecl functions.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/app_record.h"
#include "frame/frame_record.h"

struct SharedPalette;

constexpr int32_t kLibraryVersion = 196900;

AppRecord* CreateApplication(HINSTANCE instance, SharedPalette* palette);
uint16_t SetAppDisplayMode(AppRecord* app, uint32_t mode);
void DestroyApplication(AppRecord* app);
int32_t GetLibraryVersion();

// The application palette.
uint32_t GetPaletteColor(AppRecord* app, int32_t depthCode, int32_t index);
HPALETTE CreateWindowPalette(const uint8_t* block);
int32_t GetDepthPalette(LOGPALETTE* out, int32_t depthCode, AppRecord* app);
uint32_t SetAppPaletteFromHandle(AppRecord* app, HPALETTE palette);
int32_t GetAppColorCount(AppRecord* app);
SharedPalette* AcquireSharedPalette(const LOGPALETTE* logical);
int32_t ReleaseSharedPalette(SharedPalette* palette);
void SetAppPalette(AppRecord* app, HPALETTE gdiPalette, SharedPalette* palette);
int32_t GetColorIndexForDepth(AppRecord* app, int32_t depthCode, uint32_t rgb);

namespace quarls {

// The calling thread's applications, in creation order (null when it has
// none); the window procedure finds frames through it.
CHandleList* ThreadApplications();
// Frees the calling thread's list (thread detach).
void FreeThreadApplications();

// Realises the application palette in one frame: its window DC (when the
// full-screen rules allow) and its frame surface.
void RealiseAppPalette(AppRecord* app, FrameRecord* frame);

}  // namespace quarls
