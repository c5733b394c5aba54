// What the fake display-driver modules built by the tests share: the base
// implementation class of the library copy that calls them. A module imports
// nothing from the library; it finds that copy from a caller's address and
// binds its exported constructor, destructor body and virtual table (ordinals
// 836, 838, 842), so its surfaces are laid out and dispatched like the
// library's own. A module then replaces the virtual-table slots it fakes.
#pragma once

#include <windows.h>

#include <cstring>

#if defined(__i386__)
#define FAKE_THISCALL __attribute__((thiscall))
#else
#define FAKE_THISCALL
#endif

namespace fake_driver {

using BaseCtor = void(FAKE_THISCALL*)(void* self);
using BaseDtor = void(FAKE_THISCALL*)(void* self);
constexpr int kSlots = 112;

struct BaseClass {
    BaseCtor construct = nullptr;
    BaseDtor destroy = nullptr;
    void* vtable[kSlots] = {};
};

// Binds to the library copy that holds callerAddress, copying its base
// virtual table; false when the copy or its exports cannot be found.
inline bool BindBaseClass(void* callerAddress, BaseClass* base) {
    HMODULE library = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(callerAddress), &library))
        return false;
    auto proc = [library](int ordinal) {
        return reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal)));
    };
    base->construct = reinterpret_cast<BaseCtor>(proc(836));
    base->destroy = reinterpret_cast<BaseDtor>(proc(838));
    auto* table = static_cast<void* const*>(proc(842));
    if (!base->construct || !base->destroy || !table) return false;
    std::memcpy(base->vtable, table, sizeof(base->vtable));
    return true;
}

}  // namespace fake_driver
