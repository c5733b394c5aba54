// The resource bank of an application: its six tables under the
// application's handle, items allocated from the process heap, and the
// display-driver copies of images that expire when no longer drawn.
#pragma once

#include <cstdint>

#include "bank/portable/bank_tables.h"
#include "frame/app_record.h"

// A display-driver copy of an image (table 4). Its own layout on x86-64:
// the fields after the widened pointer move on.
struct DriverSurfaceItem {
    quarls::BankItemHeader header;
    cSurfaceImplementation* surface;
    uint32_t flags;     // the driver-image flags it was made with; bit 0: keep
    uint32_t lastUse;   // millisecond time of the last draw
    int32_t drawCount;  // the application's draw counter at the last use
};
constexpr int32_t kDriverSurfaceHeaderBytes = int32_t(sizeof(DriverSurfaceItem));
constexpr uint32_t kDriverSurfaceKeep = 0x1;
constexpr int32_t kDriverSurfaceKindShared = 26;
#if defined(__i386__)
static_assert(offsetof(DriverSurfaceItem, surface) == 16 &&
                  offsetof(DriverSurfaceItem, flags) == 20 &&
                  offsetof(DriverSurfaceItem, lastUse) == 24 &&
                  offsetof(DriverSurfaceItem, drawCount) == 28 && kDriverSurfaceHeaderBytes == 32,
              "layout");
#endif

// Exported.
void* GetBankItem(AppRecord* app, int32_t table, int32_t id);
int32_t GetBankCount(AppRecord* app, int32_t table);
int32_t ReleaseBankTable(AppRecord* app, int32_t table);
int32_t MarkBankTable(AppRecord* app, int32_t table);
int32_t UnmarkBankTable(AppRecord* app, int32_t table);
int32_t ReleaseDriverResources(AppRecord* app, int32_t table);

namespace quarls {

// The loaders' operations; 0 (or -1 for releases, as the tables say) for a
// null application.
int32_t AddBankItem(AppRecord* app, int32_t table, int32_t headerSize, int32_t dataSize,
                    uint32_t allocFlags, const void* source);
int32_t SetBankItem(AppRecord* app, int32_t table, int32_t id, int32_t headerSize,
                    int32_t dataSize, uint32_t allocFlags, const void* source);
int32_t ReleaseBankItem(AppRecord* app, int32_t table, int32_t id);
int32_t AddBankReference(AppRecord* app, int32_t table, int32_t id);
int32_t FindBankDuplicate(AppRecord* app, int32_t table, const void* item);

// Examines up to 101 slots of table 4 from the application's expiry cursor
// and frees the copies that are not kept, not shared (kind 26) and unused
// for more than 10000 ms at time `now`; the cursor moves on.
void ExpireDriverSurfaces(AppRecord* app, uint32_t now);

// Frees the copies that are not kept, not shared (kind 26) and whose draw
// count at their last use is more than 4 below the application's counter.
void ExpireUndrawnDriverSurfaces(AppRecord* app);

// Frees every table, images with their derived tables first, then fonts,
// then sounds, as an application's destruction does.
void ReleaseAllBankTables(AppRecord* app);

}  // namespace quarls
