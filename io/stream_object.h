// Slot 0 of the exported stream classes: one scalar-deleting destructor that
// takes a flags word (bit 0: free the memory), as callers built with the
// platform's own compiler expect, instead of GCC's two destructor slots.
#pragma once

#include <cstdint>
#include <new>

namespace quarls {

template <class T>
inline T* DestroyStreamObject(T* self, uint32_t deleteFlags) {
    self->~T();
    if (deleteFlags & 1) ::operator delete(static_cast<void*>(self));
    return self;
}

}  // namespace quarls
