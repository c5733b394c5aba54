/*
 * Runs the information pane that the file dialog hosts as a child dialog through its hook
 * procedure. At WM_INITDIALOG the hook keeps the record's custom data, a SelectorContext, in the
 * pane's user word, and later notifications and paints read it back through ContextOf. A selection
 * change reads the file through a CImageIO on the context's manager, fills the fields, replaces
 * the context's preview and invalidates the preview box. A confirmation reads the file again and
 * either refuses it or records its filter, and a type change sets the dialog's default extension.
 * SelectionPath gives the dialog's path as UTF-16 whether the dialog runs wide or ANSI.
 */
#include "filters/info_pane.h"

#include <commdlg.h>

#include <cwchar>
#include <initializer_list>
#include <new>

#include "core/text_settings.h"
#include "filters/image_io.h"
#include "filters/preview_fit.h"
#include "sdk/image_codes.h"
#include "surface/library_startup.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"
#include "text/text_conversion.h"

namespace {

constexpr int kPathCapacity = 260;  // the capacity CDM_GETFILEPATH is given
constexpr UINT kUnknownFormatText = 105;

// Null until WM_INITDIALOG stores the pointer, or when the record carried no custom data; every
// caller checks.
SelectorContext* ContextOf(HWND pane) {
    return reinterpret_cast<SelectorContext*>(GetWindowLongPtrW(pane, DWLP_USER));
}

// The dialog's current selection as UTF-16. With the ANSI functions the
// dialog writes ANSI text, converted at the library's code page.
class SelectionPath {
public:
    explicit SelectionPath(HWND dialog) {
        // One unit more than the dialog is told, so the text always ends.
        buffer_ = new (std::nothrow) wchar_t[kPathCapacity + 1]();
        if (!buffer_) return;
        // In the ANSI case the same buffer receives at most 260 bytes, so the value-initialised
        // rest keeps that text terminated too.
        SendMessageW(dialog, CDM_GETFILEPATH, kPathCapacity, reinterpret_cast<LPARAM>(buffer_));
        if (!wide_)
            converted_ = ToWide(reinterpret_cast<const char*>(buffer_), TEXT_LIBRARY_CODE_PAGE);
    }
    ~SelectionPath() {
        FreeText(converted_);
        delete[] buffer_;
    }
    SelectionPath(const SelectionPath&) = delete;
    SelectionPath& operator=(const SelectionPath&) = delete;

