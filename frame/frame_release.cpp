// Releasing a frame record: everything the frame owns, then the record.
// Kept apart from frame creation so that tests can compile it with seams
// of their own.
#include <windows.h>

#include "core/memory_blocks.h"
#include "frame/app_seams.h"
#include "frame/frames.h"
#include "io/handle_list.h"
#include "surface/surface.h"

namespace quarls {

void ReleaseFrameRecord(FrameRecord* frame) {
    if (!frame) return;
    // Nothing may keep a pointer to a freed frame: the display mode goes
    // back first, as LeaveFullScreen does.
    if (frame == FullScreenFrame()) LeaveFullScreen();
    AppSeams().deleteFrameSprites(frame);
    MemFree(&frame->spritePool);
    MemFree(&frame->updateList);
    MemFree(&frame->layerTable);
    frame->layerCount = 0;
    cSurface::DeleteSurface(frame->layerSurface);
    frame->layerSurface = nullptr;
    if (frame->surfaceDC && frame->surfaceDCPalette)
        SelectPalette(frame->surfaceDC, frame->surfaceDCPalette, FALSE);
    cSurface::DeleteSurface(frame->backgroundCopy);
    cSurface::DeleteSurface(frame->frameSurface);
    frame->backgroundCopy = frame->frameSurface = nullptr;
    AppSeams().freeBackgroundMask(frame);
    if (frame->pen) DeleteObject(frame->pen);
    if (frame->windowDC) {
        if (frame->previousWindowPalette)
            SelectPalette(frame->windowDC, frame->previousWindowPalette, FALSE);
        if (frame->frameFlags & FRAME_KEEPS_DC) ReleaseDC(frame->window, frame->windowDC);
    }
    // A window that outlives its record must not lead back to it.
    if (frame->window && !(frame->frameFlags & (FRAME_EXISTING_WINDOW | FRAME_FOREIGN_WINDOW)) &&
        GetWindowLongPtrW(frame->window, 0) == LONG_PTR(frame))
        SetWindowLongPtrW(frame->window, 0, 0);
    if (AppRecord* app = frame->application; app && app->frames) {
        if (uint32_t node = app->frames->Find(uintptr_t(frame))) app->frames->Remove(node);
    }
    MemFree(&frame);
}

}  // namespace quarls
