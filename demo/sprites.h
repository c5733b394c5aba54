// The demo's sprites on its frame: image and owner-drawn sprites on
// several layers, one of the background class, scaled and turned ones.
#pragma once

struct AppRecord;
struct FrameRecord;

namespace demo {

// Creates the sprites, changes some, prints the display list with each
// sprite's rectangle and neighbours; the number of failed steps.
int ShowSprites(AppRecord* app, FrameRecord* frame);

}  // namespace demo
