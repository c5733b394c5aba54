#include "frame/thread_apps.h"

#include <windows.h>

#include <new>

#include "frame/application.h"
#include "io/handle_list.h"
#include "surface/library_startup.h"

namespace quarls {

namespace {

// TLS_OUT_OF_INDEXES (-1) until the first application is created.
volatile LONG g_slot = LONG(TLS_OUT_OF_INDEXES);

DWORD CurrentSlot() { return DWORD(InterlockedCompareExchange(&g_slot, 0, 0)); }

// The library's unload: the unloading thread's list and the slot go.
void FreeThreadSlot() {
    FreeThreadApplications();
    const DWORD slot = DWORD(InterlockedExchange(&g_slot, LONG(TLS_OUT_OF_INDEXES)));
    if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
}

// The slot, allocated once even when several threads make their first
// application at the same time: the loser of the race frees its index.
DWORD AllocatedSlot() {
    const DWORD slot = CurrentSlot();
    if (slot != TLS_OUT_OF_INDEXES) return slot;
    // Installed before the slot is published, so that no thread can own a
    // list that its end would not free.
    SetThreadEndHandler(FreeThreadApplications);
    SetLibraryEndHandler(FreeThreadSlot);
    const DWORD made = TlsAlloc();
    if (made == TLS_OUT_OF_INDEXES) return made;
    const LONG before = InterlockedCompareExchange(&g_slot, LONG(made), LONG(TLS_OUT_OF_INDEXES));
    if (before == LONG(TLS_OUT_OF_INDEXES)) return made;
    TlsFree(made);
    return DWORD(before);
}

void FreeList(DWORD slot, CHandleList* list) {
    list->FreeAll();
    delete list;
    TlsSetValue(slot, nullptr);
}

}  // namespace

CHandleList* ThreadApplications() {
    const DWORD slot = CurrentSlot();
    return slot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<CHandleList*>(TlsGetValue(slot));
}

void FreeThreadApplications() {
    const DWORD slot = CurrentSlot();
    if (slot == TLS_OUT_OF_INDEXES) return;
    if (auto* list = static_cast<CHandleList*>(TlsGetValue(slot))) FreeList(slot, list);
}

bool AddThreadApplication(AppRecord* app) {
    const DWORD slot = AllocatedSlot();
    if (slot == TLS_OUT_OF_INDEXES) return false;
    auto* list = static_cast<CHandleList*>(TlsGetValue(slot));
    const bool made = list == nullptr;
    if (made) {
        list = new (std::nothrow) CHandleList;
        if (!list || !TlsSetValue(slot, list)) {
            delete list;
            return false;
        }
    }
    if (list->AddTail(reinterpret_cast<uintptr_t>(app)) != 0) return true;
    if (made) FreeList(slot, list);
    return false;
}

void RemoveThreadApplication(AppRecord* app) {
    const DWORD slot = CurrentSlot();
    if (slot == TLS_OUT_OF_INDEXES) return;
    auto* list = static_cast<CHandleList*>(TlsGetValue(slot));
    if (!list) return;
    list->Remove(list->Find(reinterpret_cast<uintptr_t>(app)));
    if (list->head == 0) FreeList(slot, list);
}

}  // namespace quarls
