// The redraw cycle of a sprite frame, called once per display cycle in this
// order: EraseSprites puts the background back where changed sprites were,
// CommitSprites makes the pending state the displayed one, DrawSprites
// saves the background under the sprites to draw and draws them back to
// front, PresentFrame copies the dirty rectangles to the window (or
// presents a display driver's surface, which is redrawn whole). Also the
// update list, saved frame rectangles and direct image drawing. Exported;
// plain cdecl functions; all ignore a null frame or a frame without a
// frame surface.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/frame_record.h"
#include "sprites/portable/update_list.h"

class cSurfaceImplementation;

using UpdateList = quarls::UpdateList;

void EraseSprites(FrameRecord* frame);
void CommitSprites(FrameRecord* frame);
void DrawSprites(FrameRecord* frame);
void PresentFrame(FrameRecord* frame);
// 0 suspends presenting, any other value resumes it.
void SuspendPresent(FrameRecord* frame, int32_t resume);

void ResetUpdateList(FrameRecord* frame);
// Null: the whole frame.
void AddUpdateRect(FrameRecord* frame, const RECT* rect);
void AddUpdateRectCoords(FrameRecord* frame, int32_t left, int32_t top, int32_t right,
                         int32_t bottom);
UpdateList* GetUpdateList(FrameRecord* frame);

// A rectangle of the frame surface kept aside by the caller.
struct SavedFrameRect {
    cSurfaceImplementation* surface;
    RECT rect;
};
// Copies (x1, y1)-(x2, y2), inclusive and clipped, into the record's
// surface (reused when large enough); 0, or -1 on failure (the record's
// surface released).
int32_t SaveFrameRect(FrameRecord* frame, SavedFrameRect* record, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2);
void RestoreFrameRect(FrameRecord* frame, SavedFrameRect* record);
void FreeSavedRect(cSurfaceImplementation** surface);

// Draws bank image `id` onto the frame surface; placement bit 0 places it
// by its hot spot. The effect word: ink effect in bits 0-15, bit 28
// transparent, bit 29 one-pixel spill. The blit's result, 0 on failure.
int32_t DrawImage(FrameRecord* frame, int32_t id, int32_t x, int32_t y, uint32_t placement,
                  uint32_t effect, uintptr_t parameter);
// Transparent, or opaque with placement bit 1.
int32_t DrawImageSimple(FrameRecord* frame, int32_t id, int32_t x, int32_t y, uint32_t placement);
