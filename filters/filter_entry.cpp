// Loading one plug-in module into a filter entry, and the entry's strings in
// both text forms. Conversions between the forms use the library's code page
// (the text layer's ToAnsi/ToWide with TEXT_LIBRARY_CODE_PAGE, and the same
// code page for the string lists), so names follow SetCodePage.
#include "filters/filter_entry.h"

#include <cstring>
#include <cwchar>

#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "core/text_settings.h"
#include "text/text_conversion.h"

namespace quarls {
namespace {

// Returned for missing lists; never stored in a slot, so never freed.
const char* const kNoListA[] = {nullptr};
const wchar_t* const kNoListW[] = {nullptr};

template <class Fn>
Fn Export(HMODULE module, const char* name) {
    // The address goes through void* to reach the function-pointer type; null when the module
    // lacks the export.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The wide export when the plug-in has it, else the ANSI one: the entry
// gets exactly one of the two.
template <class Wide, class Ansi, class W, class A>
void TakePreferred(HMODULE module, const char* wideName, const char* ansiName, W& wide, A& ansi) {
    // When neither export exists, both slots keep the zero of the zero-filled entry.
    if (auto get = Export<Wide>(module, wideName)) {
        wide = get();
    } else if (auto get = Export<Ansi>(module, ansiName)) {
        ansi = get();
    }
}

size_t Length(const char* text) { return std::strlen(text); }
size_t Length(const wchar_t* text) { return std::wcslen(text); }

// Room for one character converted: up to three bytes in ANSI.
template <class To>
constexpr int64_t kUnitsPerChar = sizeof(To) == 1 ? 3 : 1;

// The length is passed explicitly, so no terminator is written; the return is the number of units
// written, 0 on failure.
int ConvertText(const wchar_t* text, int length, char* out, int room) {
    return WideCharToMultiByte(LibraryCodePage(), 0, text, length, out, room, nullptr, nullptr);
}
int ConvertText(const char* text, int length, wchar_t* out, int room) {
    return MultiByteToWideChar(LibraryCodePage(), 0, text, length, out, room);
}

// A converted list as one block: the pointer table with its terminating
// null, then the strings. Null when a size is out of range, memory is short
// or a string does not convert.
template <class To, class From>
const To* const* ConvertList(const From* const* list) {
    // The first pass totals worst-case units plus one terminator per string and stops once past
    // kSizeLimit: converting the wide list "ab", "c" reserves (2·3+1) + (1·3+1) = 11 bytes after a
    // table of three pointers.
    int64_t units = 0;
    size_t count = 0;
    for (; list[count]; ++count) {
        units += int64_t(Length(list[count])) * kUnitsPerChar<To> + 1;
        if (units > int64_t(kSizeLimit)) return nullptr;
    }
    // An empty result means the size was refused; the table counts the closing null pointer.
    const auto tableBytes = BlockBytes(int64_t(count) + 1, sizeof(To*));
    const auto textBytes = BlockBytes(units, sizeof(To));
    if (!tableBytes || !textBytes || *textBytes > kSizeLimit - *tableBytes) return nullptr;
    void* block = nullptr;
    if (!MemAllocZero(*tableBytes + *textBytes, &block)) return nullptr;
    auto table = static_cast<To**>(block);
    To* cursor = reinterpret_cast<To*>(static_cast<char*>(block) + *tableBytes);
    for (size_t i = 0; i < count; ++i) {
        const int length = int(Length(list[i]));
        table[i] = cursor;
        // Empty strings skip conversion, since a zero length would come back as 0 and read as
        // failure; their pointer lands on a zero unit.
        if (length > 0) {
            const int written =
                ConvertText(list[i], length, cursor, int(length * kUnitsPerChar<To>));
            if (written <= 0) {
                // One string that fails to convert drops the whole list.
                MemFreeBlock(block);
                return nullptr;
            }
            // Advances by what was written, which may be fewer units than reserved; the unused
            // tail stays zero.
            cursor += written;
        }
        ++cursor;  // the block is zero-filled: the terminator is there
    }
    // The table is the block's start, so freeing the returned pointer frees the strings too, as
    // FreeCopy does.
    return table;
}

// Single strings go through the text layer, lists through ConvertList; Cached picks the overload
// by the source's type.
const char* ConvertText(const wchar_t* text) { return ToAnsi(text, TEXT_LIBRARY_CODE_PAGE); }
const wchar_t* ConvertText(const char* text) { return ToWide(text, TEXT_LIBRARY_CODE_PAGE); }
const char* const* ConvertText(const wchar_t* const* list) { return ConvertList<char>(list); }
const wchar_t* const* ConvertText(const char* const* list) { return ConvertList<wchar_t>(list); }

// The string in `slot`, else the other form converted once and kept.
template <class T, class Other>
T Cached(FilterEntry& entry, T& slot, Other source, uint32_t copyBit, T none) {
    // A plug-in string or an earlier copy is returned as it is, so each slot converts at most
    // once.
    if (slot) return slot;
    if (!source) return none;
    T copy = ConvertText(source);
    // A failed conversion stores nothing, so a later call tries again.
    if (!copy) return none;
    slot = copy;
    // The bit makes ReleaseFilterEntry free this copy; unmarked slots belong to the plug-in.
    entry.allocated |= copyBit;
    return slot;
}

void FreeCopy(const FilterEntry& entry, uint32_t copyBit, const void* copy) {
    if (entry.allocated & copyBit) MemFreeBlock(const_cast<void*>(copy));
}

}  // namespace

// The required exports are checked before anything is allocated, so a rejected module costs only a
// load and an unload.
FilterEntry* LoadFilterEntry(const wchar_t* path, intptr_t userValue) {
    HMODULE module = LoadModule(path);
    if (!module) return nullptr;
    const auto create = Export<PluginCreateFilter>(module, "CreateFilter");
    const auto getID = Export<PluginValue>(module, "GetFilterID");
    // Only the presence of a name export is checked here; TakePreferred calls it further down.
    const bool named = Export<PluginTextW>(module, "GetFilterNameW") ||
                       Export<PluginTextA>(module, "GetFilterName");
    // Counts the terminator, which the memcpy below copies along with the path.
    const auto pathBytes = BlockBytes(int64_t(std::wcslen(path)) + 1, sizeof(wchar_t));
    FilterEntry* entry = nullptr;
    wchar_t* pathCopy = nullptr;
    // The entry is allocated zero-filled, which the TakePreferred calls and the allocated bits
    // rely on.
    if (!create || !getID || !named || !pathBytes || !MemAlloc(*pathBytes, &pathCopy) ||
        !MemAllocZero(sizeof(FilterEntry), &entry)) {
        MemFreeBlock(pathCopy);
        FreeLibrary(module);
        return nullptr;
    }
    std::memcpy(pathCopy, path, *pathBytes);
    entry->module = module;
    entry->pathW = pathCopy;
    entry->userValue = userValue;
    entry->createFilter = create;
    entry->canReadFile = Export<PluginCanReadFile>(module, "CanReadFile");
    const auto getPriority = Export<PluginValue>(module, "GetPriority");
    // Plug-ins without GetPriority get 8192; the manager's list is sorted ascending on this value.
    entry->priority = getPriority ? getPriority() : kDefaultFilterPriority;
    entry->filterID = getID();
    TakePreferred<PluginTextW, PluginTextA>(module, "GetFilterNameW", "GetFilterName", entry->nameW,
                                            entry->nameA);
    TakePreferred<PluginListW, PluginListA>(module, "GetFilterExtsW", "GetFilterExts", entry->extsW,
                                            entry->extsA);
    TakePreferred<PluginListW, PluginListA>(module, "GetDependenciesW", "GetDependencies",
                                            entry->depsW, entry->depsA);
    return entry;
}

void ReleaseFilterEntry(FilterEntry* entry) {
    if (!entry) return;
    // The module is null for entries whose module the manager keeps loaded or that have none; the
    // frees that follow touch only the manager's own blocks.
    if (entry->module) FreeLibrary(entry->module);
    // pathW is always the manager's copy, so it is freed without a bit.
    MemFreeBlock(const_cast<wchar_t*>(entry->pathW));
    FreeCopy(*entry, FILTER_COPY_PATH_A, entry->pathA);
    FreeCopy(*entry, FILTER_COPY_NAME_A, entry->nameA);
    FreeCopy(*entry, FILTER_COPY_EXTS_A, entry->extsA);
    FreeCopy(*entry, FILTER_COPY_DEPS_A, entry->depsA);
    FreeCopy(*entry, FILTER_COPY_NAME_W, entry->nameW);
    FreeCopy(*entry, FILTER_COPY_EXTS_W, entry->extsW);
    FreeCopy(*entry, FILTER_COPY_DEPS_W, entry->depsW);
    MemFreeBlock(entry);
}

const char* FilterNameA(FilterEntry& e) {
    return Cached(e, e.nameA, e.nameW, FILTER_COPY_NAME_A, "");
}
const wchar_t* FilterNameW(FilterEntry& e) {
    return Cached(e, e.nameW, e.nameA, FILTER_COPY_NAME_W, L"");
}
const char* FilterPathA(FilterEntry& e) {
    return Cached(e, e.pathA, e.pathW, FILTER_COPY_PATH_A, "");
}
const char* const* FilterExtsA(FilterEntry& e) {
    return Cached(e, e.extsA, e.extsW, FILTER_COPY_EXTS_A, kNoListA);
}
const wchar_t* const* FilterExtsW(FilterEntry& e) {
    return Cached(e, e.extsW, e.extsA, FILTER_COPY_EXTS_W, kNoListW);
}
const char* const* FilterDepsA(FilterEntry& e) {
    return Cached(e, e.depsA, e.depsW, FILTER_COPY_DEPS_A, kNoListA);
}
const wchar_t* const* FilterDepsW(FilterEntry& e) {
    return Cached(e, e.depsW, e.depsA, FILTER_COPY_DEPS_W, kNoListW);
}

bool HasPatternExtension(const wchar_t* name, const wchar_t* pattern) {
    // The pattern's extension is its text from the last dot; no dot, or a wildcard or path
    // separator in it, accepts every name, so "*.*" passes all.
    const wchar_t* wanted = std::wcsrchr(pattern, L'.');
    if (!wanted || std::wcspbrk(wanted, L"*?\\/")) return true;  // no fixed extension
    const wchar_t* found = std::wcsrchr(name, L'.');
    // Requires a case-insensitive match from the name's last dot: for "*.ift", "x.IFT" passes,
    // while "x.iftold" and a name without a dot do not.
    return found && lstrcmpiW(found, wanted) == 0;
}

}  // namespace quarls
