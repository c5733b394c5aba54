// The filter managers: finding and loading the plug-in modules of a folder,
// the entry list sorted by priority, and the questions and factories served
// from it.
#include "filters/filter_mgr.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "core/scalar_delete.h"
#include "core/vtable_exports.h"
#include "filters/filter_entry.h"
#include "io/input_file.h"
#include "sdk/filter_impl.h"
#include "sdk/sound_filter.h"
#include "text/text_conversion.h"

namespace {

constexpr uint32_t FourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
           uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

const char* const kNoListA[] = {nullptr};
const wchar_t* const kNoListW[] = {nullptr};

FilterEntry* Item(const CEntryList& list, int32_t index) {
    return reinterpret_cast<FilterEntry*>(list.items[index]);
}

// `first` followed by `second` in a new block; null when memory is short.
wchar_t* Join(const wchar_t* first, const wchar_t* second) {
    const size_t a = std::wcslen(first), b = std::wcslen(second);
    const auto bytes = quarls::BlockBytes(int64_t(a) + int64_t(b) + 1, sizeof(wchar_t));
    wchar_t* out = nullptr;
    if (!bytes || !MemAlloc(*bytes, &out)) return nullptr;
    std::memcpy(out, first, a * sizeof(wchar_t));
    std::memcpy(out + a, second, (b + 1) * sizeof(wchar_t));
    return out;
}

// The folder as an absolute path ending in a backslash, so that modules are
// loaded from exactly there and never looked up through the DLL search
// order; the empty folder is the current directory.
wchar_t* AbsoluteFolder(const wchar_t* folder) {
    if (!*folder) folder = L".";
    const DWORD needed = GetFullPathNameW(folder, 0, nullptr, nullptr);
    const auto bytes = quarls::BlockBytes(int64_t(needed) + 1, sizeof(wchar_t));
    wchar_t* out = nullptr;
    if (needed == 0 || !bytes || !MemAlloc(*bytes, &out)) return nullptr;
    const DWORD length = GetFullPathNameW(folder, needed, out, nullptr);
    if (length == 0 || length >= needed) {
        MemFreeBlock(out);
        return nullptr;
    }
    if (out[length - 1] != L'\\') {
        out[length] = L'\\';
        out[length + 1] = 0;
    }
    return out;
}

// Before the first entry of greater or equal priority (unsigned), so among
// equal priorities the module found last comes first.
bool InsertByPriority(CEntryList& list, FilterEntry* entry) {
    if (!ReserveEntries(&list, list.count + 1)) return false;
    int32_t at = 0;
    while (at < list.count && Item(list, at)->priority < entry->priority) ++at;
    std::memmove(list.items + at + 1, list.items + at, size_t(list.count - at) * sizeof(uintptr_t));
    list.items[at] = reinterpret_cast<uintptr_t>(entry);
    ++list.count;
    return true;
}

// The plug-in's format test, with the stream put back where it was.
int32_t AskPlugin(const FilterEntry& entry, CInputFile* input) {
    if (!entry.canReadFile || !input) return 0;
    const uint32_t position = input->GetPosition();
    const int32_t answer = entry.canReadFile(input);
    if (input->GetPosition() != position) input->Seek(int32_t(position), FILE_SEEK_FROM_START);
    return answer;
}

// Frees the entries and the list; with `unload`, unloads the modules too.
void DropEntries(CEntryList*& list, bool unload) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) {
        FilterEntry* entry = Item(*list, i);
        if (!unload) entry->module = nullptr;
        quarls::ReleaseFilterEntry(entry);
    }
    MemFreeBlock(list->items);
    MemFreeBlock(list);
    list = nullptr;
}

}  // namespace

CFilterMgr::CFilterMgr() : entries(nullptr) {}

// The entry list's memory goes, but the modules stay loaded: owners unload
// them with Free before destroying a manager.
CFilterMgr::~CFilterMgr() { DropEntries(entries, /*unload=*/false); }

CFilterMgr* CFilterMgr::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

FilterEntry* CFilterMgr::EntryAt(int32_t index) const {
    if (!entries || index < 0 || index >= entries->count) return nullptr;
    return Item(*entries, index);
}

