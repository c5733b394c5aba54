// The update list's exported operations.
#include "sprites/frame_sprites.h"
#include "sprites/redraw.h"

void ResetUpdateList(FrameRecord* frame) {
    // Only the count is reset; the rectangles are left in place.
    if (UpdateList* list = quarls::UpdateListOf(frame)) list->count = 0;
}

void AddUpdateRect(FrameRecord* frame, const RECT* rect) {
    UpdateList* list = quarls::UpdateListOf(frame);
    if (!list) return;
    // A null rectangle replaces the whole list with one full-frame rectangle instead of adding to
    // it.
    if (!rect) {
        list->count = 1;
        list->rects[0] = {0, 0, frame->width, frame->height};
        return;
    }
    quarls::AddFrameUpdate(frame, {rect->left, rect->top, rect->right, rect->bottom});
}

void AddUpdateRectCoords(FrameRecord* frame, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
    // Goes through the same AddFrameUpdate as AddUpdateRect does for a non-null rectangle.
    quarls::AddFrameUpdate(frame, {left, top, right, bottom});
}

UpdateList* GetUpdateList(FrameRecord* frame) {
    // Reads the frame's update list directly; a null frame gives null.
    return frame ? static_cast<UpdateList*>(frame->updateList) : nullptr;
}
