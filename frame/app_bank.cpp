/*
 * Binds the bank-table functions to an AppRecord's bank and a process-heap allocator, so callers
 * pass the application instead of the bank. An item of the display-driver surface table holds a
 * surface that must be deleted before the item's memory goes. ReleaseDriverSurface does this on
 * table release, on the last reference and on expiry. Two expiry passes free surface copies that
 * are neither kept nor part of a shared atlas. One frees by idle time, a bounded slice per call
 * from a cursor stored in the record; the other frees by draws since last use, over the whole
 * table.
 */
#include "frame/app_bank.h"

#include <windows.h>

#include <initializer_list>

#include "core/memory_blocks.h"
#include "frame/app_seams.h"
#include "surface/surface_impl.h"

namespace {

void* Allocate(size_t bytes, bool zeroed) {
    // Sizes above 0x7FFFFFFF are refused, because the memory functions take a 32-bit count.
    if (bytes > 0x7FFFFFFF) return nullptr;
    void* block = nullptr;
    if (zeroed) MemAllocZero(uint32_t(bytes), &block);
    else MemAlloc(uint32_t(bytes), &block);
    return block;
}
const quarls::BankAllocator kProcessHeap{Allocate, MemFreeBlock};

// A display-driver copy gives its surface back before its item goes.
void ReleaseDriverSurface(int32_t table, void* item, void*) {
    // Items of other tables pass through untouched, so this can serve as the release callback for
    // any table.
    if (table != quarls::kBankDriverSurfaces) return;
    auto* copy = static_cast<DriverSurfaceItem*>(item);
    if (copy->surface) copy->surface->Delete();
    // Cleared so that a later call on the same item deletes nothing twice.
    copy->surface = nullptr;
}

// Copies that may expire: not kept, and not a place in a shared atlas,
// which lives until the driver resources are released.
bool MayExpire(const DriverSurfaceItem* copy) {
    return !(copy->flags & kDriverSurfaceKeep) &&
           !(copy->surface && copy->surface->GetKind() == kDriverSurfaceKindShared);
}

// HeapCompact returns the size of the largest committed free block, and ReleaseBankTable passes
// that on.
int32_t CompactHeap() { return int32_t(HeapCompact(GetProcessHeap(), 0)); }

}  // namespace

void* GetBankItem(AppRecord* app, int32_t table, int32_t id) {
    return app ? quarls::GetBankItem(app->bank, table, id) : nullptr;
}

int32_t GetBankCount(AppRecord* app, int32_t table) {
    return app ? quarls::GetBankCount(app->bank, table) : 0;
}

int32_t ReleaseBankTable(AppRecord* app, int32_t table) {
    if (app) quarls::FreeBankTable(app->bank, kProcessHeap, table, ReleaseDriverSurface, nullptr);
    return CompactHeap();
}

// -1 names no table and only counts the deferral; other values outside
// 0..5 touch no table either.
int32_t MarkBankTable(AppRecord* app, int32_t table) {
    if (app && table != -1) quarls::SetBankTableMark(app->bank, table, true);
    // The counter moves even when there is no application or no table.
    MemCounterUp();
    return 0;
}

int32_t UnmarkBankTable(AppRecord* app, int32_t table) {
    if (app && table != -1) quarls::SetBankTableMark(app->bank, table, false);
    MemCounterDown();  // also compacts the heap
    return 0;
}

int32_t ReleaseDriverResources(AppRecord* app, int32_t table) {
    // Only the driver surface table is handled. Shared-atlas copies are freed between the two
    // driver releases, and other copies stay.
    if (!app || table != quarls::kBankDriverSurfaces) return 0;
    quarls::AppSeams().releaseDriverObjectResources(app);
    const quarls::BankTable* t = app->bank.tables[table];
    for (int32_t slot = 0; t && slot < t->capacity; ++slot)
        quarls::FreeBankItemIf(
            app->bank, kProcessHeap, table, slot,
            [](void* item, void*) {
                auto* copy = static_cast<DriverSurfaceItem*>(item);
                if (!copy->surface || copy->surface->GetKind() != kDriverSurfaceKindShared)
                    return false;
                ReleaseDriverSurface(quarls::kBankDriverSurfaces, item, nullptr);
                return true;
            },
            nullptr);
    quarls::AppSeams().releaseDriverObjects(app);
    return 0;
}