void CFilterMgr::Initialize(const wchar_t* folder, const wchar_t* pattern, intptr_t userValue) {
    if (entries) Free();
    if (!MemAllocZero(sizeof(CEntryList), &entries) || !folder || !pattern) return;
    wchar_t* base = AbsoluteFolder(folder);
    wchar_t* search = base ? Join(base, pattern) : nullptr;
    WIN32_FIND_DATAW found;
    HANDLE find = search ? FindFirstFileText(search, &found) : INVALID_HANDLE_VALUE;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                !quarls::HasPatternExtension(found.cFileName, pattern))
                continue;
            wchar_t* path = Join(base, found.cFileName);
            FilterEntry* entry = path ? quarls::LoadFilterEntry(path, userValue) : nullptr;
            if (entry && !InsertByPriority(*entries, entry)) quarls::ReleaseFilterEntry(entry);
            MemFreeBlock(path);
        } while (FindNextFileText(find, &found));
        FindClose(find);
    }
    MemFreeBlock(search);
    MemFreeBlock(base);
}

void CFilterMgr::Initialize(const char* folder, const char* pattern, intptr_t userValue) {
    wchar_t* wideFolder = ToWide(folder, TEXT_LIBRARY_CODE_PAGE);
    wchar_t* widePattern = ToWide(pattern, TEXT_LIBRARY_CODE_PAGE);
    Initialize(wideFolder, widePattern, userValue);
    FreeText(wideFolder);
    FreeText(widePattern);
}

void CFilterMgr::Free() { DropEntries(entries, /*unload=*/true); }

void CFilterMgr::Delete() {
    if (this == nullptr) return;
    ScalarDeletingDestructor(1);
}

int32_t CFilterMgr::GetFilterCount() { return entries ? entries->count : 0; }

const char* CFilterMgr::GetFilterName(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? quarls::FilterNameA(*entry) : "";
}

const char* CFilterMgr::GetFilterFileName(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? quarls::FilterPathA(*entry) : "";
}

uint32_t CFilterMgr::GetFilterID(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? entry->filterID : 0;
}

int32_t CFilterMgr::GetFilterIndex(uint32_t filterID) {
    for (int32_t i = 0; i < GetFilterCount(); ++i)
        if (Item(*entries, i)->filterID == filterID) return i;
    return -1;
}

const char* const* CFilterMgr::GetFilterExts(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? quarls::FilterExtsA(*entry) : kNoListA;
}

const char* const* CFilterMgr::GetFilterDependencies(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? quarls::FilterDepsA(*entry) : kNoListA;
}

int32_t CFilterMgr::CanReadFile(int32_t index, CInputFile* input) {
    FilterEntry* entry = EntryAt(index);
    return entry ? AskPlugin(*entry, input) : 0;
}

void* CFilterMgr::CreateFilterForFile(CInputFile* input) {
    for (int32_t i = 0; i < GetFilterCount(); ++i) {
        const FilterEntry& entry = *Item(*entries, i);
        if (!AskPlugin(entry, input)) continue;
        if (void* filter = entry.createFilter(entry.userValue)) return filter;
    }
    return nullptr;
}

void* CFilterMgr::CreateFilterByID(uint32_t filterID) {
    for (int32_t i = 0; i < GetFilterCount(); ++i) {
        const FilterEntry& entry = *Item(*entries, i);
        if (entry.filterID != filterID) continue;
        if (void* filter = entry.createFilter(entry.userValue)) return filter;
    }
    return nullptr;
}

void* CFilterMgr::CreateFilter(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? entry->createFilter(entry->userValue) : nullptr;
}

void CFilterMgr::RemoveFilter(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    if (!entry) return;
    quarls::ReleaseFilterEntry(entry);
    RemoveEntry(entries, index);
}

const wchar_t* CFilterMgr::GetFilterNameW(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? quarls::FilterNameW(*entry) : L"";
}

const wchar_t* CFilterMgr::GetFilterFileNameW(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? entry->pathW : L"";
}

const wchar_t* const* CFilterMgr::GetFilterExtsW(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? quarls::FilterExtsW(*entry) : kNoListW;
}

const wchar_t* const* CFilterMgr::GetFilterDependenciesW(int32_t index) {
    FilterEntry* entry = EntryAt(index);
    return entry ? quarls::FilterDepsW(*entry) : kNoListW;
}

