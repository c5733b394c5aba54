#include "frame/app_teardown.h"

#include "frame/app_bank.h"
#include "frame/app_seams.h"
#include "frame/frames.h"
#include "io/handle_list.h"
#include "surface/shared_palette.h"
#include "surface/surface_impl.h"

namespace quarls {

namespace {

// The list changes under the loop: a frame takes its child frames with it,
// so the loop always starts again from the head. A frame that stays (its
// window belongs to another thread and cannot be destroyed from here) is
// dropped from the list so that the loop ends.
void DestroyAllFrames(AppRecord* app) {
    CHandleList* frames = app->frames;
    while (frames && frames->head != 0) {
        const uint32_t first = frames->head;
        const uintptr_t frame = frames->GetData(first);
        DestroyFrame(reinterpret_cast<FrameRecord*>(frame));
        if (frames->head == first && frames->GetData(first) == frame) frames->Remove(first);
    }
}

}  // namespace

void ReleaseApplicationContents(AppRecord* app) {
    AppSeams().stopApplicationSounds(app);
    DestroyAllFrames(app);
    ReleaseAllBankTables(app);
    AppSeams().releaseDriverObjectResources(app);
    AppSeams().releaseDriverObjects(app);
    ReleasePalette(app->palette);
    app->palette = nullptr;
    app->paletteColorCount = 0;
    if (app->workSurface) app->workSurface->Delete();
    app->workSurface = nullptr;
}

}  // namespace quarls
