// Frame records: creation over a new, an existing or a foreign window,
// lookup by window, destruction, and the small accessors.
#include "frame/frames.h"

#include <cstring>

#include "core/memory_blocks.h"
#include "frame/application.h"
#include "io/handle_list.h"
#include "sprites/portable/sprite_pool.h"
#include "surface/surface.h"

namespace {

constexpr int32_t kDefaultSize = INT32_MIN;  // the system's default position or size
constexpr int32_t kKindSprites = 1;
constexpr int32_t kKindExistingWindow = 3;

// Calls f on each non-null record of the application's frame list until f returns true; a null
// application or list means no calls.
template <class F>
void ForEachFrame(AppRecord* app, F f) {
    if (!app || !app->frames) return;
    uint32_t handle = app->frames->head;
    while (handle) {
        auto* frame = reinterpret_cast<FrameRecord*>(app->frames->GetNext(&handle));
        if (frame && f(frame)) return;
    }
}

// The child frame of the same application whose parent window is `window`.
FrameRecord* FirstChildFrame(AppRecord* app, FrameRecord* parent) {
    // Returns the first match in list order; a parent without a window matches nothing, so the
    // caller's loop ends.
    FrameRecord* child = nullptr;
    ForEachFrame(app, [&](FrameRecord* f) {
        if (f != parent && parent->window && f->parentWindow == parent->window) child = f;
        return child != nullptr;
    });
    return child;
}

// A zeroed pool for `records` sprite records (none: a pool without room).
void* NewFramePool(int32_t records) {
    void* pool = nullptr;
    const std::optional<uint32_t> bytes = quarls::SpritePoolSize(records);
    // Null when no size can be given for that count or when the allocation fails.
    if (!bytes || !MemAllocZero(*bytes, &pool)) return nullptr;
    return quarls::FormatSpritePool(pool, records);
}

// The descriptor's fields; the window to attach only when the caller's
// structure is large enough to hold it.
FrameDescriptor ReadDescriptor(const FrameDescriptor* d) {
    FrameDescriptor copy{};
    // The base bytes are copied whatever size says; for example a size of 76 on i686 leaves
    // attachWindow null.
    std::memcpy(&copy, d, kDescriptorBaseSize);
    if (d->size >= int32_t(kDescriptorFullSize)) copy.attachWindow = d->attachWindow;
    return copy;
}

// A negative width or height is a client size: the window size follows
// from the style. The system's default passes through.
void ClientToWindowSize(FrameDescriptor& d) {
    // Example: width -320 asks for a 320-pixel-wide client area; AdjustWindowRectEx widens the
    // rectangle by the style's borders and that becomes the window width.
    const bool width = d.width < 0 && d.width != kDefaultSize;
    const bool height = d.height < 0 && d.height != kDefaultSize;
    if (!width && !height) return;
    RECT r{0, 0, width ? -d.width : 0, height ? -d.height : 0};
    AdjustWindowRectEx(&r, d.style, FALSE, d.exStyle);
    if (width) d.width = r.right - r.left;
    if (height) d.height = r.bottom - r.top;
}

// A frame size from the descriptor: negative values are client sizes,
// positive ones window sizes; the default takes the client area's.
int32_t FrameExtent(int32_t requested, int32_t border, int32_t client) {
    // Examples with border 16: 336 gives 320, -320 gives 320, and the default gives the client
    // width the window actually got.
    if (requested == kDefaultSize) return client;
    return requested < 0 ? -requested : requested - border;
}

uintptr_t FrameBackground(AppRecord* app, const FrameDescriptor& d) {
    // Plain frames keep the descriptor value as a brush, with 1 replaced by the stock white brush.
    // Sprite frames turn the colour into an index for the application's depth, keeping the colour
    // when no index is found.
    if (d.kind != kKindSprites)
        return d.background == 1 ? uintptr_t(GetStockObject(WHITE_BRUSH)) : d.background;
    const int32_t depth = app->displayMode & APP_MODE_DEPTH_MASK;
    const int32_t index = GetColorIndexForDepth(app, depth, uint32_t(d.background));
    return index >= 0 ? uintptr_t(index) : d.background;
}

// The MDI child's creation message in one text form; the record travels as
// the creation parameter.
template <class Create, class Text>
HWND SendMdiCreate(HWND client, const FrameDescriptor& d, FrameRecord* frame,
                   LRESULT(WINAPI* send)(HWND, UINT, WPARAM, LPARAM)) {
    // The descriptor's position and size are not used here: the system picks them. The record goes
    // in lParam, where OnCreate looks for it.
    Create create{static_cast<Text>(d.className), static_cast<Text>(d.title), d.instance,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, d.style,
                  LPARAM(frame)};
    return HWND(send(client, WM_MDICREATE, 0, LPARAM(&create)));
}

HWND CreateMdiChild(FrameRecord* frame, const FrameDescriptor& d, bool wide) {
    // The parent must be a frame with an MDI client; the child stores that client for default
    // processing and destruction.
    FrameRecord* parent = FindFrame(d.parent);
    if (!parent || !parent->mdiClient) return nullptr;
    frame->mdiClient = parent->mdiClient;
    return wide ? SendMdiCreate<MDICREATESTRUCTW, LPCWSTR>(parent->mdiClient, d, frame, SendMessageW)
                : SendMdiCreate<MDICREATESTRUCTA, LPCSTR>(parent->mdiClient, d, frame, SendMessageA);
}

// Other windows get a creation block laid out like the MDI one, so that the
// window procedure finds the record in the same field for both.
#if defined(__i386__)
static_assert(offsetof(MDICREATESTRUCTW, lParam) == 32, "the record at byte 32");
#endif
HWND CreateFrameWindow(FrameRecord* frame, const FrameDescriptor& d, bool wide) {
    // lpCreateParams points to this block for the whole CreateWindowEx call; OnCreate reads the
    // record from its lParam during WM_CREATE.
    MDICREATESTRUCTW block{};
    block.lParam = LPARAM(frame);
    if (wide)
        return CreateWindowExW(d.exStyle, static_cast<LPCWSTR>(d.className),
                               static_cast<LPCWSTR>(d.title), d.style, d.x, d.y, d.width, d.height,
                               d.parent, d.menuOrId, d.instance, &block);
    return CreateWindowExA(d.exStyle, static_cast<LPCSTR>(d.className),
                           static_cast<LPCSTR>(d.title), d.style, d.x, d.y, d.width, d.height,
                           d.parent, d.menuOrId, d.instance, &block);
}

// Whether a record, possibly freed meanwhile, is still one of the
// application's frames; the record itself is not read.
bool IsListed(AppRecord* app, FrameRecord* frame) {
    return app && app->frames && app->frames->Find(uintptr_t(frame)) != 0;
}

FrameRecord* CreateFrameCommon(AppRecord* app, const FrameDescriptor* descriptor, bool wide) {
    // A null application gets its own error value; the other early failures return null.
    if (!app) return FRAME_ERR_NO_APPLICATION;
    if (!descriptor || !app->frames) return nullptr;
    FrameDescriptor d = ReadDescriptor(descriptor);
    FrameRecord* frame = nullptr;
    if (!MemAllocZero(sizeof(FrameRecord), &frame)) return nullptr;
    // The record is listed before any window exists, so OnCreate's ListedFrame check accepts it.
    // If listing fails the record is freed.
    if (!app->frames->AddTail(uintptr_t(frame))) {
        MemFree(&frame);
        return nullptr;
    }
    frame->application = app;
    // The request is saved before ClientToWindowSize rewrites it, since FrameExtent needs the
    // caller's sign.
    const int32_t requestedWidth = d.width, requestedHeight = d.height;
    if (d.kind != kKindExistingWindow) ClientToWindowSize(d);

    frame->displayMode = app->displayMode;
    if (d.kind == kKindSprites) {
        // Only sprite frames get an update list, which EraseWithBackground reads as the sign of a
        // sprite frame, and a pool with room for kDefaultSpriteCapacity records.
        MemAllocZero(quarls::kUpdateListBytes, &frame->updateList);
        frame->spritePool = NewFramePool(quarls::kDefaultSpriteCapacity);
    } else {
        frame->spritePool = NewFramePool(0);
    }

    frame->cursor = d.cursor == HCURSOR(1) ? LoadCursor(nullptr, IDC_ARROW) : d.cursor;
    frame->background = uint32_t(FrameBackground(app, d));
    frame->backgroundColor = 0xFFFFFF;
    frame->backgroundColorIndex = uint16_t(app->paletteColorCount - 1);
    frame->penWidthMinusOne = 1;
    frame->backgroundMode = OPAQUE;
    frame->rasterOperation = R2_COPYPEN;
    // Every frame starts with a kept window DC and the text-form flag on top of the caller's
    // flags.
    uint16_t flags = uint16_t(d.creationFlags) | FRAME_KEEPS_DC | (wide ? FRAME_WIDE : 0);

    bool created = false;
    if (d.kind == kKindExistingWindow) {
        // An existing window arrives as the descriptor's parent, which is how AttachFrame fills
        // it; its real parent is looked up.
        frame->window = d.parent;
        frame->parentWindow = GetParent(d.parent);
        flags |= FRAME_EXISTING_WINDOW;
    } else if (d.attachWindow) {
        frame->window = d.attachWindow;
        frame->parentWindow = d.parent;
        // A foreign window's DC is not kept; ReleaseFrameRecord and DestroyFrame leave both kinds
        // of window alone.
        flags = uint16_t((flags & ~FRAME_KEEPS_DC) | FRAME_FOREIGN_WINDOW);
    } else {
        frame->parentWindow = d.parent;
        frame->frameFlags = flags;  // the window procedure reads them while creating
        HWND window = (flags & FRAME_MDI_CHILD) ? CreateMdiChild(frame, d, wide)
                                                : CreateFrameWindow(frame, d, wide);
        // A window that died while being created took the record with it.
        if (!IsListed(app, frame)) return FRAME_ERR_NO_WINDOW;
        // created stays false when window creation failed, and the check below then frees the
        // record and returns an error.
        created = window != nullptr;
        frame->window = window;
    }
    frame->frameFlags = flags;

    if (!frame->window || !IsWindow(frame->window)) {
        quarls::ReleaseFrameRecord(frame);
        return FRAME_ERR_NO_WINDOW;
    }
    // Newly created windows get the record in slot 0 here as well as in OnCreate.
    if (created) SetWindowLongPtrW(frame->window, 0, LONG_PTR(frame));

    RECT windowRect, clientRect;
    GetWindowRect(frame->window, &windowRect);
    GetClientRect(frame->window, &clientRect);
    // Example: a 336x279 window with a 320x240 client area gives borders of 16 and 39.
    frame->borderWidth = (windowRect.right - windowRect.left) - clientRect.right;
    frame->borderHeight = (windowRect.bottom - windowRect.top) - clientRect.bottom;
    if (d.kind == kKindExistingWindow) {
        // An existing window's frame size is its whole window rectangle, borders included.
        frame->width = windowRect.right - windowRect.left;
        frame->height = windowRect.bottom - windowRect.top;
    } else {
        frame->width = FrameExtent(requestedWidth, frame->borderWidth, clientRect.right);
        frame->height = FrameExtent(requestedHeight, frame->borderHeight, clientRect.bottom);
    }
    // A kept DC is taken once here and released by ReleaseFrameRecord.
    if (flags & FRAME_KEEPS_DC) frame->windowDC = GetDC(frame->window);
    if (app->palette) quarls::RealiseAppPalette(app, frame);
    return frame;
}

FrameRecord* AttachFrameCommon(AppRecord* app, HWND window, bool wide) {
    FrameDescriptor d{};
    // Base size, so ReadDescriptor takes no window to attach; the handle goes in parent with kind
    // 3, the standard arrow and the black stock brush.
    d.size = int32_t(kDescriptorBaseSize);
    d.instance = app ? app->instance : nullptr;
    d.parent = window;
    d.cursor = HCURSOR(1);
    d.background = uintptr_t(GetStockObject(BLACK_BRUSH));
    d.kind = kKindExistingWindow;
    return CreateFrameCommon(app, &d, wide);
}

}  // namespace