int32_t CFilterMgr::FilterReadsImages(int32_t index) {
    auto filter = static_cast<CFilterImpl*>(CreateFilter(index));
    if (!filter) return 0;
    const int32_t answer = filter->CanReadImages();
    filter->Release();
    return answer;
}

int32_t CFilterMgr::FilterReadsAnimations(int32_t index) {
    auto filter = static_cast<CFilterImpl*>(CreateFilter(index));
    if (!filter) return 0;
    const int32_t answer = filter->CanReadAnimations();
    filter->Release();
    return answer;
}

CImageFilterMgr::CImageFilterMgr() : alphaOption(0) {}
CImageFilterMgr::~CImageFilterMgr() {}

CFilterMgr* CImageFilterMgr::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

void CImageFilterMgr::Free() { CFilterMgr::Free(); }

void CImageFilterMgr::Initialize(const wchar_t* folder, intptr_t userValue) {
    Initialize(folder, L"*.ift", userValue);
    // The common formats go to the front, in this order; each entry they
    // displace takes the place the format came from.
    int32_t front = 0;
    for (uint32_t id : {FourCC("PNG "), FourCC("BMP "), FourCC("JPEG")}) {
        const int32_t at = GetFilterIndex(id);
        if (at < front) continue;
        std::swap(entries->items[at], entries->items[front]);
        ++front;
    }
}

void CImageFilterMgr::Initialize(const char* folder, intptr_t userValue) {
    wchar_t* wideFolder = ToWide(folder, TEXT_LIBRARY_CODE_PAGE);
    Initialize(wideFolder, userValue);
    FreeText(wideFolder);
}

int32_t CImageFilterMgr::SetAlphaOption(int32_t option) {
    const int32_t previous = alphaOption;
    alphaOption = option;
    return previous;
}

int32_t CImageFilterMgr::GetAlphaOption() { return alphaOption; }

CSoundFilterMgr::CSoundFilterMgr() {}
CSoundFilterMgr::~CSoundFilterMgr() {}

CFilterMgr* CSoundFilterMgr::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

namespace {

// The process-wide sound set-up, all under the sound lock: the initialised
// sound filter managers (their count is the array's), the registry of sound
// outputs (one built-in entry) and the output made from it.
struct SoundSetup {
    SoundSetup() { InitializeCriticalSection(&lock); }
    ~SoundSetup() { DeleteCriticalSection(&lock); }

    CRITICAL_SECTION lock;
    CPtrArray managers;
    CFilterMgr outputRegistry;
    CSoundAPI* output = nullptr;
};

SoundSetup g_sound;
// Constant-initialised, so the sound layer may install it before or after
// g_sound is constructed.
quarls::SoundOutputSeam g_seam = {};

// The built-in registry entry's factory: the sound layer's output for the
// sound filter manager it is given.
void* __cdecl CreateBuiltInSoundOutput(intptr_t decoderSource) {
    return g_seam.create ? g_seam.create(reinterpret_cast<CSoundFilterMgr*>(decoderSource))
                         : nullptr;
}

// A module-less entry at the front of the registry; false when memory is
// short.
bool AddBuiltInOutput(CEntryList& list, intptr_t userValue) {
    FilterEntry* entry = nullptr;
    if (!MemAllocZero(sizeof(FilterEntry), &entry)) return false;
    entry->userValue = userValue;
    entry->createFilter = CreateBuiltInSoundOutput;
    if (!ReserveEntries(&list, list.count + 1)) {
        MemFreeBlock(entry);
        return false;
    }
    std::memmove(list.items + 1, list.items, size_t(list.count) * sizeof(uintptr_t));
    list.items[0] = reinterpret_cast<uintptr_t>(entry);
    ++list.count;
    return true;
}

// Under the sound lock: counts the manager in once, and the first one makes
// the output.
void JoinSoundSetup(CSoundFilterMgr* manager, intptr_t userValue) {
    if (g_sound.managers.Find(uintptr_t(manager)) >= 0) return;
    if (g_sound.managers.Add(uintptr_t(manager)) < 0 || g_sound.managers.count != 1) return;
    g_sound.outputRegistry.Initialize(static_cast<const wchar_t*>(nullptr), nullptr, userValue);
    CEntryList* list = g_sound.outputRegistry.entries;
    if (!list || !AddBuiltInOutput(*list, userValue)) return;
    const FilterEntry& first = *Item(*list, 0);
    g_sound.output = static_cast<CSoundAPI*>(first.createFilter(intptr_t(manager)));
}

// Under the sound lock: counts a counted manager out; the output goes with
// the last one, and a departing decoder source hands over to one that stays.
void LeaveSoundSetup(CSoundFilterMgr* manager) {
    const int32_t at = g_sound.managers.Find(uintptr_t(manager));
    if (at < 0) return;
    g_sound.managers.RemoveAt(at, 1);
    if (g_sound.managers.count == 0) {
        if (g_sound.output && g_seam.destroy) g_seam.destroy(g_sound.output);
        g_sound.output = nullptr;
        g_sound.outputRegistry.Free();
    } else if (g_sound.output && g_seam.setDecoderSource && at == 0) {
        // The first manager in the array is the output's decoder source.
        g_seam.setDecoderSource(g_sound.output,
                                reinterpret_cast<CSoundFilterMgr*>(g_sound.managers.Get(0)));
    }
}

}  // namespace

