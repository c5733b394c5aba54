// The system's open and save dialogs through the library's text layer: the
// wide dialog functions when the platform has them, otherwise an ANSI copy
// of the caller's record; and the reverse, a UTF-16 copy of a caller's ANSI
// record for code that works on UTF-16 records. In both copies the texts
// (filter list, title, initial folder, default extension, template name)
// are converted at the library's code page, and the file, file-title and
// custom-filter buffers at the system's code page into buffers of the same
// capacities; after a confirmed dialog the buffers, the filter index, the
// flags and the file name's offsets go back into the caller's record. A
// result that does not fit the caller's buffers fails the call rather than
// come back cut.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstdint>

// Shows the open (open nonzero) or save dialog; the dialog function's
// result.
BOOL OpenFileDialog(OPENFILENAMEW* record, int32_t open);

// Runs `show` on a UTF-16 copy of `record`; its result.
using WideRecordDialog = BOOL (*)(OPENFILENAMEW* record, void* user);
BOOL RunOnWideRecord(OPENFILENAMEA* record, WideRecordDialog show, void* user);
