/*
 * Shows the system open or save dialog listing only the CImageFilterMgr plug-ins that handle the
 * requested kind, with the information pane hooked below it, and reports the filter that applies
 * to the chosen file. ShowSelector collects the listed filters and builds the filter and
 * default-extension texts from them. It points the caller's record at those texts and at a
 * SelectorContext on its stack, then runs OpenFileDialog. The pane reads and updates that context
 * while the dialog runs, and RecordChanges puts the caller's fields back on return. The ANSI entry
 * converts the record through RunOnWideRecord and reaches the same path by way of SelectImageFile.
 */
#include "filters/image_selector.h"

#include <new>
#include <string>
#include <vector>

#include "filters/filter_mgr.h"
#include "filters/image_io.h"
#include "filters/info_pane.h"
#include "filters/open_file_dialog.h"
#include "filters/selector_filter_text.h"
#include "surface/library_startup.h"
#include "surface/surface.h"
#include "text/text_conversion.h"

namespace {

// String resource identifiers of the library module; the headings are indexed by the selector kind
// less one (see kindIndex in ShowSelector).
constexpr uint32_t kKindHeadings[] = {100, 101, 102};  // images, animations, both
constexpr uint32_t kAllFilesText = 103;
constexpr uint32_t kEntryFormat = 104;
constexpr WORD kPaneTemplate = 100;
constexpr DWORD kEnableSizing = 0x800000;  // OFN_ENABLESIZING

// A failed or empty load gives a negative or zero length, clamped so the result is an empty
// string.
std::wstring LibraryString(uint32_t id) {
    wchar_t text[256];
    const int32_t length = LoadStringText(quarls::LibraryModule(), id, text, 256);
    return std::wstring(text, length > 0 ? size_t(length) : 0);
}

// The filter's non-empty extensions; an empty one would end the
// default-extension list early.
std::vector<std::wstring> Extensions(CImageFilterMgr& manager, int32_t index) {
    std::vector<std::wstring> out;
    if (const wchar_t* const* list = manager.GetFilterExtsW(index))
        for (; *list; ++list)
            if (**list) out.emplace_back(*list);
    return out;
}

// Whether the dialog lists the filter: it reads the kind, and for the save
// dialog also writes it.
bool Lists(CImageFilterMgr& manager, int32_t index, int32_t kind, bool openDialog) {
    // The two bits are tested separately, so kind 3 lists a filter that handles either kind, and a
    // kind with neither bit lists nothing.
    const bool images = kind & SELECT_IMAGES, animations = kind & SELECT_ANIMATIONS;
    const bool reads = (images && manager.FilterReadsImages(index)) ||
                       (animations && manager.FilterReadsAnimations(index));
    // The save dialog also requires reading the kind; only then is writing checked, through an
    // image I/O that selects the filter by its identifier.
    if (!reads || openDialog) return reads;
    CImageIO io(&manager);
    if (!io.SelectFilterByID(manager.GetFilterID(index))) return false;
    return (images && io.CanWriteImages()) || (animations && io.CanWriteAnimations());
}

// Keeps the manager's order; a filter's position in this list, not its manager index, is what
// nFilterIndex and the default-extension list refer to.
std::vector<ListedFilter> ListedFilters(CImageFilterMgr& manager, int32_t kind, bool openDialog) {
    std::vector<ListedFilter> listed;
    const int32_t count = manager.GetFilterCount();
    for (int32_t index = 0; index < count; ++index) {
        std::vector<std::wstring> extensions = Extensions(manager, index);
        if (extensions.empty() || !Lists(manager, index, kind, openDialog)) continue;
        const wchar_t* name = manager.GetFilterNameW(index);
        listed.push_back({manager.GetFilterID(index), name ? name : L"", std::move(extensions)});
    }
    return listed;
}

// The pane's template, locked in the module when it can be, else by name.
void InstallPane(OPENFILENAMEW& record) {
    const HMODULE module = quarls::LibraryModule();  // resource type 5: dialogs
    record.Flags |= OFN_ENABLEHOOK;
    record.lpfnHook = ImageInfoPaneProc;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kPaneTemplate), MAKEINTRESOURCEW(5)))
        if (HGLOBAL loaded = LoadResource(module, found))
            if (void* locked = LockResource(loaded)) {
                // With the handle flag the dialog takes hInstance as the in-memory template
                // itself, so the locked resource data goes there instead of the module.
                record.Flags |= OFN_ENABLETEMPLATEHANDLE;
                record.hInstance = static_cast<HINSTANCE>(locked);
                return;
            }
    record.Flags |= OFN_ENABLETEMPLATE;
    record.hInstance = module;
    record.lpTemplateName = MAKEINTRESOURCEW(kPaneTemplate);
}

bool SizableDialogs() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return false;
    // Resizing is requested only on a 9x-family system newer than 4.0 or an NT system of major
    // version 5 or later.
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return version.dwMajorVersion > 4 || version.dwMinorVersion > 0;
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 4;
}

