// How the sprite operations reach a frame: the host record built from the
// frame (its pool, the library heap, the application's bank and display
// mode), and the frame teardown's deletion of every sprite.
#pragma once

#include "frame/frame_record.h"
#include "sprites/portable/sprite_host.h"
#include "sprites/portable/update_list.h"

namespace quarls {

// The frame's sprite host; its pool is null when the frame is null or has
// no pool.
SpriteHost HostOf(FrameRecord* frame);
// The library heap as the sprite code's allocator.
const SpriteAllocator& SpriteHeap();

// The frame's update list: null without one, or when the application uses
// a display driver (which presents whole frames).
UpdateList* UpdateListOf(FrameRecord* frame);
void AddFrameUpdate(FrameRecord* frame, const SpriteRect& rect);

// The frame has a frame surface to draw on.
inline bool HasFrameSurface(const FrameRecord* frame) {
    return frame && frame->frameSurface && frame->frameSurfaceImpl;
}

// The frame surface belongs to a display driver (kinds 9 to 27): the frame
// is redrawn whole every cycle.
bool IsDriverSurface(FrameRecord* frame);

// Installs the deletion of a frame's sprites into the frame teardown.
void InstallSpriteSeams();

}  // namespace quarls