FrameRecord* CreateFrame(AppRecord* app, FrameDescriptor* descriptor) {
    return CreateFrameCommon(app, descriptor, false);
}

FrameRecord* CreateFrameW(AppRecord* app, FrameDescriptor* descriptor) {
    return CreateFrameCommon(app, descriptor, true);
}

FrameRecord* AttachFrame(AppRecord* app, HWND window) {
    return AttachFrameCommon(app, window, false);
}

FrameRecord* AttachFrameW(AppRecord* app, HWND window) {
    return AttachFrameCommon(app, window, true);
}

void DestroyFrame(FrameRecord* frame) {
    if (!frame) return;
    while (FrameRecord* child = FirstChildFrame(frame->application, frame)) DestroyFrame(child);
    // Read now, because destroying the window can free the record through WM_DESTROY.
    AppRecord* app = frame->application;
    const uint16_t flags = frame->frameFlags;
    HWND window = frame->window;
    // Windows the frame did not create, or a missing window, only lose the record.
    if ((flags & (FRAME_EXISTING_WINDOW | FRAME_FOREIGN_WINDOW)) || !window) {
        quarls::ReleaseFrameRecord(frame);
        return;
    }
    // MDI children are destroyed through their MDI client, in the text form they were made with.
    if (flags & FRAME_MDI_CHILD) {
        if (flags & FRAME_WIDE)
            SendMessageW(frame->mdiClient, WM_MDIDESTROY, WPARAM(window), 0);
        else
            SendMessageA(frame->mdiClient, WM_MDIDESTROY, WPARAM(window), 0);
    } else {
        DestroyWindow(window);
    }
    // A window whose procedure is not the frame procedure, or one that
    // refused to go, leaves the record: it goes all the same.
    if (IsListed(app, frame)) quarls::ReleaseFrameRecord(frame);
}

