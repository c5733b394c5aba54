// What destroying an application releases before the record itself goes,
// in this order: its sounds, its frames (children first), its bank, the
// display-driver objects, its palette and its work surface.
#pragma once

struct AppRecord;

namespace quarls {

void ReleaseApplicationContents(AppRecord* app);

}  // namespace quarls
