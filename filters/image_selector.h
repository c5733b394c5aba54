// The image file selector: the system's open or save dialog listing the
// image plug-ins that handle the requested kind of file, with the
// information pane below its controls, reporting the chosen file's filter
// identifier. Exported; plain cdecl functions.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstdint>

class CImageFilterMgr;

// Selector kinds.
enum SelectorKind : int32_t {
    SELECT_IMAGES = 1,
    SELECT_ANIMATIONS = 2,
    SELECT_IMAGES_AND_ANIMATIONS = 3,
};

// open nonzero: the open dialog, else the save dialog. filterId (may be
// null) preselects that filter's entry on entry; after a confirmed dialog
// it receives the chosen filter (save) or the filter that read the chosen
// file (open), and stays unchanged otherwise. The record's own filter list,
// hook and template are replaced while the dialog is shown and restored
// afterwards. Nonzero when the user confirmed.
BOOL SelectImageFile(OPENFILENAMEW* record, int32_t open, CImageFilterMgr* manager,
                     uint32_t* filterId, int32_t kind);
// The same with an ANSI record (see OpenFileDialog for its conversions).
BOOL SelectImageFileA(OPENFILENAMEA* record, int32_t open, CImageFilterMgr* manager,
                      uint32_t* filterId, int32_t kind);
