// How the sprite operations reach a frame: the host record built from the
// frame (its pool, the library heap, the application's bank and display
// mode), and the frame teardown's deletion of every sprite.
#pragma once

#include "frame/frame_record.h"
#include "sprites/portable/sprite_host.h"

namespace quarls {

// The frame's sprite host; its pool is null when the frame is null or has
// no pool.
SpriteHost HostOf(FrameRecord* frame);
// The library heap as the sprite code's allocator.
const SpriteAllocator& SpriteHeap();

// Installs the deletion of a frame's sprites into the frame teardown.
void InstallSpriteSeams();

}  // namespace quarls
