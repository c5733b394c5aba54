/*
 * Wraps the process heap. Allocations and resizes try once, compact the heap and try again through
 * RetryOnceAfterCompact, and HeapBlock fits this to the portable layer's size_t form. An
 * interlocked counter is raised and lowered by the MemCounter pair, and lowering it also compacts.
 */
#include "core/memory_blocks.h"

#include <windows.h>

#include "core/portable/alloc_retry.h"
#include "core/portable/sizes.h"

namespace {

LONG g_compactionDeferrals = 0;

void* TryHeapAlloc(uint32_t size, DWORD flags) {
    void* block = nullptr;
    quarls::RetryOnceAfterCompact(
        [&] { return (block = HeapAlloc(GetProcessHeap(), flags, size)) != nullptr; },
        MemCompact);
    return block;
}

}  // namespace

int MemAlloc(uint32_t size, void** out) {
    void* block = TryHeapAlloc(size, 0);
    if (out) *out = block;
    return block != nullptr;
}

int MemAllocZero(uint32_t size, void** out) {
    void* block = TryHeapAlloc(size, HEAP_ZERO_MEMORY);
    if (out) *out = block;
    return block != nullptr;
}

void* quarls::HeapBlock(size_t bytes, bool zeroed) {
    // The limit is checked on the size_t value, before the narrowing cast to 32 bits.
    if (bytes > quarls::kSizeLimit) return nullptr;
    void* block = nullptr;
    return (zeroed ? MemAllocZero(uint32_t(bytes), &block) : MemAlloc(uint32_t(bytes), &block))
               ? block
               : nullptr;
}

void MemFree(void** block) {
    if (!block || !*block) return;
    HeapFree(GetProcessHeap(), 0, *block);
    *block = nullptr;
}

void MemFreeBlock(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

int MemRealloc(uint32_t size, void** block) {
    if (!block) return 0;
    if (!*block) return MemAlloc(size, block);
    void* resized = nullptr;
    quarls::RetryOnceAfterCompact(
        [&] { return (resized = HeapReAlloc(GetProcessHeap(), 0, *block, size)) != nullptr; },
        MemCompact);
    // HeapReAlloc keeps the original block when it fails, so *block stays valid and unchanged.
    if (!resized) return 0;
    *block = resized;
    return 1;
}

uint32_t MemSize(void* block) {
    if (!block) return 0;
    SIZE_T size = HeapSize(GetProcessHeap(), 0, block);
    // HeapSize reports failure as (SIZE_T)-1, which becomes 0.
    return size == static_cast<SIZE_T>(-1) ? 0 : static_cast<uint32_t>(size);
}

void MemCompact() { HeapCompact(GetProcessHeap(), 0); }

void MemCounterUp() { InterlockedIncrement(&g_compactionDeferrals); }

void MemCounterDown() {
    LONG seen = g_compactionDeferrals;
    // Decrements only while positive, retrying with the value another thread left, so the count
    // never drops below 0; compaction runs even when nothing was decremented.
    while (seen > 0) {
        LONG was = InterlockedCompareExchange(&g_compactionDeferrals, seen - 1, seen);
        if (was == seen) break;
        seen = was;
    }
    MemCompact();
}