// The caller's record fields the selector replaces while its dialog runs.
class RecordChanges {
public:
    explicit RecordChanges(OPENFILENAMEW& record) : record_(record), saved_(record) {}
    // Runs when ShowSelector returns, after the dialog and before the filter text and context are
    // destroyed, because those were constructed earlier.
    ~RecordChanges() {
        record_.lpstrFilter = saved_.lpstrFilter;
        record_.lpstrDefExt = saved_.lpstrDefExt;
        record_.lCustData = saved_.lCustData;
        record_.lpfnHook = saved_.lpfnHook;
        record_.lpTemplateName = saved_.lpTemplateName;
        record_.hInstance = saved_.hInstance;
        // Only the option bits are restored, so other flag bits the dialog wrote stay for the
        // caller; nFilterIndex is not restored, so the chosen entry remains in the record.
        record_.Flags = (record_.Flags & ~kOptions) | (saved_.Flags & kOptions);
    }
    RecordChanges(const RecordChanges&) = delete;
    RecordChanges& operator=(const RecordChanges&) = delete;

    static constexpr DWORD kOptions = OFN_EXPLORER | kEnableSizing | OFN_ENABLEHOOK |
                                      OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE;

private:
    OPENFILENAMEW& record_;
    const OPENFILENAMEW saved_;
};

BOOL ShowSelector(OPENFILENAMEW& record, bool openDialog, CImageFilterMgr& manager,
                  uint32_t* filterId, int32_t kind) {
    const std::vector<ListedFilter> listed = ListedFilters(manager, kind, openDialog);
    // Kinds 1, 2 and 3 pick headings 0, 1 and 2; a kind with neither bit set falls back to heading
    // 0.
    const int kindIndex = (kind & 3) ? (kind & 3) - 1 : 0;
    const FilterTextParts parts{LibraryString(kKindHeadings[kindIndex]),
                                LibraryString(kEntryFormat), LibraryString(kAllFilesText)};
    const std::wstring filterText = BuildFilterText(listed, parts, openDialog);
    const std::wstring defaultExtensions = BuildDefaultExtensions(listed);

    SelectorContext context{&manager, nullptr, kind, filterId ? *filterId : 0,
                            defaultExtensions.c_str()};
    // Must exist before the first write to the record, so that its copy holds the caller's values.
    RecordChanges changes(record);
    // The given filter's entry is preselected; in the open dialog it comes
    // after the combined choice.
    size_t preselected = 0;
    for (size_t i = 0; filterId && i < listed.size(); ++i)
        if (listed[i].id == *filterId) {
            preselected = i;
            // nFilterIndex is one-based: in the open dialog the third listed filter (i 2) becomes
            // entry 4. Without a match the caller's own index stays.
            record.nFilterIndex = DWORD(i + 1 + (openDialog ? 1 : 0));
            break;
        }
    record.lpstrFilter = filterText.c_str();
    // The save dialog names files after the preselected filter (the first
    // one when none is), as it does after the user changes the type.
    if (!openDialog && !listed.empty())
        record.lpstrDefExt = listed[preselected].extensions.front().c_str();
    // The pane's notifications exist only in the explorer-style dialog.
    record.Flags |= OFN_EXPLORER;
    if (SizableDialogs()) record.Flags |= kEnableSizing;
    record.lCustData = reinterpret_cast<LPARAM>(&context);
    // A caller that brings its own template keeps it and only gets the pane's hook; otherwise the
    // pane's template from the library module is installed.
    const bool ownTemplate = record.Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE);
    if (ownTemplate) {
        record.Flags |= OFN_ENABLEHOOK;
        record.lpfnHook = ImageInfoPaneProc;
    } else {
        InstallPane(record);
    }

    const BOOL confirmed = OpenFileDialog(&record, openDialog);
    if (confirmed && filterId) {
        // Open reports the filter the pane recorded on confirmation, still the entry value when
        // the file did not exist. Save maps its one-based entry back to the listed filter, and an
        // out-of-range entry leaves the identifier alone.
        if (openDialog) {
            *filterId = context.filterId;
        } else if (record.nFilterIndex >= 1 && record.nFilterIndex <= listed.size()) {
            *filterId = listed[record.nFilterIndex - 1].id;
        }
    }
    // The last preview the pane made is destroyed here, once the dialog is gone.
    cSurface::DeleteSurface(context.preview);
    return confirmed;
}

struct WideCall {
    int32_t open;
    CImageFilterMgr* manager;
    uint32_t* filterId;
    int32_t kind;
};

// Turns RunOnWideRecord's untyped user pointer back into SelectImageFile's arguments.
BOOL SelectOnWideRecord(OPENFILENAMEW* record, void* user) {
    const WideCall& call = *static_cast<const WideCall*>(user);
    return SelectImageFile(record, call.open, call.manager, call.filterId, call.kind);
}

}  // namespace

BOOL SelectImageFile(OPENFILENAMEW* record, int32_t open, CImageFilterMgr* manager,
                     uint32_t* filterId, int32_t kind) {
    if (!record || !manager) return FALSE;
    try {
        return ShowSelector(*record, open != 0, *manager, filterId, kind);
    } catch (const std::bad_alloc&) {
        return FALSE;  // the work strings could not be made
    }
}

BOOL SelectImageFileA(OPENFILENAMEA* record, int32_t open, CImageFilterMgr* manager,
                      uint32_t* filterId, int32_t kind) {
    // The identifier changes only when the names came back whole too.
    uint32_t chosen = filterId ? *filterId : 0;
    WideCall call{open, manager, filterId ? &chosen : nullptr, kind};
    // The result is false when the converted names do not fit the caller's buffers, even after the
    // user confirmed.
    const BOOL confirmed = RunOnWideRecord(record, SelectOnWideRecord, &call);
    if (confirmed && filterId) *filterId = chosen;
    return confirmed;
}