namespace quarls {

CRITICAL_SECTION* SoundLock() { return &g_sound.lock; }

void InstallSoundOutputSeam(const SoundOutputSeam& seam) { g_seam = seam; }

CSoundAPI* CurrentSoundOutput() { return g_sound.output; }

void EndSoundOutput() {
    EnterCriticalSection(&g_sound.lock);
    if (g_sound.output && g_seam.destroy) g_seam.destroy(g_sound.output);
    g_sound.output = nullptr;
    LeaveCriticalSection(&g_sound.lock);
}

}  // namespace quarls

// A manager that was never initialised (or already freed) changes no count.
void CSoundFilterMgr::Free() {
    EnterCriticalSection(&g_sound.lock);
    LeaveSoundSetup(this);
    LeaveCriticalSection(&g_sound.lock);
    CFilterMgr::Free();
}

void CSoundFilterMgr::Initialize(const wchar_t* folder, intptr_t userValue) {
    // A second Initialize reloads the plug-ins only: the base class's Free,
    // not this class's, so the manager stays counted and the output lives.
    CFilterMgr::Free();
    Initialize(folder, L"*.sft", userValue);
    EnterCriticalSection(&g_sound.lock);
    JoinSoundSetup(this, userValue);
    LeaveCriticalSection(&g_sound.lock);
}

void CSoundFilterMgr::Initialize(const char* folder, intptr_t userValue) {
    wchar_t* wideFolder = ToWide(folder, TEXT_LIBRARY_CODE_PAGE);
    Initialize(wideFolder, userValue);
    FreeText(wideFolder);
}

CFilterMgr* NewFilterMgr() { return new (std::nothrow) CFilterMgr(); }
CImageFilterMgr* NewImageFilterMgr() { return new (std::nothrow) CImageFilterMgr(); }
CSoundFilterMgr* NewSoundFilterMgr() { return new (std::nothrow) CSoundFilterMgr(); }

QUARLS_EXPORT_VTABLE(quarls_vtable_CFilterMgr, _ZTV10CFilterMgr);
QUARLS_EXPORT_VTABLE(quarls_vtable_CImageFilterMgr, _ZTV15CImageFilterMgr);
QUARLS_EXPORT_VTABLE(quarls_vtable_CSoundFilterMgr, _ZTV15CSoundFilterMgr);

CSoundFilter* CSoundFilterMgr::CreateDecoder(CInputFile* input) {
    if (!input || !entries) return nullptr;
    const uint32_t start = input->GetPosition();
    auto rewind = [&] {
        if (input->GetPosition() != start) input->Seek(int32_t(start), FILE_SEEK_FROM_START);
    };
    for (int32_t i = 0; i < entries->count; ++i) {
        const FilterEntry& entry = *Item(*entries, i);
        if (!entry.canReadFile) continue;
        rewind();
        const int32_t recognised = entry.canReadFile(input);
        rewind();
        if (!recognised) continue;
        auto* decoder = static_cast<CSoundFilter*>(entry.createFilter(entry.userValue));
        if (!decoder) continue;
        if (decoder->Open(input) == 0) {
            decoder->SetOutputFormat(&decoder->sourceFormat);
            return decoder;
        }
        decoder->Release();
    }
    rewind();
    return nullptr;
}
