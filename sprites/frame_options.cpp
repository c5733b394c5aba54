// The frame options (the sprite pool's capacity, the application's flags
// word, the display options), the layer table, and two entry points kept
// for callers that import them.
#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "frame/app_record.h"
#include "frame/vertical_blank.h"
#include "sprites/frame_sprites.h"
#include "sprites/portable/sprite_lifecycle.h"
#include "sprites/portable/sprite_pool.h"
#include "sprites/sprites.h"

namespace {

// Any other option code reaches the default case and returns 1 with no effect.
enum : int32_t {
    kOptionSpriteCapacity = 1,
    kOptionSetAppFlags = 2,
    kOptionGetAppFlags = 4,
    kOptionGetDisplayOptions = 9,
    kOptionSetDisplayOptions = 10,
};
// The bit in displayOptions that asks for waiting on the vertical blank.
constexpr uint16_t kWaitForVerticalBlank = 0x8;

// A new pool replaces the old one only once it exists; the old pool's
// sprites are deleted (their lists, surfaces and owners released) first.
int32_t ReplaceSpritePool(FrameRecord* frame, int32_t count) {
    // The size comes from `count`, not `value`. If the new pool cannot be made, the old pool and
    // its sprites stay and 0 is returned.
    quarls::SpritePool* pool = quarls::NewSpritePool(quarls::SpriteHeap(), count);
    if (!pool) return 0;
    // The sprites are deleted before their pool is freed.
    quarls::DeleteAllSprites(quarls::HostOf(frame));
    MemFree(&frame->spritePool);
    frame->spritePool = pool;
    return 1;
}

void SetDisplayOptions(FrameRecord* frame, int32_t value) {
    // Only the low 16 bits are kept. For example, 0x10008 becomes 0x0008.
    frame->displayOptions = uint16_t(value);
    if (!(frame->displayOptions & kWaitForVerticalBlank)) return;
    AppRecord* app = frame->application;
    // In driver mode the bit stays set, and no vertical blank object is made.
    if (app && (app->displayMode & APP_MODE_DRIVER)) return;  // the driver paces itself
    if (app && !app->verticalBlank) app->verticalBlank = quarls::CreateVerticalBlank();
    // Without an application, or when no vertical blank object could be made, the wait bit is
    // cleared, so the stored options never ask for a wait that nothing can serve.
    if (!app || !app->verticalBlank) frame->displayOptions &= ~kWaitForVerticalBlank;
}

}  // namespace

// `count` is used only for the sprite capacity option. `value` carries the flags for the other
// options.
int32_t SetFrameOption(FrameRecord* frame, int32_t option, int32_t value, int32_t count) {
    if (!frame) return 0;
    AppRecord* app = frame->application;
    switch (option) {
        case kOptionSpriteCapacity: return ReplaceSpritePool(frame, count);
        case kOptionSetAppFlags:
            if (app) app->appFlags = uint16_t(value);
            return 1;
        case kOptionGetAppFlags: return app ? app->appFlags : 0;
        case kOptionGetDisplayOptions: return frame->displayOptions;
        case kOptionSetDisplayOptions: SetDisplayOptions(frame, value); return 1;
        default: return 1;
    }
}

// A count of zero or less frees the table and leaves the count at 0. If the size cannot be
// computed or the allocation fails, the old table and count are kept.
void SetLayerCount(FrameRecord* frame, int32_t count) {
    if (!frame) return;
    LayerEntry* table = nullptr;
    if (count > 0) {
        const std::optional<uint32_t> bytes = quarls::BlockBytes(count, sizeof(LayerEntry));
        if (!bytes || !MemAllocZero(*bytes, &table)) return;  // the old table stays
        for (int32_t i = 0; i < count; ++i) quarls::InitLayerEntry(table[i]);
    }
    MemFree(&frame->layerTable);
    frame->layerTable = table;
    // A negative count is stored as 0, so GetLayerEntry rejects every index.
    frame->layerCount = count > 0 ? count : 0;
}

// Indices from 0 to layerCount - 1 are valid. Any other index, or a null frame, gives null.
LayerEntry* GetLayerEntry(FrameRecord* frame, int32_t index) {
    if (!frame || index < 0 || index >= frame->layerCount) return nullptr;
    return static_cast<LayerEntry*>(frame->layerTable) + index;
}

void SetLayerEffect(FrameRecord* frame, int32_t index, int32_t effect, uintptr_t parameter,
                    uint32_t flags) {
    LayerEntry* entry = GetLayerEntry(frame, index);
    if (!entry) return;
    entry->effect = effect;
    entry->parameter = parameter;
    entry->flags = flags;
}

// Both entries ignore their arguments and return 0.
int32_t ReservedSpriteEntry5(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) { return 0; }
int32_t ReservedSpriteEntry10(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                              uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
    return 0;
}
