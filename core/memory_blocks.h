// Memory blocks from the process heap, used throughout the library. An
// allocation or resize that fails compacts the heap once and tries again.
// Sizes are 32-bit. Exported; plain cdecl functions.
#pragma once

#include <cstddef>
#include <cstdint>

// Allocates size bytes into *out (null on failure); returns 1 or 0.
int MemAlloc(uint32_t size, void** out);
// The same with a zero-filled block.
int MemAllocZero(uint32_t size, void** out);
// Frees *block when it is not null and sets it to null.
void MemFree(void** block);
// Frees block when it is not null; the caller's pointer is not changed.
void MemFreeBlock(void* block);
// Resizes *block to size bytes (allocates when *block is null); returns 1 or
// 0, leaving the old block in place on failure.
int MemRealloc(uint32_t size, void** block);
// Size of a block from the process heap; 0 for null.
uint32_t MemSize(void* block);
// Compacts the process heap.
void MemCompact();
// Process-wide count of compaction deferrals (nothing in the library reads
// it); the decrement, which stops at zero, also compacts the heap.
void MemCounterUp();
void MemCounterDown();

namespace quarls {
// The process heap in the shape of the portable layer's allocators
// (allocate, release): a block of `bytes` (zero-filled when asked), null
// when it fails or the size is beyond the library's size limit.
void* HeapBlock(size_t bytes, bool zeroed);
}  // namespace quarls

// Typed conveniences for the library's own code.
template <class T>
inline int MemAlloc(uint32_t size, T** out) {
    void* p = nullptr;
    int ok = MemAlloc(size, &p);
    *out = static_cast<T*>(p);
    return ok;
}
template <class T>
inline int MemAllocZero(uint32_t size, T** out) {
    void* p = nullptr;
    int ok = MemAllocZero(size, &p);
    *out = static_cast<T*>(p);
    return ok;
}
template <class T>
inline void MemFree(T** block) {
    void* p = const_cast<void*>(static_cast<const void*>(*block));
    MemFree(&p);
    *block = nullptr;
}
