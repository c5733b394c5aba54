// Writing an image plug-in: a DLL whose file name ends in ".ift", found and
// loaded by the library's image filter manager.
//
// The module exports plain C functions, looked up by these exact names:
//
//   "CreateFilter"     required  user value -> new filter object or null
//   "GetFilterID"      required  -> four-character code of the format
//   "GetFilterNameW"   one of    -> zero-terminated name (the wide one is
//   "GetFilterName"    the two      preferred; the ANSI one is used only
//                                   when the wide one is missing)
//   "CanReadFile"      optional  input stream -> nonzero for this format
//                                (the library puts the stream back)
//   "GetPriority"      optional  -> unsigned sort key, 8192 by default;
//                                lower comes first
//   "GetFilterExtsW"   optional  -> null-terminated list of extensions
//   "GetFilterExts"              without wildcard (the wide one preferred)
//   "GetDependenciesW" optional  -> null-terminated list of modules the
//   "GetDependencies"            plug-in needs
//
// Entry points are extern "C", __cdecl and exported with
// __declspec(dllexport) (QUARLS_PLUGIN_EXPORT below); strings they return
// belong to the plug-in and stay valid while it is loaded. "CreateFilter"
// returns an object derived from CFilterImpl (sdk/filter_impl.h); the
// library destroys it through its Release slot.
//
// Linking: the import library generated from the library's ordinal table
// (<build>/sdk/libquarls.a, every member imported by ordinal), -fno-rtti
// (the library exports no type information), and the static runtime
// (-static -static-libgcc -static-libstdc++) so that the module needs
// nothing beside it.
#pragma once

#include <cstdint>

#include "sdk/filter_impl.h"
#include "sdk/streams.h"

#define QUARLS_PLUGIN_EXPORT extern "C" __declspec(dllexport)

// The four-character code whose bytes, in memory order, spell `code`.
constexpr uint32_t FourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

// The value given to the manager's Initialize, passed to every CreateFilter.
using PluginUserValue = intptr_t;

// A filter class's destruction for the library: slot 0 (the single
// scalar-deleting destructor) and Release run the derived class's own
// destructor. Derive the plug-in's class from PluginFilter<Class> (or
// PluginFilter<Class, Base> for a Base derived from CFilterImpl) and declare
// it final.
template <class Derived, class Base = CFilterImpl>
class PluginFilter : public Base {
public:
    Base* ScalarDeletingDestructor(uint32_t deleteFlags) override {
        Derived* self = static_cast<Derived*>(this);
        self->~Derived();
        if (deleteFlags & 1) ::operator delete(self);
        return this;
    }
    void Release() override { delete static_cast<Derived*>(this); }
};
