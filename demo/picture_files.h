// The demo's picture files: the scene saved through the image plug-ins as
// PNG, JPEG and bitmap files, read back through them, and a contact sheet
// of the three made from the loaded pictures and saved as PNG.
#pragma once

class cSurface;

namespace demo {

// Uses the plug-ins in the "plugins" folder beside the program; writes the
// files into `outputFolder` (or the temporary folder). The number of
// failed steps.
int ShowPictureFiles(cSurface& scene, const char* outputFolder);

}  // namespace demo
