// The demo's sprites on its frame: image and owner-drawn sprites on
// several layers, one of the background class, moving, scaled, turned and
// blended, redrawn every tick.
#pragma once

struct AppRecord;
struct FrameRecord;

namespace demo {

// Creates the sprites, prints the display list with each sprite's
// rectangle and neighbours, then animates them through the redraw cycle
// into the frame's window and saves the frame surface as frame.bmp in
// `outputFolder` (when given); the number of failed steps.
int ShowSprites(AppRecord* app, FrameRecord* frame, const char* outputFolder);

}  // namespace demo
