// The image information pane: a child dialog (template 100 of the library
// module) that the image file selector places below the system's
// explorer-style file dialog, with its hook procedure. It shows the selected
// picture's format, size, depth, frame count and a scaled preview, refuses
// the confirmation of an existing file that no plug-in reads, records the
// filter that read a confirmed file, and sets the default extension when
// the filter type changes. Callers that show their own file dialog may
// install it too, with a SelectorContext as the record's custom data.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

class CImageFilterMgr;
class cSurface;

// Owned by the selector while its dialog is shown; the pane keeps its
// address in the dialog's user data word (DWLP_USER).
struct SelectorContext {
    CImageFilterMgr* filterManager;  // every check of a file builds an image I/O on it
    // The current selection's preview (a heap handle) or null; replaced by
    // the pane, destroyed by the selector after the dialog.
    cSurface* preview;
    int32_t kind;  // 1 still images, 2 animations, 3 both; the pane reads bit 2
    // On entry the caller's identifier (0 when none); the identifier of the
    // filter that read a confirmed file.
    uint32_t filterId;
    // Each listed filter's first extension (no "*."), zero-terminated, in
    // list order, ended by an empty entry; may be null.
    const wchar_t* defaultExtensions;
};

// Controls of the pane's template.
enum InfoPaneControl : int {
    PANE_FORMAT = 100,
    PANE_WIDTH = 101,
    PANE_HEIGHT = 102,
    PANE_DEPTH = 103,
    PANE_PREVIEW_BOX = 104,
    PANE_FRAMES_LABEL = 105,
    PANE_FRAMES = 106,
};

// The hook procedure of the file dialog for the pane's child dialog.
UINT_PTR CALLBACK ImageInfoPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);

#if defined(__i386__)
static_assert(offsetof(SelectorContext, preview) == 4, "layout");
static_assert(offsetof(SelectorContext, kind) == 8, "layout");
static_assert(offsetof(SelectorContext, filterId) == 12, "layout");
static_assert(offsetof(SelectorContext, defaultExtensions) == 16, "layout");
static_assert(sizeof(SelectorContext) == 20, "layout");
#endif
