// Presenting a frame: the dirty rectangles of the frame surface copied to
// the window (or the whole surface stretched to it), paced by the display's
// vertical blank when asked; driver surfaces present themselves.
#include <windows.h>

#include <algorithm>

#include "frame/app_bank.h"
#include "frame/app_record.h"
#include "frame/frames.h"
#include "frame/vertical_blank.h"
#include "sprites/frame_sprites.h"
#include "sprites/redraw.h"
#include "surface/surface.h"

namespace {

using namespace quarls;

constexpr uint16_t kPresentSuspended = 0x1;
constexpr uint16_t kWaitForVerticalBlank = 0x8;
constexpr uint32_t kInBlankLine = 32000;  // a poll inside the blank counts as this line
constexpr int kMaxPolls = 40;


// One poll of the scan line; false when the display cannot tell.
bool PollLine(VerticalBlank* blank, uint32_t* line) {
    bool inBlank = false;
    if (blank->IsInBlank(&inBlank) && inBlank) {
        *line = kInBlankLine;
        return true;
    }
    return blank->GetScanLine(line) && *line < kInBlankLine;
}

// Waits until the beam has passed the window's bottom edge (or a new frame
// began), unless the last present is long enough ago. Times are unsigned
// milliseconds, so the clock's wrap never gives a long sleep.
void PaceToVerticalBlank(FrameRecord* frame, VerticalBlank* blank) {
    RECT window{};
    GetWindowRect(frame->window, &window);
    const uint32_t limit =
        uint32_t(std::clamp<LONG>(window.bottom, 0, GetSystemMetrics(SM_CYSCREEN)));
    const uint32_t now = timeGetTime();
    const uint32_t elapsed = now - frame->lastPresentTime;
    if (elapsed <= 4) Sleep(5 - elapsed);
    if (elapsed < 20) {
        bool havePrevious = false;
        uint32_t previous = 0;
        for (int poll = 0; poll < kMaxPolls; ++poll) {
            uint32_t line = 0;
            if (!PollLine(blank, &line) || (havePrevious && line == previous)) {
                blank->WaitForBlank();
                break;
            }
            if (line >= limit || (havePrevious && line < previous)) break;
            previous = line;
            havePrevious = true;
            Sleep(1);
        }
    }
    frame->lastPresentTime = now;
}

void PresentDriverSurface(FrameRecord* frame) {
    if (UpdateList* list = static_cast<UpdateList*>(frame->updateList)) list->count = 0;
    if (!IsPresentedSurfaceKind(frame->frameSurfaceImpl->GetKind())) return;
    if (frame->displayOptions & kWaitForVerticalBlank) frame->frameSurface->WaitVerticalBlank();
    frame->frameSurface->Present();
    if (frame->application) ExpireDriverSurfaces(frame->application, timeGetTime());
}

// The 16.16 ratio of two sizes; 0 for a source without size.
int64_t Ratio(int32_t to, int32_t from) { return from > 0 ? (int64_t(to) << 16) / from : 0; }

void CopyToWindow(FrameRecord* frame, HDC dc, const RECT& client) {
    cSurface target;
    cSurfaceImplementation* window = target.CreateOnDC(dc);
    if (!window) return;
    cSurfaceImplementation* source = frame->frameSurfaceImpl;
    UpdateList* list = static_cast<UpdateList*>(frame->updateList);
    const int64_t ratioX = Ratio(client.right, source->width);
    const int64_t ratioY = Ratio(client.bottom, source->height);
    if ((frame->frameFlags & FRAME_STRETCH_SURFACE) && (ratioX != 0x10000 || ratioY != 0x10000)) {
        if (ratioX == 0 || ratioY == 0) return;  // nothing to stretch from or to
        source->Stretch(window, 0, 0, client.right, client.bottom, 0, 0, source->width,
                        source->height, BLIT_OPAQUE, 0, 0, 0);
        if (list) {
            list->count = 1;
            list->rects[0] = {0, 0, frame->width, frame->height};
        }
        return;
    }
    if (!list) return;
    const int32_t count = std::clamp(list->count, 0, kUpdateListRoom);
    for (int32_t i = 0; i < count; ++i) {
        const SpriteRect& r = list->rects[i];
        const int32_t left = std::max(r.left, int32_t(0)), top = std::max(r.top, int32_t(0));
        const int32_t right = std::min(r.right, int32_t(client.right));
        const int32_t bottom = std::min(r.bottom, int32_t(client.bottom));
        if (left < right && top < bottom) {
            source->Blit(window, left, top, left, top, right - left, bottom - top, BLIT_OPAQUE, 0,
                         0, 0);
        }
    }
    list->count = 0;
}

}  // namespace

void PresentFrame(FrameRecord* frame) {
    if (!HasFrameSurface(frame) || (frame->displayOptions & kPresentSuspended)) return;
    if (IsDriverSurface(frame)) return PresentDriverSurface(frame);
    GdiFlush();
    AppRecord* app = frame->application;
    if ((frame->displayOptions & kWaitForVerticalBlank) && app && app->verticalBlank &&
        frame->window)
        PaceToVerticalBlank(frame, static_cast<VerticalBlank*>(app->verticalBlank));
    if (!frame->window) return;
    RECT client{};
    GetClientRect(frame->window, &client);
    if (IsRectEmpty(&client)) return;
    HDC dc = frame->windowDC ? frame->windowDC : GetDC(frame->window);
    if (!dc) return;
    CopyToWindow(frame, dc, client);
    if (dc != frame->windowDC) ReleaseDC(frame->window, dc);
}

void SuspendPresent(FrameRecord* frame, int32_t resume) {
    if (!frame) return;
    if (resume) {
        frame->displayOptions &= ~kPresentSuspended;
    } else {
        frame->displayOptions |= kPresentSuspended;
    }
}
