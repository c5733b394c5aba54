// One loaded plug-in module as the filter manager keeps it: the module, its
// path, the strings and values its exports gave at load time, and the copies
// the manager converted into the other text form on request.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

class CInputFile;

// The plug-in contract's entry points, plain cdecl functions looked up by
// name: "CreateFilter", "CanReadFile", "GetFilterID", "GetPriority",
// "GetFilterName"/"GetFilterNameW", "GetFilterExts"/"GetFilterExtsW",
// "GetDependencies"/"GetDependenciesW".
using PluginCreateFilter = void*(__cdecl*)(intptr_t userValue);
using PluginCanReadFile = int32_t(__cdecl*)(CInputFile* input);
using PluginValue = uint32_t(__cdecl*)();
using PluginTextA = const char*(__cdecl*)();
using PluginTextW = const wchar_t*(__cdecl*)();
using PluginListA = const char* const*(__cdecl*)();
using PluginListW = const wchar_t* const*(__cdecl*)();

// Bits of FilterEntry::allocated: the strings the manager made and frees.
enum FilterEntryCopies : uint32_t {
    FILTER_COPY_NAME_A = 0x01,
    FILTER_COPY_EXTS_A = 0x02,
    FILTER_COPY_DEPS_A = 0x04,
    FILTER_COPY_PATH_A = 0x08,
    FILTER_COPY_NAME_W = 0x10,
    FILTER_COPY_EXTS_W = 0x20,
    FILTER_COPY_DEPS_W = 0x40,
};

constexpr uint32_t kDefaultFilterPriority = 8192;

// Zero-filled when created. Strings not marked in `allocated` belong to the
// plug-in and live as long as the module is loaded; pathW is always the
// manager's.
struct FilterEntry {
    HMODULE module;
    const char* pathA;
    const char* nameA;
    const char* const* extsA;
    const char* const* depsA;
    const wchar_t* pathW;
    const wchar_t* nameW;
    const wchar_t* const* extsW;
    const wchar_t* const* depsW;
    uint32_t priority;   // ascending order in the list, compared unsigned
    intptr_t userValue;  // passed to every CreateFilter call
    uint32_t filterID;
    uint32_t allocated;  // FILTER_COPY_* bits
    PluginCreateFilter createFilter;
    PluginCanReadFile canReadFile;  // null when the plug-in has none
};

#if defined(__i386__)
static_assert(offsetof(FilterEntry, module) == 0, "layout");
static_assert(offsetof(FilterEntry, pathA) == 4, "layout");
static_assert(offsetof(FilterEntry, nameA) == 8, "layout");
static_assert(offsetof(FilterEntry, extsA) == 12, "layout");
static_assert(offsetof(FilterEntry, depsA) == 16, "layout");
static_assert(offsetof(FilterEntry, pathW) == 20, "layout");
static_assert(offsetof(FilterEntry, nameW) == 24, "layout");
static_assert(offsetof(FilterEntry, extsW) == 28, "layout");
static_assert(offsetof(FilterEntry, depsW) == 32, "layout");
static_assert(offsetof(FilterEntry, priority) == 36, "layout");
static_assert(offsetof(FilterEntry, userValue) == 40, "layout");
static_assert(offsetof(FilterEntry, filterID) == 44, "layout");
static_assert(offsetof(FilterEntry, allocated) == 48, "layout");
static_assert(offsetof(FilterEntry, createFilter) == 52, "layout");
static_assert(offsetof(FilterEntry, canReadFile) == 56, "layout");
static_assert(sizeof(FilterEntry) == 60, "layout");
#endif

namespace quarls {

// Loads the module at `path` (an absolute path, so the DLL search order
// plays no part) and reads the contract's exports into a new entry; null,
// with the module unloaded again, when it lacks "CreateFilter",
// "GetFilterID" or both name functions, or when memory is short.
FilterEntry* LoadFilterEntry(const wchar_t* path, intptr_t userValue);
// Unloads the module and frees the path, the copies and the entry.
void ReleaseFilterEntry(FilterEntry* entry);

// The strings in the requested text form, converted from the other form on
// first request and kept in the entry; "" or an empty list when the plug-in
// gave none or the conversion fails.
const char* FilterNameA(FilterEntry& entry);
const wchar_t* FilterNameW(FilterEntry& entry);
const char* FilterPathA(FilterEntry& entry);
const char* const* FilterExtsA(FilterEntry& entry);
const wchar_t* const* FilterExtsW(FilterEntry& entry);
const char* const* FilterDepsA(FilterEntry& entry);
const wchar_t* const* FilterDepsW(FilterEntry& entry);

// Whether a file name found for a find pattern has the pattern's extension
// exactly (case ignored); true when the pattern's extension has wildcards.
// The system's find functions also match short 8.3 aliases, so "x.iftold"
// turns up for "*.ift": this check leaves it out.
bool HasPatternExtension(const wchar_t* name, const wchar_t* pattern);

}  // namespace quarls