namespace quarls {

int32_t AddBankItem(AppRecord* app, int32_t table, int32_t headerSize, int32_t dataSize,
                    uint32_t allocFlags, const void* source) {
    return app ? AddBankItem(app->bank, kProcessHeap, table, headerSize, dataSize, allocFlags, source)
               : 0;
}

int32_t SetBankItem(AppRecord* app, int32_t table, int32_t id, int32_t headerSize,
                    int32_t dataSize, uint32_t allocFlags, const void* source) {
    return app ? SetBankItem(app->bank, kProcessHeap, table, id, headerSize, dataSize, allocFlags,
                             source)
               : 0;
}

int32_t ReleaseBankItem(AppRecord* app, int32_t table, int32_t id) {
    if (!app) return -1;
    // A display-driver copy gives its surface back with its last reference.
    void* item = GetBankItem(app->bank, table, id);
    // A referenceCount of 1 or less means this release drops the last reference.
    if (item && table == kBankDriverSurfaces &&
        static_cast<BankItemHeader*>(item)->referenceCount <= 1)
        ReleaseDriverSurface(table, item, nullptr);
    return ReleaseBankItem(app->bank, kProcessHeap, table, id);
}

int32_t AddBankReference(AppRecord* app, int32_t table, int32_t id) {
    return app ? AddBankReference(app->bank, table, id) : 0;
}

int32_t FindBankDuplicate(AppRecord* app, int32_t table, const void* item) {
    return app ? FindBankDuplicate(app->bank, table, item) : 0;
}

void ExpireDriverSurfaces(AppRecord* app, uint32_t now) {
    if (!app) return;
    const BankTable* t = app->bank.tables[kBankDriverSurfaces];
    if (!t || t->capacity <= 0) return;
    int32_t cursor = app->bankExpiryCursor;
    // Examines 101 slots per call, wrapping at capacity: with capacity 50 and cursor 30 it
    // examines 30..49, 0..49 and 0..30, then stores 31.
    for (int examined = 0; examined < 101; ++examined) {
        if (cursor < 0 || cursor >= t->capacity) cursor = 0;
        FreeBankItemIf(
            app->bank, kProcessHeap, kBankDriverSurfaces, cursor,
            [](void* item, void* time) {
                auto* copy = static_cast<DriverSurfaceItem*>(item);
                // Unsigned millisecond arithmetic: the clock may wrap.
                const uint32_t idle = *static_cast<uint32_t*>(time) - copy->lastUse;
                if (idle <= 10000 || !MayExpire(copy)) return false;
                ReleaseDriverSurface(kBankDriverSurfaces, item, nullptr);
                return true;
            },
            &now);
        ++cursor;
    }
    // The cursor carries over to the next call, and a cursor that reached capacity restarts at 0.
    app->bankExpiryCursor = cursor >= t->capacity ? 0 : cursor;
}

void ExpireUndrawnDriverSurfaces(AppRecord* app) {
    if (!app) return;
    // The table is read again after each release: the surfaces are driver code.
    const BankTable* t = nullptr;
    for (int32_t slot = 0; (t = app->bank.tables[kBankDriverSurfaces]) && slot < t->capacity;
         ++slot)
        FreeBankItemIf(
            app->bank, kProcessHeap, kBankDriverSurfaces, slot,
            [](void* item, void* record) {
                auto* copy = static_cast<DriverSurfaceItem*>(item);
                // Wrapping arithmetic: the counter may pass 2^31.
                const int32_t draws =
                    int32_t(uint32_t(static_cast<AppRecord*>(record)->drawCounter) -
                            uint32_t(copy->drawCount));
                if (draws <= 4 || !MayExpire(copy)) return false;
                ReleaseDriverSurface(kBankDriverSurfaces, item, nullptr);
                return true;
            },
            app);
}

void ReleaseAllBankTables(AppRecord* app) {
    if (!app) return;
    // The driver surface table is not in this list.
    for (int32_t table : {kBankImages, kBankFonts, kBankSounds})
        FreeBankTable(app->bank, kProcessHeap, table, ReleaseDriverSurface, nullptr);
}

}  // namespace quarls
