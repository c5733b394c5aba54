// Zero-filled memory blocks shared by reference count. An effect and its
// copies point at the same parameter table and record block; the count sits
// in a hidden header before the bytes, so the pointer callers and display
// drivers read is the block itself and the effect's layout stays as it is.
// Used by one thread at a time, like the effects that hold them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarls {

// A new zero-filled block of `bytes` bytes (at least 1) held once; null when
// memory is short or the size cannot be represented.
void* SharedBlockAlloc(size_t bytes);
// One more holder; nothing for null.
void SharedBlockRetain(void* block);
// One holder less; the last one frees the block. Nothing for null.
void SharedBlockRelease(void* block);

// The hidden header; 16 bytes keep the payload aligned for any field a
// driver's record holds.
struct alignas(16) SharedBlockHeader {
    uint32_t holders;
};

// Number of holders (0 for null); inline so tests across the library
// boundary can read it.
inline uint32_t SharedBlockHolders(const void* block) {
    if (!block) return 0;
    return reinterpret_cast<const SharedBlockHeader*>(static_cast<const unsigned char*>(block) -
                                                      sizeof(SharedBlockHeader))
        ->holders;
}

}  // namespace quarls
