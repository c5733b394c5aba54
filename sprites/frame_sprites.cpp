/*
 * Builds the sprite host that the portable sprite code uses for a frame: the frame's sprite pool,
 * the library heap, the application as image bank with its lookup, and surface release. Neighbour
 * tracking and the update list are both switched off when the application is in driver display
 * mode. Update rectangles reach the frame's update list only through AddFrameUpdate. Once
 * InstallSpriteSeams has run, the frame teardown deletes all of a frame's sprites through the host
 * built here.
 */
#include "sprites/frame_sprites.h"

#include "core/memory_blocks.h"
#include "frame/app_record.h"
#include "frame/app_seams.h"
#include "frame/frames.h"
#include "images/driver_images.h"
#include "sprites/portable/sprite_lifecycle.h"
#include "surface/surface_impl.h"

namespace quarls {
namespace {

// The bank is the AppRecord that HostOf stores in host.bank.
bool FindBankImage(void* bank, uint32_t id, ImageShape* shape) {
    const ImageEntryHeader* entry = FindImageEntry(static_cast<AppRecord*>(bank), int32_t(id));
    if (!entry) return false;
    *shape = {entry->width, entry->height, entry->hotSpotX, entry->hotSpotY};
    return true;
}

void ReleaseSurface(void* surface) { static_cast<cSurfaceImplementation*>(surface)->Delete(); }

void DeleteFrameSprites(FrameRecord* frame) { DeleteAllSprites(HostOf(frame)); }

}  // namespace

const SpriteAllocator& SpriteHeap() {
    // A function-local static, built on the first call and then shared by every host.
    static const SpriteAllocator heap{HeapBlock, MemFreeBlock};
    return heap;
}

SpriteHost HostOf(FrameRecord* frame) {
    AppRecord* app = frame ? frame->application : nullptr;
    SpriteHost host{};
    host.pool = frame ? static_cast<SpritePool*>(frame->spritePool) : nullptr;
    host.memory = SpriteHeap();
    // A frame without an application counts as not being in driver mode, so its neighbours are
    // tracked.
    host.tracksNeighbours = !app || !(app->displayMode & APP_MODE_DRIVER);
    host.findImage = app ? FindBankImage : nullptr;
    host.bank = app;
    host.releaseSurface = ReleaseSurface;
    return host;
}

UpdateList* UpdateListOf(FrameRecord* frame) {
    if (!frame || !frame->updateList) return nullptr;
    AppRecord* app = frame->application;
    if (app && (app->displayMode & APP_MODE_DRIVER)) return nullptr;
    return static_cast<UpdateList*>(frame->updateList);
}

void AddFrameUpdate(FrameRecord* frame, const SpriteRect& rect) {
    if (UpdateList* list = UpdateListOf(frame)) {
        // The frame's FRAME_CONTAIN_UPDATES flag is passed through to AddUpdate.
        AddUpdate(*list, rect, frame->frameFlags & FRAME_CONTAIN_UPDATES);
    }
}

bool IsDriverSurface(FrameRecord* frame) {
    if (!frame || !frame->frameSurfaceImpl) return false;
    return IsDriverSurfaceKind(frame->frameSurfaceImpl->GetKind());
}

void InstallSpriteSeams() { AppSeams().deleteFrameSprites = DeleteFrameSprites; }

}  // namespace quarls
