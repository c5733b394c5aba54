// The frame window procedure, ANSI and wide, and the repaint of a window
// rectangle from the frame surface.
#include <windows.h>

#include <algorithm>

#include "frame/application.h"
#include "frame/frames.h"
#include "io/handle_list.h"
#include "surface/surface.h"

namespace {

constexpr DWORD kMdiClientStyle = 0x52300000;
// First child ID given to the MDI client in its CLIENTCREATESTRUCT.
constexpr UINT kMdiFirstChild = 50;
// Bit of displayOptions that makes RepaintFrameRect return without drawing.
constexpr int32_t kDisplayPresentationSuspended = 0x1;


bool UsesDriver(const FrameRecord* frame) {
    return frame->application && (frame->application->displayMode & APP_MODE_DRIVER);
}

bool HasSurface(const FrameRecord* frame) { return frame->frameSurface != nullptr; }

// A record named by a creation block counts only when it is one of the
// calling thread's frames.
FrameRecord* ListedFrame(FrameRecord* candidate) {
    // Walks every application of the calling thread; GetNext advances handle, and a zero handle
    // ends the walk.
    CHandleList* apps = quarls::ThreadApplications();
    if (!apps || !candidate) return nullptr;
    uint32_t handle = apps->head;
    while (handle) {
        auto* app = reinterpret_cast<AppRecord*>(apps->GetNext(&handle));
        if (app && app->frames && app->frames->Find(uintptr_t(candidate))) return candidate;
    }
    return nullptr;
}

// Selects the ANSI (false) or wide (true) default procedures, so both window procedures share one
// template.
template <bool Wide>
struct Text;
template <>
struct Text<false> {
    static LRESULT Default(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return DefWindowProcA(w, m, wp, lp);
    }
    static LRESULT Frame(HWND w, HWND c, UINT m, WPARAM wp, LPARAM lp) {
        return DefFrameProcA(w, c, m, wp, lp);
    }
    static LRESULT Child(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return DefMDIChildProcA(w, m, wp, lp);
    }
};
template <>
struct Text<true> {
    static LRESULT Default(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return DefWindowProcW(w, m, wp, lp);
    }
    static LRESULT Frame(HWND w, HWND c, UINT m, WPARAM wp, LPARAM lp) {
        return DefFrameProcW(w, c, m, wp, lp);
    }
    static LRESULT Child(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return DefMDIChildProcW(w, m, wp, lp);
    }
};

// Compares the parent's class name without regard to case; a missing parent or a failed name
// lookup counts as no MDI client.
bool ParentIsMdiClient(HWND window) {
    HWND parent = GetParent(window);
    wchar_t name[16] = {};
    return parent && GetClassNameW(parent, name, 16) && lstrcmpiW(name, L"mdiclient") == 0;
}

template <bool Wide>
LRESULT DefaultProcessing(FrameRecord* frame, HWND window, UINT message, WPARAM wParam,
                          LPARAM lParam) {
    // A window with no record still gets the right default: the MDI child default when it sits in
    // an MDI client.
    if (!frame) {
        return ParentIsMdiClient(window) ? Text<Wide>::Child(window, message, wParam, lParam)
                                         : Text<Wide>::Default(window, message, wParam, lParam);
    }
    // Only exactly one of the two MDI flags picks an MDI default; both or neither fall to the
    // plain default.
    switch (frame->frameFlags & (FRAME_MDI | FRAME_MDI_CHILD)) {
        case FRAME_MDI: return Text<Wide>::Frame(window, frame->mdiClient, message, wParam, lParam);
        case FRAME_MDI_CHILD: return Text<Wide>::Child(window, message, wParam, lParam);
        default: return Text<Wide>::Default(window, message, wParam, lParam);
    }
}

FrameRecord* OnCreate(HWND window, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // The creation parameter is read as an MDI creation block for every window: CreateFrameWindow
    // passes one, and for MDI children the system passes the block sent with WM_MDICREATE. A null
    // block or an unlisted record leaves the window without a frame.
    const auto* block = static_cast<const MDICREATESTRUCTW*>(create->lpCreateParams);
    FrameRecord* frame =
        block ? ListedFrame(reinterpret_cast<FrameRecord*>(block->lParam)) : nullptr;
    if (!frame) return nullptr;
    frame->window = window;
    // Slot 0 of the window's extra bytes holds the record; ReleaseFrameRecord clears it only while
    // it still matches.
    SetWindowLongPtrW(window, 0, LONG_PTR(frame));
    // Only MDI frames get a client window; its handle is what DefaultProcessing and the MDI
    // children use.
    if ((frame->frameFlags & (FRAME_MDI | FRAME_MDI_CHILD)) == FRAME_MDI) {
        CLIENTCREATESTRUCT client{nullptr, kMdiFirstChild};
        frame->mdiClient =
            CreateWindowExW(0, L"mdiclient", nullptr, kMdiClientStyle, 0, 0, 600, 400, window,
                            HMENU(1), frame->application->instance, &client);
    }
    return frame;
}

// Snaps a window grown past its frame back to frame size + border. The
// frame size is still 0 while the window is being created: no snap then.
bool OnSize(FrameRecord* frame, LPARAM lParam) {
    // The flag is set around the SetWindowPos below, whose own WM_SIZE arrives here first; that
    // nested message only clears the flag.
    if (frame->frameFlags & FRAME_GUARD_SIZE) {
        frame->frameFlags &= ~FRAME_GUARD_SIZE;
        return false;
    }
    if ((frame->frameFlags & FRAME_STRETCH_SURFACE) || frame->width <= 0 || frame->height <= 0)
        return false;
    const int32_t clientWidth = LOWORD(lParam), clientHeight = HIWORD(lParam);
    // Example: frame 320x240, borders 16x39, client 400x200: the width is too large, so the window
    // becomes 336 by 239.
    if (clientWidth <= frame->width && clientHeight <= frame->height) return false;
    frame->frameFlags |= FRAME_GUARD_SIZE;
    SetWindowPos(frame->window, nullptr, 0, 0,
                 std::min(clientWidth, frame->width) + frame->borderWidth,
                 std::min(clientHeight, frame->height) + frame->borderHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->frameFlags &= ~FRAME_GUARD_SIZE;
    return true;
}

void EraseWithBackground(FrameRecord* frame, HDC dc, const RECT& clip) {
    if (!frame->updateList) {  // plain frames hold a brush
        FillRect(dc, &clip, HBRUSH(uintptr_t(frame->background)));
        return;
    }
    // Sprite frames hold a colour, a palette index on palette depths.
    const bool paletted = (frame->displayMode & APP_MODE_DEPTH_MASK) <= 3;
    // Depth codes up to 3 are treated as palette depths; the brush is made for each erase and
    // deleted after the fill.
    HBRUSH brush = CreateSolidBrush(paletted ? PALETTEINDEX(frame->background) : frame->background);
    if (!brush) return;
    FillRect(dc, &clip, brush);
    DeleteObject(brush);
}

LRESULT OnEraseBackground(FrameRecord* frame, HWND window, HDC dc) {
    RECT clip;
    // Returning 1 reports the background as erased, so minimised windows and empty clip regions
    // are simply skipped.
    if (IsIconic(window) || GetClipBox(dc, &clip) == NULLREGION || IsRectEmpty(&clip)) return 1;
    if (!HasSurface(frame)) {
        EraseWithBackground(frame, dc, clip);
        return 1;
    }
    // Driver-displayed frames return 0, leaving the window marked as not erased; their repaint
    // comes through WM_PAINT.
    if (UsesDriver(frame)) return 0;
    RECT client, area;
    GetClientRect(window, &client);
    const RECT frameArea{0, 0, frame->width, frame->height};
    // Only the part of the clip box inside both the client area and the frame size is copied from
    // the surface.
    if (IntersectRect(&area, &clip, &client) && IntersectRect(&area, &area, &frameArea))
        quarls::RepaintFrameRect(frame, area);
    return 1;
}

void OnMinMaxInfo(FrameRecord* frame, LPARAM lParam) {
    // Until the frame has a size the system limits stand; afterwards the window can neither be
    // maximised nor dragged larger than frame size plus border.
    if (frame->width <= 0 || frame->height <= 0) return;
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const POINT largest{frame->width + frame->borderWidth, frame->height + frame->borderHeight};
    info->ptMaxSize = largest;
    info->ptMaxTrackSize = largest;
}

template <bool Wide>
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_CREATE comes before any lookup could find the frame, so the record is taken from the
    // creation block; every other message finds it by window.
    FrameRecord* frame = message == WM_CREATE ? OnCreate(window, lParam) : FindFrame(window);
    if (!frame) return DefaultProcessing<Wide>(nullptr, window, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
        // The record is freed here and default processing skipped; DestroyFrame relies on this to
        // tell whether the record went with the window.
        case WM_MDIDESTROY: quarls::ReleaseFrameRecord(frame); return 0;
        case WM_SIZE:
            if (OnSize(frame, lParam)) return 0;
            break;
        case WM_PAINT:
            // For driver frames the update region is validated first, then the painted rectangle
            // is passed to RepaintFrameRect.
            if (HasSurface(frame) && UsesDriver(frame) &&
                !(frame->frameFlags & FRAME_CALLER_PAINTS)) {
                PAINTSTRUCT paint;
                BeginPaint(window, &paint);
                EndPaint(window, &paint);
                quarls::RepaintFrameRect(frame, paint.rcPaint);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            if (!(frame->frameFlags & FRAME_CALLER_PAINTS))
                return OnEraseBackground(frame, window, HDC(wParam));
            break;
        case WM_GETMINMAXINFO: OnMinMaxInfo(frame, lParam); return 0;
        case WM_MOUSEMOVE: SetCursor(frame->cursor); return 0;
        default: break;
    }
    return DefaultProcessing<Wide>(frame, window, message, wParam, lParam);
}

// The whole surface stretched to the client area, or the rectangle copied
// at the same place. A surface of width or height 0 is never stretched.
void CopyToWindow(FrameRecord* frame, HDC dc, const RECT& rect) {
    cSurface target;
    // The window DC is wrapped in a surface so the frame surface can blit or stretch onto it; if
    // that fails nothing is drawn.
    if (!target.CreateOnDC(dc)) return;
    cSurface& source = *frame->frameSurface;
    RECT client;
    GetClientRect(frame->window, &client);
    const int32_t sourceWidth = source.GetWidth(), sourceHeight = source.GetHeight();
    const bool stretch = (frame->frameFlags & FRAME_STRETCH_SURFACE) && sourceWidth > 0 &&
                         sourceHeight > 0 &&
                         (client.right != sourceWidth || client.bottom != sourceHeight);
    // When stretching, the whole surface is scaled to the client area and rect is ignored.
    if (stretch) {
        source.Stretch(target, 0, 0, client.right, client.bottom, 0, 0, sourceWidth, sourceHeight,
                       0, 0, 0, 0);
        return;
    }
    RECT area;
    if (!IntersectRect(&area, &rect, &client)) return;
    // Source and destination share the same coordinates: the rectangle clipped to the client area.
    source.Blit(target, area.left, area.top, area.left, area.top, area.right - area.left,
                area.bottom - area.top, 0, 0, 0, 0);
}

}  // namespace

namespace quarls {

void RepaintFrameRect(FrameRecord* frame, const RECT& rect) {
    if (!frame || !frame->frameSurface || !frame->window) return;
    if (frame->displayOptions & kDisplayPresentationSuspended) return;
    const int32_t kind = frame->frameSurfaceImpl ? frame->frameSurfaceImpl->GetKind() : 0;
    // Driver kinds never use GDI: presented kinds call Present, the others return without drawing.
    if (quarls::IsDriverSurfaceKind(kind)) {
        if (quarls::IsPresentedSurfaceKind(kind)) frame->frameSurface->Present();
        return;
    }
    GdiFlush();
    // A kept window DC is used as is; otherwise one is taken for this call and released after the
    // copy.
    HDC dc = frame->windowDC ? frame->windowDC : GetDC(frame->window);
    if (!dc) return;
    CopyToWindow(frame, dc, rect);
    if (dc != frame->windowDC) ReleaseDC(frame->window, dc);
}

}  // namespace quarls

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc<false>(window, message, wParam, lParam);
}

LRESULT CALLBACK FrameWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc<true>(window, message, wParam, lParam);
}