// The first frame with this window, over the thread's applications in list order; null for a null
// window or when there is no application list.
FrameRecord* FindFrame(HWND window) {
    CHandleList* apps = quarls::ThreadApplications();
    if (!apps || !window) return nullptr;
    FrameRecord* found = nullptr;
    uint32_t handle = apps->head;
    while (handle && !found) {
        auto* app = reinterpret_cast<AppRecord*>(apps->GetNext(&handle));
        ForEachFrame(app, [&](FrameRecord* f) {
            if (f->window == window) found = f;
            return found != nullptr;
        });
    }
    return found;
}

// ---- accessors ----

uint32_t GetFrameFlags(FrameRecord* frame) { return frame ? frame->frameFlags : 0; }

void SetFrameFlags(FrameRecord* frame, uint32_t flags) {
    if (frame) frame->frameFlags = uint16_t(flags);
}

HWND GetFrameWindow(FrameRecord* frame) { return frame ? frame->window : nullptr; }

HWND GetFrameMDIClient(FrameRecord* frame) { return frame ? frame->mdiClient : nullptr; }

HWND GetFrameClientWindow(FrameRecord* frame) { return GetFrameMDIClient(frame); }

namespace {
constexpr int32_t kKeepValue = 0x8000;
}

// The current position is turned into parent client coordinates for child windows, as SetWindowPos
// expects, so a kept coordinate does not move.
void MoveFrameWindow(FrameRecord* frame, int32_t x, int32_t y) {
    if (!frame || !frame->window) return;
    RECT r;
    GetWindowRect(frame->window, &r);
    POINT at{r.left, r.top};
    if (HWND parent = GetParent(frame->window);
        parent && (GetWindowLongW(frame->window, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &at);
    SetWindowPos(frame->window, nullptr, x == kKeepValue ? at.x : x, y == kKeepValue ? at.y : y, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeFrameWindow(FrameRecord* frame, int32_t width, int32_t height) {
    if (!frame || !frame->window) return;
    RECT r;
    GetWindowRect(frame->window, &r);
    auto extent = [](int32_t requested, int32_t current, int32_t border) {
        if (requested == kKeepValue) return current;
        // Example with border 16: -320 gives 336, 0 gives 16, and 400 stays 400 as a window width.
        return requested <= 0 ? -requested + border : requested;
    };
    SetWindowPos(frame->window, nullptr, 0, 0, extent(width, r.right - r.left, frame->borderWidth),
                 extent(height, r.bottom - r.top, frame->borderHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The frame size, not the window's, with origin 0,0; a null frame gives an empty rectangle.
void GetFrameRect(FrameRecord* frame, RECT* out) {
    if (!out) return;
    *out = RECT{0, 0, frame ? frame->width : 0, frame ? frame->height : 0};
}

HDC GetFrameWindowDC(FrameRecord* frame) {
    if (!frame) return nullptr;
    // Without a kept DC each call takes a new DC and stores it; ReleaseFrameWindowDC gives it
    // back.
    if (!(frame->frameFlags & FRAME_KEEPS_DC)) frame->windowDC = GetDC(frame->window);
    return frame->windowDC;
}

void ReleaseFrameWindowDC(FrameRecord* frame, HDC dc) {
    if (!frame || (frame->frameFlags & FRAME_KEEPS_DC)) return;
    ReleaseDC(frame->window, dc);
    frame->windowDC = nullptr;
}

void FrameDriverOp75(FrameRecord* frame) {
    // Forwards only when the frame has a surface; FrameDriverOp81 likewise needs the surface
    // implementation.
    if (frame && frame->frameSurface) frame->frameSurface->DriverOp75();
}

void FrameDriverOp81(FrameRecord* frame) {
    if (frame && frame->frameSurfaceImpl) frame->frameSurfaceImpl->DriverOp81();
}