    // False when the buffer could not be allocated: the notification then
    // does nothing.
    bool Available() const { return buffer_ != nullptr; }
    const wchar_t* Text() const {
        if (wide_) return buffer_;
        // A failed conversion reads as an empty path, which IsExistingFile rejects.
        return converted_ ? converted_ : L"";
    }

private:
    const bool wide_ = quarls::UsesWideApi();
    wchar_t* buffer_ = nullptr;
    wchar_t* converted_ = nullptr;
};

// A file that exists and is no folder; a pattern names no file.
bool IsExistingFile(const wchar_t* path) {
    // Wildcards are rejected first because a find with them would match some other file.
    if (!path[0] || std::wcspbrk(path, L"*?")) return false;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileText(path, &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    // A selected folder counts as no file, so it gets no information and passes confirmation.
    return !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

void SetNumber(HWND pane, int control, uint32_t value) {
    wchar_t text[16];
    // Digits are written backwards from unit 14; a 32-bit value has at most 10. For 640 the units
    // 14, 13 and 12 get 0, 4 and 6, and the do-while makes 0 print as 0.
    wchar_t* at = text + 15;
    *at = 0;
    do *--at = wchar_t(L'0' + value % 10);
    while (value /= 10);
    quarls::SetDlgItemTextWide(pane, control, at);
}

// The preview box: control 104's rectangle in the pane's client coordinates.
RECT PreviewBox(HWND pane) {
    RECT box{};
    GetWindowRect(GetDlgItem(pane, PANE_PREVIEW_BOX), &box);
    MapWindowPoints(HWND_DESKTOP, pane, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

void DropPreview(SelectorContext& context) {
    cSurface::DeleteSurface(context.preview);
    // Cleared so that a paint before the next preview exists draws the empty box instead of a
    // destroyed surface.
    context.preview = nullptr;
}

// The opened picture read into a DIB section of its size; null when that
// surface cannot be made.
cSurface* MakePreview(CImageIO& io) {
    const int32_t width = io.GetWidth(), height = io.GetHeight(), depth = io.GetDepth();
    cSurface* prototype = nullptr;
    // Pictures of 8 bits or fewer get an 8-bit surface and deeper ones their own depth; no
    // prototype or no surface gives no preview.
    if (!cSurface::GetSurfacePrototype(&prototype, depth < 9 ? 8 : depth, SURFACE_TYPE_DIB_SECTION,
                                       SURFACE_DRIVER_NONE) ||
        !prototype)
        return nullptr;
    cSurface* preview = cSurface::NewSurface();
    if (!preview) return nullptr;
    if (!preview->Create(width, height, *prototype) || !preview->IsValid()) {
        cSurface::DeleteSurface(preview);
        return nullptr;
    }
    // The reader's palette is applied only to a palette surface, and only when the reader has one.
    if (preview->GetDepth() <= 8)
        if (const LOGPALETTE* palette = io.GetPalette())
            preview->SetPaletteFromLogPalette(palette, 0);
    if (uint8_t* pixels = preview->LockBuffer()) {
        io.ReadFrame(pixels, width, height, preview->GetPitch(), depth, nullptr, nullptr, 0);
        preview->UnlockBuffer(pixels);
    }
    return preview;
}

void ShowSelection(HWND pane, HWND dialog, SelectorContext& context) {
    const SelectionPath path(dialog);
    if (!path.Available()) return;
    // Fields are cleared first, so a folder, a pattern or an unreadable file leaves them blank or
    // showing only the unknown-format text.
    for (int control : {PANE_FORMAT, PANE_WIDTH, PANE_HEIGHT, PANE_DEPTH})
        quarls::SetDlgItemTextWide(pane, control, L"");
    // The frame count is shown only for kinds that include animations, 2 and 3.
    const bool showsFrames = (context.kind & 2) != 0;
    if (showsFrames) {
        ShowWindow(GetDlgItem(pane, PANE_FRAMES), SW_SHOW);
        ShowWindow(GetDlgItem(pane, PANE_FRAMES_LABEL), SW_SHOW);
        quarls::SetDlgItemTextWide(pane, PANE_FRAMES, L"");
    }
    DropPreview(context);
    const RECT box = PreviewBox(pane);
    if (IsExistingFile(path.Text())) {
        CImageIO io(context.filterManager);
        if (io.OpenFile(path.Text()) != IMG_OK) {
            wchar_t text[64];
            LoadStringText(quarls::LibraryModule(), kUnknownFormatText, text, 64);
            quarls::SetDlgItemTextWide(pane, PANE_FORMAT, text);
        } else {
            SetNumber(pane, PANE_WIDTH, uint32_t(io.GetWidth()));
            SetNumber(pane, PANE_HEIGHT, uint32_t(io.GetHeight()));
            SetNumber(pane, PANE_DEPTH, uint32_t(io.GetDepth()));
            if (showsFrames)
                SetNumber(pane, PANE_FRAMES, io.IsAnimation() ? uint32_t(io.GetFrameCount()) : 1);
            const wchar_t* name = io.GetFilterNameW();
            quarls::SetDlgItemTextWide(pane, PANE_FORMAT, name ? name : L"");
            context.preview = MakePreview(io);
            io.Close();
        }
    }
    // Invalidated whether or not a preview was made, so Paint replaces the old picture with the
    // new one or with the empty box.
    InvalidateRect(pane, &box, FALSE);
}

void ShowUnknownFormat(HWND pane) {
    wchar_t text[64];
    LoadStringText(quarls::LibraryModule(), kUnknownFormatText, text, 64);
    if (quarls::UsesWideApi()) {
        MessageBoxW(pane, text, nullptr, MB_OK);
        return;
    }
    char* ansi = ToAnsi(text, TEXT_LIBRARY_CODE_PAGE);
    MessageBoxA(pane, ansi ? ansi : "", nullptr, MB_OK);
    FreeText(ansi);
}

// 1 refuses the confirmation: an existing file that no plug-in reads.
UINT_PTR CheckConfirmation(HWND pane, HWND dialog, SelectorContext& context) {
    const SelectionPath path(dialog);
    // A name that does not exist yet, as when saving to a new file, passes unchecked.
    if (!path.Available() || !IsExistingFile(path.Text())) return 0;
    CImageIO io(context.filterManager);
    if (io.OpenFile(path.Text()) != IMG_OK) {
        ShowUnknownFormat(pane);
        // On CDN_FILEOK a nonzero DWLP_MSGRESULT with a nonzero return keeps the dialog open.
        SetWindowLongPtrW(pane, DWLP_MSGRESULT, 1);
        return 1;
    }
    // Kept for ShowSelector, which reports it after a confirmed open dialog.
    context.filterId = io.GetFilterID();
    io.Close();
    return 0;
}

// The chosen filter's first extension becomes the dialog's default one.
void SetDefaultExtension(HWND dialog, const OPENFILENAMEW* record, const SelectorContext* context) {
    if (!record || !context || !context->defaultExtensions) return;
    const DWORD choice = record->nFilterIndex;
    if (choice == 0) return;
    const wchar_t* entry = context->defaultExtensions;
    // Steps over choice minus one entries: with the list png, jpg and the empty end, choice 2
    // stops at jpg, while choice 3 reaches the empty end and returns.
    for (DWORD i = 1; i < choice && *entry; ++i) entry += std::wcslen(entry) + 1;
    if (!*entry) return;  // past the listed filters: the list's end
    if (quarls::UsesWideApi()) {
        SendMessageW(dialog, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(entry));
        return;
    }
    char* ansi = ToAnsi(entry, TEXT_LIBRARY_CODE_PAGE);
    if (ansi) SendMessageA(dialog, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(ansi));
    FreeText(ansi);
}

UINT_PTR OnNotify(HWND pane, const OFNOTIFYW& notify) {
    SelectorContext* context = ContextOf(pane);
    const HWND dialog = notify.hdr.hwndFrom;
    switch (notify.hdr.code) {
        case CDN_SELCHANGE:
            if (context) ShowSelection(pane, dialog, *context);
            return 0;
        case CDN_FILEOK: return context ? CheckConfirmation(pane, dialog, *context) : 0;
        // Handled even without a context; SetDefaultExtension then does nothing.
        case CDN_TYPECHANGE: SetDefaultExtension(dialog, notify.lpOFN, context); return 0;
    }
    return 0;
}

// The preview fitted into the box on a button-face ground with a one-pixel
// raised frame, composed off screen and copied in one go.
void PaintPreview(HDC dc, const RECT& box, cSurface& preview) {
    HPALETTE palette = nullptr;
    bool halftone = false;
    // Only displays of 8 bits or fewer across all planes get a palette: the preview's own, else a
    // halftone one made here and deleted at the end.
    if (GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL) <= 8) {
        if (SharedPalette* shared = preview.GetPalette()) palette = GetGDIPalette(shared);
        if (!palette) halftone = (palette = CreateHalftonePalette(dc)) != nullptr;
    }
    HPALETTE previous = nullptr;
    if (palette) {
        // Selected as foreground and realised before drawing; the previous palette goes back as
        // background afterwards.
        previous = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    cSurface work;
    if (w > 0 && h > 0 && work.Create(w, h, preview) && work.IsValid()) {
        // For example, a 400 by 200 picture in a 100 by 80 box is limited by its width and drawn
        // 100 by 50 at 0, 15.
        const PreviewPlacement at = FitPreview(preview.GetWidth(), preview.GetHeight(), w, h);
        work.Fill(GetSysColor(COLOR_BTNFACE));
        preview.StretchAll(work, at.x, at.y, at.width, at.height, 0, 0, 0, 0);
        const uint32_t light = GetSysColor(COLOR_BTNHIGHLIGHT);
        const uint32_t shadow = GetSysColor(COLOR_BTNSHADOW);
        // Shadow edges are drawn after the light ones, so the two corners they share take the
        // shadow colour.
        work.FillRectRGB(0, 0, w, 1, light);
        work.FillRectRGB(0, 0, 1, h, light);
        work.FillRectRGB(0, h - 1, w, 1, shadow);
        work.FillRectRGB(w - 1, 0, 1, h, shadow);
        cSurface target;
        // The composed box reaches the screen in one blit through a surface on the paint DC.
        if (target.CreateOnDC(dc)) work.BlitAt(target, box.left, box.top, 0, 0, 0, 0);
    }
    if (palette) SelectPalette(dc, previous, TRUE);
    if (halftone) DeleteObject(palette);
}

void PaintEmptyBox(HDC dc, RECT box) {
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    if (face) {
        FillRect(dc, &box, face);
        DeleteObject(face);
    }
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
}

void Paint(HWND pane) {
    PAINTSTRUCT paint{};
    if (HDC dc = BeginPaint(pane, &paint)) {
        const SelectorContext* context = ContextOf(pane);
        const RECT box = PreviewBox(pane);
        // No context or no preview, as before any selection or for an unreadable file, paints the
        // empty box.
        if (context && context->preview)
            PaintPreview(dc, box, *context->preview);
        else
            PaintEmptyBox(dc, box);
    }
    EndPaint(pane, &paint);
}

}  // namespace

UINT_PTR CALLBACK ImageInfoPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            // The record's custom data word: the wide and ANSI records keep
            // it at the same place.
            const auto* record = reinterpret_cast<const OPENFILENAMEW*>(lParam);
            SetWindowLongPtrW(pane, DWLP_USER, record ? record->lCustData : 0);
            return 1;
        }
        case WM_NOTIFY:
            return lParam ? OnNotify(pane, *reinterpret_cast<const OFNOTIFYW*>(lParam)) : 0;
        case WM_PAINT: Paint(pane); return 0;
    }
    // Unhandled messages return 0 so the dialog's default processing runs.
    return 0;
}
