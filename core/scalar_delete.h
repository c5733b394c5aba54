// Slot 0 of every exported polymorphic class: one scalar-deleting destructor
// that takes a flags word (bit 0: free the memory), as callers built with the
// platform's own compiler expect, in place of GCC's two destructor slots.
// Each class's slot 0 runs its own destructor chain through this.
#pragma once

#include <cstdint>
#include <new>

namespace quarls {

template <class T>
inline T* ScalarDelete(T* self, uint32_t deleteFlags) {
    self->~T();
    if (deleteFlags & 1) ::operator delete(static_cast<void*>(self));
    return self;
}

}  // namespace quarls
