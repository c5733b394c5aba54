// The demo's drawing on its sprite frame: a title in a bank font under a
// substituted face name, blended onto the frame; shapes painted with fill
// objects; a score line redrawn with the frame's own text drawing.
#pragma once

#include <cstdint>

struct AppRecord;
struct FrameRecord;

namespace demo {

struct FrameText {
    int32_t fontId = 0;       // the title's bank font, two references
    void* font = nullptr;     // its GDI font
    int32_t scoreFontId = 0;  // the score's, smaller
    void* scoreFont = nullptr;
};

// Adds the title font to the bank (twice, shared), draws the title and the
// filled shapes; reports each step and returns the number that failed.
int DecorateFrame(AppRecord* app, FrameRecord* frame, FrameText* text);
// Clears the score line and draws `score` on it.
bool DrawScore(FrameRecord* frame, const FrameText& text, int score);
// Deletes the font and drops the bank references.
void ReleaseFrameText(AppRecord* app, FrameText* text);

}  // namespace demo
