// The demo's title, shapes and score on the sprite frame.
#include "demo/frame_text.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>

#include "fonts/bank_fonts.h"
#include "fonts/face_names.h"
#include "frame/frame_record.h"
#include "frame_drawing/frame_drawing.h"
#include "render/fill_objects.h"
#include "render/portable/ink_effects.h"
#include "sprites/redraw.h"
#include "surface/surface.h"

namespace demo {

namespace {

// The face name the demo asks for; the application maps it to a face the
// system has.
constexpr wchar_t kTitleFace[] = L"Quarls Title";
constexpr wchar_t kSystemFace[] = L"Arial";
constexpr int kScoreHeight = 12;  // the floor strip at the bottom

}  // namespace

int DecorateFrame(AppRecord* app, FrameRecord* frame, FrameText* text) {
    int failed = 0;
    auto report = [&](const char* what, bool ok) {
        std::printf("  %-58s %s\n", what, ok ? "yes" : "FAILED");
        failed += ok ? 0 : 1;
    };
    cSurface* surface = frame->frameSurface;
    if (!surface) {
        report("a frame surface to draw on", false);
        return failed;
    }

    // The font: added twice with sharing, one id with two references.
    FontInfoW info{};
    info.font.lfHeight = -16;
    info.font.lfWeight = FW_BOLD;
    info.font.lfCharSet = ANSI_CHARSET;
    info.font.lfQuality = NONANTIALIASED_QUALITY;
    wcsncpy(info.font.lfFaceName, kTitleFace, LF_FACESIZE - 1);
    text->fontId = AddFont(app, ADD_FONT_SHARE, &info, 0, 0);
    const int32_t again = AddFont(app, ADD_FONT_SHARE, &info, 0, 0);
    FontInfoW stored{};
    GetFontInfo(app, text->fontId, &stored, 0);
    report("the title font added twice: one id, two references",
           text->fontId != 0 && again == text->fontId && stored.referenceCount == 2);
    SetFaceNameSubstitute(app, kTitleFace, kSystemFace);
    HFONT font = CreateBankFont(app, text->fontId);
    text->font = font;
    LOGFONTW made{};
    if (font) GetObjectW(font, sizeof(made), &made);
    report("the bank font made under its substituted face",
           font && wcscmp(made.lfFaceName, kSystemFace) == 0);
    // The score's smaller size is a font item of its own.
    info.font.lfHeight = -(kScoreHeight - 1);
    info.font.lfWeight = FW_NORMAL;
    text->scoreFontId = AddFont(app, ADD_FONT_SHARE, &info, 0, 0);
    text->scoreFont = CreateBankFont(app, text->scoreFontId);

    // Shapes with fill objects: a gradient ellipse with a flat outline, and
    // a blended triangle.
    const int32_t w = surface->GetWidth();
    CFillDir gradient(RGB(250, 220, 40), RGB(200, 40, 20), TRUE, 0, 0);
    CFillFlat outline(RGB(30, 30, 90));
    const BOOL ellipse = surface->DrawEllipseWith(w - 90, 8, w - 10, 58, &gradient, 3, &outline, 0,
                                                  0, INK_NONE, 0, TRUE);
    const POINT triangle[] = {{12, 60}, {52, 20}, {92, 60}};
    CFillFlat teal(RGB(20, 160, 150));
    const BOOL polygon = surface->DrawPolygonWith(triangle, 3, &teal, 0, nullptr, 0, 0, INK_BLEND,
                                                  64, TRUE);
    report("an ellipse and a triangle painted with fills", ellipse && polygon);

    // The title, blended onto the frame; then recorded for presentation.
    RECT title = {8, 2, w - 100, 24};
    const BOOL drawn = surface->TextOutW(L"quarls", -1, title.left, title.top, TA_TOP | TA_LEFT,
                                         &title, RGB(255, 255, 255), font, 0, INK_BLEND, 48, 0);
    AddUpdateRect(frame, nullptr);
    report("the title blended onto the frame in the bank font", drawn != 0);
    return failed;
}

bool DrawScore(FrameRecord* frame, const FrameText& text, int score) {
    cSurface* surface = frame->frameSurface;
    if (!surface) return false;
    const int32_t w = surface->GetWidth(), h = surface->GetHeight();
    FillFrameRect(frame, 0, h - kScoreHeight, w - 1, h - 1, RGB(40, 40, 40));
    wchar_t line[64];
    std::swprintf(line, 64, L"bounces %d", score);
    RECT area = {4, h - kScoreHeight, w - 4, h};
    return DrawFrameTextW(frame, HFONT(text.scoreFont), &area, line, RGB(240, 240, 240),
                          DT_LEFT | DT_SINGLELINE | DT_VCENTER) != 0;
}

void ReleaseFrameText(AppRecord* app, FrameText* text) {
    for (void* font : {text->font, text->scoreFont})
        if (font) DeleteObject(HFONT(font));
    ReleaseFont(app, text->fontId);
    ReleaseFont(app, text->fontId);
    ReleaseFont(app, text->scoreFontId);
    *text = FrameText{};
}

}  // namespace demo
