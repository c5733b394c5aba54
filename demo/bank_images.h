// The demo's bank images, drawn onto a target surface of an application.
#pragma once

struct AppRecord;
class cSurface;

namespace demo {

// Adds the demo's images to the application's bank in every stored form,
// draws them onto target and reports each step; the number of failed steps.
int ShowBankImages(AppRecord* app, cSurface& target);

}  // namespace demo
