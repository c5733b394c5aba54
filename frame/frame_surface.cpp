// The frame surface: attaching and detaching it, and the full-screen
// display mode it switches to.
#include <windows.h>

#include <algorithm>

#include "core/memory_blocks.h"
#include "frame/app_seams.h"
#include "frame/frames.h"
#include "surface/surface.h"

namespace {

// The only frame in a full-screen display mode; EnterFullScreen refuses a second one while this is
// set, and LeaveFullScreen clears it.
FrameRecord* g_fullScreenFrame = nullptr;

// Screen bits per pixel, the library depth's bits per pixel and its code.
constexpr DisplayModeRecord kDisplayModes[] = {
    {8, 8, 3, {}}, {16, 15, 6, {}}, {24, 24, 4, {}}, {8, 8, 3, {}}, {0, 0, 0, {}},
};

// Puts the saved palette back into the surface DC before forgetting both handles; the handles are
// cleared even when no palette was selected.
void DeselectSurfacePalette(FrameRecord* frame) {
    if (frame->surfaceDC && frame->surfaceDCPalette)
        SelectPalette(frame->surfaceDC, frame->surfaceDCPalette, FALSE);
    frame->surfaceDCPalette = nullptr;
    frame->surfaceDC = nullptr;
}

}  // namespace

// Returns 0 and changes nothing for a null or invalid surface. A background copy survives only
// when its width, height and depth all match the new surface; the layer surface is always dropped.
int32_t AttachFrameSurface(FrameRecord* frame, cSurface* surface) {
    if (!frame || !surface) return 0;
    cSurfaceImplementation* impl = cSurface::GetImplementation(*surface);
    if (!impl || !surface->IsValid()) return 0;
    frame->width = surface->GetWidth();
    frame->height = surface->GetHeight();
    frame->frameFlags |= FRAME_HAS_SURFACE;
    frame->surfaceDC = nullptr;
    frame->surfaceAttached = -1;
    if (cSurface* copy = frame->backgroundCopy) {
        if (copy->GetWidth() != frame->width || copy->GetHeight() != frame->height ||
            copy->GetDepth() != surface->GetDepth()) {
            cSurface::DeleteSurface(copy);
            frame->backgroundCopy = nullptr;
            frame->backgroundCopyImpl = nullptr;
        }
    }
    cSurface::DeleteSurface(frame->layerSurface);
    frame->layerSurface = nullptr;
    cSurface* previous = frame->frameSurface;
    frame->frameSurface = surface;
    frame->frameSurfaceImpl = impl;
    // The new surface takes over the previous one's display state; the previous surface itself is
    // not deleted here.
    if (previous && previous != surface) surface->CopyDisplayStateFrom(*previous);
    return 1;
}

int32_t DetachFrameSurface(FrameRecord* frame) {
    if (!frame) return 0;
    // The full-screen mode belongs to the surface: restore it while both exist.
    if (frame == g_fullScreenFrame) LeaveFullScreen();
    frame->frameSurface = nullptr;
    frame->frameSurfaceImpl = nullptr;
    cSurface::DeleteSurface(frame->backgroundCopy);
    frame->backgroundCopy = nullptr;
    frame->backgroundCopyImpl = nullptr;
    quarls::AppSeams().deleteFrameSprites(frame);
    MemFree(&frame->spritePool);
    DeselectSurfacePalette(frame);
    frame->frameFlags &= ~FRAME_HAS_SURFACE;
    frame->surfaceAttached = 0;
    return 1;
}

// Which 0 gives the frame surface and 1 the background copy; any other value gives null.
cSurface* GetFrameSurface(FrameRecord* frame, int32_t which) {
    if (!frame) return nullptr;
    if (which == 0) return frame->frameSurface;
    return which == 1 ? frame->backgroundCopy : nullptr;
}

int32_t EnterFullScreen(FrameRecord* frame, int32_t width, int32_t height, int32_t bitsPerPixel) {
    // Refuses a null frame, a frame without a window or surface, and any call while another frame
    // is full screen. On success the requested bits per pixel are returned.
    if (!frame || g_fullScreenFrame || !frame->window || !frame->frameSurface) return 0;
    if (!frame->frameSurface->SetDisplayMode(frame->window, width, height, bitsPerPixel)) return 0;
    g_fullScreenFrame = frame;
    return bitsPerPixel;
}

int32_t LeaveFullScreen() {
    FrameRecord* frame = g_fullScreenFrame;
    if (!frame) return 0;
    // Cleared before the restore, so the global is reset even when the frame has lost its window
    // or surface and 0 is returned.
    g_fullScreenFrame = nullptr;
    if (!frame->window || !frame->frameSurface) return 0;
    frame->frameSurface->RestoreDisplayMode(frame->window);
    return 1;
}

int32_t GetDisplayModeList(DisplayModeRecord* out, int32_t maximum) {
    if (!out || maximum <= 0) return 0;
    int32_t count = 0;
    // Copies entries until the zero terminator or until maximum is reached; with maximum 2 the
    // first two entries are copied and 2 is returned.
    while (count < maximum && kDisplayModes[count].screenBitsPerPixel != 0) {
        out[count] = kDisplayModes[count];
        ++count;
    }
    return count;
}

namespace quarls {

FrameRecord* FullScreenFrame() { return g_fullScreenFrame; }

}  // namespace quarls
